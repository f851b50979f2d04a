// SPDX-License-Identifier: MIT
#pragma once

#include "dictionary/mapped_index.h"
#include "dictionary/word_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// A word of the text to name: a Chinese word of the segmentation, with its entry where the index
// knows it, or an ASCII word of the source, which is written as it is.
struct NamingWord {
  std::string_view text;
  std::optional<index::Entry> entry;
  bool ascii = false;
};

struct NamedRun {
  std::string text;      // lower-case English words joined by single spaces
  bool complete = true;  // every word had a translation
};

// The English words of an identifier for a stretch of Chinese words, and the ASCII words among
// them, as programmers name things:
// each word's senses, the naming grammar's rules over them (voice and aspect, prepositions and
// word order, derived word forms, filler words), and of the senses and forms left, those the
// identifier words' language model finds likeliest together.
NamedRun NameWords(const MappedIndex& index, const WordModel& model,
                   const std::vector<NamingWord>& words);

}  // namespace quillmere
