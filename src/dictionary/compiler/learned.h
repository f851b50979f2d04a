// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// What a word was written as in the pairs of comments and identifiers the tables were learned
// from, and how many of them did so.
struct LearnedRendering {
  std::string text;
  std::uint64_t count = 0;
};

struct LearnedWord {
  std::vector<LearnedRendering> renderings;  // most used first, none empty
  std::uint64_t seen = 0;                    // pairs that had the word
  std::uint64_t dropped = 0;                 // pairs whose identifier left it out
};

// A learned table: "source<TAB>rendering<TAB>count<TAB>seen" a line, by source; an empty
// rendering counts the pairs that left the word out.
using LearnedTable = std::map<std::string, LearnedWord, std::less<>>;

LearnedTable ParseLearnedTable(std::string_view text);

// The renderings with evidence enough to be used: written often enough, used by at least two
// pairs and by a fair share of the pairs that wrote the word at all.
std::vector<std::string> TrustedRenderings(const LearnedWord& word, std::size_t at_most);

// "words<TAB>count" lines of the identifier language model.
std::map<std::string, std::uint64_t> ParseWordCounts(std::string_view text);

// Whether identifiers leave the word out nearly always: a word of the sentence, not of the name
// (进行, 一个).
bool MostlyDropped(const LearnedWord& word);

}  // namespace quillmere
