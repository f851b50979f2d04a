// SPDX-License-Identifier: MIT
#include "script/json_object.h"

#include "platform/code_page.h"
#include "script/json_path.h"
#include "script/json_text.h"
#include "script/string_literal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere {

struct JsonObject::Document {
  JsonValue root = JsonValue::object();
};

namespace {

using Kind = ScriptValue::Kind;

constexpr int kTypeFailed = -1;
constexpr int kTypeNullish = 0;
constexpr int kTypeBoolean = 1;
constexpr int kTypeNumber = 2;
constexpr int kTypeObject = 4;
constexpr int kTypeArray = 5;
constexpr int kTypeString = 6;

constexpr std::string_view kObjectText = "[object Object]";

// Runs one operation on the document. Without a document, or when the work inside throws
// (memory running out on a huge text), the operation gives the empty result of its kind.
template <typename Result, typename Body>
Result withDocument(const std::shared_ptr<JsonObject::Document>& engine, Result fallback,
                    Body&& body) noexcept {
  // A missing document means Init could not allocate one; the operation then returns `fallback`
  // without calling `body`.
  if (!engine) return fallback;
  // The function is noexcept, so anything the body throws must stop here; letting it escape would
  // terminate the program.
  try {
    return body(engine->root);
  } catch (...) {
    return fallback;
  }
}

// The form for edits, which return nothing; a missing document or a throw simply ends the edit.
template <typename Body>
void withDocument(const std::shared_ptr<JsonObject::Document>& engine, Body&& body) noexcept {
  if (!engine) return;
  try {
    body(engine->root);
  } catch (...) {
  }
}

// Code page 936 and UTF-8 share the ASCII range byte for byte, so an all-ASCII text needs no
// conversion in either direction.
bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-8 form of a code page 936 text; `storage` holds it unless the text is ASCII.
std::string_view utf8Of(std::string_view text, std::string& storage) {
  // The returned view points into `text` or into `storage`, so it is valid only while both of them
  // live.
  if (isAscii(text)) return text;
  storage = GbkToUtf8(text);
  return storage;
}

// Converts back through UTF-16 into code page 936; header rule: characters the code page lacks
// come out as "?".
Text textOf(std::string_view utf8) {
  if (isAscii(utf8)) return Text(utf8);
  return EncodeCodePage(Utf16FromWtf8(utf8), kCodePageGbk);
}

// `storage` only has to outlive the evaluation; the returned value points into `root`, not into
// the converted path.
ScriptValue evaluate(JsonValue& root, PathJoin join, std::string_view path,
                     std::optional<int> index = std::nullopt) {
  std::string storage;
  return EvaluatePath(root, join, utf8Of(path, storage), index);
}

void assign(JsonValue& root, PathJoin join, std::string_view path, std::optional<int> index,
            JsonValue value) {
  std::string storage;
  AssignPath(root, join, utf8Of(path, storage), index, std::move(value));
}

// The value of a single-quoted script string whose body is `value`; nothing when the literal
// does not compile.
std::optional<JsonValue> quotedValue(std::string_view value) {
  // Decodes the code page 936 bytes to UTF-16 and resolves escapes as in a script string, so a
  // body `a\nb` yields a, a line feed, b; the result is stored as WTF-8.
  const auto units = EvaluateStringLiteral(DecodeCodePage(value, kCodePageGbk));
  if (!units) return std::nullopt;
  return JsonValue(Wtf8FromUtf16(*units));
}

std::optional<JsonValue> jsonValue(std::string_view text) {
  std::string storage;
  return ReadJsonText(utf8Of(text, storage));
}

// The value of "eval(" + text + ")", which is undefined when nothing stands between the
// parentheses.
std::optional<JsonValue> evalValue(std::string_view text) {
  // A blank text becomes undefined rather than a parse failure, so SetMemberJson with an empty
  // `json` still assigns a value.
  std::string storage;
  const std::string_view utf8 = utf8Of(text, storage);
  if (IsJsonBlank(utf8)) return UndefinedValue();
  return ReadJsonText(utf8);
}

// A value inserted between quotes, or with `raw` as script source.
std::optional<JsonValue> scriptValue(std::string_view value, bool raw) {
  return raw ? jsonValue(value) : quotedValue(value);
}

// fromNode already turns undefined nodes into the Undefined kind, so among nodes only null counts
// here.
bool isNullish(const ScriptValue& v) {
  return v.kind == Kind::Undefined || (v.kind == Kind::Node && v.node->is_null());
}

// A mutable pointer into the document; null for anything that is not an array node.
JsonValue::array_t* arrayOf(const ScriptValue& v) {
  return v.kind == Kind::Node ? v.node->get_ptr<JsonValue::array_t*>() : nullptr;
}

// A bad path, a member of null and a method name all map to -1; the Number kind only comes from a
// "length" lookup.
int typeCode(const ScriptValue& v) {
  switch (v.kind) {
    case Kind::Failed:
    case Kind::Function:
      return kTypeFailed;
    case Kind::Undefined:
      return kTypeNullish;
    case Kind::Number:
      return kTypeNumber;
    case Kind::Node:
      break;
  }
  const JsonValue& node = *v.node;
  if (node.is_boolean()) return kTypeBoolean;
  if (node.is_number()) return kTypeNumber;
  if (node.is_string()) return kTypeString;
  if (node.is_array()) return kTypeArray;
  if (node.is_object()) return kTypeObject;
  // Only a null node reaches this point.
  return kTypeNullish;
}

// The engine's string conversion of an array: its elements joined by ",", nested arrays
// joined in place, null and holes empty. Walks nested arrays without recursion.
std::string joinText(const JsonValue::array_t& elements) {
  std::string out;
  struct Frame {
    const JsonValue::array_t* elements;
    std::size_t next;
  };
  // An explicit stack of frames, each remembering the next element of its array, keeps deep
  // nesting from exhausting the call stack.
  std::vector<Frame> stack{{&elements, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // A finished nested frame is popped; its parent's `next` already points past the nested array,
    // so the walk resumes there.
    if (frame.next == frame.elements->size()) {
      stack.pop_back();
      continue;
    }
    // The comma comes before each element but the first of its own array. For [1,[2,3],4]: "1",
    // then ",", then the nested frame writes "2" and ",3", then ",4", giving "1,2,3,4".
    if (frame.next > 0) out += ',';
    const JsonValue& element = (*frame.elements)[frame.next++];
    // Null and undefined elements match no branch and add nothing, so [1,null,2] gives "1,,2".
    if (const auto* nested = element.get_ptr<const JsonValue::array_t*>()) {
      stack.push_back({nested, 0});
    } else if (const auto* s = element.get_ptr<const JsonValue::string_t*>()) {
      out += *s;
    } else if (element.is_number()) {
      out += EcmaNumberText(element.get<double>());
    } else if (element.is_boolean()) {
      out += element.get<bool>() ? "true" : "false";
    } else if (element.is_object()) {
      out += kObjectText;
    }
  }
  return out;
}

// A number as the automation bridge writes it: 15 significant digits, exponent form "1E+21".
Text bridgeNumberText(double x) {
  // Infinities and NaN take NumberToText's spelling, since to_chars would write them another way.
  if (!std::isfinite(x)) return NumberToText(x);
  char buffer[32];
  // General format at precision 15 picks fixed or scientific form and drops trailing zeros: 0.1 +
  // 0.2 gives "0.3", and 1e21 gives "1e+21", which becomes "1E+21".
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15).ptr;
  Text text(buffer, end);
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}

// The value as the automation bridge turns it into text.
Text bridgeText(const ScriptValue& v) {
  switch (v.kind) {
    case Kind::Number:
      return bridgeNumberText(v.number);
    case Kind::Node:
      break;
    // Undefined, a failed path and a method all give the empty text.
    default:
      return {};
  }
  const JsonValue& node = *v.node;
  if (const auto* s = node.get_ptr<const JsonValue::string_t*>()) return textOf(*s);
  // True becomes "-1", the bridge's boolean true.
  if (node.is_boolean()) return node.get<bool>() ? "-1" : "0";
  if (node.is_number()) return bridgeNumberText(node.get<double>());
  if (const auto* elements = node.get_ptr<const JsonValue::array_t*>()) {
    return textOf(joinText(*elements));
  }
  if (node.is_object()) return Text(kObjectText);
  // Null gives the empty text.
  return {};
}

// A text read as a decimal number, as the bridge converts a string to a number; 0 when it
// is not one.
double numberFromText(std::string_view s) {
  // Only spaces and tabs are trimmed, then a leading '+' is dropped before the optional minus
  // sign.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::size_t at = !s.empty() && s.front() == '-' ? 1 : 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    return at - start;
  };
  // At least one digit must stand before or after the point: ".5" and "5." are numbers, "." and
  // "-" give 0.
  std::size_t mantissaDigits = digits();
  if (at < s.size() && s[at] == '.') {
    ++at;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return 0;
  // An exponent marker needs digits after its optional sign, so "1e" and "1e+" give 0.
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    if (digits() == 0) return 0;
  }
  // Anything left after the number, as in "12px", makes the whole text 0.
  return at == s.size() ? DecimalToDouble(s) : 0;
}

// The value as the automation bridge turns it into a number.
double bridgeNumber(const ScriptValue& v) {
  // Only a node or a "length" result can give a number other than 0.
  if (v.kind == Kind::Number) return v.number;
  if (v.kind != Kind::Node) return 0;
  const JsonValue& node = *v.node;
  if (node.is_number()) return node.get<double>();
  // True converts to -1, as in bridgeText.
  if (node.is_boolean()) return node.get<bool>() ? -1 : 0;
  if (const auto* s = node.get_ptr<const JsonValue::string_t*>()) return numberFromText(*s);
  if (const auto* elements = node.get_ptr<const JsonValue::array_t*>()) {
    // An array goes through its joined text: [5] gives "5" and so 5, while [1,2] gives "1,2" and
    // [] gives "", both 0.
    return numberFromText(joinText(*elements));
  }
  return 0;
}

// The engine's JSON text of the value; empty for what has none (undefined, a method).
Text jsonTextOf(const ScriptValue& v) {
  // The Number kind comes from "length"; a non-finite number would be written "null", as JSON has
  // no spelling for it.
  if (v.kind == Kind::Number) return std::isfinite(v.number) ? EcmaNumberText(v.number) : "null";
  if (v.kind != Kind::Node) return {};
  // When WriteJsonText gives nothing, the result is the empty text.
  const auto text = WriteJsonText(*v.node);
  return text ? textOf(*text) : Text{};
}

// Objects count every stored member; arrays skip undefined elements, so holes left by deletes or
// by growing an array are not counted.
int ownCount(const ScriptValue& v) {
  if (v.kind != Kind::Node) return 0;
  if (const auto* members = v.node->get_ptr<const JsonValue::object_t*>()) {
    return static_cast<int>(members->size());
  }
  if (const auto* elements = arrayOf(v)) {
    return static_cast<int>(std::count_if(elements->begin(), elements->end(),
                                          [](const JsonValue& e) { return !IsUndefined(e); }));
  }
  return 0;
}

}  // namespace

// Init gives the new object an empty-object document; varName is fixed here and read by nothing in
// this file.
JsonObject::JsonObject() : varName("da") { Init(); }

JsonObject::~JsonObject() = default;

// The defaulted copy copies the shared_ptr, so both objects edit one document until either
// replaces it.
JsonObject::JsonObject(const JsonObject& other) = default;

JsonObject& JsonObject::operator=(const JsonObject& other) = default;

// If allocation throws, `engine` keeps its previous value; in the constructor and after Parse's
// reset that leaves no document.
void JsonObject::Init() {
  try {
    engine = std::make_shared<Document>();
  } catch (...) {
  }
}

bool JsonObject::Parse(std::string_view text) {
  // Dropping the old document first leaves copies that shared it untouched and gives this object
  // its own new one.
  engine.reset();
  Init();
  return withDocument(engine, false, [&](JsonValue& root) {
    // The root is null until a value is read, so an invalid text leaves a null root: TypeOf then
    // gives 0 and member edits fail as members of null.
    root = nullptr;
    std::string storage;
    const std::string_view utf8 = utf8Of(text, storage);
    // A blank text leaves an undefined root, for which ToJson gives the empty text.
    if (IsJsonBlank(utf8)) {
      root = UndefinedValue();
      return false;
    }
    auto value = ReadJsonText(utf8);
    if (!value) return false;
    root = std::move(*value);
    // The text "null" is valid and stored, yet still reports false.
    return !root.is_null();
  });
}

Text JsonObject::ToJson() const {
  return withDocument(engine, Text{}, [&](JsonValue& root) {
    // The optional join of an empty path reads no accessor, so this evaluates the root itself.
    return jsonTextOf(evaluate(root, PathJoin::Optional, {}));
  });
}

void JsonObject::SetMember(std::string_view key, std::string_view value, bool valueIsJson) {
  if (valueIsJson) {
    // With `valueIsJson` an empty value becomes "{}", an empty object, whereas SetMemberJson on
    // its own turns an empty text into undefined.
    SetMemberJson(key, value.empty() ? std::string_view("{}") : value);
    return;
  }
  withDocument(engine, [&](JsonValue& root) {
    // A literal that does not compile assigns nothing.
    if (auto v = quotedValue(value)) assign(root, PathJoin::Dot, key, std::nullopt, std::move(*v));
  });
}

void JsonObject::SetMemberJson(std::string_view key, std::string_view json) {
  withDocument(engine, [&](JsonValue& root) {
    if (auto v = evalValue(json)) assign(root, PathJoin::Dot, key, std::nullopt, std::move(*v));
  });
}

void JsonObject::SetMemberNumber(std::string_view key, double number) {
  withDocument(engine, [&](JsonValue& root) {
    // The number travels as NumberToText's text, so it keeps 13 significant digits, and the
    // texts of infinities and NaN are no numbers at all.
    if (auto v = jsonValue(NumberToText(number))) {
      assign(root, PathJoin::Dot, key, std::nullopt, std::move(*v));
    }
  });
}

double JsonObject::GetNumber(std::string_view path) const {
  return withDocument(engine, 0.0, [&](JsonValue& root) {
    // The dot join makes paths starting with '[' fail, giving 0.
    return bridgeNumber(evaluate(root, PathJoin::Dot, path));
  });
}

Text JsonObject::GetMemberJson(std::string_view path) const {
  return withDocument(engine, Text{}, [&](JsonValue& root) {
    return jsonTextOf(evaluate(root, PathJoin::Dot, path));
  });
}

Text JsonObject::GetText(std::string_view path, bool asJson) const {
  return withDocument(engine, Text{}, [&](JsonValue& root) {
    if (asJson) return jsonTextOf(evaluate(root, PathJoin::BracketAware, path));
    // The type is asked with the optional join, the number with the dot join and the text with
    // the bracket-aware join; for a path of names they are one expression, evaluated once.
    const bool oneExpression = !path.empty() && path[0] != '[';
    // For "[0]" the optional join fails, so the type is not a number and the text comes from the
    // bracket-aware join: a 5 stored there comes out through bridgeText as "5".
    const ScriptValue typed = evaluate(root, PathJoin::Optional, path);
    // Only numbers go through NumberToText; all other kinds use the bridge's text conversion.
    if (typeCode(typed) == kTypeNumber) {
      return NumberToText(
          bridgeNumber(oneExpression ? typed : evaluate(root, PathJoin::Dot, path)));
    }
    return bridgeText(oneExpression ? typed : evaluate(root, PathJoin::BracketAware, path));
  });
}

JsonObject JsonObject::GetMemberObject(std::string_view path) const {
  // The member is copied through its JSON text into a separate document, so edits to the result
  // never reach this one.
  JsonObject member;
  member.Parse(GetText(path, true));
  return member;
}

int JsonObject::Count(std::string_view path) const {
  return withDocument(engine, 0, [&](JsonValue& root) {
    // An empty path counts the root; other paths use the bracket-aware join, so both "list" and
    // "[0]" work.
    return ownCount(
        evaluate(root, path.empty() ? PathJoin::Optional : PathJoin::BracketAware, path));
  });
}

void JsonObject::AppendElement(std::string_view value, std::string_view path, bool raw) {
  withDocument(engine, [&](JsonValue& root) {
    // A raw value of nothing but white space leaves "push()" without an argument, which is
    // still a valid statement.
    std::optional<JsonValue> element;
    // Without `raw` the value must compile as a quoted body, or nothing at all changes.
    if (!raw) {
      element = quotedValue(value);
      if (!element) return;
    } else if (!IsJsonBlank(value)) {
      element = jsonValue(value);
      if (!element) return;
    }
    std::string storage;
    const std::string_view target = utf8Of(path, storage);
    // A failed path stops before the document changes.
    const ScriptValue before = EvaluatePath(root, PathJoin::Optional, target);
    if (before.kind == Kind::Failed) return;
    // A missing member, null, an object or a string at the path is replaced by an empty array; an
    // empty path replaces the root.
    if (arrayOf(before) == nullptr) {
      AssignPath(root, PathJoin::Optional, target, std::nullopt, JsonValue::array());
    }
    // Looked up again: the assignment may have moved the value, or been dropped.
    auto* elements = arrayOf(EvaluatePath(root, PathJoin::Optional, target));
    // A blank raw value leaves `element` empty, so the array is created or kept but nothing is
    // pushed.
    if (elements != nullptr && element) elements->push_back(std::move(*element));
  });
}

JsonObject JsonObject::GetElementObject(int index, std::string_view path) const {
  JsonObject element;
  element.Parse(GetElementText(index, path, true));
  return element;
}

Text JsonObject::GetElementText(int index, std::string_view path, bool asJson) const {
  return withDocument(engine, Text{}, [&](JsonValue& root) {
    // The index becomes a trailing subscript: path "list" with index 2 reads list[2], and an empty
    // path reads the root's element.
    const ScriptValue element = evaluate(root, PathJoin::Optional, path, index);
    return asJson ? jsonTextOf(element) : bridgeText(element);
  });
}

void JsonObject::SetElement(int index, std::string_view value, bool raw) {
  withDocument(engine, [&](JsonValue& root) {
    // The index is a subscript of the root: on an array root, index 5 with two elements grows it
    // to six, holes in between; on an object root it names the member "5".
    if (auto v = scriptValue(value, raw))
      assign(root, PathJoin::Optional, {}, index, std::move(*v));
  });
}

void JsonObject::RemoveElement(int index) {
  withDocument(engine, [&](JsonValue& root) {
    // Only an array root has elements to remove; any other root is left as it is.
    auto* elements = root.get_ptr<JsonValue::array_t*>();
    if (elements == nullptr) return;
    // splice(index, 1): a negative index counts from the end.
    const auto size = static_cast<long long>(elements->size());
    // For three elements: -1 gives 2 and removes the last, -5 clamps to 0 and removes the first, 7
    // gives 3 and removes nothing. Later elements shift down.
    const long long start =
        index < 0 ? std::max(size + index, 0LL) : std::min<long long>(index, size);
    if (start < size) elements->erase(elements->begin() + start);
  });
}

void JsonObject::RemoveMember(std::string_view key) {
  withDocument(engine, [&](JsonValue& root) {
    std::string storage;
    // DeletePath uses the dot join, so a path starting with '[' removes nothing; an array element
    // deleted by path becomes a hole and the length stays.
    DeletePath(root, utf8Of(key, storage));
  });
}

void JsonObject::Reset(int typeCode) {
  withDocument(engine, [&](JsonValue& root) {
    // Object and nullish codes both give an empty object.
    if (typeCode == kTypeNullish || typeCode == kTypeObject) {
      root = JsonValue::object();
    } else if (typeCode == kTypeArray) {
      root = JsonValue::array();
    }
  });
}

void JsonObject::SetRoot(std::string_view value, bool raw) {
  withDocument(engine, [&](JsonValue& root) {
    if (auto v = scriptValue(value, raw)) root = std::move(*v);
  });
}

bool JsonObject::HasMember(std::string_view path) const {
  return withDocument(engine, false, [&](JsonValue& root) {
    // A "length" of an array or string, or a method name such as "toString", also counts as
    // present, since neither is null or undefined.
    const ScriptValue v = evaluate(root, PathJoin::Dot, path);
    return v.kind != Kind::Failed && !isNullish(v);
  });
}

int JsonObject::MemberNames(TextList& names, std::string_view path) const {
  // `names` is emptied even when there is no document.
  names.clear();
  return withDocument(engine, 0, [&](JsonValue& root) {
    const ScriptValue v = evaluate(root, PathJoin::Optional, path);
    if (v.kind != Kind::Node) return 0;
    if (const auto* members = v.node->get_ptr<const JsonValue::object_t*>()) {
      // Object members come out in their stored order, converted to code page 936.
      for (const auto& member : *members) names.push_back(textOf(member.first));
    } else if (const auto* elements = arrayOf(v)) {
      for (std::size_t i = 0; i < elements->size(); ++i) {
        // Array indexes come out as decimal text, holes skipped, so the result matches Count.
        if (!IsUndefined((*elements)[i])) names.push_back(std::to_string(i));
      }
    }
    return static_cast<int>(names.size());
  });
}

int JsonObject::TypeOf(std::string_view path) const {
  return withDocument(engine, kTypeFailed, [&](JsonValue& root) {
    return typeCode(evaluate(root, PathJoin::Optional, path));
  });
}

void JsonObject::Clear() {
  withDocument(engine, [&](JsonValue& root) { root = JsonValue::object(); });
}

}  // namespace quillmere
