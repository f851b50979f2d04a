// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"
#include "translate/engine.h"

#include <cstddef>
#include <list>
#include <string_view>
#include <unordered_map>

namespace quillmere {

// Translations already made, by source text and engine, so that retyping a text sends nothing.
// The least recently used entry goes first once the cache holds kMaxEntries entries or
// kMaxBytes bytes of text; an entry larger than kMaxEntryBytes is never kept, so one huge text
// cannot crowd out the rest.
class AnswerCache {
 public:
  static constexpr std::size_t kMaxEntries = 1000;
  static constexpr std::size_t kMaxEntryBytes = 4 * 1024;  // source and translation together
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  AnswerCache() = default;
  AnswerCache(const AnswerCache&) = delete;
  AnswerCache& operator=(const AnswerCache&) = delete;

  // The kept translation, now the most recently used; nullptr when there is none. Valid until
  // the next call that changes the cache.
  const Text* find(Engine engine, std::string_view source);
  // Keeps (or replaces) the translation of `source`, unless the pair is too large.
  void keep(Engine engine, std::string_view source, std::string_view translation);
  void clear();

  std::size_t size() const { return index_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    Engine engine;
    Text source;
    Text translation;
  };
  // Points into an entry's own source text, which stays in place as long as the entry lives.
  struct Key {
    Engine engine;
    std::string_view source;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  using Entries = std::list<Entry>;  // the most recently used first

  void erase(Entries::iterator entry);

  Entries entries_;
  std::unordered_map<Key, Entries::iterator, KeyHash> index_;
  std::size_t bytes_ = 0;
};

}  // namespace quillmere
