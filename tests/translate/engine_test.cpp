// SPDX-License-Identifier: MIT
// The translator behind the window and the command line: its engines against the loopback
// service, the kept answers, and the pause after the service could not be reached.
#include "translate/engine.h"

#include "dictionary/dictionary.h"
#include "http/http_request.h"
#include "platform/code_page.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "support/server_thread.h"
#include "support/test_certificate.h"
#include "translate/non_ascii.h"
#include "translate/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using test::FakeTranslationService;

// The loopback address at a given port with the service's path, for a refused port or for a
// service brought up there later.
std::string endpointAtPort(int port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/api/trans/vip/translate";
}

// Path of the dictionary index, defined by the build.
constexpr char kIndex[] = QUILLMERE_DICTIONARY_INDEX;

// What the dictionary itself makes of a code page 936 text, for the engines to be held to.
DictionaryTranslation dictionaryReading(const Text& source) {
  // A failed open gives a reading that carries the error text, so any comparison with it fails and
  // shows why.
  std::string error;
  const auto dictionary = Dictionary::Open(kIndex, error);
  if (dictionary == nullptr) return {"cannot open " + std::string(kIndex) + ": " + error};
  const std::string utf8 = GbkToUtf8(source);
  return ContainsNonAscii(source) ? dictionary->ChineseToEnglish(utf8)
                                  : dictionary->EnglishToChinese(utf8);
}

// Overwrites any file of that name in the test directory and returns its path.
std::string writeFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Out-parameters preset to markers, so that unassigned ones show.
struct Outcome {
  // Every field the translator may write starts as a marker, so a test can tell "left alone" from
  // "set to empty".
  bool ok = false;
  Text translation = "unassigned";
  Text errorText = "unassigned";
  TranslationReport report;
};

// A fake service on loopback with the build's credentials, a clock that moves only when a test
// adds to now_, and an index path that is missing unless a test sets kIndex, so the dictionary is
// unusable by default.
class TranslatorTest : public ::testing::Test {
 protected:
  FakeTranslationService service_{settings::kAppId, settings::kSecretKey};
  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point() + 1h;
  // Counts the exchanges the translator hands to its runner; a cached answer, a pause or an
  // offline answer adds nothing.
  int exchanges_ = 0;
  std::string indexPath_ = ::testing::TempDir() + "no-such-index";

  // indexPath_ is read at the call, so a test sets it before building settings; an empty endpoint
  // means the fake service.
  TranslationSettings settingsFor(Engine engine, std::string endpoint = {}) const {
    return {.engine = engine,
            .endpoint = endpoint.empty() ? service_.endpoint() : endpoint,
            .appId = settings::kAppId,
            .secretKey = settings::kSecretKey,
            .indexPath = indexPath_};
  }

  // A translator whose exchanges are counted and whose clock is now_.
  std::unique_ptr<Translator> make(TranslationSettings settings) {
    // The runner counts each exchange and then runs it at once on the calling thread.
    return std::make_unique<Translator>(
        std::move(settings),
        [this](const std::function<void()>& exchange) {
          ++exchanges_;
          exchange();
        },
        [this] { return now_; });
  }

  static Outcome translate(Translator& translator, const Text& source) {
    Outcome outcome;
    outcome.ok =
        translator.Translate(source, outcome.translation, outcome.errorText, outcome.report);
    return outcome;
  }

  // Every later request to the fake service gets this body, whatever it asks.
  void answer(std::string body) {
    service_.answerWith([body](const FakeTranslationService::Request&) { return body; });
  }
};

// Names round-trip, and reading is exact: case, a trailing space or an unknown word gives nullopt.
TEST(EngineNames, ReadAndWrittenAlike) {
  for (const Engine engine : {Engine::kAuto, Engine::kService, Engine::kOffline}) {
    EXPECT_EQ(EngineFromName(EngineName(engine)), engine) << EngineName(engine);
  }
  EXPECT_EQ(EngineName(Engine::kAuto), "auto");
  EXPECT_EQ(EngineName(Engine::kService), "service");
  EXPECT_EQ(EngineName(Engine::kOffline), "offline");
  for (const char* unknown : {"", "Auto", "online", "offline ", "dictionary"}) {
    EXPECT_EQ(EngineFromName(unknown), std::nullopt) << unknown;
  }
}

// Engine, endpoint and credentials come from the build; index path and timeout stay empty and 0.
TEST(EngineNames, CompiledInSettingsAreThoseOfTheBuild) {
  const TranslationSettings compiled = CompiledInSettings();
  EXPECT_EQ(compiled.engine, EngineFromName(settings::kEngine));
  EXPECT_EQ(compiled.endpoint, settings::kEndpoint);
  EXPECT_EQ(compiled.appId, settings::kAppId);
  EXPECT_EQ(compiled.secretKey, settings::kSecretKey);
  EXPECT_EQ(compiled.indexPath, "");
  EXPECT_EQ(compiled.timeoutSeconds, 0);
}

// Both engines send through the runner; the fake service lists in problems whatever it found wrong
// with a request, and front() is streamed only when the check fails, that is when the list is not
// empty.
TEST_F(TranslatorTest, ServiceAndAutoSendTheSignedRequestThroughTheRunner) {
  for (const Engine engine : {Engine::kService, Engine::kAuto}) {
    const auto translator = make(settingsFor(engine));
    const Outcome outcome = translate(*translator, Utf8ToGbk("获取用户名"));
    EXPECT_TRUE(outcome.ok) << EngineName(engine);
    EXPECT_EQ(outcome.translation, "get user name") << EngineName(engine);
    EXPECT_EQ(outcome.errorText, "unassigned") << EngineName(engine);
    EXPECT_EQ(outcome.report.answeredBy, AnsweredBy::kService) << EngineName(engine);
    const auto sent = service_.requests().back();
    // This check needs no problems with the signed request.
    EXPECT_TRUE(sent.problems.empty()) << sent.problems.front();
    EXPECT_EQ(sent.query, "获取用户名");
  }
  EXPECT_EQ(exchanges_, 2);
  EXPECT_EQ(service_.requests().size(), 2u);
}

// The exchange may run on another thread as long as the runner returns only once it has finished;
// this translator is built without a clock.
TEST_F(TranslatorTest, ARunnerOnAnotherThreadCarriesTheExchange) {
  Translator translator(settingsFor(Engine::kService), [](const std::function<void()>& exchange) {
    std::thread worker(exchange);
    worker.join();
  });
  const Outcome outcome = translate(translator, "user");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.translation, Utf8ToGbk("用户"));
}

// Nobody waits for an exchange that the runner did not run or that was cancelled: no engine
// stands in for it, even under `auto` with a dictionary that knows the text, and the service is
// not taken for unreachable.
TEST_F(TranslatorTest, AnExchangeNotRunOrCancelledFailsWithNoStandInAndNoPause) {
  // The runner here never calls the exchange: each attempt fails with the access-failure text and
  // no dictionary answer, though the dictionary knows the text, and the second attempt still
  // reaches the runner, so no pause began.
  indexPath_ = kIndex;
  const Text known = "user";
  // The premise: the dictionary alone could translate this text.
  ASSERT_TRUE(dictionaryReading(known).complete);
  int calls = 0;
  Translator notRun(settingsFor(Engine::kAuto),
                    [&calls](const std::function<void()>&) { ++calls; });
  for (int i = 0; i < 2; ++i) {
    const Outcome outcome = translate(notRun, known);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.translation, "unassigned");
    EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败"));
    EXPECT_EQ(outcome.report.answeredBy, AnsweredBy::kNone);
    EXPECT_FALSE(outcome.report.cause.empty());
  }
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(service_.requests().empty());

  // The scripted server leaves the first request unanswered; the user thread waits until that
  // request has arrived and cancels it, and the next translation is sent at once and gets the real
  // reply.
  std::atomic<int> served{0};
  test::ScriptedServer server([&served](const test::RecordedRequest&) {
    if (++served == 1) return test::ScriptedReply{.answer = false};
    return test::httpReply(200, "Content-Type: application/json\r\n",
                           FakeTranslationService::successAnswer("en", "zh", {{"user", "用户"}}));
  });
  const auto translator = make(settingsFor(Engine::kAuto, server.url("/api/trans/vip/translate")));
  std::thread user([&server] {
    while (server.requests().empty()) std::this_thread::sleep_for(1ms);
    CancelExchanges();
  });
  const Outcome cancelled = translate(*translator, known);
  user.join();
  EXPECT_FALSE(cancelled.ok);
  EXPECT_EQ(cancelled.translation, "unassigned");
  EXPECT_EQ(cancelled.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_EQ(cancelled.report.answeredBy, AnsweredBy::kNone);
  EXPECT_EQ(cancelled.report.cause, "cancelled");
  const Outcome next = translate(*translator, known);
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(next.report.answeredBy, AnsweredBy::kService);
  EXPECT_EQ(server.requests().size(), 2u);
}

// For each engine only "user" and "hello" reach the service; the repeated "user" comes from the
// cache; forgetRequests empties the fake's log between engines.
TEST_F(TranslatorTest, ARetypedTextIsAnsweredFromWhatWasKept) {
  for (const Engine engine : {Engine::kService, Engine::kAuto}) {
    service_.forgetRequests();
    const auto translator = make(settingsFor(engine));
    const Outcome first = translate(*translator, "user");
    const Outcome other = translate(*translator, "hello");
    const Outcome again = translate(*translator, "user");
    EXPECT_EQ(service_.requests().size(), 2u) << EngineName(engine);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.translation, first.translation);
    EXPECT_EQ(again.translation, Utf8ToGbk("用户"));
    EXPECT_EQ(again.errorText, "unassigned");
    EXPECT_EQ(again.report.answeredBy, AnsweredBy::kCache);
    EXPECT_EQ(other.translation, Utf8ToGbk("你好"));
  }
}

// An empty translation is a real answer and is kept; an answer without entries is a failure with
// its own cause, is not kept, so both attempts reach the service, and under auto the dictionary
// answers instead.
TEST_F(TranslatorTest, AnEmptyTranslationIsKeptButAnAnswerWithoutEntriesIsNot) {
  answer(FakeTranslationService::successAnswer("en", "zh", {{"x", ""}}));
  const auto translator = make(settingsFor(Engine::kAuto));
  translate(*translator, "x");
  const Outcome again = translate(*translator, "x");
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.translation, "");
  EXPECT_EQ(again.report.answeredBy, AnsweredBy::kCache);
  EXPECT_EQ(service_.requests().size(), 1u);

  indexPath_ = kIndex;
  for (const char* body : {"{}", R"({"trans_result":[]})"}) {
    answer(body);
    const auto service = make(settingsFor(Engine::kService));
    for (int i = 0; i < 2; ++i) {
      const Outcome outcome = translate(*service, Utf8ToGbk("获取用户名"));
      EXPECT_FALSE(outcome.ok) << body;
      EXPECT_EQ(outcome.translation, "unassigned") << body;
      EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败")) << body;
      EXPECT_EQ(outcome.report.cause, "the service's answer holds no translation") << body;
    }
    const Outcome standIn = translate(*make(settingsFor(Engine::kAuto)), Utf8ToGbk("获取用户名"));
    EXPECT_TRUE(standIn.ok) << body;
    EXPECT_EQ(standIn.translation, "get user name") << body;
    EXPECT_EQ(standIn.report.answeredBy, AnsweredBy::kOffline) << body;
  }
  // One request from the first part, then for each of the two bodies two by the service engine and
  // one by auto: 1 + 2 × 3 = 7.
  EXPECT_EQ(service_.requests().size(), 7u);
}

// HTTP 500 fails with cause "HTTP 500"; under auto the dictionary answers the text it knows, and
// the report keeps the cause.
TEST_F(TranslatorTest, AnErrorStatusFailsTheExchangeAndAutoHasTheDictionaryStandIn) {
  indexPath_ = kIndex;
  test::ScriptedServer gateway([](const test::RecordedRequest&) {
    return test::httpReply(500, "Content-Type: application/json\r\n",
                           R"({"message":"internal error"})");
  });
  const std::string endpoint = gateway.url("/api/trans/vip/translate");
  const Outcome failed = translate(*make(settingsFor(Engine::kService, endpoint)), "hello");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.translation, "unassigned");
  EXPECT_EQ(failed.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_EQ(failed.report.cause, "HTTP 500");

  const Outcome known =
      translate(*make(settingsFor(Engine::kAuto, endpoint)), Utf8ToGbk("获取用户名"));
  EXPECT_TRUE(known.ok);
  EXPECT_EQ(known.translation, "get user name");
  EXPECT_EQ(known.report.answeredBy, AnsweredBy::kOffline);
  EXPECT_EQ(known.report.cause, "HTTP 500");
  EXPECT_EQ(gateway.requests().size(), 2u);
}

// The 54000 answer succeeds yet assigns nothing, another error code gives the service's message
// with the code, text that is not JSON gives the generic failure, and no case is kept, so each
// attempt is a new request.
TEST_F(TranslatorTest, FailuresAndTheRateLimitAnswerAreAskedAgainEachTime) {
  const struct {
    const char* name;
    std::string body;
    bool ok;
    Text errorText;
  } cases[] = {
      {"54000", FakeTranslationService::errorAnswer("54000", "busy"), true, "unassigned"},
      {"error code", FakeTranslationService::errorAnswer("52003", "UNAUTHORIZED USER"), false,
       Utf8ToGbk("UNAUTHORIZED USER,错误代码：52003")},
      {"not json", "<html>502 Bad Gateway</html>", false, Utf8ToGbk("访问服务器失败")},
  };
  for (const auto& c : cases) {
    answer(c.body);
    service_.forgetRequests();
    // The service engine never pauses, so each of its failures is a request.
    const auto translator = make(settingsFor(Engine::kService));
    for (int i = 0; i < 2; ++i) {
      const Outcome outcome = translate(*translator, "user");
      EXPECT_EQ(outcome.ok, c.ok) << c.name;
      EXPECT_EQ(outcome.translation, "unassigned") << c.name;
      EXPECT_EQ(outcome.errorText, c.errorText) << c.name;
      EXPECT_NE(outcome.report.answeredBy, AnsweredBy::kCache) << c.name;
    }
    EXPECT_EQ(service_.requests().size(), 2u) << c.name;
    // Once the service translates again, its translation is what comes back.
    service_.answerWith(&FakeTranslationService::dictionaryAnswer);
    EXPECT_EQ(translate(*translator, "user").translation, Utf8ToGbk("用户")) << c.name;
  }
}

// setSettings and clearCache both empty the cache: the first translation, the one after
// setSettings and the one after clearCache make 3 requests, and only the fourth comes from the
// cache.
TEST_F(TranslatorTest, NewSettingsForgetWhatWasKept) {
  const auto translator = make(settingsFor(Engine::kAuto));
  translate(*translator, "user");
  translator->setSettings(settingsFor(Engine::kAuto));
  EXPECT_EQ(translate(*translator, "user").report.answeredBy, AnsweredBy::kService);
  translator->clearCache();
  EXPECT_EQ(translate(*translator, "user").report.answeredBy, AnsweredBy::kService);
  EXPECT_EQ(translate(*translator, "user").report.answeredBy, AnsweredBy::kCache);
  EXPECT_EQ(service_.requests().size(), 3u);

  // The new settings are the ones used: another service, which answers differently.
  FakeTranslationService other(settings::kAppId, settings::kSecretKey);
  other.answerWith([](const FakeTranslationService::Request&) {
    return FakeTranslationService::successAnswer("en", "zh", {{"user", "使用者"}});
  });
  translator->setSettings(settingsFor(Engine::kAuto, other.endpoint()));
  EXPECT_EQ(translator->settings().endpoint, other.endpoint());
  EXPECT_EQ(translate(*translator, "user").translation, Utf8ToGbk("使用者"));
  EXPECT_EQ(other.requests().size(), 1u);
}

// A 64 KiB source is too large to keep, so the second translation is sent again.
TEST_F(TranslatorTest, AHugeTextIsNotKept) {
  const Text huge(64 * 1024, 'a');
  const auto translator = make(settingsFor(Engine::kAuto));
  EXPECT_TRUE(translate(*translator, huge).ok);
  EXPECT_TRUE(translate(*translator, huge).ok);
  EXPECT_EQ(service_.requests().size(), 2u);
}

// After a refused connection, auto leaves the runner alone for 30 seconds: at 29 it fails with the
// kept cause, at 30 it tries and fails, starting a new pause, at 59 it rests again, at 60 the
// service now at that port answers, and "world", never kept, makes the fourth exchange.
TEST_F(TranslatorTest, AutoLeavesAnUnreachableServiceAloneForThirtySeconds) {
  const int port = test::refusingPort();
  const auto translator = make(settingsFor(Engine::kAuto, endpointAtPort(port)));
  const Outcome refused = translate(*translator, "hello");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_EQ(refused.report.answeredBy, AnsweredBy::kNone);
  EXPECT_FALSE(refused.report.cause.empty());
  EXPECT_EQ(exchanges_, 1);

  now_ += 29s;
  const Outcome resting = translate(*translator, "world");
  EXPECT_FALSE(resting.ok);
  EXPECT_EQ(resting.translation, "unassigned");
  EXPECT_EQ(resting.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_EQ(resting.report.cause, refused.report.cause);
  EXPECT_EQ(exchanges_, 1);

  now_ += 1s;
  EXPECT_FALSE(translate(*translator, "world").ok);
  EXPECT_EQ(exchanges_, 2);

  // The service comes up where it was looked for; it is asked once the pause is over.
  FakeTranslationService back(settings::kAppId, settings::kSecretKey, port);
  ASSERT_FALSE(back.endpoint().empty());
  now_ += 29s;
  EXPECT_FALSE(translate(*translator, "hello").ok);
  EXPECT_EQ(exchanges_, 2);
  now_ += 1s;
  const Outcome recovered = translate(*translator, "hello");
  EXPECT_TRUE(recovered.ok);
  EXPECT_EQ(recovered.translation, Utf8ToGbk("你好"));
  EXPECT_EQ(recovered.report.answeredBy, AnsweredBy::kService);
  EXPECT_TRUE(translate(*translator, "world").ok);
  EXPECT_EQ(exchanges_, 4);
}

// New settings end the pause: after one refusal and one rest, the next translation goes straight
// to the corrected endpoint.
TEST_F(TranslatorTest, NewSettingsEndTheAutoPauseAtOnce) {
  const auto translator = make(settingsFor(Engine::kAuto, endpointAtPort(test::refusingPort())));
  EXPECT_FALSE(translate(*translator, "hello").ok);
  now_ += 1s;
  EXPECT_FALSE(translate(*translator, "hello").ok);
  EXPECT_EQ(exchanges_, 1);

  // The endpoint corrected in the settings is tried at the next translation, inside the pause.
  translator->setSettings(settingsFor(Engine::kAuto));
  const Outcome corrected = translate(*translator, "hello");
  EXPECT_TRUE(corrected.ok);
  EXPECT_EQ(corrected.translation, Utf8ToGbk("你好"));
  EXPECT_EQ(corrected.report.answeredBy, AnsweredBy::kService);
  EXPECT_EQ(corrected.report.cause, "");
  EXPECT_EQ(exchanges_, 2);
  EXPECT_EQ(service_.requests().size(), 1u);
}

// Each way of getting no usable answer starts the pause: a refused port, a listener that never
// answers within the 1-second timeout, an empty body and a proxy's page, the last two from the
// fake service; the second translation must not reach the runner.
TEST_F(TranslatorTest, AutoPausesForEveryWayOfNotReachingTheService) {
  test::SilentListener silent;
  const struct {
    const char* name;
    std::string endpoint;
    std::string body;
  } cases[] = {
      {"refused", endpointAtPort(test::refusingPort()), ""},
      {"no answer in time", silent.url("/api/trans/vip/translate"), ""},
      {"empty answer", "", ""},
      {"a proxy's page", "", "<html>502 Bad Gateway</html>"},
  };
  for (const auto& c : cases) {
    answer(c.body);
    TranslationSettings settings = settingsFor(Engine::kAuto, c.endpoint);
    settings.timeoutSeconds = 1;
    const auto translator = make(settings);
    exchanges_ = 0;
    EXPECT_FALSE(translate(*translator, "hello").ok) << c.name;
    const Outcome resting = translate(*translator, "world");
    EXPECT_FALSE(resting.ok) << c.name;
    EXPECT_EQ(resting.errorText, Utf8ToGbk("访问服务器失败")) << c.name;
    EXPECT_EQ(exchanges_, 1) << c.name;
  }
}

// Answers with an error code, 54000 included, start no pause: three translations make three
// exchanges, and nothing is kept.
TEST_F(TranslatorTest, AutoAsksAgainAfterAnAnswerWithAnErrorCode) {
  const struct {
    const char* name;
    std::string body;
    bool ok;
  } cases[] = {
      {"error code", FakeTranslationService::errorAnswer("52003", "UNAUTHORIZED USER"), false},
      {"54000", FakeTranslationService::errorAnswer("54000", "busy"), true},
  };
  for (const auto& c : cases) {
    answer(c.body);
    const auto translator = make(settingsFor(Engine::kAuto));
    exchanges_ = 0;
    for (const char* source : {"hello", "world", "hello"}) {
      const Outcome outcome = translate(*translator, source);
      EXPECT_EQ(outcome.ok, c.ok) << c.name;
      EXPECT_EQ(outcome.translation, "unassigned") << c.name;
    }
    EXPECT_EQ(exchanges_, 3) << c.name;
  }
}

// A kept answer is served while the service is paused; the exchanges are the first "user" and the
// failed "hello".
TEST_F(TranslatorTest, KeptAnswersStillComeWhileTheServiceIsAway) {
  const auto translator = make(settingsFor(Engine::kAuto));
  translate(*translator, "user");
  answer("");
  EXPECT_FALSE(translate(*translator, "hello").ok);
  const Outcome kept = translate(*translator, "user");
  EXPECT_TRUE(kept.ok);
  EXPECT_EQ(kept.translation, Utf8ToGbk("用户"));
  EXPECT_EQ(kept.report.answeredBy, AnsweredBy::kCache);
  EXPECT_EQ(exchanges_, 2);
}

// Unlike auto, the service engine hands every translation to the runner, even after a refusal.
TEST_F(TranslatorTest, TheServiceEngineNeverPauses) {
  const auto translator = make(settingsFor(Engine::kService, endpointAtPort(test::refusingPort())));
  for (const char* source : {"hello", "world"}) {
    const Outcome outcome = translate(*translator, source);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败"));
  }
  EXPECT_EQ(exchanges_, 2);
}

// Offline results must equal the dictionary's own reading, unknown words included, each repeat
// comes from the cache, and neither the runner nor the service is used.
TEST_F(TranslatorTest, OfflineTranslatesBothWaysWithoutTheService) {
  indexPath_ = kIndex;
  const auto translator = make(settingsFor(Engine::kOffline));
  for (const char* utf8 :
       {"获取用户名", "get user name", "删除文件", "Hello, world", "xqzvbn", "犇骉", "最大值2"}) {
    const Text source = Utf8ToGbk(utf8);
    const Outcome outcome = translate(*translator, source);
    EXPECT_TRUE(outcome.ok) << utf8;
    EXPECT_EQ(GbkToUtf8(outcome.translation), dictionaryReading(source).text) << utf8;
    EXPECT_EQ(outcome.errorText, "unassigned") << utf8;
    EXPECT_EQ(outcome.report.answeredBy, AnsweredBy::kOffline) << utf8;
    const Outcome again = translate(*translator, source);
    EXPECT_EQ(again.report.answeredBy, AnsweredBy::kCache) << utf8;
    EXPECT_EQ(again.translation, outcome.translation) << utf8;
  }
  EXPECT_EQ(translate(*translator, Utf8ToGbk("获取用户名")).translation, "get user name");
  EXPECT_EQ(exchanges_, 0);
  EXPECT_TRUE(service_.requests().empty());
}

// SourceText carries both the code page 936 form and the typed UTF-8; offline reads the typed
// form, so a character 936 lacks shows as "?" in its place and full-width letters and digits read
// as ASCII.
TEST_F(TranslatorTest, OfflineReadsTheSourceAsTypedWhenItHasIt) {
  indexPath_ = kIndex;
  const auto translator = make(settingsFor(Engine::kOffline));
  const struct {
    const char* typed;
    const char* translation;
  } cases[] = {
      // A character code page 936 lacks is read, not lost: it stays in place, as "?".
      {"获取😀用户", "get ? user"},
      {"获取ＡＢＣ用户", "get ABC user"},
      {"获取ｕｓｅｒ１２", "get user12"},
      {"获取café列表", "get café list"},
      {"ｕｓｅｒ", "user"},
  };
  for (const auto& c : cases) {
    Outcome outcome;
    outcome.ok = translator->Translate(SourceText(Utf8ToGbk(c.typed), c.typed), outcome.translation,
                                       outcome.errorText, outcome.report);
    EXPECT_TRUE(outcome.ok) << c.typed;
    EXPECT_EQ(GbkToUtf8(outcome.translation), c.translation) << c.typed;
  }
  // Texts that code page 936 writes alike are kept apart.
  Text translation;
  Text errorText;
  TranslationReport report;
  ASSERT_TRUE(translator->Translate(SourceText(Utf8ToGbk("获取?用户"), "获取?用户"), translation,
                                    errorText, report));
  EXPECT_EQ(translation, "get user");
  ASSERT_TRUE(translator->Translate(SourceText(Utf8ToGbk("获取😀用户"), "获取😀用户"),
                                    translation, errorText, report));
  EXPECT_EQ(translation, "get ? user");
  EXPECT_EQ(report.answeredBy, AnsweredBy::kCache);
}

// Each unusable index makes offline fail twice with the dictionary-unusable prefix; auto still
// gets the service's answers, and with the service refused as well the cause names the offline
// dictionary; one exchange each for online and away over six cases gives 12.
TEST_F(TranslatorTest, AnUnusableIndexIsAnErrorWhileTheServiceStillTranslates) {
  std::ifstream in(kIndex, std::ios::binary);
  const std::string index{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(index.size(), 4096u);
  std::string zeroedHead = index;
  std::fill_n(zeroedHead.begin(), 64, '\0');
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing", ::testing::TempDir() + "no-such-index"},
      {"a directory", ::testing::TempDir()},
      {"empty", writeFile("empty.index", "")},
      {"garbage", writeFile("garbage.index", std::string(100000, '\x5a'))},
      {"truncated", writeFile("truncated.index", index.substr(0, index.size() / 2))},
      {"head zeroed", writeFile("zeroed.index", zeroedHead)},
  };
  for (const auto& c : cases) {
    indexPath_ = c.path;
    const auto offline = make(settingsFor(Engine::kOffline));
    for (int i = 0; i < 2; ++i) {
      const Outcome outcome = translate(*offline, Utf8ToGbk("获取用户名"));
      EXPECT_FALSE(outcome.ok) << c.name;
      EXPECT_EQ(outcome.translation, "unassigned") << c.name;
      EXPECT_EQ(outcome.errorText.rfind(Utf8ToGbk("离线词典无法使用："), 0), 0u) << c.name;
      EXPECT_NE(outcome.report.cause, "") << c.name;
      EXPECT_EQ(outcome.report.answeredBy, AnsweredBy::kNone) << c.name;
    }

    const auto online = make(settingsFor(Engine::kAuto));
    const Outcome served = translate(*online, "user");
    EXPECT_TRUE(served.ok) << c.name;
    EXPECT_EQ(served.translation, Utf8ToGbk("用户")) << c.name;

    const auto away = make(settingsFor(Engine::kAuto, endpointAtPort(test::refusingPort())));
    const Outcome failed = translate(*away, Utf8ToGbk("获取用户名"));
    EXPECT_FALSE(failed.ok) << c.name;
    EXPECT_EQ(failed.errorText, Utf8ToGbk("访问服务器失败")) << c.name;
    EXPECT_NE(failed.report.cause.find("offline dictionary"), std::string::npos) << c.name;
  }
  EXPECT_EQ(exchanges_, 12);
}

// With the service refused, auto answers known text from the dictionary and records the failure as
// cause; during the pause known text is answered offline and unknown text fails with no exchange,
// and since dictionary answers are not kept, at 30 seconds the service now at that port answers
// the known text.
TEST_F(TranslatorTest, AutoHasTheDictionaryStandInForAnUnreachableService) {
  indexPath_ = kIndex;
  const int port = test::refusingPort();
  const auto translator = make(settingsFor(Engine::kAuto, endpointAtPort(port)));
  const Text known = Utf8ToGbk("获取用户名");
  ASSERT_TRUE(dictionaryReading(known).complete);
  const Outcome first = translate(*translator, known);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.translation, "get user name");
  EXPECT_EQ(first.errorText, "unassigned");
  EXPECT_EQ(first.report.answeredBy, AnsweredBy::kOffline);
  EXPECT_NE(first.report.cause, "");
  EXPECT_EQ(exchanges_, 1);

  // While the service is left alone, the dictionary answers what it knows and nothing is sent.
  now_ += 10s;
  const Text alsoKnown = "delete file";
  ASSERT_TRUE(dictionaryReading(alsoKnown).complete);
  const Outcome second = translate(*translator, alsoKnown);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(GbkToUtf8(second.translation), dictionaryReading(alsoKnown).text);
  EXPECT_EQ(second.report.answeredBy, AnsweredBy::kOffline);
  EXPECT_EQ(second.report.cause, first.report.cause);
  for (const char* unknown : {"xqzvbn", "犇骉"}) {
    const Text source = Utf8ToGbk(unknown);
    ASSERT_FALSE(dictionaryReading(source).complete) << unknown;
    const Outcome outcome = translate(*translator, source);
    EXPECT_FALSE(outcome.ok) << unknown;
    EXPECT_EQ(outcome.translation, "unassigned") << unknown;
    EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败")) << unknown;
    EXPECT_EQ(outcome.report.cause, first.report.cause) << unknown;
  }
  EXPECT_EQ(exchanges_, 1);

  // What the dictionary answered for the service is not kept: the service, once back, answers.
  FakeTranslationService back(settings::kAppId, settings::kSecretKey, port);
  ASSERT_FALSE(back.endpoint().empty());
  now_ += 20s;
  const Outcome served = translate(*translator, known);
  EXPECT_EQ(served.report.answeredBy, AnsweredBy::kService);
  EXPECT_EQ(served.report.cause, "");
  EXPECT_EQ(back.requests().size(), 1u);
}

// After error code 52003, auto answers known text from the dictionary and gives unknown text the
// service's message; after 54000 it succeeds with nothing assigned and no dictionary answer; none
// of these pause, so three exchanges.
TEST_F(TranslatorTest, AutoHasTheDictionaryStandInForAServiceError) {
  indexPath_ = kIndex;
  answer(FakeTranslationService::errorAnswer("52003", "UNAUTHORIZED USER"));
  const auto translator = make(settingsFor(Engine::kAuto));
  const Outcome known = translate(*translator, Utf8ToGbk("获取用户名"));
  EXPECT_TRUE(known.ok);
  EXPECT_EQ(known.translation, "get user name");
  EXPECT_EQ(known.report.answeredBy, AnsweredBy::kOffline);
  EXPECT_NE(known.report.cause.find("52003"), std::string::npos) << known.report.cause;

  const Outcome unknown = translate(*translator, "xqzvbn");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.translation, "unassigned");
  EXPECT_EQ(unknown.errorText, Utf8ToGbk("UNAUTHORIZED USER,错误代码：52003"));
  EXPECT_NE(unknown.report.cause.find("52003"), std::string::npos) << unknown.report.cause;

  // "54000" is no error: nothing is assigned and the dictionary does not answer in its place.
  answer(FakeTranslationService::errorAnswer("54000", "busy"));
  const Outcome limited = translate(*translator, Utf8ToGbk("获取用户名"));
  EXPECT_TRUE(limited.ok);
  EXPECT_EQ(limited.translation, "unassigned");
  EXPECT_EQ(limited.errorText, "unassigned");
  EXPECT_NE(limited.report.answeredBy, AnsweredBy::kOffline);
  EXPECT_EQ(exchanges_, 3);
}

TEST_F(TranslatorTest, AnHttpsServiceIsTrustedThroughTheSettingsAuthorities) {
  const test::TestCertificate made =
      test::makeSelfSignedCertificate({.subjectAltName = "IP:127.0.0.1"});
  httplib::SSLServer server(made.certificate.get(), made.key.get());
  server.Post("/api/trans/vip/translate", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(FakeTranslationService::successAnswer("en", "zh", {{"hello", "你好"}}),
                    "application/json");
  });
  // Serves at a free port until this object is destroyed at the end of the test.
  const test::ServerThread thread(server, "https");
  const std::string caFile =
      writeFile("translator_ca.pem", test::certificatePem(made.certificate.get()));

  TranslationSettings settings =
      settingsFor(Engine::kService, thread.url("/api/trans/vip/translate"));
  const auto untrusting = make(settings);
  const Outcome refused = translate(*untrusting, "hello");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.errorText, Utf8ToGbk("访问服务器失败"));

  settings.caFile = caFile;
  const auto trusting = make(settings);
  const Outcome served = translate(*trusting, "hello");
  EXPECT_TRUE(served.ok) << served.report.cause;
  EXPECT_EQ(served.translation, Utf8ToGbk("你好"));
}

}  // namespace
}  // namespace quillmere
