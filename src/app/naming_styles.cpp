// SPDX-License-Identifier: MIT
#include "app/naming_styles.h"

namespace quillmere {
namespace {

constexpr NamingStyleInfo kStyles[] = {
    {NamingStyle::kCamel, "camel", "camelCase", "小驼峰"},
    {NamingStyle::kPascal, "pascal", "PascalCase", "帕斯卡"},
    {NamingStyle::kSnake, "snake", "snake_case", "下划线"},
    {NamingStyle::kLower, "lower", "lowercase", "全小写"},
    {NamingStyle::kUpper, "upper", "UPPERCASE", "全大写"},
    {NamingStyle::kConstant, "constant", "CONSTANT_CASE", "常量"},
    {NamingStyle::kKebab, "kebab", "kebab-case", "短横线"},
    {NamingStyle::kDot, "dot", "dot.case", "点分"},
    {NamingStyle::kPath, "path", "path/case", "路径"},
    {NamingStyle::kTitle, "title", "Title Case", "标题"},
    {NamingStyle::kSentence, "sentence", "Sentence case", "句子"},
};

using WordChange = Text (*)(const Text& word);

struct WordChanges {
  WordChange first;
  WordChange later;
};

WordChanges buttonWordChanges(NamingStyle style) {
  switch (style) {
    case NamingStyle::kCamel:
      return {LowerWord, CapitalizeWord};
    case NamingStyle::kPascal:
      return {CapitalizeWord, CapitalizeWord};
    case NamingStyle::kLower:
      return {LowerWord, LowerWord};
    default:
      break;
  }
  return {UpperWord, UpperWord};
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiWordByte(char c) { return isLower(c) || isUpper(c) || isDigit(c); }
// A lead byte of a double-byte character (or the euro sign 0x80 on its own).
bool isWide(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// Rows 0xA1-0xA9 of code page 936 hold punctuation, symbols and full-width forms: separators,
// as their ASCII counterparts are.
bool isWidePunctuation(unsigned char lead) { return lead >= 0xA1 && lead <= 0xA9; }

std::size_t lowerRun(std::string_view t, std::size_t from) {
  std::size_t end = from;
  while (end < t.size() && isLower(t[end])) ++end;
  return end - from;
}

// Where a new word starts between two ASCII word bytes: a lower-case letter or a digit before a
// capital (getUser, base64Encode: but not 3D or 2FA, whose capital starts no lower-case word),
// and the last capital of an acronym that a lower-case word follows (HTTPResponse: but not
// IPv6 or URLs, where one letter follows).
bool startsWord(std::string_view t, std::size_t i) {
  const char before = t[i - 1];
  if (!isUpper(t[i])) return false;
  if (isLower(before)) return true;
  if (isDigit(before)) return lowerRun(t, i + 1) > 0;
  return isUpper(before) && lowerRun(t, i + 1) > 1;
}

class WordSplitter {
 public:
  explicit WordSplitter(std::string_view text) : text_(text) {}

  TextList words() && {
    for (std::size_t i = 0; i < text_.size();) i = step(i);
    endWord();
    return std::move(words_);
  }

 private:
  enum class Kind { kNone, kAscii, kWide };

  std::size_t step(std::size_t i) {
    const char c = text_[i];
    if (isWide(c)) {
      const std::size_t width = i + 1 < text_.size() && c != '\x80' ? 2 : 1;
      if (width == 2 && isWidePunctuation(static_cast<unsigned char>(c))) {
        endWord();
      } else {
        append(Kind::kWide, text_.substr(i, width));
      }
      return i + width;
    }
    if (isAsciiWordByte(c)) {
      if (kind_ == Kind::kAscii && !apostrophe_ && startsWord(text_, i)) endWord();
      append(Kind::kAscii, text_.substr(i, 1));
    } else if (c == '\'' && kind_ == Kind::kAscii && i + 1 < text_.size() &&
               isAsciiWordByte(text_[i + 1])) {
      apostrophe_ = true;
      return i + 1;
    } else {
      endWord();
    }
    apostrophe_ = false;
    return i + 1;
  }

  void append(Kind kind, std::string_view bytes) {
    if (kind_ != kind) endWord();
    kind_ = kind;
    word_.append(bytes);
  }

  void endWord() {
    if (!word_.empty()) words_.push_back(std::move(word_));
    word_.clear();
    kind_ = Kind::kNone;
  }

  std::string_view text_;
  TextList words_;
  Text word_;
  Kind kind_ = Kind::kNone;
  bool apostrophe_ = false;
};

// A word written as a name is kept as it is in Title and Sentence case: an acronym (HTTP, ID,
// X11, 3D: capitals and digits, more than one of them) or a word with a capital after its first
// letter (IPv6, URLs).
bool keepsItsCase(const Text& word) {
  bool lower = false;
  bool digit = false;
  int capitals = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (isUpper(word[i])) {
      if (i > 0) return true;
      ++capitals;
    }
    lower = lower || isLower(word[i]);
    digit = digit || isDigit(word[i]);
  }
  return !lower && capitals > 0 && (capitals > 1 || digit);
}

Text titleWord(const Text& word) {
  return keepsItsCase(word) ? word : CapitalizeWord(LowerWord(word));
}

Text sentenceWord(const Text& word) { return keepsItsCase(word) ? word : LowerWord(word); }

Text joined(const TextList& words, WordChange first, WordChange later, std::string_view separator) {
  Text identifier;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) identifier.append(separator);
    identifier += i == 0 ? first(words[i]) : later(words[i]);
  }
  return identifier;
}

Text furtherIdentifier(const TextList& words, NamingStyle style) {
  switch (style) {
    case NamingStyle::kConstant:
      return joined(words, UpperWord, UpperWord, "_");
    case NamingStyle::kKebab:
      return joined(words, LowerWord, LowerWord, "-");
    case NamingStyle::kDot:
      return joined(words, LowerWord, LowerWord, ".");
    case NamingStyle::kPath:
      return joined(words, LowerWord, LowerWord, "/");
    case NamingStyle::kTitle:
      return joined(words, titleWord, titleWord, " ");
    default:
      break;
  }
  return joined(words, titleWord, sentenceWord, " ");
}

}  // namespace

Text UpperWord(const Text& word) {
  Text changed = word;
  return CharUpper(changed);
}

Text LowerWord(const Text& word) {
  Text changed = word;
  return CharLower(changed);
}

Text CapitalizeWord(const Text& word) {
  return UpperCase(TextLeft(word, 1)) + TextMid(word, 2, TextLength(word));
}

std::span<const NamingStyleInfo> NamingStyles() { return kStyles; }

const NamingStyleInfo& NamingStyleOf(NamingStyle style) {
  return kStyles[static_cast<std::size_t>(style)];
}

std::optional<NamingStyle> NamingStyleNamed(std::string_view name) {
  for (const NamingStyleInfo& info : kStyles) {
    if (info.name == name) return info.style;
  }
  return std::nullopt;
}

bool IsButtonStyle(NamingStyle style) { return style <= NamingStyle::kUpper; }

TextList IdentifierWords(std::string_view translation) { return WordSplitter(translation).words(); }

Text JoinChangedWords(const TextList& words, NamingStyle style) {
  const WordChanges changes = buttonWordChanges(style);
  Text identifier;
  for (std::size_t i = 0; i < words.size(); ++i) {
    identifier += i == 0 ? changes.first(words[i]) : changes.later(words[i]);
  }
  return identifier;
}

Text UnderscoreSpaces(const Text& translation) { return ReplaceText(translation, " ", "_"); }

Text IdentifierInStyle(const Text& translation, NamingStyle style) {
  if (style == NamingStyle::kSnake) return UnderscoreSpaces(translation);
  if (IsButtonStyle(style)) return JoinChangedWords(SplitText(translation, " "), style);
  return furtherIdentifier(IdentifierWords(translation), style);
}

}  // namespace quillmere
