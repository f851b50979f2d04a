// SPDX-License-Identifier: MIT
#include "dictionary/dictionary.h"

#include "dictionary/english_words.h"
#include "dictionary/mapped_index.h"
#include "dictionary/segmenter.h"
#include "dictionary/text_runs.h"

#include <algorithm>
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

// The longest phrase of the index that the words from `first` on begin with; the phrase's last
// word may be given in any of its reduced forms ("user names" finds "user name").
std::optional<PhraseMatch> longestPhrase(const MappedIndex& index,
                                         const std::vector<std::string>& lower, std::size_t first) {
  std::optional<PhraseMatch> match;
  std::string phrase;
  MappedIndex::Range range = index.all(Table::kEnglish);
  const std::size_t last = std::min(lower.size(), first + kMaxPhraseWords);
  for (std::size_t j = first; j < last; ++j) {
    const std::size_t stem = phrase.size();
    phrase += lower[j];
    std::optional<index::Entry> found = index.find(Table::kEnglish, phrase);
    for (const std::string& form : found ? std::vector<std::string>{} : ReducedForms(lower[j])) {
      found = index.find(Table::kEnglish, phrase.substr(0, stem) + form);
      if (found) break;
    }
    if (found) match = PhraseMatch{j - first + 1, *found};
    phrase += ' ';
    range = index.narrow(Table::kEnglish, range, phrase);
    if (range.empty()) break;
  }
  return match;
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

// Whether English ends in a word after which a verb stays a verb: "is", "not", "auto".
bool isAuxiliary(std::string_view english) {
  static constexpr std::string_view kAuxiliaries[] = {
      "is",   "are",    "be",    "has",     "have",  "can",      "could", "should",  "must",
      "may",  "will",   "not",   "no",      "never", "need",     "auto",  "already", "being",
      "to",   "and",    "or",    "then",    "also",  "again",    "only",  "please",  "cannot",
      "do",   "does",   "did",   "whether", "if",    "just",     "first", "re",      "batch",
      "bulk", "manual", "force", "async",   "quick", "directly", "all",   "each",    "fully"};
  const std::string_view last = english.substr(english.rfind(' ') + 1);
  return std::find(std::begin(kAuxiliaries), std::end(kAuxiliaries), last) !=
         std::end(kAuxiliaries);
}

// A word's English as the phrase needs it: the noun form, where it has one, when the word
// follows a word that names something ("数据库连接": "database connection", "关闭连接": "close
// connection"), else its first rendering ("连接数据库": "connect database", "是否连接": "is
// connect").
std::string_view rendering(std::string_view value, bool nounForm) {
  const std::size_t separator = value.find(index::kNounFormSeparator);
  if (separator == std::string_view::npos) return value;
  return nounForm ? value.substr(separator + 1) : value.substr(0, separator);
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

bool isOf(const WordSpan& span, const std::vector<std::string>& lower) {
  return span.end - span.begin == 1 && lower[span.begin] == "of";
}

// Writes the spans' Chinese; false when a word other than a number stays as it was. "X of Y"
// comes out as Y's X, as Chinese names it: "number of users" is 用户数量, and "X of Y of Z" is
// Z's Y's X. An "of" that begins or ends the spans is a word like any other.
bool writeSpans(const MappedIndex& index, std::span<const WordSpan> spans,
                const std::vector<std::string>& lower, const std::vector<std::string_view>& words,
                ChineseText& text) {
  std::vector<std::span<const WordSpan>> parts;
  std::size_t start = 0;
  for (std::size_t k = 1; k + 1 < spans.size(); ++k) {
    if (k > start && isOf(spans[k], lower)) {
      parts.push_back(spans.subspan(start, k - start));
      start = k + 1;
    }
  }
  parts.push_back(spans.subspan(start));
  bool known = true;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    for (const WordSpan& span : *part) {
      if (span.entry) {
        text.appendChinese(index.value(*span.entry));
      } else {
        text.appendKept(words[span.begin]);
        known = known && isNumber(words[span.begin]);
      }
    }
  }
  return known;
}

// Translates the words of one English phrase into `text`; false when a word stays as it was.
bool translateWords(const MappedIndex& index, const std::vector<std::string_view>& words,
                    ChineseText& text) {
  std::vector<std::string> lower;
  lower.reserve(words.size());
  for (const std::string_view word : words) lower.push_back(AsciiLower(word));
  const std::vector<WordSpan> spans = matchPhrases(index, lower, words);
  return writeSpans(index, spans, lower, words, text);
}

}  // namespace

std::unique_ptr<Dictionary> Dictionary::Open(const std::string& path, std::string& error) {
  std::unique_ptr<MappedIndex> index = MappedIndex::Open(path, error);
  if (!index) return nullptr;
  return std::unique_ptr<Dictionary>(new Dictionary(std::move(index)));
}

Dictionary::Dictionary(std::unique_ptr<MappedIndex> index) : index_(std::move(index)) {}

Dictionary::~Dictionary() = default;

DictionaryTranslation Dictionary::ChineseToEnglish(std::string_view utf8) const {
  DictionaryTranslation result;
  bool known = true;
  for (const TextRun& run : SplitRuns(utf8)) {
    if (run.kind != RunKind::kHan) {
      appendWord(result.text, run.text);
      known = known && run.kind == RunKind::kAscii;
      continue;
    }
    const std::string simplified = simplifiedRun(*index_, run.text);
    std::string_view previous;
    for (const Segment& segment : SegmentChinese(*index_, simplified)) {
      if (!segment.entry) {
        appendWord(result.text,
                   std::string_view(simplified).substr(segment.begin, segment.end - segment.begin));
        known = false;
        continue;
      }
      const std::string_view english =
          rendering(index_->value(*segment.entry), !previous.empty() && !isAuxiliary(previous));
      appendWord(result.text, english);
      if (!english.empty()) previous = english;
      known = known && (segment.entry->weight & index::kReadingBit) == 0;
    }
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
    known = translateWords(*index_, words, text) && known;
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
