// SPDX-License-Identifier: MIT
#include "compiler/index_compiler.h"

#include "compiler/cedict.h"
#include "compiler/gloss.h"
#include "compiler/glossary.h"
#include "compiler/index_writer.h"
#include "compiler/learned.h"
#include "dictionary/english_words.h"
#include "dictionary/index_format.h"
#include "dictionary/text_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quillmere {
namespace {

// A reading stands in for a character with no translation: any real word is preferred.
constexpr std::uint32_t kReadingExtraCost = 5000;
// A glossary word that the word list knows is a word programs are named with: however rare
// general text has it, the segmentation takes it for at least this common, so that it wins over
// words that overlap it. A glossary phrase the word list lacks gets no such lift: it is written
// with words of its own, and only has to win over those (see settleGlossaryCosts).
constexpr std::uint64_t kGlossaryFloor = 100;
// A word of CC-CEDICT whose best gloss takes more words than this is described, not named
// ("wrongly written or mispronounced character" for 白字): the segmentation reads its characters
// or shorter words instead.
constexpr std::ptrdiff_t kMaxNameWords = 3;
// Entries for names rank behind the common words written the same way.
constexpr int kProperNounRank = 60;
constexpr int kLaterEntryRank = 8;

class Frequencies {
 public:
  explicit Frequencies(std::string_view text) {
    while (!text.empty()) {
      const std::size_t newline = text.find('\n');
      const std::string_view line = text.substr(0, newline);
      text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
      const std::size_t space = line.find(' ');
      if (space == std::string_view::npos || space == 0) continue;
      const std::string word(line.substr(0, space));
      const std::string_view rest = line.substr(space + 1);
      const std::uint64_t count = std::strtoull(std::string(rest).c_str(), nullptr, 10);
      counts_[word] += count;
      // The part of speech follows the count: "v", "vn", "vd", … for a verb.
      const std::size_t tag = rest.find(' ');
      if (tag != std::string_view::npos && rest.substr(tag + 1).starts_with('v')) {
        verbs_.insert(word);
      }
      total_ += count;
    }
    // Without frequencies every word is as likely, and the segmentation prefers fewer words.
    if (total_ == 0) total_ = 1;
  }

  bool isVerb(const std::string& word) const { return verbs_.contains(word); }

  std::uint64_t count(const std::string& word) const {
    const auto found = counts_.find(word);
    return found == counts_.end() ? 0 : found->second;
  }

  // -ln(probability) in thousandths; a word never seen counts as seen once.
  std::uint32_t cost(std::uint64_t count) const {
    const double ratio =
        static_cast<double>(total_) / static_cast<double>(std::max<std::uint64_t>(count, 1));
    return static_cast<std::uint32_t>(std::lround(std::log(std::max(ratio, 1.0)) * 1000.0));
  }

 private:
  std::unordered_map<std::string, std::uint64_t> counts_;
  std::unordered_set<std::string> verbs_;
  std::uint64_t total_ = 0;
};

bool allHan(std::string_view word) {
  for (std::size_t at = 0; at < word.size();) {
    const CodePoint c = DecodeAt(word, at);
    if (!IsHan(c.value)) return false;
    at += c.length;
  }
  return !word.empty();
}

std::vector<std::string_view> characters(std::string_view word) {
  std::vector<std::string_view> result;
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t length = DecodeAt(word, at).length;
    result.push_back(word.substr(at, length));
    at += length;
  }
  return result;
}

std::vector<std::string> syllables(const std::string& toneless) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= toneless.size()) {
    const std::size_t space = std::min(toneless.find(' ', start), toneless.size());
    if (space > start) result.push_back(toneless.substr(start, space - start));
    start = space + 1;
  }
  return result;
}

// Every character's most frequent reading, from the words where characters and syllables pair
// up one to one.
class Readings {
 public:
  void add(const CedictEntry& entry) {
    const std::vector<std::string_view> chars = characters(entry.simplified);
    const std::vector<std::string> sounds = syllables(TonelessPinyin(entry.pinyin));
    if (chars.size() != sounds.size()) return;
    for (std::size_t i = 0; i < chars.size(); ++i) ++counts_[std::string(chars[i])][sounds[i]];
  }

  std::string of(const std::string& character) const {
    const auto found = counts_.find(character);
    if (found == counts_.end()) return {};
    // The most frequent; of equally frequent ones the first in byte order, whatever the order
    // of the map.
    const auto best = std::max_element(
        found->second.begin(), found->second.end(), [](const auto& a, const auto& b) {
          return a.second < b.second || (a.second == b.second && a.first > b.first);
        });
    return best->first;
  }

  const std::unordered_map<std::string, std::unordered_map<std::string, int>>& all() const {
    return counts_;
  }

 private:
  std::unordered_map<std::string, std::unordered_map<std::string, int>> counts_;
};

struct RankedGloss {
  std::string text;
  int rank;
};

// What one Chinese word of CC-CEDICT translates to: the best gloss over all its entries.
struct WordGlosses {
  std::vector<RankedGloss> glosses;
  std::string reading;  // of its first entry
  int entries = 0;
};

// An English key's best Chinese word so far, from the reverse reading of CC-CEDICT.
struct ReverseCandidate {
  std::string chinese;
  double score;
};

double reverseScore(const Gloss& gloss, const std::string& chinese, std::uint64_t count,
                    bool laterEntry) {
  double score = std::log(static_cast<double>(count) + 1.0);
  score -= gloss.sense * 0.8 + gloss.alternative * 0.5;
  if (gloss.alternatives == 1) score += 0.5;
  if (gloss.senseRegister == SenseRegister::kComputing) score += 6.0;
  if (gloss.senseRegister == SenseRegister::kRare) score -= 6.0;
  if (characters(chinese).size() == 1) score -= 1.0;
  if (laterEntry) score -= 0.5;
  return score;
}

bool isNumber(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words that begin or end a fragment of a sentence rather than a name: "number of", "to go".
bool isFragment(const std::string& english) {
  static const std::unordered_set<std::string_view> kJoiners = {
      "of", "to", "for", "with", "in", "on", "at", "by", "and", "or", "from", "as", "into", "than"};
  const std::size_t firstSpace = english.find(' ');
  if (firstSpace == std::string::npos) return false;
  const std::string_view text(english);
  return kJoiners.contains(text.substr(0, firstSpace)) ||
         kJoiners.contains(text.substr(text.rfind(' ') + 1));
}

// What CC-CEDICT gives, gathered over all its entries before any is chosen.
struct CedictWords {
  std::unordered_map<std::string, WordGlosses> words;  // by simplified form
  // How often each traditional character stands where a simplified one does, and every
  // character simplified words use.
  std::unordered_map<char32_t, std::unordered_map<char32_t, int>> traditional;
  std::unordered_set<char32_t> simplifiedCharacters;
  std::unordered_map<std::string, ReverseCandidate> reverse;  // by English gloss
  Readings readings;
};

std::vector<char32_t> codePoints(std::string_view word) {
  std::vector<char32_t> result;
  for (std::size_t at = 0; at < word.size();) {
    const CodePoint c = DecodeAt(word, at);
    result.push_back(c.value);
    at += c.length;
  }
  return result;
}

void countTraditional(const CedictEntry& entry, CedictWords& cedict) {
  const std::vector<char32_t> simplified = codePoints(entry.simplified);
  cedict.simplifiedCharacters.insert(simplified.begin(), simplified.end());
  const std::vector<char32_t> traditional = codePoints(entry.traditional);
  if (traditional.size() != simplified.size()) return;
  for (std::size_t i = 0; i < traditional.size(); ++i) {
    if (traditional[i] != simplified[i] && IsHan(traditional[i])) {
      ++cedict.traditional[traditional[i]][simplified[i]];
    }
  }
}

// Each traditional character that no simplified word uses, with its most frequent simplified
// form: the engine reads traditional text through them.
void addTraditional(const CedictWords& cedict, IndexWriter& writer) {
  for (const auto& [traditional, counts] : cedict.traditional) {
    if (cedict.simplifiedCharacters.contains(traditional)) continue;
    const auto best =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
          return a.second < b.second || (a.second == b.second && a.first > b.first);
        });
    writer.addTraditional(traditional, best->first);
  }
}

void addEntry(const CedictEntry& entry, const Frequencies& frequencies, CedictWords& cedict) {
  cedict.readings.add(entry);
  countTraditional(entry, cedict);
  WordGlosses& word = cedict.words[entry.simplified];
  if (word.entries == 0) word.reading = TonelessPinyin(entry.pinyin);
  const bool proper = IsProperNoun(entry);
  const std::uint64_t count = frequencies.count(entry.simplified);
  for (const Gloss& gloss : UsableGlosses(entry.senses)) {
    const int rank = GlossRank(gloss) + (proper ? kProperNounRank : 0) +
                     (word.entries > 0 ? kLaterEntryRank : 0);
    word.glosses.push_back({gloss.text, rank});
    if (proper || isNumber(gloss.text)) continue;
    const double score = reverseScore(gloss, entry.simplified, count, word.entries > 0);
    auto [candidate, added] =
        cedict.reverse.try_emplace(gloss.text, ReverseCandidate{entry.simplified, score});
    if (!added && score > candidate->second.score) candidate->second = {entry.simplified, score};
  }
  ++word.entries;
}

CedictWords readCedict(std::string_view text, const Frequencies& frequencies) {
  CedictWords cedict;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::optional<CedictEntry> entry = ParseCedictLine(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (entry && allHan(entry->simplified)) addEntry(*entry, frequencies, cedict);
  }
  return cedict;
}

// Each word's best gloss; a word or character with none gets its reading.
void addCedictWords(const CedictWords& cedict, const Frequencies& frequencies,
                    IndexWriter& writer) {
  for (const auto& [chinese, word] : cedict.words) {
    const std::uint32_t cost = frequencies.cost(frequencies.count(chinese));
    if (word.glosses.empty()) {
      writer.addChinese(chinese, {word.reading, cost + kReadingExtraCost, true});
      continue;
    }
    const auto best = std::min_element(
        word.glosses.begin(), word.glosses.end(),
        [](const RankedGloss& a, const RankedGloss& b) { return a.rank < b.rank; });
    if (characters(chinese).size() > 1 &&
        std::count(best->text.begin(), best->text.end(), ' ') >= kMaxNameWords) {
      continue;
    }
    writer.addChinese(chinese, {best->text, cost, false});
  }
  for (const auto& [character, counts] : cedict.readings.all()) {
    const std::uint32_t cost = frequencies.cost(frequencies.count(character));
    writer.addChinese(character, {cedict.readings.of(character), cost + kReadingExtraCost, true});
  }
}

// What the glossary adds, kept to settle what CC-CEDICT may still add.
struct GlossaryKeys {
  std::vector<std::string> chineseWords;  // of more than one character
  std::unordered_set<std::string> english;
  std::unordered_map<std::string, std::string> nounForms;  // Chinese word -> its noun form
};

// Whether a phrase begins with a word that closes the one before it ("中提取", "的响应") or ends
// with one that opens the next ("数据的"): the naming grammar reads such words, and the phrase
// would hide them from it.
bool holdsGrammarWord(const std::string& phrase) {
  static const std::unordered_set<std::string_view> kClosing = {"的", "了", "中", "里"};
  static const std::unordered_set<std::string_view> kOpening = {"的", "了"};
  const std::vector<std::string_view> chars = characters(phrase);
  return chars.size() > 1 && (kClosing.contains(chars.front()) || kOpening.contains(chars.back()));
}

std::uint32_t glossaryCost(const Frequencies& frequencies, const std::string& word) {
  const std::uint64_t count = frequencies.count(word);
  return frequencies.cost(count > 0 ? std::max(count, kGlossaryFloor) : 0);
}

// A line that translates from Chinese only mends what a word of the text means (the reviewed
// words of the corpus), not how the text is cut into words: where the word list has the word,
// it costs what the word list says, else it is settled like any glossary word.
GlossaryKeys addGlossary(const std::vector<GlossaryLine>& glossary, const Frequencies& frequencies,
                         IndexWriter& writer) {
  GlossaryKeys keys;
  for (const GlossaryLine& line : glossary) {
    const std::string chinese = line.chinese == "-" ? std::string() : line.chinese;
    // A reading of a word of the text and the grammar word beside it, which the word list lacks,
    // is no word: the grammar reads the two.
    if (line.use == GlossaryUse::kChineseToEnglish && frequencies.count(chinese) == 0 &&
        holdsGrammarWord(chinese)) {
      continue;
    }
    const bool mendsMeaning =
        line.use == GlossaryUse::kChineseToEnglish && frequencies.count(chinese) > 0;
    const std::uint32_t cost = mendsMeaning ? frequencies.cost(frequencies.count(chinese))
                                            : glossaryCost(frequencies, chinese);
    if ((line.use == GlossaryUse::kBoth || line.use == GlossaryUse::kChineseToEnglish) &&
        !chinese.empty() && writer.addChinese(chinese, {line.english, cost, false}) &&
        characters(chinese).size() > 1 && !mendsMeaning) {
      keys.chineseWords.push_back(chinese);
    }
    if (line.use == GlossaryUse::kNounForm) keys.nounForms.try_emplace(chinese, line.english);
    if (line.use != GlossaryUse::kChineseToEnglish && !line.english.empty() &&
        writer.addEnglish(line.english, chinese)) {
      keys.english.insert(line.english);
    }
  }
  return keys;
}

// A noun form goes after the word's translation, wherever that came from.
void addNounForms(const std::unordered_map<std::string, std::string>& nounForms,
                  IndexWriter& writer) {
  for (const auto& [chinese, noun] : nounForms) {
    IndexWriter::ChineseValue* value = writer.findChinese(chinese);
    if (value == nullptr || value->reading || value->english.empty() || noun == value->english) {
      continue;
    }
    value->english += index::kNounFormSeparator;
    value->english += noun;
  }
}

// The cost of the cheapest way to write `word` with the other words of the index.
std::uint64_t splitCost(IndexWriter& writer, const std::string& word) {
  const std::vector<std::string_view> chars = characters(word);
  const std::size_t count = chars.size();
  std::vector<std::uint64_t> best(count + 1, 0);
  for (std::size_t i = count; i-- > 0;) {
    best[i] = index::kUnknownCharacterCost + best[i + 1];
    std::string part;
    for (std::size_t j = i + 1; j <= count; ++j) {
      part += chars[j - 1];
      if (i == 0 && j == count) break;
      if (const IndexWriter::ChineseValue* value = writer.findChinese(part)) {
        best[i] = std::min(best[i], value->cost + best[j]);
      }
    }
  }
  return best[0];
}

// A glossary word is a word programs are named with, and the segmentation must see it whole even
// where general text seldom has it: it costs less than the words it is written with.
void settleGlossaryCosts(const std::vector<std::string>& words, IndexWriter& writer) {
  for (const std::string& word : words) {
    const std::uint64_t split = splitCost(writer, word);
    IndexWriter::ChineseValue* value = writer.findChinese(word);
    if (split <= value->cost) value->cost = static_cast<std::uint32_t>(split > 0 ? split - 1 : 0);
  }
}

// Whether the engine reads the English text through the glossary instead: a form a glossary
// word reduces from ("files", "loaded"), or a phrase of glossary words, which the glossary
// translates word by word. CC-CEDICT must not overrule the glossary there.
bool glossaryReads(const std::string& english, const std::unordered_set<std::string>& glossary) {
  const std::vector<std::string> forms = ReducedForms(english);
  if (std::any_of(forms.begin(), forms.end(),
                  [&](const std::string& form) { return glossary.contains(form); })) {
    return true;
  }
  if (english.find(' ') == std::string::npos) return false;
  std::size_t start = 0;
  while (start <= english.size()) {
    const std::size_t space = std::min(english.find(' ', start), english.size());
    if (!glossary.contains(english.substr(start, space - start))) return false;
    start = space + 1;
  }
  return true;
}

// Learned senses a Chinese word may have, in the value after the one the engine prefers.
constexpr std::size_t kMaxLearnedSenses = 3;
// A learned phrase that no word list knows must be this well attested to become a word of the
// segmentation, and its rendering must say more than its parts' do.
constexpr std::uint64_t kMinPhraseCount = 3;
constexpr std::uint64_t kMinPhraseSharePercent = 50;
// A single character says too little on its own: its learned rendering needs more evidence.
constexpr std::uint64_t kMinCharacterSeen = 10;
constexpr std::uint64_t kMinCharacterSharePercent = 40;
// The Chinese that comments most often use for an identifier word wins over CC-CEDICT's when it
// is this share of the pairs that wrote the word, and a pair of words needs more.
constexpr std::uint64_t kMinEnglishSharePercent = 35;
constexpr std::uint64_t kMinEnglishPhraseCount = 5;
constexpr std::uint64_t kMinEnglishPhraseSharePercent = 25;
// A word whose comments hardly ever use CC-CEDICT's Chinese for it ("try": 尝试, never 审判) needs
// less: this share of this many pairs, with the dictionary's word under a tenth as often.
constexpr std::uint64_t kMinContradictingSharePercent = 20;
constexpr std::uint64_t kMinContradictingSeen = 20;

bool isIdentifierWords(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
  });
}

// Whether the rendering is that share of the pairs that wrote the word.
bool share(const LearnedWord& word, std::size_t rendering, std::uint64_t percent) {
  return word.renderings[rendering].count * 100 >=
         (word.seen - std::min(word.seen, word.dropped)) * percent;
}

std::vector<std::string_view> englishWords(std::string_view english) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < english.size()) {
    const std::size_t space = std::min(english.find(' ', start), english.size());
    if (space > start) words.push_back(english.substr(start, space - start));
    start = space + 1;
  }
  return words;
}

// Whether the word joins words rather than names something.
bool isJoiner(std::string_view word) {
  static const std::unordered_set<std::string_view> kJoiners = {
      "a",  "an", "and", "are", "as", "at",  "be", "by",   "for", "from",
      "in", "is", "of",  "on",  "or", "the", "to", "into", "with"};
  return kJoiners.contains(word);
}

// Whether `shorter` only leaves words of `longer` out ("list" of "order list"): the comment said
// more than that identifier did, which is no other sense of the word.
bool leavesOut(std::string_view shorter, std::string_view longer) {
  const std::vector<std::string_view> few = englishWords(shorter);
  const std::vector<std::string_view> many = englishWords(longer);
  if (few.size() >= many.size()) return false;
  std::size_t at = 0;
  for (const std::string_view word : many) {
    if (at < few.size() && few[at] == word) ++at;
  }
  return at == few.size();
}

// The words of the English that name something, joined by spaces: "click" of "on click".
std::string namingWords(std::string_view english) {
  std::string words;
  for (const std::string_view word : englishWords(english)) {
    if (isJoiner(word)) continue;
    if (!words.empty()) words += ' ';
    words += word;
  }
  return words;
}

// The senses without those that only leave out words of a sense before them, or only add
// joining words to one ("on click" of "click": the name of a handler, not of the word).
std::vector<std::string> distinctSenses(std::vector<std::string> senses) {
  std::vector<std::string> kept;
  for (std::string& sense : senses) {
    const bool shortened = std::any_of(kept.begin(), kept.end(), [&](const std::string& before) {
      return sense == before || leavesOut(sense, before) ||
             (sense.size() > before.size() && namingWords(sense) == before);
    });
    if (!shortened) kept.push_back(std::move(sense));
  }
  return kept;
}

bool onlyJoiners(const std::string& english) {
  const std::vector<std::string_view> words = englishWords(english);
  return std::all_of(words.begin(), words.end(), isJoiner);
}

// What a learned word is written as most often: nothing for a word identifiers leave out.
std::optional<std::string> usualRendering(const LearnedTable& table, const std::string& chinese) {
  const auto found = table.find(chinese);
  if (found == table.end()) return std::nullopt;
  if (MostlyDropped(found->second)) return std::string();
  if (found->second.renderings.empty()) return std::nullopt;
  return found->second.renderings.front().text;
}

// The parts' usual renderings put together, for each way to cut the phrase in two whose parts
// both have one.
std::vector<std::string> compositions(const std::string& phrase, const LearnedTable& table) {
  std::vector<std::string> result;
  const std::vector<std::string_view> chars = characters(phrase);
  std::string head;
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
    head += chars[i];
    const std::optional<std::string> a = usualRendering(table, head);
    const std::optional<std::string> b = usualRendering(table, phrase.substr(head.size()));
    if (a && b) result.push_back(*a + (a->empty() || b->empty() ? "" : " ") + *b);
  }
  return result;
}

// Whether a phrase's rendering only leaves out words of what its parts give ("read" for 读取数据:
// the identifier said less than the comment), which is no sense of the phrase.
bool leavesOutParts(const std::string& phrase, const std::string& english,
                    const LearnedTable& table) {
  const std::vector<std::string> both = compositions(phrase, table);
  return std::any_of(both.begin(), both.end(),
                     [&](const std::string& parts) { return leavesOut(english, parts); });
}

// Whether a phrase's rendering is what its parts' learned renderings give anyway.
bool composes(const std::string& phrase, const std::string& english, const LearnedTable& table) {
  const std::vector<std::string> both = compositions(phrase, table);
  return std::find(both.begin(), both.end(), english) != both.end();
}

// The learned senses of a Chinese word that the index can use; a word that identifiers leave out
// far more often than not (进行, 一个) is written as nothing. A word of two characters or more
// names something: a sense of joining words only ("to" for 转换, which comments write beside a
// 为 the alignment lost) is left out.
std::vector<std::string> chineseSenses(const std::string& chinese, const LearnedWord& word,
                                       const LearnedTable& table) {
  std::vector<std::string> senses;
  if (MostlyDropped(word)) return {std::string()};
  if (word.renderings.empty()) return senses;
  if (characters(chinese).size() == 1 &&
      (word.seen < kMinCharacterSeen || !share(word, 0, kMinCharacterSharePercent))) {
    return senses;
  }
  const bool oneCharacter = characters(chinese).size() == 1;
  for (std::string& sense : TrustedRenderings(word, kMaxLearnedSenses)) {
    if (isIdentifierWords(sense) &&
        (oneCharacter || (!onlyJoiners(sense) && !leavesOutParts(chinese, sense, table)))) {
      senses.push_back(std::move(sense));
    }
  }
  senses = distinctSenses(std::move(senses));
  return senses;
}

std::string joinSenses(const std::vector<std::string>& senses) {
  std::string value;
  for (const std::string& sense : senses) {
    if (!value.empty()) value += index::kSenseSeparator;
    value += sense;
  }
  return value;
}

// Chinese words with what code names them, where no glossary line says otherwise: a word of the
// word lists, or a phrase that code names in a way its parts do not tell. Returns the phrases,
// whose costs are settled like the glossary's.
std::vector<std::string> addLearnedChinese(const LearnedTable& table,
                                           const Frequencies& frequencies,
                                           const CedictWords& cedict, IndexWriter& writer) {
  std::vector<std::string> phrases;
  for (const auto& [chinese, word] : table) {
    if (!allHan(chinese) || writer.findChinese(chinese) != nullptr) continue;
    const std::vector<std::string> senses = chineseSenses(chinese, word, table);
    if (senses.empty()) continue;
    const std::uint64_t count = frequencies.count(chinese);
    const bool known = count > 0 || cedict.words.contains(chinese);
    if (!known && (senses.front().empty() || word.renderings.front().count < kMinPhraseCount ||
                   holdsGrammarWord(chinese) || !share(word, 0, kMinPhraseSharePercent) ||
                   composes(chinese, senses.front(), table))) {
      continue;
    }
    if (writer.addChinese(chinese, {joinSenses(senses), frequencies.cost(count), false}) &&
        !known) {
      phrases.push_back(chinese);
    }
  }
  return phrases;
}

// The glossary's rendering stays first; the learned senses follow it for the engine to weigh.
void addLearnedSenses(const LearnedTable& table, const std::vector<std::string>& glossaryWords,
                      IndexWriter& writer) {
  for (const std::string& chinese : glossaryWords) {
    const auto learned = table.find(chinese);
    IndexWriter::ChineseValue* value = writer.findChinese(chinese);
    if (learned == table.end() || value == nullptr) continue;
    const std::string_view current(value->english);
    std::vector<std::string> senses{
        std::string(current.substr(0, current.find(index::kNounFormSeparator)))};
    for (std::string& sense : chineseSenses(chinese, learned->second, table)) {
      if (!sense.empty()) senses.push_back(std::move(sense));
    }
    senses = distinctSenses(std::move(senses));
    std::string extra;
    for (std::size_t i = 1; i < senses.size(); ++i) {
      extra += index::kSenseSeparator;
      extra += senses[i];
    }
    if (value->english.size() + extra.size() <= 255) value->english += extra;
  }
}

// Of the glossary's Chinese words for one English word, the one comments use most for it
// ("player": 玩家 over 播放器 where code is about games); the first line where they use none.
void chooseGlossaryEnglish(const std::vector<GlossaryLine>& glossary, const LearnedTable& table,
                           IndexWriter& writer) {
  std::unordered_map<std::string, std::uint64_t> best;
  for (const GlossaryLine& line : glossary) {
    if (line.use == GlossaryUse::kChineseToEnglish || line.use == GlossaryUse::kNounForm) continue;
    const auto learned = table.find(line.english);
    std::string* chosen = writer.findEnglish(line.english);
    if (learned == table.end() || chosen == nullptr) continue;
    for (const LearnedRendering& rendering : learned->second.renderings) {
      if (rendering.text != line.chinese || rendering.count < 2) continue;
      auto [most, added] = best.try_emplace(line.english, 0);
      if (rendering.count > most->second) {
        most->second = rendering.count;
        *chosen = line.chinese;
      }
    }
  }
}

// Whether a phrase of the table with the word in it is written as the word is: "white" is
// 白名单 only as half of "white list".
bool renderedAsPhrase(const std::string& english, const LearnedTable& table) {
  const std::string& chinese = table.at(english).renderings.front().text;
  for (const auto& [phrase, word] : table) {
    if (phrase.find(' ') == std::string::npos || word.renderings.empty() ||
        word.renderings.front().text != chinese) {
      continue;
    }
    const std::vector<std::string_view> words = englishWords(phrase);
    if (std::find(words.begin(), words.end(), english) != words.end()) return true;
  }
  return false;
}

// Whether the comments that wrote the identifier word hardly ever used the dictionary's Chinese
// for it, on enough evidence that the Chinese they used most says more.
bool contradictsDictionary(const std::string& english, const LearnedTable& table,
                           const CedictWords& cedict) {
  const LearnedWord& word = table.at(english);
  if (word.seen - std::min(word.seen, word.dropped) < kMinContradictingSeen ||
      !share(word, 0, kMinContradictingSharePercent) || renderedAsPhrase(english, table)) {
    return false;
  }
  const auto candidate = cedict.reverse.find(english);
  if (candidate == cedict.reverse.end()) return true;
  const auto written =
      std::find_if(word.renderings.begin(), word.renderings.end(),
                   [&](const LearnedRendering& r) { return r.text == candidate->second.chinese; });
  return written == word.renderings.end() || written->count * 10 < word.renderings.front().count;
}

// Identifier words with the Chinese comments use for them, where no glossary line says
// otherwise; a pair of words only where its Chinese is not its words' own.
void addLearnedEnglish(const LearnedTable& table, const CedictWords& cedict, IndexWriter& writer) {
  std::unordered_map<std::string, std::string> chosen;
  for (const auto& [english, word] : table) {
    const std::vector<std::string> trusted = TrustedRenderings(word, 1);
    const bool phrase = english.find(' ') != std::string::npos;
    // "on refresh" is the naming grammar's to read ("刷新时"), not a phrase of its own.
    if (phrase && namingWords(english) != english) continue;
    if (english.size() == 1 || trusted.empty() || trusted.front() != word.renderings.front().text ||
        !(phrase ? share(word, 0, kMinEnglishPhraseSharePercent)
                 : share(word, 0, kMinEnglishSharePercent) ||
                       contradictsDictionary(english, table, cedict)) ||
        (phrase && word.renderings.front().count < kMinEnglishPhraseCount) ||
        !allHan(trusted.front())) {
      continue;
    }
    chosen.emplace(english, trusted.front());
  }
  for (const auto& [english, chinese] : chosen) {
    const std::size_t space = english.find(' ');
    if (space != std::string::npos) {
      const auto first = chosen.find(english.substr(0, space));
      const auto second = chosen.find(english.substr(space + 1));
      if (first != chosen.end() && second != chosen.end() &&
          first->second + second->second == chinese) {
        continue;
      }
    }
    writer.addEnglish(english, chinese);
  }
}

}  // namespace

CompiledIndex CompileIndex(const IndexSources& sources) {
  CompiledIndex compiled;
  const Frequencies frequencies(sources.frequencies);
  IndexWriter writer;

  std::vector<GlossaryProblem> problems;
  const std::vector<GlossaryLine> glossary = ParseGlossary(sources.glossary, problems);
  for (const GlossaryProblem& problem : problems) {
    compiled.warnings.push_back("glossary line " + std::to_string(problem.line) + ": " +
                                problem.what);
  }
  const GlossaryKeys glossaryKeys = addGlossary(glossary, frequencies, writer);
  const LearnedTable learnedChinese = ParseLearnedTable(sources.learnedChinese);
  std::vector<std::string> glossaryWords;
  for (const auto& [chinese, value] : writer.chinese()) glossaryWords.push_back(chinese);

  const CedictWords cedict = readCedict(sources.cedict, frequencies);
  const std::vector<std::string> learnedPhrases =
      addLearnedChinese(learnedChinese, frequencies, cedict, writer);
  addCedictWords(cedict, frequencies, writer);
  settleGlossaryCosts(glossaryKeys.chineseWords, writer);
  settleGlossaryCosts(learnedPhrases, writer);
  addNounForms(glossaryKeys.nounForms, writer);
  addLearnedSenses(learnedChinese, glossaryWords, writer);
  addTraditional(cedict, writer);
  const LearnedTable learnedEnglish = ParseLearnedTable(sources.learnedEnglish);
  chooseGlossaryEnglish(glossary, learnedEnglish, writer);
  addLearnedEnglish(learnedEnglish, cedict, writer);
  for (auto& [chinese, value] : writer.chinese()) {
    value.verb = !value.reading && frequencies.isVerb(chinese);
  }
  for (const auto& [words, count] : ParseWordCounts(sources.wordCounts)) {
    writer.addWordCount(words, count);
  }
  // A single letter of an identifier is a prefix or a variable's name (m_count, x, i), never
  // the dictionary's letter.
  for (const auto& [english, candidate] : cedict.reverse) {
    if (english.size() > 1 && !isFragment(english) &&
        !glossaryReads(english, glossaryKeys.english)) {
      writer.addEnglish(english, candidate.chinese);
    }
  }

  compiled.chineseEntries = writer.chinese().size();
  compiled.englishEntries = writer.english().size();
  compiled.wordCounts = writer.wordCounts().size();
  compiled.bytes = writer.serialize();
  return compiled;
}

}  // namespace quillmere
