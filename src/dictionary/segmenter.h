// SPDX-License-Identifier: MIT
#pragma once

#include "dictionary/mapped_index.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmere {

// A word of the segmentation: bytes [begin, end) of the run, and its entry when the index knows
// it (a single character the index lacks has none).
struct Segment {
  std::size_t begin;
  std::size_t end;
  std::optional<index::Entry> entry;
};

// Splits a run of Chinese characters into words: of every way the index's words can cover the
// run, the one whose words are most probable together (the lowest sum of their costs).
std::vector<Segment> SegmentChinese(const MappedIndex& index, std::string_view run);

}  // namespace quillmere
