// SPDX-License-Identifier: MIT
#include "compiler/learned.h"

#include <algorithm>
#include <cstdlib>

namespace quillmere {
namespace {

// A word written by fewer pairs says little about how code names it.
constexpr std::uint64_t kMinWritten = 3;
// A rendering used by fewer pairs than this is never trusted.
constexpr std::uint64_t kMinCount = 2;
// The share of the pairs that wrote the word a rendering needs, in hundredths.
constexpr std::uint64_t kMinSharePercent = 15;
// A word left out of this share of at least this many pairs is not a word of names.
constexpr std::uint64_t kMinDroppedSharePercent = 85;
constexpr std::uint64_t kMinDroppedSeen = 30;

// Splits on every tab and keeps empty fields: "a\t" gives "a" and "", because the loop runs once
// more when start reaches the line's end.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t tab = std::min(line.find('\t', start), line.size());
    result.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return result;
}

// Only 1 to 18 decimal digits are read, so strtoull cannot overflow; anything else, signs and
// spaces included, gives 0, which callers treat as a bad row.
std::uint64_t number(std::string_view text) {
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return std::strtoull(std::string(text).c_str(), nullptr, 10);
}

template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  // A last line without a newline is still visited, a trailing '\r' is cut, and empty or '#' lines
  // are skipped.
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') visit(fields(line));
  }
}

}  // namespace

// A row is kept only if its count is valid and not above seen; seen becomes the largest of the
// word's rows rather than their sum, while counts of empty renderings add up into dropped. The
// stable sort puts renderings in descending count and keeps file order among ties.
LearnedTable ParseLearnedTable(std::string_view text) {
  LearnedTable table;
  forEachLine(text, [&](const std::vector<std::string_view>& row) {
    if (row.size() != 4 || row[0].empty()) return;
    const std::uint64_t count = number(row[2]);
    const std::uint64_t seen = number(row[3]);
    if (count == 0 || seen < count) return;
    LearnedWord& word = table[std::string(row[0])];
    word.seen = std::max(word.seen, seen);
    if (row[1].empty()) {
      word.dropped += count;
    } else {
      word.renderings.push_back({std::string(row[1]), count});
    }
  });
  for (auto& [source, word] : table) {
    std::stable_sort(
        word.renderings.begin(), word.renderings.end(),
        [](const LearnedRendering& a, const LearnedRendering& b) { return a.count > b.count; });
  }
  return table;
}

// written is seen minus dropped, floored at 0. With seen 40 and dropped 0 a rendering needs
// count*100 >= 600, so at least 6; at_most 0 returns nothing.
std::vector<std::string> TrustedRenderings(const LearnedWord& word, std::size_t at_most) {
  std::vector<std::string> trusted;
  const std::uint64_t written = word.seen - std::min(word.seen, word.dropped);
  if (written < kMinWritten) return trusted;
  for (const LearnedRendering& rendering : word.renderings) {
    if (trusted.size() == at_most) break;
    if (rendering.count < kMinCount || rendering.count * 100 < written * kMinSharePercent) {
      continue;
    }
    trusted.push_back(rendering.text);
  }
  return trusted;
}

// With seen 30, dropped 26 gives 2600 >= 2550 and counts; dropped 25 gives 2500 and does not.
bool MostlyDropped(const LearnedWord& word) {
  return word.seen >= kMinDroppedSeen && word.dropped * 100 >= word.seen * kMinDroppedSharePercent;
}

// Counts of a repeated word add up; rows without exactly two fields or with an invalid or zero
// count are skipped.
std::map<std::string, std::uint64_t> ParseWordCounts(std::string_view text) {
  std::map<std::string, std::uint64_t> counts;
  forEachLine(text, [&](const std::vector<std::string_view>& row) {
    if (row.size() != 2 || row[0].empty()) return;
    if (const std::uint64_t count = number(row[1]); count > 0) counts[std::string(row[0])] += count;
  });
  return counts;
}

}  // namespace quillmere
