// SPDX-License-Identifier: MIT
#pragma once

#include "dictionary/mapped_index.h"

#include <string_view>

namespace quillmere {

// The identifier words' language model of the index: how often identifiers have each word and
// each pair of words. A choice among words is scored by how much likelier each word is after the
// one before it than anywhere (its lift), so that a common word does not win for being common.
// An index without counts gives every choice the same score, so the preferred sense stands.
class WordModel {
 public:
  explicit WordModel(const MappedIndex& index);

  bool empty() const { return identifiers_ == 0; }
  // ln P(word | previous) - ln P(word); 0 after kStartWord, the back-off share's ln for a pair
  // the model lacks.
  double lift(std::string_view previous, std::string_view word) const;
  // The lifts of the words of `text` after `previous`, summed; `last` is set to its last word.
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
