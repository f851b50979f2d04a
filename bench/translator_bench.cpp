// SPDX-License-Identifier: MIT
// The Translator as the window calls it on each keystroke: a text it already translated, which
// it answers from what it kept, and a new text each time, which goes to the loopback server.

#include "bench_server.h"
#include "translate/engine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// The compiled-in settings, pointed at the loopback server.
TranslationSettings loopbackSettings(const LoopbackServer& server) {
  TranslationSettings settings = CompiledInSettings();
  settings.engine = Engine::kAuto;
  settings.endpoint = server.url();
  return settings;
}

bool translate(benchmark::State& state, Translator& translator, const Text& source) {
  Text translation;
  Text errorText;
  TranslationReport report;
  if (!translator.Translate(source, translation, errorText, report) || translation.empty()) {
    state.SkipWithError("the translation failed");
    return false;
  }
  benchmark::DoNotOptimize(translation);
  return true;
}

void BM_TranslatorKept(benchmark::State& state) {
  const auto server = startServer(state);
  if (!server) return;
  Translator translator(loopbackSettings(*server));
  const Text source = "get user name";
  if (!translate(state, translator, source)) return;
  for (auto _ : state) {
    if (!translate(state, translator, source)) break;
  }
  state.counters["requests"] = static_cast<double>(server->answeredRequests());
}
BENCHMARK(BM_TranslatorKept)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Twice as many texts as the translator keeps, taken in turn, so that none is ever kept when it
// comes round again: every iteration is an exchange, and the cache's upkeep is counted.
void BM_TranslatorNewText(benchmark::State& state) {
  const auto server = startServer(state);
  if (!server) return;
  std::vector<Text> sources;
  for (int i = 0; i < 2000; ++i) sources.push_back("get user " + std::to_string(1000 + i));
  Translator translator(loopbackSettings(*server));
  std::size_t next = 0;
  for (auto _ : state) {
    if (!translate(state, translator, sources[next])) break;
    next = (next + 1) % sources.size();
  }
  countConnections(state, *server);
}
BENCHMARK(BM_TranslatorNewText)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmere
