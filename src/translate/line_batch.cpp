// SPDX-License-Identifier: MIT
#include "translate/line_batch.h"

#include "http/http_request.h"
#include "platform/code_page.h"
#include "script/json_object.h"
#include "translate/codecs.h"
#include "translate/escape_decoder.h"
#include "translate/non_ascii.h"
#include "translate/offline_engine.h"
#include "translate/service_errors.h"
#include "translate/translator.h"

#include <optional>
#include <thread>
#include <utility>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The service takes a query of about 6 000 bytes of UTF-8; a line of code page 936 takes at
// most one and a half times its bytes in UTF-8, and the line breaks between lines one each.
constexpr std::size_t kMaxQueryBytes = 6000;
// The error_code that readGroupAnswer treats as a refusal for the rate, which askPaced retries;
// any other code is a plain refusal and is not retried.
constexpr std::string_view kRateLimitedCode = "54003";
// How long translateGroup leaves the service alone under `auto` after it could not be reached.
constexpr auto kServiceRetryDelay = 30s;

// An upper bound on the line's UTF-8 size plus its line break: for example, a 10-byte line counts
// as 10 + 5 + 1 = 16 bytes.
std::size_t utf8Bound(const Text& line) { return line.size() + line.size() / 2 + 1; }

bool isBlank(const Text& line) { return TrimBoth(line).empty(); }

// A translation for one output line: its line breaks become spaces.
Text oneLine(Text text) {
  // "\r\n" becomes two spaces, not one.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

LineOutcome translated(Text translation) {
  return {.translated = true, .translation = oneLine(std::move(translation))};
}

// `translated` stays false and `translation` stays empty.
LineOutcome failed(std::string error) { return {.error = std::move(error)}; }

// How one request for a group of lines ended.
struct GroupAnswer {
  // The default kind is what a body that cannot be parsed yields, because such an answer sets only
  // `cause`.
  enum class Kind { kEntries, kUnreachable, kRateLimited, kRefused } kind = Kind::kUnreachable;
  TextList entries{};
  std::string cause{};
};

GroupAnswer readGroupAnswer(const Bytes& body, const std::string& failure) {
  JsonObject answer;
  const Text text = Utf8BytesToAnsi(body);
  // The raw text is tried first, and the lenient escape decoder only when the JSON reader rejects
  // it. When the exchange failed but its body still parses, the body's content decides the answer.
  if (!answer.Parse(text) && !answer.Parse(DecodeUnicodeEscapes(text))) {
    // The exchange's own failure, such as a refused connection, explains an unreadable body better
    // than the body does.
    if (!failure.empty()) return {.cause = failure};
    return {.cause = body.empty() ? "the service answered with nothing"
                                  : "the service's answer is not in its format"};
  }
  if (answer.HasMember("error_code")) {
    const Text code = answer.GetText("error_code");
    GroupAnswer refused{.kind = CompareText(code, kRateLimitedCode) == 0
                                    ? GroupAnswer::Kind::kRateLimited
                                    : GroupAnswer::Kind::kRefused};
    // The cause is built from the code and message converted to UTF-8, because error messages are
    // UTF-8.
    refused.cause = ServiceErrorCause(GbkToUtf8(code), GbkToUtf8(answer.GetText("error_msg")));
    return refused;
  }
  GroupAnswer entries{.kind = GroupAnswer::Kind::kEntries};
  // A count of 0 gives an empty `entries`, which translateGroup handles by line count.
  const int count = answer.Count("trans_result");
  for (int i = 0; i < count; ++i) {
    entries.entries.push_back(answer.GetText("trans_result[" + NumberToText(i) + "].dst"));
  }
  return entries;
}

}  // namespace

struct LineTranslator::State {
  TranslationSettings settings;
  LinePacing pacing;
  OfflineEngine offline;
  // Empty until the first request, so the first request is not delayed.
  std::optional<Clock::time_point> lastRequest;
  // Set only when the service could not be reached; cleared by any answer that carries entries.
  std::optional<Clock::time_point> serviceRetryAt;
  // Given to every line that is skipped while `serviceRetryAt` lies ahead.
  std::string unreachableCause;

  // `offline` must read `this->settings`, because the parameter has already been moved from. This
  // works because `settings` is declared, and so initialised, before `offline`.
  State(TranslationSettings settings, LinePacing pacing)
      : settings(std::move(settings)), pacing(pacing), offline(this->settings.indexPath) {}

  LineOutcome translateOffline(const SourceText& line);
  // The dictionary for a line the service did not translate under `auto`, when it knows every
  // word; else the service's failure.
  LineOutcome standIn(const SourceText& line, const std::string& cause);
  void translateGroup(const std::vector<SourceText>& lines, std::size_t begin, std::size_t end,
                      std::vector<LineOutcome>& outcomes);
  GroupAnswer ask(const Text& query);
  GroupAnswer askPaced(const Text& query);
};

LineOutcome LineTranslator::State::translateOffline(const SourceText& line) {
  std::string error;
  std::optional<OfflineEngine::Answer> answer = offline.translate(line, error);
  if (!answer) return failed("offline dictionary: " + error);
  return translated(std::move(answer->translation));
}

LineOutcome LineTranslator::State::standIn(const SourceText& line, const std::string& cause) {
  if (settings.engine == Engine::kAuto) {
    std::string error;
    std::optional<OfflineEngine::Answer> answer = offline.translate(line, error);
    if (answer && answer->complete) return translated(std::move(answer->translation));
  }
  return failed(cause);
}

GroupAnswer LineTranslator::State::ask(const Text& query) {
  // Spaces the starts of requests at least `interval` apart, counting the time spent waiting for
  // the previous answer.
  if (lastRequest) std::this_thread::sleep_until(*lastRequest + pacing.interval);
  // Taken after the sleep, so the next request waits from this one's actual start.
  lastRequest = Clock::now();
  const TranslationService service{.endpoint = settings.endpoint,
                                   .appId = settings.appId,
                                   .secretKey = settings.secretKey,
                                   .timeoutSeconds = settings.timeoutSeconds,
                                   .caFile = settings.caFile};
  std::string failure;
  const Bytes body = HttpRequest({.url = settings.endpoint,
                                  .method = 1,
                                  .body = TranslationForm(service, query),
                                  .timeoutSeconds = settings.timeoutSeconds,
                                  .failure = &failure,
                                  .verifyCertificates = true,
                                  .caFile = settings.caFile});
  return readGroupAnswer(body, failure);
}

// Asks again after the service's refusal for the rate, waiting twice as long each time.
GroupAnswer LineTranslator::State::askPaced(const Text& query) {
  GroupAnswer answer = ask(query);
  // The floor of 1 ms keeps the doubling from staying at zero when `interval` is 0. With the
  // default 1000 ms and 5 retries, the waits are 1, 2, 4, 8 and 16 s.
  auto wait = std::max<std::chrono::milliseconds>(pacing.interval, 1ms);
  for (int retry = 0; retry < pacing.retries && answer.kind == GroupAnswer::Kind::kRateLimited;
       ++retry) {
    std::this_thread::sleep_for(wait);
    wait *= 2;
    answer = ask(query);
  }
  return answer;
}

void LineTranslator::State::translateGroup(const std::vector<SourceText>& lines, std::size_t begin,
                                           std::size_t end, std::vector<LineOutcome>& outcomes) {
  // Each line goes through standIn, so under `auto` a line the dictionary fully knows still gets a
  // translation.
  const auto failAll = [&](const std::string& cause) {
    for (std::size_t i = begin; i < end; ++i) outcomes[i] = standIn(lines[i], cause);
  };
  // The 30-second window is only consulted under `auto`; with any other engine, every group asks
  // the service again.
  if (settings.engine == Engine::kAuto && serviceRetryAt && Clock::now() < *serviceRetryAt) {
    return failAll(unreachableCause);
  }
  Text query;
  for (std::size_t i = begin; i < end; ++i) {
    // Lines are joined by single line feeds, and the service is expected to answer with one entry
    // per line, in order.
    if (i > begin) query += '\n';
    query += lines[i].text;
  }
  GroupAnswer answer = askPaced(query);
  switch (answer.kind) {
    case GroupAnswer::Kind::kEntries:
      break;
    case GroupAnswer::Kind::kUnreachable:
      // Only an unreachable service starts the window; a refusal does not, because the service did
      // answer.
      serviceRetryAt = Clock::now() + kServiceRetryDelay;
      unreachableCause = answer.cause;
      return failAll(answer.cause);
    case GroupAnswer::Kind::kRateLimited:
    case GroupAnswer::Kind::kRefused:
      return failAll(answer.cause);
  }
  // Any answer with entries shows that the service is reachable again.
  serviceRetryAt.reset();
  if (answer.entries.size() == end - begin) {
    for (std::size_t i = begin; i < end; ++i) {
      outcomes[i] = translated(std::move(answer.entries[i - begin]));
    }
  } else if (end - begin > 1) {
    // The entries cannot be matched with the lines: each line goes again on its own.
    for (std::size_t i = begin; i < end; ++i) translateGroup(lines, i, i + 1, outcomes);
  } else if (answer.entries.empty()) {
    // A single line with no entries falls back to the dictionary under `auto`.
    outcomes[begin] = standIn(lines[begin], "no translation came back");
  } else {
    // One line with several entries, for example ["a", "b"], becomes "a b".
    Text joined;
    for (const Text& entry : answer.entries) joined += (joined.empty() ? "" : " ") + entry;
    outcomes[begin] = translated(std::move(joined));
  }
}

LineTranslator::LineTranslator(TranslationSettings settings, LinePacing pacing)
    : state_(std::make_unique<State>(std::move(settings), pacing)) {}

LineTranslator::~LineTranslator() = default;

std::vector<LineOutcome> LineTranslator::translate(const std::vector<SourceText>& lines) {
  // Prefilled as translated with an empty translation, which is the outcome every blank line
  // keeps.
  std::vector<LineOutcome> outcomes(lines.size(), LineOutcome{.translated = true});
  // Offline mode never groups lines and never asks the service.
  if (state_->settings.engine == Engine::kOffline) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!isBlank(lines[i])) outcomes[i] = state_->translateOffline(lines[i]);
    }
    return outcomes;
  }
  // Groups of consecutive lines that are not blank, of one direction, within the query's size.
  std::size_t begin = 0;
  while (begin < lines.size()) {
    if (isBlank(lines[begin])) {
      ++begin;
      continue;
    }
    // The group's direction comes from its first line, just as TranslationForm chooses it from the
    // query.
    const bool fromChinese = ContainsNonAscii(lines[begin].text);
    std::size_t bytes = utf8Bound(lines[begin]);
    std::size_t end = begin + 1;
    // A group ends at a blank line, a change of direction, or when the next line would push the
    // bound past 6000 bytes. A single line larger than the bound still forms a group by itself.
    while (end < lines.size() && !isBlank(lines[end]) &&
           ContainsNonAscii(lines[end].text) == fromChinese &&
           bytes + utf8Bound(lines[end]) <= kMaxQueryBytes) {
      bytes += utf8Bound(lines[end]);
      ++end;
    }
    state_->translateGroup(lines, begin, end, outcomes);
    begin = end;
  }
  return outcomes;
}

}  // namespace quillmere
