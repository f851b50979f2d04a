// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"
#include "translate/source_text.h"
#include "translate/translation_report.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// Which engines a translation may use: the online service only, the offline dictionary only,
// or the service with the dictionary standing in when the service fails.
enum class Engine { kAuto, kService, kOffline };

std::string_view EngineName(Engine engine);  // "auto", "service", "offline"
std::optional<Engine> EngineFromName(std::string_view name);

// Everything a translation depends on, resolved by the application (command line, environment,
// settings file, compiled-in defaults) and handed to the core as plain values.
struct TranslationSettings {
  Engine engine = Engine::kAuto;
  std::string endpoint{};
  std::string appId{};
  std::string secretKey{};
  std::string indexPath{};  // empty: the dictionary index installed beside the program
  std::string caFile{};     // empty: the system's certificate authorities
  int timeoutSeconds = 0;   // 0: the exchange's default time-outs
};

// The QUILLMERE_* settings this build was configured with.
TranslationSettings CompiledInSettings();

// Runs one blocking exchange with the service to its end; the window passes one that keeps
// painting meanwhile. An empty runner calls the exchange in place.
using ExchangeRunner = std::function<void(const std::function<void()>& exchange)>;

// The translation routine behind the window and the command line: picks the engine, keeps
// answers it already has, and reports which engine answered and why one failed.
//
// A retyped text is answered from the kept translations (AnsweredBy::kCache) with what its
// engine gave: the service's translation under `service` and `auto`, the dictionary's under
// `offline`. Under `auto`, after an exchange that brought no answer (no connection, a time-out,
// a body that is not the service's), the service is left alone for 30 seconds by `clock`: the
// dictionary answers what it knows, anything else fails as the unreachable service does. An
// exchange that was cancelled (CancelExchanges, AbortExchanges) or that the runner did not run
// fails: nobody waits for it, so no engine stands in. Call it from one thread at a time; the
// runner may carry the exchange to another.
class Translator {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit Translator(TranslationSettings settings, ExchangeRunner runner = {}, Clock clock = {});
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // As TranslateText: true with `translation` set, true with nothing assigned for the service's
  // answer without a result, false with `errorText` set.
  bool Translate(const SourceText& source, Text& translation, Text& errorText,
                 TranslationReport& report);

  const TranslationSettings& settings() const;
  // Takes effect for the next translation; forgets every kept answer, reopens the dictionary
  // when next needed and gives the service another try.
  void setSettings(TranslationSettings settings);
  void clearCache();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillmere
