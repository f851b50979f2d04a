// SPDX-License-Identifier: MIT
#include "translate/answer_cache.h"

#include <functional>
#include <iterator>

namespace quillmere {
namespace {

std::size_t entryBytes(std::string_view source, std::string_view translation) {
  return source.size() + translation.size();
}

}  // namespace

std::size_t AnswerCache::KeyHash::operator()(const Key& key) const {
  // Mixes the engine into the source's hash so one text under two engines usually lands in
  // different buckets; equality still compares both fields.
  return std::hash<std::string_view>()(key.source) * 31 + static_cast<std::size_t>(key.engine);
}

const Text* AnswerCache::find(Engine engine, std::string_view source) {
  const auto found = index_.find(Key{engine, source});
  if (found == index_.end()) return nullptr;
  // splice relinks the node to the front without copying it, so the map's iterator and the
  // returned pointer stay valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  return &found->second->translation;
}

void AnswerCache::keep(Engine engine, std::string_view source, std::string_view translation) {
  // The old entry goes even when the new pair is then refused as too large.
  if (const auto found = index_.find(Key{engine, source}); found != index_.end()) {
    erase(found->second);
  }
  const std::size_t added = entryBytes(source, translation);
  if (added > kMaxEntryBytes) return;
  entries_.push_front(Entry{engine, Text(source), Text(translation)});
  index_.emplace(Key{engine, entries_.front().source}, entries_.begin());
  bytes_ += added;
  while (index_.size() > kMaxEntries || bytes_ > kMaxBytes) erase(std::prev(entries_.end()));
}

void AnswerCache::clear() {
  index_.clear();
  entries_.clear();
  bytes_ = 0;
}

void AnswerCache::erase(Entries::iterator entry) {
  // Size and key are read before the node, which owns the text the key views, is destroyed.
  bytes_ -= entryBytes(entry->source, entry->translation);
  index_.erase(Key{entry->engine, entry->source});
  entries_.erase(entry);
}

}  // namespace quillmere
