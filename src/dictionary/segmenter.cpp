// SPDX-License-Identifier: MIT
#include "dictionary/segmenter.h"

#include "dictionary/text_runs.h"

#include <cstdint>
#include <limits>

namespace quillmere {
namespace {

using Table = MappedIndex::Table;

// Longer words are not looked for, which bounds the work at each character of a long run; the
// few longer entries of CC-CEDICT are sayings, not names.
constexpr std::size_t kMaxWordCharacters = 16;

struct Step {
  std::uint64_t cost = std::numeric_limits<std::uint64_t>::max();
  std::size_t next = 0;  // in characters
  std::optional<index::Entry> entry;
};

std::vector<std::size_t> characterStarts(std::string_view run) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < run.size(); at += DecodeAt(run, at).length) starts.push_back(at);
  starts.push_back(run.size());
  return starts;
}

}  // namespace

std::vector<Segment> SegmentChinese(const MappedIndex& index, std::string_view run) {
  const std::vector<std::size_t> starts = characterStarts(run);
  const std::size_t count = starts.size() - 1;
  // best[i]: the cheapest way to cover characters i.. to the end of the run.
  std::vector<Step> best(count + 1);
  best[count].cost = 0;
  for (std::size_t i = count; i-- > 0;) {
    best[i] = {index::kUnknownCharacterCost + best[i + 1].cost, i + 1, std::nullopt};
    MappedIndex::Range range = index.all(Table::kChinese);
    const std::size_t last = std::min(count, i + kMaxWordCharacters);
    for (std::size_t j = i + 1; j <= last; ++j) {
      const std::string_view word = run.substr(starts[i], starts[j] - starts[i]);
      range = index.narrow(Table::kChinese, range, word);
      if (range.empty()) break;
      const index::Entry first = index.entry(Table::kChinese, range.begin);
      if (index.key(first) != word) continue;
      const std::uint64_t cost = (first.weight & index::kMaxCost) * index::kCostUnit + best[j].cost;
      // On equal cost the longer word wins: fewer, longer words read better.
      if (cost <= best[i].cost) best[i] = {cost, j, first};
    }
  }
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < count; i = best[i].next) {
    segments.push_back({starts[i], starts[best[i].next], best[i].entry});
  }
  return segments;
}

}  // namespace quillmere
