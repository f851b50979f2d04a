// SPDX-License-Identifier: MIT
#pragma once

#include "dictionary/mapped_index.h"
#include "dictionary/segmenter.h"
#include "dictionary/word_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

struct NamedRun {
  std::string text;       // lower-case English words joined by single spaces
  bool complete = true;   // every word had a translation
};

// The English words of an identifier for a run of Chinese words, as programmers name things:
// each word's senses, the naming grammar's rules over them (voice and aspect, prepositions and
// word order, derived word forms, filler words), and of the senses and forms left, those the
// identifier words' language model finds likeliest together.
NamedRun NameChineseRun(const MappedIndex& index, const WordModel& model, std::string_view run,
                        const std::vector<Segment>& segments);

}  // namespace quillmere
