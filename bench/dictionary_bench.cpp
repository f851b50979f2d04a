// SPDX-License-Identifier: MIT
// The offline engine: opening the compiled index, and one translation of a short phrase in each
// direction, cycling through phrases of up to ten characters so that each lands on other pages
// of the index.

#include "dictionary/dictionary.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

namespace quillmere {
namespace {

// Chinese phrases of varying length, taken in turn so that successive lookups land on different
// parts of the index.
constexpr std::array<std::string_view, 10> kChinese = {
    "获取用户名",   "最大重试次数", "删除订单列表", "是否可见",   "数据库连接池",
    "上传图片文件", "当前页码",     "文件不存在",   "计算平均分", "发送验证码到手机",
};
// English phrases, including a camelCase one and abbreviations, taken in turn like kChinese.
constexpr std::array<std::string_view, 10> kEnglish = {
    "user name", "max retry", "getOrders", "is visible", "db pool",
    "save file", "page no",   "not found", "avg score",  "send code",
};

// Opens the built index once for a benchmark. If opening fails, it returns null and marks the
// benchmark skipped with Open's error text.
std::unique_ptr<Dictionary> openBuiltIndex(benchmark::State& state) {
  std::string error;
  auto dictionary = Dictionary::Open(QUILLMERE_DICTIONARY_INDEX, error);
  if (!dictionary) state.SkipWithError(error.c_str());
  return dictionary;
}

// Times Open alone. The dictionary is destroyed at the end of each iteration, so its teardown also
// falls inside the timing.
void BM_DictionaryOpen(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    auto dictionary = Dictionary::Open(QUILLMERE_DICTIONARY_INDEX, error);
    if (!dictionary) {
      state.SkipWithError(error.c_str());
      break;
    }
    // Keeps the opened dictionary from being optimized away.
    benchmark::DoNotOptimize(dictionary);
  }
}
// UseRealTime reports wall-clock time, which includes any time spent waiting on the index file as
// well as processor time.
BENCHMARK(BM_DictionaryOpen)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The member-function pointer lets one loop time either direction. The index is opened before the
// loop, so only translations are timed.
template <std::size_t N>
void translateInTurn(benchmark::State& state, const std::array<std::string_view, N>& phrases,
                     DictionaryTranslation (Dictionary::*translate)(std::string_view) const) {
  const auto dictionary = openBuiltIndex(state);
  if (!dictionary) return;
  std::size_t next = 0;
  for (auto _ : state) {
    // The result goes to DoNotOptimize, so the call cannot be dropped as unused.
    benchmark::DoNotOptimize(((*dictionary).*translate)(phrases[next]));
    // Wraps back to the first phrase after the last one: with ten phrases, iterations 0 to 9 use
    // each once and iteration 10 starts again at 0.
    next = next + 1 == phrases.size() ? 0 : next + 1;
  }
}

void BM_OfflineChineseToEnglish(benchmark::State& state) {
  translateInTurn(state, kChinese, &Dictionary::ChineseToEnglish);
}
BENCHMARK(BM_OfflineChineseToEnglish)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_OfflineEnglishToChinese(benchmark::State& state) {
  translateInTurn(state, kEnglish, &Dictionary::EnglishToChinese);
}
BENCHMARK(BM_OfflineEnglishToChinese)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmere
