// SPDX-License-Identifier: MIT
#include "compiler/gloss.h"

#include <algorithm>
#include <array>

namespace quillmere {
namespace {

// Senses that point elsewhere or describe the word instead of translating it.
constexpr std::array kUnusableStarts = {
    std::string_view("surname "),
    std::string_view("variant of "),
    std::string_view("old variant of"),
    std::string_view("see "),
    std::string_view("see also "),
    std::string_view("used in "),
    std::string_view("(used in"),
    std::string_view("abbr. for "),
    std::string_view("abbr. of "),
    std::string_view("classifier for "),
    std::string_view("CL:"),
    std::string_view("Taiwan pr."),
    std::string_view("also pr."),
    std::string_view("pr. "),
    std::string_view("also written "),
    std::string_view("(Tw) variant of"),
    std::string_view("erhua variant"),
    std::string_view("(old) variant"),
};
// Unlike the prefixes above, these rule a sense out wherever they appear in it. A "[" anywhere
// means a pinyin reading is still in the sense after CleanSense has removed its "(CL:" notes.
constexpr std::array kUnusableParts = {std::string_view(" variant of "),
                                       std::string_view("Japanese variant"),
                                       std::string_view("(surname)"),
                                       std::string_view("classifier for"),
                                       std::string_view("grammatical particle"),
                                       std::string_view("(abbr. for"),
                                       std::string_view("[")};
// RegisterOf checks these before kRareNotes, so a sense that carries both a computing note and a
// rare note counts as computing.
constexpr std::array kComputingNotes = {
    std::string_view("(computing)"), std::string_view("(computer programming)"),
    std::string_view("(software)"),  std::string_view("(programming)"),
    std::string_view("(Internet)"),  std::string_view("(networking)"),
    std::string_view("(computer)")};
// Matched as substrings of the raw sense, so one of these notes anywhere in a sense marks every
// alternative of that sense as rare.
constexpr std::array kRareNotes = {std::string_view("(literary)"),
                                   std::string_view("(archaic)"),
                                   std::string_view("(old)"),
                                   std::string_view("(dialect)"),
                                   std::string_view("(slang)"),
                                   std::string_view("(coll.)"),
                                   std::string_view("(Tw)"),
                                   std::string_view("(obsolete)"),
                                   std::string_view("(Cantonese)"),
                                   std::string_view("(bound form)"),
                                   std::string_view("(Buddhism)"),
                                   std::string_view("(TCM)"),
                                   std::string_view("(euphemism)"),
                                   std::string_view("(derog.)"),
                                   std::string_view("(vulgar)"),
                                   std::string_view("(Internet slang)"),
                                   std::string_view("(polite)"),
                                   std::string_view("(honorific)"),
                                   std::string_view("(humble)"),
                                   std::string_view("(onom.)"),
                                   std::string_view("(poetic)"),
                                   std::string_view("(HK)"),
                                   std::string_view("(military)"),
                                   std::string_view("(botany)"),
                                   std::string_view("(zoology)"),
                                   std::string_view("(medicine)"),
                                   std::string_view("(chemistry)"),
                                   std::string_view("(physics)"),
                                   std::string_view("(law)"),
                                   std::string_view("(math.)"),
                                   std::string_view("(sports)"),
                                   std::string_view("(music)"),
                                   std::string_view("(geology)"),
                                   std::string_view("(anatomy)"),
                                   std::string_view("(Chinese medicine)"),
                                   std::string_view("(mythology)")};

// Words that stand for a person or thing the phrase leaves open.
constexpr std::array kPlaceholders = {std::string_view("sb"),     std::string_view("sth"),
                                      std::string_view("sb's"),   std::string_view("sth's"),
                                      std::string_view("etc"),    std::string_view("one's"),
                                      std::string_view("oneself")};
// Removed wherever they stand, not only at the front: "a piece of the cake" becomes "piece of
// cake".
constexpr std::array kArticles = {std::string_view("a"), std::string_view("an"),
                                  std::string_view("the")};
// Counted after a leading "to", the placeholders and the articles are removed. "to put sth on the
// table" keeps "put on table", three words, so an alternative is rejected only when six or more
// words remain.
constexpr std::size_t kMaxGlossWords = 5;

// Prefix match only, and case-sensitive, like the two helpers below.
template <std::size_t N>
bool startsWithAny(std::string_view text, const std::array<std::string_view, N>& starts) {
  return std::any_of(starts.begin(), starts.end(),
                     [&](std::string_view start) { return text.starts_with(start); });
}

// True when any part occurs anywhere in the text.
template <std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](std::string_view part) { return text.find(part) != text.npos; });
}

// Whole-word equality: "sth" matches, but "sthg" and "sth." do not.
template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Drops parenthesised text, nested levels included. A stray ")" is dropped and the depth is held
// at zero, while an unclosed "(" drops everything after it. "queue (computing)" gives "queue " and
// wordsOf later ignores the trailing space.
std::string withoutParentheses(std::string_view text) {
  std::string kept;
  int depth = 0;
  for (const char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      depth = std::max(0, depth - 1);
    } else if (depth == 0) {
      kept += c;
    }
  }
  return kept;
}

// Only spaces and tabs split words, so a run of them yields no empty word and punctuation stays
// attached to its word.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Runs after lower-casing, so capitals never reach it. Any other byte, such as "/" or the UTF-8 of
// a Chinese character, fails the word.
bool isPlainWord(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '\'';
  });
}

// One "; "-separated alternative of a sense, cleaned; empty when it cannot name anything.
std::string cleanAlternative(std::string_view alternative) {
  // Parentheses go first so that a comma or colon inside a note cannot cut the text short.
  std::string text = withoutParentheses(alternative);
  // Each cut in turn keeps only the text before its first match: "file: a document" becomes
  // "file", and "to open, to unfold" becomes "to open".
  for (const std::string_view cut : {std::string_view(","), std::string_view(" e.g."),
                                     std::string_view(" i.e."), std::string_view(":")}) {
    if (const std::size_t at = text.find(cut); at != std::string::npos) text.resize(at);
  }
  // Sentence punctuation becomes a space, so "etc." splits off as "etc" and is then dropped as a
  // placeholder.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '.' || c == '!' || c == '?' || c == '"') c = ' ';
  }
  std::vector<std::string> words = wordsOf(text);
  // Only a leading "to" goes, which turns an infinitive into a bare verb. A later one stays: "to
  // go to bed" gives "go to bed".
  if (!words.empty() && words.front() == "to") words.erase(words.begin());
  std::erase_if(words, [](const std::string& word) {
    return isOneOf(word, kPlaceholders) || isOneOf(word, kArticles);
  });
  // An alternative that is only placeholders, such as "sth", or that keeps more than five words,
  // comes back empty, and CleanSense then skips it.
  if (words.empty() || words.size() > kMaxGlossWords) return {};
  std::string cleaned;
  for (const std::string& word : words) {
    // A single word that is not plain rejects the whole alternative rather than being dropped on
    // its own.
    if (!isPlainWord(word)) return {};
    if (!cleaned.empty()) cleaned += ' ';
    cleaned += word;
  }
  return cleaned;
}

}  // namespace

// Reads the raw sense, so it sees the parenthesised notes that cleaning removes.
SenseRegister RegisterOf(std::string_view sense) {
  if (containsAny(sense, kComputingNotes)) return SenseRegister::kComputing;
  if (containsAny(sense, kRareNotes)) return SenseRegister::kRare;
  return SenseRegister::kPlain;
}

// The sense without its measure-word note, "(CL:顆|颗[ke1])", whose reading would otherwise make
// the sense look like a pointer to another entry.
std::string withoutMeasureWords(std::string_view sense) {
  // The search restarts from the front after each erase, so every note goes. A note with no ")"
  // erases the sense to its end.
  std::string text(sense);
  for (std::size_t note = text.find("(CL:"); note != std::string::npos; note = text.find("(CL:")) {
    const std::size_t close = text.find(')', note);
    text.erase(note, close == std::string::npos ? std::string::npos : close + 1 - note);
  }
  return text;
}

std::vector<std::string> CleanSense(std::string_view original) {
  const std::string text = withoutMeasureWords(original);
  std::string_view sense(text);
  std::vector<std::string> alternatives;
  // These checks see the whole sense once, parentheses included, so one marker discards every
  // alternative of the sense.
  if (startsWithAny(sense, kUnusableStarts) || containsAny(sense, kUnusableParts)) {
    return alternatives;
  }
  // Each ";"-separated piece is cleaned on its own; the space after a ";" disappears in wordsOf.
  // Duplicates keep their first place: "to run; run" gives ["run"].
  while (!sense.empty()) {
    const std::size_t semicolon = sense.find(';');
    std::string cleaned = cleanAlternative(sense.substr(0, semicolon));
    if (!cleaned.empty() &&
        std::find(alternatives.begin(), alternatives.end(), cleaned) == alternatives.end()) {
      alternatives.push_back(std::move(cleaned));
    }
    // npos + 1 wraps to zero, so without this break the last piece would be cleaned forever.
    if (semicolon == std::string_view::npos) break;
    sense.remove_prefix(semicolon + 1);
  }
  return alternatives;
}

std::vector<Gloss> UsableGlosses(const std::vector<std::string>& senses) {
  std::vector<Gloss> glosses;
  // Counts only senses that yield an alternative, so a dropped "surname ..." sense does not push
  // later senses back in GlossRank.
  int usable = 0;
  for (const std::string& sense : senses) {
    const std::vector<std::string> alternatives = CleanSense(sense);
    if (alternatives.empty()) continue;
    const SenseRegister senseRegister = RegisterOf(sense);
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
      glosses.push_back({alternatives[i], usable, static_cast<int>(i),
                         static_cast<int>(alternatives.size()), senseRegister});
    }
    ++usable;
  }
  return glosses;
}

// The word count is spaces plus one, which holds because cleaned text has single spaces.
int GlossRank(const Gloss& gloss) {
  const int words = static_cast<int>(std::count(gloss.text.begin(), gloss.text.end(), ' ')) + 1;
  // An earlier sense is the more common one, but a later sense wins when it is much shorter:
  // one word fewer outweighs a place, and so do about nine letters.
  int rank =
      gloss.sense * 4 + gloss.alternative + words * 6 + static_cast<int>(gloss.text.size()) / 2;
  // A computing sense at 8 drops to -92, ahead of most plain glosses, while a rare one rises by
  // 40.
  if (gloss.senseRegister == SenseRegister::kComputing) rank -= 100;
  if (gloss.senseRegister == SenseRegister::kRare) rank += 40;
  return rank;
}

std::string ChooseGloss(const std::vector<Gloss>& glosses) {
  // min_element keeps the first of equal ranks, so a tie goes to the earlier gloss in input order.
  // Empty input gives end(), hence the empty string.
  const auto best =
      std::min_element(glosses.begin(), glosses.end(),
                       [](const Gloss& a, const Gloss& b) { return GlossRank(a) < GlossRank(b); });
  return best == glosses.end() ? std::string() : best->text;
}

}  // namespace quillmere
