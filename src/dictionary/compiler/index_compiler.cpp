#include "compiler/index_compiler.h"

#include "compiler/cedict.h"
#include "compiler/gloss.h"
#include "compiler/glossary.h"
#include "compiler/index_writer.h"
#include "dictionary/index_format.h"
#include "dictionary/text_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace quillmere {
namespace {

// A glossary word is a word programs are named with: however rare it is in general text, the
// segmentation should see it as at least this common.
constexpr std::uint64_t kGlossaryFloor = 2000;
// A reading stands in for a character with no translation: any real word is preferred.
constexpr std::uint32_t kReadingExtraCost = 5000;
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
      const std::uint64_t count =
          std::strtoull(std::string(line.substr(space + 1)).c_str(), nullptr, 10);
      counts_[std::string(line.substr(0, space))] += count;
      total_ += count;
    }
    // Without frequencies every word is as likely, and the segmentation prefers fewer words.
    if (total_ == 0) total_ = 1;
  }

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
    const auto best =
        std::max_element(found->second.begin(), found->second.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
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
  const std::string nothing = "-";
  for (const GlossaryLine& line : glossary) {
    const std::string chinese = line.chinese == nothing ? std::string() : line.chinese;
    if (line.direction != GlossaryDirection::kEnglishToChinese && !chinese.empty()) {
      const std::uint64_t count = std::max(frequencies.count(chinese), kGlossaryFloor);
      writer.addChinese(chinese, {line.english, frequencies.cost(count), 0});
    }
    if (line.direction != GlossaryDirection::kChineseToEnglish && !line.english.empty()) {
      writer.addEnglish(line.english, chinese);
    }
  }

  std::unordered_map<std::string, WordGlosses> words;
  std::vector<std::pair<std::string, std::string>> traditional;
  std::unordered_map<std::string, ReverseCandidate> reverse;
  Readings readings;
  std::string_view text = sources.cedict;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::optional<CedictEntry> entry = ParseCedictLine(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!entry || !allHan(entry->simplified)) continue;
    readings.add(*entry);
    if (entry->traditional != entry->simplified && allHan(entry->traditional)) {
      traditional.emplace_back(entry->traditional, entry->simplified);
    }
    WordGlosses& word = words[entry->simplified];
    if (word.entries == 0) word.reading = TonelessPinyin(entry->pinyin);
    const bool proper = IsProperNoun(*entry);
    const std::uint64_t count = frequencies.count(entry->simplified);
    for (const Gloss& gloss : UsableGlosses(entry->senses)) {
      const int rank = GlossRank(gloss) + (proper ? kProperNounRank : 0) +
                       (word.entries > 0 ? kLaterEntryRank : 0);
      word.glosses.push_back({gloss.text, rank});
      if (proper || isNumber(gloss.text)) continue;
      const double score = reverseScore(gloss, entry->simplified, count, word.entries > 0);
      auto [candidate, added] =
          reverse.try_emplace(gloss.text, ReverseCandidate{entry->simplified, score});
      if (!added && score > candidate->second.score) candidate->second = {entry->simplified, score};
    }
    ++word.entries;
  }

  for (const auto& [chinese, word] : words) {
    const std::uint32_t cost = frequencies.cost(frequencies.count(chinese));
    if (word.glosses.empty()) {
      writer.addChinese(chinese, {word.reading, cost + kReadingExtraCost, index::kReading});
      continue;
    }
    const auto best = std::min_element(
        word.glosses.begin(), word.glosses.end(),
        [](const RankedGloss& a, const RankedGloss& b) { return a.rank < b.rank; });
    writer.addChinese(chinese, {best->text, cost, 0});
  }
  for (const auto& [character, counts] : readings.all()) {
    const std::uint32_t cost = frequencies.cost(frequencies.count(character));
    writer.addChinese(character,
                      {readings.of(character), cost + kReadingExtraCost, index::kReading});
  }
  // A traditional form translates as its simplified form does, glossary included.
  for (const auto& [traditionalForm, simplified] : traditional) {
    const auto found = writer.chinese().find(simplified);
    if (found != writer.chinese().end()) writer.addChinese(traditionalForm, found->second);
  }
  for (const auto& [english, candidate] : reverse) writer.addEnglish(english, candidate.chinese);

  compiled.chineseEntries = writer.chinese().size();
  compiled.englishEntries = writer.english().size();
  compiled.bytes = writer.serialize();
  return compiled;
}

}  // namespace quillmere
