// SPDX-License-Identifier: MIT
#include "dictionary/dictionary.h"

#include "dictionary/english_words.h"
#include "dictionary/mapped_index.h"
#include "dictionary/naming.h"
#include "dictionary/segmenter.h"
#include "dictionary/text_runs.h"
#include "dictionary/word_model.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <span>
#include <unistd.h>

namespace quillmere {
namespace {

using Table = MappedIndex::Table;

// Longer phrases are not looked for, which bounds the work at each word of a long text; the
// glossary's and CC-CEDICT's phrases are shorter.
constexpr std::size_t kMaxPhraseWords = 6;

bool isNumber(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void appendWord(std::string& text, std::string_view word) {
  if (word.empty()) return;
  if (!text.empty()) text += ' ';
  text += word;
}

struct PhraseMatch {
  std::size_t words = 0;
  index::Entry entry{};
};

// The entry of `words` followed by `last` in the first of its forms the index knows: as written,
// else reduced ("names" finds "name").
std::optional<index::Entry> findAnyForm(const MappedIndex& index, const std::string& words,
                                        const std::string& last) {
  std::optional<index::Entry> found = index.find(Table::kEnglish, words + last);
  for (const std::string& form : found ? std::vector<std::string>{} : ReducedForms(last)) {
    found = index.find(Table::kEnglish, words + form);
    if (found) break;
  }
  return found;
}

// The longest phrase of the index that the words from `first` on begin with; the phrase's last
// word may be given in any of its reduced forms ("user names" finds "user name").
std::optional<PhraseMatch> longestPhrase(const MappedIndex& index,
                                         const std::vector<std::string>& lower, std::size_t first) {
  std::optional<PhraseMatch> match;
  std::string phrase;
  MappedIndex::Range range = index.all(Table::kEnglish);
  const std::size_t last = std::min(lower.size(), first + kMaxPhraseWords);
  for (std::size_t j = first; j < last; ++j) {
    if (const std::optional<index::Entry> found = findAnyForm(index, phrase, lower[j])) {
      match = PhraseMatch{j - first + 1, *found};
    }
    phrase += lower[j];
    phrase += ' ';
    range = index.narrow(Table::kEnglish, range, phrase);
    if (range.empty()) break;
  }
  return match;
}

// A word of a compound must be this long and this common in identifiers: "queue" and "stat" of
// "queuestat", not the letters of an abbreviation that happen to spell short words.
constexpr std::size_t kMinCompoundPart = 3;
constexpr double kMinCompoundPartCount = 100.0;
constexpr std::size_t kMaxCompoundParts = 3;
// Longer words are no compounds of identifier words, and are not searched, which bounds the work.
constexpr std::size_t kMaxCompoundLength = 32;

// Endings that make a word of the one before them ("callable", "loading"): never a part of its
// own.
bool isSuffix(std::string_view part) {
  static constexpr std::string_view kSuffixes[] = {"able", "ible", "ing",  "ness", "ment", "tion",
                                                   "sion", "less", "ful",  "ize",  "ise",  "ity",
                                                   "ous",  "ive",  "ally", "ably", "ship", "ward"};
  return std::find(std::begin(kSuffixes), std::end(kSuffixes), part) != std::end(kSuffixes);
}

// The words of a compound identifiers write as one ("threadpool", "keystore", "queuestat"),
// where the index lacks the whole and knows each part: the fewest parts, the longer first part on
// a tie. Empty where the word is known or no such split exists.
std::vector<std::string_view> compoundParts(const MappedIndex& index, const WordModel& model,
                                            std::string_view word) {
  if (word.size() < 2 * kMinCompoundPart || word.size() > kMaxCompoundLength) return {};
  const std::string lower = AsciiLower(word);
  if (findAnyForm(index, {}, lower) ||
      !std::all_of(lower.begin(), lower.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return {};
  }
  const std::size_t n = lower.size();
  // parts[i]: the fewest parts that make up lower[i..n), and where the first of them ends.
  std::vector<std::size_t> parts(n + 1, kMaxCompoundParts + 1), end(n + 1, n);
  parts[n] = 0;
  for (std::size_t i = n - kMinCompoundPart + 1; i-- > 0;) {
    for (std::size_t j = n; j >= i + kMinCompoundPart; --j) {
      if (parts[j] + 1 >= parts[i]) continue;
      const std::string part = lower.substr(i, j - i);
      if (!isSuffix(part) && model.count(part) >= kMinCompoundPartCount &&
          findAnyForm(index, {}, part)) {
        parts[i] = parts[j] + 1;
        end[i] = j;
      }
    }
  }
  if (parts[0] < 2 || parts[0] > kMaxCompoundParts) return {};
  std::vector<std::string_view> result;
  for (std::size_t i = 0; i < n; i = end[i]) result.push_back(word.substr(i, end[i] - i));
  return result;
}

// Chinese output with the English words that stay as they were: two such words keep the gap
// they had in the source ("md5" stays whole, "foo bar" keeps its space).
class ChineseText {
 public:
  void appendChinese(std::string_view text) {
    text_ += text;
    lastKeptEnd_ = nullptr;
  }
  void appendKept(std::string_view word) {
    if (lastKeptEnd_ != nullptr && lastKeptEnd_ != word.data()) text_ += ' ';
    text_ += word;
    lastKeptEnd_ = word.data() + word.size();
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  const char* lastKeptEnd_ = nullptr;
};

// The run with its traditional characters written as their simplified forms, which is how the
// index knows its words.
std::string simplifiedRun(const MappedIndex& index, std::string_view run) {
  std::string simplified;
  simplified.reserve(run.size());
  for (std::size_t at = 0; at < run.size();) {
    const CodePoint c = DecodeAt(run, at);
    AppendUtf8(simplified, index.simplified(c.value));
    at += c.length;
  }
  return simplified;
}

bool onlyBlanksBetween(std::string_view before, std::string_view after) {
  const char* const end = after.data();
  for (const char* at = before.data() + before.size(); at < end; ++at) {
    if (*at != ' ' && *at != '\t') return false;
  }
  return true;
}

// Words [begin, end) of a phrase and the entry they match; a word the index lacks has none.
struct WordSpan {
  std::size_t begin;
  std::size_t end;
  std::optional<index::Entry> entry;
};

// The phrase's words covered left to right, each time by the longest phrase the index knows.
std::vector<WordSpan> matchPhrases(const MappedIndex& index, const std::vector<std::string>& lower,
                                   const std::vector<std::string_view>& words) {
  std::vector<WordSpan> spans;
  for (std::size_t i = 0; i < words.size();) {
    const std::optional<PhraseMatch> match =
        isNumber(words[i]) ? std::nullopt : longestPhrase(index, lower, i);
    const std::size_t length = match ? match->words : 1;
    spans.push_back({i, i + length, match ? std::optional(match->entry) : std::nullopt});
    i += length;
  }
  return spans;
}

bool isWord(const WordSpan& span, const std::vector<std::string>& lower, std::string_view word) {
  return span.end - span.begin == 1 && lower[span.begin] == word;
}

// Whether the index's Chinese for a word is English: a name or an abbreviation Chinese
// programmers write in English ("HTML", "docker"), kept apart from the words beside it.
bool writtenInEnglish(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the spans end in a "set" that names a collection of what the words before it name
// ("token set" 令牌集合), not the verb or the setting ("is set", "get set", "not set").
bool isCollection(std::span<const WordSpan> spans, const std::vector<std::string>& lower) {
  static constexpr std::string_view kNotThings[] = {"is",  "be",  "to",      "not", "was", "been",
                                                    "get", "set", "already", "on",  "un",  "re"};
  if (spans.size() < 2 || !isWord(spans.back(), lower, "set")) return false;
  const std::string& before = lower[spans.back().begin - 1];
  return std::find(std::begin(kNotThings), std::end(kNotThings), before) == std::end(kNotThings);
}

// Writes the spans' Chinese; false when a word other than a number or a single letter stays as
// it was. "X of Y" comes out as Y's X, as Chinese names it: "number of users" is 用户数量, and
// "X of Y of Z" is Z's Y's X. An "of" that begins or ends the spans is a word like any other.
bool writeSpans(const MappedIndex& index, std::span<const WordSpan> spans,
                const std::vector<std::string>& lower, const std::vector<std::string_view>& words,
                ChineseText& text) {
  std::vector<std::span<const WordSpan>> parts;
  std::size_t start = 0;
  for (std::size_t k = 1; k + 1 < spans.size(); ++k) {
    if (k > start && isWord(spans[k], lower, "of")) {
      parts.push_back(spans.subspan(start, k - start));
      start = k + 1;
    }
  }
  parts.push_back(spans.subspan(start));
  bool known = true;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    for (const WordSpan& span : *part) {
      if (&span == &spans.back() && isCollection(spans, lower)) {
        text.appendChinese("集合");
      } else if (span.entry && writtenInEnglish(index.value(*span.entry))) {
        text.appendKept(index.value(*span.entry));
      } else if (span.entry) {
        text.appendChinese(index.value(*span.entry));
      } else {
        text.appendKept(words[span.begin]);
        known = known && (isNumber(words[span.begin]) || words[span.begin].size() == 1);
      }
    }
  }
  return known;
}

// "get user by id", "load config from file": Chinese says how and where from before what,
// 按ID获取用户, 从文件加载配置; the spans from "by" or "from" on go first.
void byFirst(std::vector<WordSpan>& spans, const std::vector<std::string>& lower) {
  for (std::size_t k = 1; k + 1 < spans.size(); ++k) {
    if (isWord(spans[k], lower, "by") || isWord(spans[k], lower, "from")) {
      std::rotate(spans.begin(), spans.begin() + static_cast<long>(k), spans.end());
      return;
    }
  }
}

// A leading "on", "after", "before" or "when" of an event's name is said after it in Chinese:
// "on click" 点击时, "on task executed" 任务执行后, "after save" 保存后. Empty when the phrase
// does not begin so or has nothing after the word.
std::string_view eventSuffix(const std::vector<std::string>& lower) {
  if (lower.size() < 2) return {};
  if (lower[0] == "on") return lower.back().ends_with("ed") ? "后" : "时";
  if (lower[0] == "after") return "后";
  if (lower[0] == "before") return "前";
  if (lower[0] == "when") return "时";
  return {};
}

// Whether the word says what state a thing is in: "valid", "loaded", "editable".
bool isPredicate(std::string_view word) {
  static constexpr std::string_view kStates[] = {
      "valid",  "invalid", "empty", "null", "visible", "hidden", "active", "ready",
      "open",   "closed",  "full",  "busy", "dirty",   "done",   "alive",  "available",
      "online", "offline", "on",    "off",  "new",     "same",   "equal",  "running"};
  return word.ends_with("ed") || word.ends_with("able") || word.ends_with("ible") ||
         std::find(std::begin(kStates), std::end(kStates), word) != std::end(kStates);
}

// "is cell in first row", "is msg log valid": Chinese asks after the thing, 单元格是否在第一行,
// 消息日志是否有效; the leading "is" goes before the place or the state.
void askAfterThing(std::vector<WordSpan>& spans, const std::vector<std::string>& lower) {
  if (spans.size() < 3 || !isWord(spans.front(), lower, "is")) return;
  std::size_t k = 2;
  while (k < spans.size() && !isWord(spans[k], lower, "in") && !isWord(spans[k], lower, "on") &&
         !isWord(spans[k], lower, "at")) {
    ++k;
  }
  if (k == spans.size()) {
    const WordSpan& last = spans.back();
    if (last.end - last.begin != 1 || !isPredicate(lower[last.begin])) return;
    k = spans.size() - 1;
  }
  std::rotate(spans.begin(), spans.begin() + 1, spans.begin() + static_cast<long>(k));
}

// The words without those that only mark how the identifier is kept: a leading "m" or "k" of a
// member or a constant ("m cur conn", "k theme color"), and the "on" of a listener's name
// ("set on click listener", "on click listener": 点击监听器).
std::vector<std::string_view> withoutPrefixWords(const std::vector<std::string_view>& words) {
  std::vector<std::string_view> kept(words);
  const auto lower = [](std::string_view word) { return AsciiLower(word); };
  if (kept.size() > 1 && (lower(kept.front()) == "m" || lower(kept.front()) == "k")) {
    kept.erase(kept.begin());
  }
  const std::string last = kept.empty() ? std::string() : lower(kept.back());
  if (kept.size() > 2 && (last == "listener" || last == "listeners" || last == "handler" ||
                          last == "callback" || last == "observer")) {
    const auto on = std::find_if(kept.begin(), kept.end() - 2,
                                 [&](std::string_view word) { return lower(word) == "on"; });
    if (on != kept.end() - 2) kept.erase(on);
  }
  return kept;
}

// Translates the words of one English phrase into `text`; false when a word stays as it was.
// A leading "to" names a conversion, "to string" 转为字符串, and an "at" that closes a participle
// the time of an event, "created at" 创建时间, where no "is" asks where ("is opened at").
bool translateWords(const MappedIndex& index, const WordModel& model,
                    const std::vector<std::string_view>& source, ChineseText& text) {
  std::vector<std::string_view> words;
  for (const std::string_view word : withoutPrefixWords(source)) {
    const std::vector<std::string_view> parts = compoundParts(index, model, word);
    if (parts.empty()) {
      words.push_back(word);
    } else {
      words.insert(words.end(), parts.begin(), parts.end());
    }
  }
  std::vector<std::string> lower;
  lower.reserve(words.size());
  for (const std::string_view word : words) lower.push_back(AsciiLower(word));
  std::vector<WordSpan> spans = matchPhrases(index, lower, words);
  std::string_view suffix = !spans.empty() && spans.front().end == 1 ? eventSuffix(lower) : "";
  if (!suffix.empty()) spans.erase(spans.begin());
  if (suffix.empty() && spans.size() > 1 && isWord(spans.back(), lower, "at") &&
      lower[spans.back().begin - 1].ends_with("ed") && !isWord(spans.front(), lower, "is")) {
    suffix = "时间";
    spans.pop_back();
  }
  if (spans.size() > 1 && isWord(spans.front(), lower, "to")) {
    text.appendChinese("转为");
    spans.erase(spans.begin());
  }
  askAfterThing(spans, lower);
  byFirst(spans, lower);
  const bool known = writeSpans(index, spans, lower, words, text);
  if (!suffix.empty()) text.appendChinese(suffix);
  return known;
}

}  // namespace

std::unique_ptr<Dictionary> Dictionary::Open(const std::string& path, std::string& error) {
  std::unique_ptr<MappedIndex> index = MappedIndex::Open(path, error);
  if (!index) return nullptr;
  return std::unique_ptr<Dictionary>(new Dictionary(std::move(index)));
}

Dictionary::Dictionary(std::unique_ptr<MappedIndex> index)
    : index_(std::move(index)), model_(std::make_unique<WordModel>(*index_)) {}

Dictionary::~Dictionary() = default;

DictionaryTranslation Dictionary::ChineseToEnglish(std::string_view utf8) const {
  DictionaryTranslation result;
  bool known = true;
  const std::vector<TextRun> runs = SplitRuns(utf8);
  for (std::size_t r = 0; r < runs.size();) {
    if (runs[r].kind == RunKind::kForeign) {
      appendWord(result.text, runs[r++].text);
      known = false;
      continue;
    }
    // Chinese words and the ASCII words among them are named together, up to punctuation or
    // another script: "根据ID获取用户" is "get user by ID".
    std::deque<std::string> simplified;
    std::vector<NamingWord> words;
    bool chinese = false;
    do {
      if (runs[r].kind == RunKind::kAscii) {
        words.push_back({runs[r].text, std::nullopt, true});
      } else {
        chinese = true;
        const std::string_view run = simplified.emplace_back(simplifiedRun(*index_, runs[r].text));
        for (const Segment& segment : SegmentChinese(*index_, run)) {
          words.push_back({run.substr(segment.begin, segment.end - segment.begin), segment.entry});
        }
      }
      ++r;
    } while (r < runs.size() && runs[r].kind != RunKind::kForeign &&
             onlyBlanksBetween(runs[r - 1].text, runs[r].text));
    if (!chinese) {
      for (const NamingWord& word : words) appendWord(result.text, word.text);
      continue;
    }
    const NamedRun named = NameWords(*index_, *model_, words);
    appendWord(result.text, named.text);
    known = known && named.complete;
  }
  result.complete = known && !result.text.empty();
  return result;
}

DictionaryTranslation Dictionary::EnglishToChinese(std::string_view utf8) const {
  ChineseText text;
  bool known = true;
  bool any = false;
  const std::vector<TextRun> runs = SplitRuns(utf8);
  for (std::size_t r = 0; r < runs.size();) {
    if (runs[r].kind != RunKind::kAscii) {
      text.appendChinese(runs[r++].text);
      known = false;
      continue;
    }
    // A phrase may go on over blanks, not over punctuation or other scripts.
    std::vector<std::string_view> words;
    do {
      for (const std::string_view word : SplitEnglishWords(runs[r].text)) words.push_back(word);
      ++r;
    } while (r < runs.size() && runs[r].kind == RunKind::kAscii &&
             onlyBlanksBetween(runs[r - 1].text, runs[r].text));
    any = any || !words.empty();
    known = translateWords(*index_, *model_, words, text) && known;
  }
  DictionaryTranslation result{text.take(), false};
  result.complete = known && any;
  return result;
}

std::string DefaultIndexPath() {
  std::string executable(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", executable.data(), executable.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= executable.size()) {
    return std::string("/usr/share/quillmere/") + index::kFileName;
  }
  executable.resize(static_cast<std::size_t>(length));
  const std::string directory = executable.substr(0, executable.rfind('/') + 1);
  const std::string beside = directory + index::kFileName;
  if (::access(beside.c_str(), F_OK) == 0) return beside;
  return directory + "../share/quillmere/" + index::kFileName;
}

}  // namespace quillmere
