// SPDX-License-Identifier: MIT
#pragma once

#include "dictionary/mapped_index.h"

#include <string_view>

namespace quillmere {

// The identifier words' language model of the index: how often identifiers have each word and
// each pair of words, read as probabilities with a simple back-off. An index without counts
// gives every choice the same score, so the preferred sense stands.
class WordModel {
 public:
  explicit WordModel(const MappedIndex& index);

  bool empty() const { return identifiers_ == 0; }
  // ln P(word | previous); `previous` may be kStartWord for the first word of an identifier.
  double follows(std::string_view previous, std::string_view word) const;
  // ln P of the words of `text` after `previous`; `last` is set to its last word.
  double phrase(std::string_view previous, std::string_view text, std::string_view& last) const;
  // How many identifiers have the word, 0 when it is not in the model.
  double count(std::string_view words) const;
  // Whether the word often begins the identifiers that have it, and more often than it ends
  // them: how a verb ("get", "sort") is used, not a noun ("user", "name").
  bool leads(std::string_view word) const;

 private:
  double logCount(std::string_view words) const;

  const MappedIndex& index_;
  double identifiers_ = 0;
  double logIdentifiers_ = 0;
};

}  // namespace quillmere
