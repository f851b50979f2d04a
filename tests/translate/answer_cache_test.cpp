// SPDX-License-Identifier: MIT
#include "translate/answer_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

// Distinct sources, so that each keep below makes a new entry.
std::string sourceNumber(std::size_t i) { return "source " + std::to_string(i); }

// Answers are found by the pair of engine and source: the same source under another engine, or
// differing in case, is a miss, and an empty answer is kept and found rather than taken for none.
TEST(AnswerCacheTest, KeepsAnswersBySourceAndEngine) {
  AnswerCache cache;
  cache.keep(Engine::kService, "user", "用户");
  cache.keep(Engine::kOffline, "user", "使用者");
  cache.keep(Engine::kService, "empty", "");
  ASSERT_NE(cache.find(Engine::kService, "user"), nullptr);
  EXPECT_EQ(*cache.find(Engine::kService, "user"), "用户");
  EXPECT_EQ(*cache.find(Engine::kOffline, "user"), "使用者");
  EXPECT_EQ(cache.find(Engine::kAuto, "user"), nullptr);
  EXPECT_EQ(cache.find(Engine::kService, "User"), nullptr);
  ASSERT_NE(cache.find(Engine::kService, "empty"), nullptr);
  EXPECT_EQ(*cache.find(Engine::kService, "empty"), "");

  // Keeping a pair already present replaces its answer without adding an entry, so three entries
  // remain.
  cache.keep(Engine::kService, "user", "使用者");
  EXPECT_EQ(*cache.find(Engine::kService, "user"), "使用者");
  EXPECT_EQ(cache.size(), 3u);

  cache.clear();
  EXPECT_EQ(cache.find(Engine::kService, "user"), nullptr);
  EXPECT_EQ(cache.size(), 0u);
  // clear empties the byte count as well as the entries.
  EXPECT_EQ(cache.bytes(), 0u);
}

// The cache is filled to exactly kMaxEntries, so the one further keep must evict, and the
// refreshed source 0 survives while source 1, now the least recently used, goes.
TEST(AnswerCacheTest, ForgetsTheLeastRecentlyUsedBeyondItsEntries) {
  AnswerCache cache;
  for (std::size_t i = 0; i < AnswerCache::kMaxEntries; ++i)
    cache.keep(Engine::kAuto, sourceNumber(i), "x");
  // Reading the oldest makes the second oldest the next to go.
  ASSERT_NE(cache.find(Engine::kAuto, sourceNumber(0)), nullptr);
  cache.keep(Engine::kAuto, "one more", "x");
  EXPECT_EQ(cache.size(), AnswerCache::kMaxEntries);
  EXPECT_NE(cache.find(Engine::kAuto, sourceNumber(0)), nullptr);
  EXPECT_EQ(cache.find(Engine::kAuto, sourceNumber(1)), nullptr);
  EXPECT_NE(cache.find(Engine::kAuto, sourceNumber(2)), nullptr);
  EXPECT_NE(cache.find(Engine::kAuto, "one more"), nullptr);
}

TEST(AnswerCacheTest, StaysWithinItsBytes) {
  AnswerCache cache;
  // Each pair is counted here as large.size() + 16 bytes, the source being shorter than 16; fit is
  // how many such pairs kMaxBytes holds, and ten more are kept so that eviction by bytes must
  // happen.
  const std::string large(AnswerCache::kMaxEntryBytes - 16, 'x');
  const std::size_t fit = AnswerCache::kMaxBytes / (large.size() + 16);
  for (std::size_t i = 0; i < fit + 10; ++i) cache.keep(Engine::kAuto, sourceNumber(i), large);
  EXPECT_LE(cache.bytes(), AnswerCache::kMaxBytes);
  EXPECT_LT(cache.size(), fit + 10);
  // Eviction by bytes takes the oldest first and leaves the newest.
  EXPECT_EQ(cache.find(Engine::kAuto, sourceNumber(0)), nullptr);
  EXPECT_NE(cache.find(Engine::kAuto, sourceNumber(fit + 9)), nullptr);

  // A pair larger than one entry may be is not kept, and drops what it would have replaced.
  cache.keep(Engine::kAuto, "huge", std::string(AnswerCache::kMaxEntryBytes, 'y'));
  // An answer of kMaxEntryBytes alone is too large to keep.
  EXPECT_EQ(cache.find(Engine::kAuto, "huge"), nullptr);
  // Replacing the newest pair with an oversized answer drops its former answer too, so nothing
  // stays under that source.
  cache.keep(Engine::kAuto, sourceNumber(fit + 9), std::string(AnswerCache::kMaxEntryBytes, 'y'));
  EXPECT_EQ(cache.find(Engine::kAuto, sourceNumber(fit + 9)), nullptr);
  EXPECT_LE(cache.bytes(), AnswerCache::kMaxBytes);
}

}  // namespace
}  // namespace quillmere
