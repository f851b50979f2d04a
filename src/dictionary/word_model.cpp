// SPDX-License-Identifier: MIT
#include "dictionary/word_model.h"

#include <cmath>
#include <limits>
#include <string>

namespace quillmere {
namespace {

using Table = MappedIndex::Table;

// What a pair the model lacks tells: the share of a word's probability that a pair never seen
// keeps ("stupid back-off").
const double kBackOff = std::log(0.4);
// Identifiers have about this many words: the words' total, from the identifiers' count.
const double kLogWordsPerIdentifier = std::log(3.0);
constexpr double kMissing = -std::numeric_limits<double>::infinity();
// A verb begins at least this share of the identifiers that have it, and more than it ends.
constexpr double kMinLeadShare = 0.35;
constexpr double kMinLeadCount = 5;
constexpr char kEndPair[] = " $";

}  // namespace

WordModel::WordModel(const MappedIndex& index) : index_(index) {
  const double logStarts = logCount(index::kStartWord);
  if (logStarts != kMissing) {
    logIdentifiers_ = logStarts;
    identifiers_ = std::exp(logStarts);
  }
}

double WordModel::logCount(std::string_view words) const {
  const std::optional<index::Entry> entry = index_.find(Table::kWords, words);
  if (!entry) return kMissing;
  return entry->weight / index::kWordWeightScale;
}

double WordModel::count(std::string_view words) const {
  const double log = logCount(words);
  return log == kMissing ? 0.0 : std::exp(log);
}

double WordModel::lift(std::string_view previous, std::string_view word) const {
  if (empty() || previous == index::kStartWord) return 0.0;
  std::string pair;
  pair.reserve(previous.size() + 1 + word.size());
  pair.append(previous).append(" ").append(word);
  const double logPair = logCount(pair);
  if (logPair == kMissing) return kBackOff;
  const double logPrevious = logCount(previous);
  const double logWord = logCount(word);
  if (logPrevious == kMissing || logWord == kMissing || logPair > logPrevious) return kBackOff;
  return (logPair - logPrevious) - (logWord - logIdentifiers_ - kLogWordsPerIdentifier);
}

double WordModel::phrase(std::string_view previous, std::string_view text,
                         std::string_view& last) const {
  double score = 0.0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t space = std::min(text.find(' ', start), text.size());
    if (space > start) {
      const std::string_view word = text.substr(start, space - start);
      score += lift(previous, word);
      previous = word;
      last = word;
    }
    start = space + 1;
  }
  return score;
}

bool WordModel::leads(std::string_view word) const {
  const double total = count(word);
  if (total < kMinLeadCount) return false;
  const std::string start = std::string(index::kStartWord) + " " + std::string(word);
  const std::string end = std::string(word) + kEndPair;
  const double leading = count(start);
  return leading >= kMinLeadShare * total && leading >= count(end);
}

}  // namespace quillmere
