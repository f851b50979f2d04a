// SPDX-License-Identifier: MIT
#include "translate/engine.h"

#include "http/http_request.h"
#include "platform/code_page.h"
#include "translate/answer_cache.h"
#include "translate/offline_engine.h"
#include "translate/settings.h"
#include "translate/translator.h"

#include <utility>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// How long the auto engine leaves the service alone after failing to reach it.
constexpr auto kServiceRetryDelay = 30s;

constexpr std::pair<Engine, std::string_view> kEngineNames[] = {
    {Engine::kAuto, "auto"}, {Engine::kService, "service"}, {Engine::kOffline, "offline"}};

// TranslateText assigns no translation for the service's "54000" answer. It is told from an
// assigned one by starting from a text no answer gives in practice; an answer that did give it
// would only go uncached and unassigned, as "54000" does.
const Text& unassigned() {
  static constexpr char kBytes[] = "\0\x01quillmere: no translation\0";
  static const Text text(kBytes, sizeof kBytes - 1);
  return text;
}

const Text& serverUnreachableText() {
  static const Text text = Utf8ToGbk("访问服务器失败");
  return text;
}

// What a translation is kept under: the text as the engine reads it. The dictionary reads the
// UTF-8, which tells apart characters that code page 936 writes alike ("?" and "😀").
std::string cacheKey(Engine engine, const SourceText& source) {
  if (engine != Engine::kOffline) return source.text;
  return source.utf8.empty() ? GbkToUtf8(source.text) : source.utf8;
}

TranslationService serviceOf(const TranslationSettings& settings) {
  return {.endpoint = settings.endpoint,
          .appId = settings.appId,
          .secretKey = settings.secretKey,
          .timeoutSeconds = settings.timeoutSeconds,
          .caFile = settings.caFile};
}

// How one exchange with the service ended.
enum class ServiceOutcome {
  kTranslated,   // a translation, assigned
  kNothing,      // the "54000" answer: success with nothing assigned
  kRefused,      // an answer with an error code
  kUnreachable,  // no answer the service could have given: no connection, a time-out, a body
                 // that is not its JSON
  kCancelled,    // the user gave up waiting: the exchange was ended, or never ran
};

struct ServiceAnswer {
  ServiceOutcome outcome = ServiceOutcome::kUnreachable;
  Text translation{};
  Text errorText{};
};

}  // namespace

std::string_view EngineName(Engine engine) {
  for (const auto& [value, name] : kEngineNames) {
    if (value == engine) return name;
  }
  return {};
}

std::optional<Engine> EngineFromName(std::string_view name) {
  for (const auto& [value, known] : kEngineNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

TranslationSettings CompiledInSettings() {
  return {.engine = EngineFromName(settings::kEngine).value_or(Engine::kAuto),
          .endpoint = settings::kEndpoint,
          .appId = settings::kAppId,
          .secretKey = settings::kSecretKey};
}

struct Translator::State {
  TranslationSettings settings;
  ExchangeRunner runner;
  Clock clock;
  AnswerCache cache;
  std::optional<OfflineEngine> offline;
  // While set and not yet reached, the auto engine does not try the service, and
  // `unreachableCause` says why it was last found unreachable.
  std::optional<std::chrono::steady_clock::time_point> serviceRetryAt;
  std::string unreachableCause;

  State(ExchangeRunner runner, Clock clock) : runner(std::move(runner)), clock(std::move(clock)) {}

  // Starts afresh: nothing kept, the index not yet opened, the service worth a try.
  void apply(TranslationSettings newSettings) {
    settings = std::move(newSettings);
    cache.clear();
    offline.emplace(settings.indexPath);
    serviceRetryAt.reset();
    unreachableCause.clear();
  }

  bool translate(const SourceText& source, Text& translation, Text& errorText,
                 TranslationReport& report);
  bool translateByService(const SourceText& source, Text& translation, Text& errorText,
                          TranslationReport& report);
  bool translateOffline(const SourceText& source, Text& translation, Text& errorText,
                        TranslationReport& report);
  bool translateAuto(const SourceText& source, Text& translation, Text& errorText,
                     TranslationReport& report);
  ServiceAnswer askService(const Text& source, TranslationReport& report);
  // Hands the service's answer on as TranslateText would, keeping a translation under `engine`;
  // with the offline stand-in, the dictionary answers for a failure when it knows the text.
  enum class StandIn { kNone, kOffline };
  bool deliver(ServiceAnswer answer, Engine engine, StandIn standIn, const SourceText& source,
               Text& translation, Text& errorText, TranslationReport& report);
  bool offlineStandsIn(const SourceText& source, Text& translation, TranslationReport& report);
  bool serviceResting() const { return serviceRetryAt && clock() < *serviceRetryAt; }
};

ServiceAnswer Translator::State::askService(const Text& source, TranslationReport& report) {
  ServiceAnswer answer{.translation = unassigned()};
  bool exchanged = false;
  bool translated = false;
  bool cancelled = false;
  const TranslationService service = serviceOf(settings);
  const auto exchange = [&] {
    exchanged = true;
    translated = TranslateText(source, answer.translation, answer.errorText, service, &report);
    cancelled = !translated && LatestExchangeCancelled();
  };
  if (runner) {
    runner(exchange);
  } else {
    exchange();
  }
  if (!exchanged || cancelled) {
    answer.outcome = ServiceOutcome::kCancelled;
    answer.errorText = serverUnreachableText();
    report.cause = exchanged ? "cancelled" : "the exchange with the service did not run";
  } else if (translated) {
    answer.outcome =
        answer.translation == unassigned() ? ServiceOutcome::kNothing : ServiceOutcome::kTranslated;
  } else {
    answer.outcome = answer.errorText == serverUnreachableText() ? ServiceOutcome::kUnreachable
                                                                 : ServiceOutcome::kRefused;
    if (report.cause.empty()) report.cause = GbkToUtf8(answer.errorText);
  }
  return answer;
}

bool Translator::State::translateByService(const SourceText& source, Text& translation,
                                           Text& errorText, TranslationReport& report) {
  return deliver(askService(source, report), Engine::kService, StandIn::kNone, source, translation,
                 errorText, report);
}

bool Translator::State::deliver(ServiceAnswer answer, Engine engine, StandIn standIn,
                                const SourceText& source, Text& translation, Text& errorText,
                                TranslationReport& report) {
  switch (answer.outcome) {
    case ServiceOutcome::kTranslated:
      cache.keep(engine, source.text, answer.translation);
      translation = std::move(answer.translation);
      return true;
    case ServiceOutcome::kNothing:
      return true;
    case ServiceOutcome::kCancelled:
      // Nobody waits for this answer any longer: the dictionary does not stand in for it.
      errorText = std::move(answer.errorText);
      return false;
    case ServiceOutcome::kRefused:
    case ServiceOutcome::kUnreachable:
      break;
  }
  if (standIn == StandIn::kOffline && offlineStandsIn(source, translation, report)) return true;
  errorText = std::move(answer.errorText);
  return false;
}

bool Translator::State::translateOffline(const SourceText& source, Text& translation,
                                         Text& errorText, TranslationReport& report) {
  std::string error;
  std::optional<OfflineEngine::Answer> answer = offline->translate(source, error);
  if (!answer) {
    errorText = Utf8ToGbk("离线词典无法使用：" + error);
    report.cause = std::move(error);
    return false;
  }
  cache.keep(Engine::kOffline, cacheKey(Engine::kOffline, source), answer->translation);
  translation = std::move(answer->translation);
  report.answeredBy = AnsweredBy::kOffline;
  return true;
}

// The service first; the dictionary in its place when the service gives no translation and the
// dictionary knows every word. Only the service's translations are kept: a text the dictionary
// answered while the service was away goes to the service again once it is back.
bool Translator::State::translateAuto(const SourceText& source, Text& translation, Text& errorText,
                                      TranslationReport& report) {
  if (serviceResting()) {
    report.cause = unreachableCause;
    if (offlineStandsIn(source, translation, report)) return true;
    errorText = serverUnreachableText();
    return false;
  }
  ServiceAnswer answer = askService(source, report);
  if (answer.outcome == ServiceOutcome::kUnreachable) {
    serviceRetryAt = clock() + kServiceRetryDelay;
    unreachableCause = report.cause;
  } else if (answer.outcome != ServiceOutcome::kCancelled) {
    serviceRetryAt.reset();
  }
  return deliver(std::move(answer), Engine::kAuto, StandIn::kOffline, source, translation,
                 errorText, report);
}

// Answers for the service when the dictionary knows every word of `source`; the report keeps
// the service's cause, with the dictionary's own trouble added when it could not be opened.
bool Translator::State::offlineStandsIn(const SourceText& source, Text& translation,
                                        TranslationReport& report) {
  std::string error;
  std::optional<OfflineEngine::Answer> answer = offline->translate(source, error);
  if (!answer) {
    report.cause +=
        (report.cause.empty() ? "" : "; ") + std::string("offline dictionary: ") + error;
    return false;
  }
  if (!answer->complete) return false;
  translation = std::move(answer->translation);
  report.answeredBy = AnsweredBy::kOffline;
  return true;
}

bool Translator::State::translate(const SourceText& source, Text& translation, Text& errorText,
                                  TranslationReport& report) {
  report = {};
  if (const Text* kept = cache.find(settings.engine, cacheKey(settings.engine, source))) {
    translation = *kept;
    report.answeredBy = AnsweredBy::kCache;
    return true;
  }
  switch (settings.engine) {
    case Engine::kService:
      return translateByService(source, translation, errorText, report);
    case Engine::kOffline:
      return translateOffline(source, translation, errorText, report);
    case Engine::kAuto:
      return translateAuto(source, translation, errorText, report);
  }
  return false;
}

Translator::Translator(TranslationSettings settings, ExchangeRunner runner, Clock clock)
    : state_(std::make_unique<State>(
          std::move(runner), clock ? std::move(clock) : Clock(std::chrono::steady_clock::now))) {
  state_->apply(std::move(settings));
}

Translator::~Translator() = default;

bool Translator::Translate(const SourceText& source, Text& translation, Text& errorText,
                           TranslationReport& report) {
  return state_->translate(source, translation, errorText, report);
}

const TranslationSettings& Translator::settings() const { return state_->settings; }

void Translator::setSettings(TranslationSettings settings) { state_->apply(std::move(settings)); }

void Translator::clearCache() { state_->cache.clear(); }

}  // namespace quillmere
