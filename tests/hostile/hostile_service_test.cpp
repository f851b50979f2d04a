// SPDX-License-Identifier: MIT
// A translation service gone hostile: whatever it answers, or fails to answer, the real
// translation request ends in one of its outcomes (a translation, "访问服务器失败" or the
// service's error text), within its time-out and in bounded memory.
//
// Each case runs as its own test, so that the slow ones overlap when the tests run in parallel,
// and records its outcome, the time it took and how far the resident set rose.
#include "http/curl_exchange.h"
#include "platform/code_page.h"
#include "support/process_memory.h"
#include "support/sanitizer_build.h"
#include "support/scripted_server.h"
#include "translate/settings.h"
#include "translate/translator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::RecordedRequest;
using test::ScriptedReply;
using test::ScriptedServer;

constexpr std::size_t kMiB = 1 << 20;
constexpr char kPath[] = "/api/trans/vip/translate";
const Text kUnassigned = "(unassigned)";

struct Expected {
  bool ok;
  Text text;  // the translation, or the error text
};

Expected translated(const std::string& utf8) { return {true, Utf8ToGbk(utf8)}; }
Expected failed(const std::string& utf8) { return {false, Utf8ToGbk(utf8)}; }
Expected unreachable() { return failed("访问服务器失败"); }

struct HostileCase {
  std::string name;
  ScriptedServer::Script script;
  Expected expected;
  int requests = 1;         // how many requests the server sees, redirects followed included
  int timeoutSeconds = 0;   // the request's time-out; 0 is its default of 15 s
  milliseconds atLeast{0};  // the outcome may not come sooner
  // How far the resident set may rise; 0: not looked at. Only the build without sanitizers
  // looks: AddressSanitizer keeps freed blocks resident in its quarantine for a while.
  std::size_t peakBound = 0;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::string jsonHead() { return "Content-Type: application/json\r\n"; }

ScriptedReply answer(std::string_view body) { return test::httpReply(200, jsonHead(), body); }

ScriptedReply redirect(const std::string& location) {
  return test::httpReply(302, "Location: " + location + "\r\n");
}

ScriptedServer::Script always(ScriptedReply reply) {
  return [reply](const RecordedRequest&) { return reply; };
}

ScriptedServer::Script answering(const std::string& body) { return always(answer(body)); }

std::string entries(const std::string& list) { return R"({"trans_result":[)" + list + "]}"; }

const std::string kAnswer = entries(R"({"src":"hello","dst":"ok"})");

std::string repeated(std::string_view piece, int times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string nested(std::string_view open, std::string_view inner, std::string_view close,
                   int depth) {
  return repeated(open, depth) + std::string(inner) + repeated(close, depth);
}

// The head of a 200 answer with the given framing line, without its body.
std::string headWith(const std::string& framing) {
  return "HTTP/1.1 200 OK\r\n" + jsonHead() + framing + "\r\n";
}

// An oversized answer fails. One that announces its length is refused before its body comes;
// one that does not is read up to the HTTP routine's cap on a body and then dropped, so the
// resident set rises by about that cap however large the body, and less than a 70 MiB body.
std::vector<HostileCase> oversizedCases() {
  constexpr std::size_t kCapped = CurlExchange::kMaxBodyBytes + 4 * kMiB;
  static_assert(kCapped < 70 * kMiB);
  const std::string hugeLine = "X-Filler: " + std::string(2 * kMiB, 'h') + "\r\n";
  const auto untilClosed = [](std::size_t size) {
    return always({.bytes = headWith("Connection: close\r\n"), .fillerBytes = size, .close = true});
  };
  return {
      {"Body70MiBAnnounced",
       always({.bytes = headWith("Content-Length: " + std::to_string(70 * kMiB) + "\r\n"),
               .fillerBytes = 70 * kMiB}),
       unreachable(), 1, 0, 0ms, 16 * kMiB},
      {"Body70MiBUntilTheConnectionCloses", untilClosed(70 * kMiB), unreachable(), 1, 0, 0ms,
       kCapped},
      {"Body1GiBUntilTheConnectionCloses", untilClosed(1024 * kMiB), unreachable(), 1, 0, 0ms,
       kCapped},
      {"HeaderLineOf2MiB", always(test::httpReply(200, jsonHead() + hugeLine, kAnswer)),
       unreachable(), 1, 0, 0ms, 16 * kMiB},
  };
}

// The one-byte-per-second server: with the default time-out of 15 s per phase a trickle that
// never ends would take the whole bound of 60 s to cut off, so those cases run with a time-out
// of 2 s, which keeps the idle limit above the 1 s between bytes, and show the bound of 4 x 2 s.
// The first case shows that the default time-out waits for a trickle that does end. A head
// that trickles makes progress only with each whole header line, so the last case ends once
// the status line has taken longer than one time-out.
std::vector<HostileCase> slowCases() {
  const ScriptedReply whole = answer(kAnswer);
  return {
      {"AnswerEndingOneBytePerSecond", always({.bytes = whole.bytes, .pacing = 1s, .pacedTail = 3}),
       translated("ok"), 1, 0, 2900ms},
      {"BodyOneBytePerSecondWithoutEnd",
       always(
           {.bytes = headWith("Content-Length: 100000\r\n"), .fillerBytes = 100000, .pacing = 1s}),
       unreachable(), 1, 2, 7900ms},
      {"WholeReplyOneBytePerSecond",
       always({.bytes = whole.bytes, .pacing = 1s, .pacedTail = whole.bytes.size()}), unreachable(),
       1, 2, 1900ms},
  };
}

std::vector<HostileCase> brokenConnectionCases() {
  // The body announces more than it holds; what arrives looks like a whole answer.
  const std::string unfinished = headWith("Content-Length: 1000\r\n") + kAnswer;
  return {
      {"ResetInTheMiddleOfTheBody",
       always({.bytes = unfinished, .pacing = 100ms, .pacedTail = 1, .reset = true}),
       unreachable()},
      {"ClosedInTheMiddleOfTheBody",
       always({.bytes = unfinished, .pacing = 100ms, .close = true, .pacedTail = 1}),
       unreachable()},
      {"BodyLongerThanAnnounced",
       always({.bytes = headWith("Content-Length: 20\r\n") + kAnswer, .close = true}),
       unreachable()},
  };
}

std::vector<HostileCase> byteCases() {
  using std::string_literals::operator""s;
  return {
      // A lone lead byte, a lone continuation byte, an overlong "/" and an encoded surrogate:
      // each byte that starts no valid sequence becomes one "?", and nothing becomes "/".
      {"InvalidUtf8InTheTranslation",
       answering(entries(R"({"dst":"a)"
                         "\xFF"
                         "b\xC3"
                         "c\xC0\xAF"
                         "d\xED\xA0\x80"
                         "e\xE4\xBD\xA0"
                         R"("})")),
       translated("a?b?c??d???e你")},
      {"InvalidUtf8BetweenMembers",
       answering(R"({"trans_result":[{"dst":"ok"})"
                 "\xFF"
                 "]}"),
       unreachable()},
      // The body is read as text up to its first NUL, as the request's text conversion does.
      {"NulInsideTheTranslation", answering(entries(R"({"dst":"a)"s + '\0' + R"(b"})")),
       unreachable()},
      {"NulAfterTheAnswer", answering(kAnswer + "\0\0garbage"s), translated("ok")},
      {"NulBeforeTheAnswer", answering("\0"s + kAnswer), unreachable()},
      {"EscapedNulInTheTranslation", answering(entries(R"({"dst":"a\u0000b"})")),
       translated("a\0b"s)},
  };
}

std::vector<HostileCase> nestingCases() {
  constexpr int kDeep = 100000;
  return {
      {"Arrays100000Deep", answering(nested("[", "", "]", kDeep)), unreachable(), 1, 0, 0ms,
       32 * kMiB},
      {"TransResult100000Deep",
       answering(R"({"trans_result":)" + nested("[", "", "]", kDeep) + "}"), unreachable(), 1, 0,
       0ms, 32 * kMiB},
      {"Objects100000Deep", answering(nested(R"({"a":)", "1", "}", kDeep)), unreachable(), 1, 0,
       0ms, 32 * kMiB},
      {"Unclosed100000Deep", answering(repeated(R"({"trans_result":[)", kDeep)), unreachable(), 1,
       0, 0ms, 32 * kMiB},
      {"TranslationNestedWithinTheLimit",
       answering(entries(R"({"dst":)" + nested("[", R"("deep")", "]", 990) + "}")),
       translated("deep")},
  };
}

std::vector<HostileCase> shapeCases() {
  std::string list;
  std::string joined;
  for (int i = 0; i < 10000; ++i) {
    const std::string dst = "d" + std::to_string(i);
    list += std::string(i == 0 ? "" : ",") + R"({"src":"s","dst":")" + dst + R"("})";
    joined += std::string(i == 0 ? "" : "\r\n") + dst;
  }
  return {
      {"TenThousandEntries", answering(entries(list)), translated(joined), 1, 0, 0ms, 16 * kMiB},
      {"TransResultAnObject", answering(R"({"trans_result":{"dst":"a"}})"), translated("")},
      {"TransResultAnObjectWithIndexNames",
       answering(R"({"trans_result":{"0":{"dst":"a"},"1":{"dst":"b"}}})"), translated("a\r\nb")},
      {"TransResultAString", answering(R"({"trans_result":"abc"})"), unreachable()},
      {"TransResultANumber", answering(R"({"trans_result":5})"), unreachable()},
      {"TransResultNull", answering(R"({"trans_result":null})"), unreachable()},
      {"TransResultEmpty", answering(R"({"trans_result":[]})"), unreachable()},
      {"AnEmptyObject", answering("{}"), unreachable()},
      // An error status fails the exchange, whatever its body holds.
      {"Status500WithAnAnswer", always(test::httpReply(500, jsonHead(), kAnswer)), unreachable()},
      {"Status404WithAnAnswer", always(test::httpReply(404, jsonHead(), kAnswer)), unreachable()},
      {"Status502WithAMessage",
       always(test::httpReply(502, jsonHead(), R"({"message":"internal error"})")), unreachable()},
      {"DstANumber", answering(entries(R"({"dst":12.5})")), translated("12.5")},
      {"DstAnObject", answering(entries(R"({"dst":{"text":"a"}})")), translated("[object Object]")},
      {"DstNull", answering(entries(R"({"dst":null})")), translated("")},
      {"DstMissing", answering(entries(R"({"src":"a"})")), translated("")},
      {"DstOfEveryKindInOneAnswer",
       answering(entries(R"({"dst":12},{"dst":null},{},{"dst":{}},{"dst":"x"})")),
       translated("12\r\n\r\n\r\n[object Object]\r\nx")},
      {"ErrorCodeAnObject", answering(R"({"error_code":{"a":1},"error_msg":null})"),
       failed(",错误代码：[object Object]")},
  };
}

std::vector<HostileCase> redirectCases() {
  const auto hops = [](const RecordedRequest& request) {
    const std::string target = request.target();
    if (target == kPath) return redirect("/hop1");
    if (target == "/hop1") return redirect("/hop2");
    if (target == "/hop2") return redirect("/hop3");
    return answer(kAnswer);
  };
  const auto pingPong = [](const RecordedRequest& request) {
    return redirect(request.target() == kPath ? "/elsewhere" : kPath);
  };
  return {
      {"RedirectLoop", always(redirect(kPath)), unreachable(), 11},
      {"RedirectLoopOverTwoPaths", pingPong, unreachable(), 11},
      {"RedirectToEtcPasswd", always(redirect("file:///etc/passwd")), unreachable()},
      {"RedirectToFtp",
       always(redirect("ftp://127.0.0.1:" + std::to_string(test::refusingPort()) + "/x")),
       unreachable()},
      {"ThreeRedirectsThenAnAnswer", hops, translated("ok"), 4},
  };
}

std::vector<HostileCase> allCases() {
  std::vector<HostileCase> all;
  for (auto group : {oversizedCases(), slowCases(), brokenConnectionCases(), byteCases(),
                     nestingCases(), shapeCases(), redirectCases()}) {
    all.insert(all.end(), group.begin(), group.end());
  }
  return all;
}

// What the request handed back, how long it took and how far the resident set rose.
struct Outcome {
  bool ok = false;
  Text translation = kUnassigned;
  Text errorText = kUnassigned;
  milliseconds elapsed{0};
  std::size_t peakGrowth = 0;
  bool peakMeasured = false;
};

Outcome translateAt(const std::string& endpoint, int timeoutSeconds) {
  Outcome outcome;
  const test::PeakMemoryWatch watch;
  const auto start = std::chrono::steady_clock::now();
  outcome.ok = TranslateText("hello", outcome.translation, outcome.errorText,
                             {endpoint, settings::kAppId, settings::kSecretKey, timeoutSeconds});
  outcome.elapsed =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  outcome.peakGrowth = watch.growth();
  outcome.peakMeasured = watch.valid();
  return outcome;
}

std::string describe(const Outcome& outcome) {
  const Text& text = outcome.ok ? outcome.translation : outcome.errorText;
  std::string shown = GbkToUtf8(TextLeft(text, 60));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return (outcome.ok ? "translation (" : "error (") + std::to_string(text.size()) +
         " bytes): " + shown;
}

milliseconds wholeBound(int timeoutSeconds) {
  const milliseconds phase = timeoutSeconds < 1 ? 15s : milliseconds(timeoutSeconds * 1000);
  return 4 * phase;
}

class HostileService : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileService, EndsInTheRequestsOwnOutcome) {
  const HostileCase& c = GetParam();
  ScriptedServer server(c.script);
  const Outcome outcome = translateAt(server.url(kPath), c.timeoutSeconds);

  RecordProperty("outcome", describe(outcome));
  RecordProperty("elapsed_ms", std::to_string(outcome.elapsed.count()));
  RecordProperty("peak_growth_kib", std::to_string(outcome.peakGrowth / 1024));

  EXPECT_EQ(outcome.ok, c.expected.ok);
  EXPECT_EQ(c.expected.ok ? outcome.translation : outcome.errorText, c.expected.text);
  EXPECT_EQ(c.expected.ok ? outcome.errorText : outcome.translation, kUnassigned);
  EXPECT_GE(outcome.elapsed, c.atLeast);
  EXPECT_LT(outcome.elapsed, wholeBound(c.timeoutSeconds) + 2s);
  if (c.peakBound > 0 && !QUILLMERE_ADDRESS_SANITIZER) {
    EXPECT_TRUE(outcome.peakMeasured);
    EXPECT_LT(outcome.peakGrowth, c.peakBound);
  }

  const auto requests = server.requests();
  EXPECT_EQ(requests.size(), static_cast<std::size_t>(c.requests));
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().method(), "POST");
  EXPECT_EQ(requests.front().target(), kPath);
  EXPECT_TRUE(requests.front().body.starts_with("appid=")) << requests.front().body;
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileService, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillmere
