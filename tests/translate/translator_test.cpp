// SPDX-License-Identifier: MIT
#include "translate/translator.h"

#include "platform/code_page.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "translate/settings.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillmere {
namespace {

using test::FakeTranslationService;

// Each test gets its own fake service, keyed with the app id and secret key from settings;
// service_ is declared before endpoint_, so it already exists when endpoint_ reads its address.
class TranslateTextTest : public ::testing::Test {
 protected:
  FakeTranslationService service_{settings::kAppId, settings::kSecretKey};
  std::string endpoint_ = service_.endpoint();

  TranslationService target() const { return {endpoint_, settings::kAppId, settings::kSecretKey}; }

  // Runs one translation with out-parameters preset to markers, so unassigned ones show.
  struct Outcome {
    bool ok;
    Text translation;
    Text errorText;
    TranslationReport report;
  };
  Outcome translate(const Text& source) {
    // Every out-parameter starts as "unassigned" and the report as kCache, so a test can tell
    // which ones TranslateText wrote and which it left alone.
    Outcome outcome{false, "unassigned", "unassigned", {AnsweredBy::kCache, "unassigned"}};
    outcome.ok =
        TranslateText(source, outcome.translation, outcome.errorText, target(), &outcome.report);
    return outcome;
  }

  // The body is captured by value, so the fake gives this exact reply to every later request,
  // until answer is called again.
  void answer(std::string body) {
    service_.answerWith([body](const FakeTranslationService::Request&) { return body; });
  }
};

// Any byte outside the printable ASCII range picks zh to en: tab, CR LF, GBK bytes, or a lone lead
// byte 0x81. DEL (0x7F) and the empty text count as ASCII, so they go en to zh.
TEST_F(TranslateTextTest, SendsASignedFormInTheDirectionTheTextCallsFor) {
  struct Case {
    const char* name;
    Text source;
    const char* from;
    const char* to;
  } cases[] = {
      {"ascii", "hello", "en", "zh"},
      {"tab", "get\tname", "zh", "en"},
      {"line break", "get\r\nname", "zh", "en"},
      {"del", "abc\x7F", "en", "zh"},
      {"chinese", Utf8ToGbk("获取用户名"), "zh", "en"},
      {"broken last character", "get\x81", "zh", "en"},
      {"empty", "", "en", "zh"},
  };
  for (const auto& c : cases) {
    translate(c.source);
    const auto sent = service_.requests().back();
    EXPECT_TRUE(sent.problems.empty()) << c.name << ": " << sent.problems.front();
    EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded") << c.name;
    // The fake decodes q back to UTF-8, so the source is compared after GbkToUtf8.
    EXPECT_EQ(sent.query, GbkToUtf8(c.source)) << c.name;
    // Fields are read by position: 1 is q, 2 from, 3 to, 4 salt and 5 sign.
    EXPECT_EQ(sent.fields[2].second, c.from) << c.name;
    EXPECT_EQ(sent.fields[3].second, c.to) << c.name;
  }
  // requests()[0] is the "ascii" case, and its q shows that every byte is percent-encoded in
  // uppercase hex, letters included: "hello" becomes %68%65%6C%6C%6F.
  EXPECT_EQ(service_.requests()[0].fields[1].second, "%68%65%6C%6C%6F");
  // The last request is the empty case: q is still sent, as "q=", followed by from, to and salt in
  // that order.
  EXPECT_NE(service_.requests().back().form.find("&q=&from=en&to=zh&salt="), std::string::npos);
}

// The salt is 10000 plus a 15-bit draw, so it lies in 10000..42767. The sign is checked only for
// its 32-character length.
TEST_F(TranslateTextTest, SaltHasFiveDigitsWithinTheGeneratorsRange) {
  for (int i = 0; i < 20; ++i) translate("salt");
  for (const auto& sent : service_.requests()) {
    const int salt = std::stoi(sent.fields[4].second);
    EXPECT_GE(salt, 10000);
    EXPECT_LE(salt, 42767);
    EXPECT_EQ(sent.fields[5].second.size(), 32u);
  }
}

// The dst values are joined with CR LF. An empty first entry is dropped ("" and "b" give "b"), but
// an empty middle entry still adds its own CR LF. errorText stays untouched on success.
TEST_F(TranslateTextTest, JoinsEveryEntryWithLineBreaksSkippingLeadingEmptyOnes) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    Text want;
  } cases[] = {
      {{{"x", "a"}, {"y", "b"}}, "a\r\nb"},
      {{{"x", ""}, {"y", "b"}}, "b"},
      {{{"x", "a"}, {"y", ""}, {"z", "c"}}, "a\r\n\r\nc"},
      {{{"x", "获取用户名"}}, Utf8ToGbk("获取用户名")},
  };
  for (const auto& c : cases) {
    answer(FakeTranslationService::successAnswer("en", "zh", c.entries));
    const auto outcome = translate("x");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.translation, c.want);
    EXPECT_EQ(outcome.errorText, "unassigned");
  }
}

// Code 54000, sent as a string or as a number, returns true yet leaves translation and errorText
// unwritten. Other codes return false with errorText set to message + ",错误代码：" + code. The cause
// uses a known description, or else the message with its line break turned into a space and cut to
// 200 bytes; errorText keeps all 100000. A body that cannot be parsed gives the generic GBK error.
TEST_F(TranslateTextTest, ServiceErrorsComeBackAsText) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    Text errorText;
    std::string cause;
  } cases[] = {
      {"rate limited", FakeTranslationService::errorAnswer("54000", "busy"), true, "unassigned",
       "54000: a required field is empty"},
      {"rate limited as a number", R"({"error_code":54000,"error_msg":"busy"})", true, "unassigned",
       "54000: a required field is empty"},
      {"unauthorized", FakeTranslationService::errorAnswer("52003", "UNAUTHORIZED USER"), false,
       Utf8ToGbk("UNAUTHORIZED USER,错误代码：52003"),
       "52003: unauthorised user: the app id is wrong or not enabled"},
      {"wrong signature", FakeTranslationService::errorAnswer("54001", "Invalid Sign"), false,
       Utf8ToGbk("Invalid Sign,错误代码：54001"), "54001: the app id or secret key is wrong"},
      {"too frequent", R"({"error_code":54003,"error_msg":"Invalid Access Limit"})", false,
       Utf8ToGbk("Invalid Access Limit,错误代码：54003"), "54003: access frequency limited"},
      {"numeric code", R"({"error_code":1,"error_msg":"M"})", false, Utf8ToGbk("M,错误代码：1"),
       "1: M"},
      {"chinese message", FakeTranslationService::errorAnswer("58000", "客户端IP非法"), false,
       Utf8ToGbk("客户端IP非法,错误代码：58000"), "58000: client IP not allowed"},
      {"unknown code, message on two lines", FakeTranslationService::errorAnswer("77777", "a\nb"),
       false, Utf8ToGbk("a\nb,错误代码：77777"), "77777: a b"},
      {"unknown code, message of 100 000 bytes",
       FakeTranslationService::errorAnswer("77777", std::string(100000, 'm')), false,
       std::string(100000, 'm') + Utf8ToGbk(",错误代码：77777"), "77777: " + std::string(200, 'm')},
      {"not json", "<html>502 Bad Gateway</html>", false, Utf8ToGbk("访问服务器失败"),
       "the service's answer is not in its format"},
      {"empty body", "", false, Utf8ToGbk("访问服务器失败"), "the service answered with nothing"},
      {"null root", "null", false, Utf8ToGbk("访问服务器失败"),
       "the service's answer is not in its format"},
  };
  for (const auto& c : cases) {
    answer(c.body);
    const auto outcome = translate("x");
    EXPECT_EQ(outcome.ok, c.ok) << c.name;
    EXPECT_EQ(outcome.translation, "unassigned") << c.name;
    EXPECT_EQ(outcome.errorText, c.errorText) << c.name;
    EXPECT_EQ(outcome.report.cause, c.cause) << c.name;
    // answeredBy is kService only when the call returns true, and kNone otherwise.
    EXPECT_EQ(outcome.report.answeredBy, c.ok ? AnsweredBy::kService : AnsweredBy::kNone) << c.name;
  }
  // A later success resets cause to the empty string, so a cause from an earlier failure does not
  // stay behind.
  answer(FakeTranslationService::successAnswer("en", "zh", {{"x", "叉"}}));
  EXPECT_EQ(translate("x").report.cause, "");
}

TEST_F(TranslateTextTest, KeepsQuotesBackslashesAndPercentSignsOfAWellFormedAnswer) {
  answer(R"({"trans_result":[{"src":"x","dst":"say \"hi\" \\ %41 \u4f60 it\u2019s {$} a\/b"}]})");
  const auto outcome = translate("x");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.translation, Utf8ToGbk("say \"hi\" \\ %41 你 it’s {$} a/b"));
}

// The dst value holds escapes that JSON does not accept, so the whole answer goes to the lenient
// reader, which resolves all three.
TEST_F(TranslateTextTest, FallsBackToTheLenientReaderForAnswersJsonRejects) {
  // \' and \x41 are script escapes, not JSON ones.
  answer(R"({"trans_result":[{"src":"x","dst":"it\'s \x41 \u4f60"}]})");
  const auto outcome = translate("x");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.translation, Utf8ToGbk("it's A 你"));
}

// The cause names what went wrong on the way to the service, and never the secret key, whatever
// the server sends back.
TEST(TranslateTextCause, TellsWhyTheExchangeFailedWithoutTheSecretKey) {
  // A key that is easy to spot in text, so any copy of it in a cause would be found.
  const std::string secretKey = "Zq7SecretKeyOfThisTest";
  const struct {
    const char* name;
    test::ScriptedReply reply;
    std::string endpoint;  // the server's when empty
    std::string errorText;
    std::string cause;
  } cases[] = {
      {"nothing listens",
       {},
       "http://127.0.0.1:" + std::to_string(test::refusingPort()) + "/api/trans/vip/translate",
       "访问服务器失败",
       "connection refused"},
      {"unknown host",
       {},
       "http://no-such-host.quillmere.invalid/api/trans/vip/translate",
       "访问服务器失败",
       "cannot resolve no-such-host.quillmere.invalid"},
      {"never answers", {.answer = false}, "", "访问服务器失败", "no answer in 1 s"},
      {"gateway error page", test::httpReply(502, "", "<html>Bad Gateway</html>"), "",
       "访问服务器失败", "HTTP 502"},
      // The status decides, whatever the body says.
      {"error status with the service's error",
       test::httpReply(500, "", R"({"error_code":"52002","error_msg":"SYSTEM ERROR"})"), "",
       "访问服务器失败", "HTTP 500"},
      {"error status with its answer of nothing",
       test::httpReply(503, "", R"({"error_code":"54000","error_msg":"busy"})"), "",
       "访问服务器失败", "HTTP 503"},
      {"error status with a translation",
       test::httpReply(500, "", R"({"trans_result":[{"src":"hello","dst":"ok"}]})"), "",
       "访问服务器失败", "HTTP 500"},
  };
  // A fresh scripted server is started for each case. Cases with their own endpoint never reach
  // it.
  for (const auto& c : cases) {
    test::ScriptedServer server([&c](const test::RecordedRequest&) { return c.reply; });
    const std::string endpoint =
        c.endpoint.empty() ? server.url("/api/trans/vip/translate") : c.endpoint;
    Text translation = "kept";
    Text errorText;
    TranslationReport report;
    // The fourth field, 1, shows up in the "never answers" cause as "no answer in 1 s".
    EXPECT_FALSE(TranslateText("hello", translation, errorText,
                               {endpoint, settings::kAppId, secretKey, 1}, &report))
        << c.name;
    // A failed exchange never touches the translation. An HTTP error status fails the call before
    // the body is read, even when the body holds a translation.
    EXPECT_EQ(translation, "kept") << c.name;
    EXPECT_EQ(GbkToUtf8(errorText), c.errorText) << c.name;
    EXPECT_EQ(report.answeredBy, AnsweredBy::kNone) << c.name;
    EXPECT_EQ(report.cause, c.cause) << c.name;
  }

  // A server that echoes all it was sent, under a code of its own.
  test::ScriptedServer echo([](const test::RecordedRequest& request) {
    std::string everything = request.requestLine;
    for (const auto& [name, value] : request.headers) everything += " " + name + ": " + value;
    everything += " " + request.body;
    return test::httpReply(200, "", FakeTranslationService::errorAnswer("99999", everything));
  });
  // The 500-byte source makes the body longer than the 200 bytes the cause keeps.
  for (const Text& source : {Text("hello"), Text(Utf8ToGbk("获取用户名")), Text(500, 'k')}) {
    Text translation;
    Text errorText;
    TranslationReport report;
    TranslateText(source, translation, errorText,
                  {echo.url("/api/trans/vip/translate"), settings::kAppId, secretKey}, &report);
    EXPECT_TRUE(report.cause.starts_with("99999: POST /api/trans/vip/translate")) << report.cause;
    EXPECT_EQ(report.cause.find(secretKey), std::string::npos) << report.cause;
  }
}

TEST(TranslateTextUnreachable, RefusedConnectionFailsAtOnce) {
  // Bind a port and close it again, so nothing listens there.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // sin_port is left at zero, so bind picks a free loopback port, and getsockname reads which one.
  // The socket is closed without ever listening, so a connection to that port is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  const std::string endpoint =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/trans/vip/translate";

  Text translation = "kept";
  Text errorText;
  // This call omits the report pointer, which shows the report is optional.
  EXPECT_FALSE(TranslateText("hello", translation, errorText,
                             {endpoint, settings::kAppId, settings::kSecretKey}));
  EXPECT_EQ(translation, "kept");
  EXPECT_EQ(errorText, Utf8ToGbk("访问服务器失败"));
}

}  // namespace
}  // namespace quillmere
