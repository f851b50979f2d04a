// SPDX-License-Identifier: MIT
#include "app/command_line.h"
#include "program_run.h"
#include "support/fake_translation_service.h"
#include "translate/settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace quillmere::test {
namespace {

using Request = FakeTranslationService::Request;

// Each test gets a fresh temporary directory as the program's configuration place, so no settings
// carry over from one test to the next.
class LineTranslationTest : public ::testing::Test {
 protected:
  // Runs the program as "translate --lines" followed by the given options, passing input to the
  // run, and returns its exit status and both output streams.
  ProgramOutcome translateLines(const QStringList& options, const QByteArray& input) {
    return RunProgram(QStringList{"translate", "--lines"} + options,
                      PlainEnvironment(config_.path()), input);
  }

  QTemporaryDir config_;
};

TEST_F(LineTranslationTest, OfflineKeepsTheOrderAndTheEmptyLines) {
  // Traced: the empty line and the line of spaces each give an empty line, "用户\r" loses its
  // carriage return, the English line comes back in Chinese untouched by the kebab style, and the
  // last line, which has no line end, still gets one.
  const ProgramOutcome outcome =
      translateLines({"--engine", "offline", "--style", "kebab"},
                     "获取用户名\n\n用户\r\n   \nget user name\n获取用户名");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "get-user-name\n\nuser\n\n获取用户名\nget-user-name\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(LineTranslationTest, OfflineReadsEachLineAsTyped) {
  // The full-width letters come out as plain ASCII capitals, while the accented é stays lower
  // case: only ASCII letters take the style.
  const ProgramOutcome outcome =
      translateLines({"--engine", "offline", "--style", "upper"}, "获取ＡＢＣ用户\n获取café列表\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "GETABCUSER\nGETCAFéLIST\n");
}

TEST_F(LineTranslationTest, AnEmptyInputGivesAnEmptyOutput) {
  // No lines means no output at all, not even a line end.
  const ProgramOutcome outcome = translateLines({"--engine", "offline"}, "");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
}

TEST_F(LineTranslationTest, ALineTooLongFailsAloneAndTheRestGoesOn) {
  // 70 KiB of letters is past the 64 KiB limit; the failed line keeps its place as an empty output
  // line, the status becomes 1, and the lines around it are still translated.
  const QByteArray input = "用户\n" + QByteArray(70 * 1024, 'a') + "\n用户\n";
  const ProgramOutcome outcome = translateLines({"--engine", "offline"}, input);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "user\n\nuser\n");
  EXPECT_EQ(outcome.err, "quillmere: line 2: the line is longer than 64 KiB\n");
}

// The service gets the lines of one direction in one request, is asked again after answering
// "54003", and a line it leaves out fails on its own with its number.
TEST_F(LineTranslationTest, TheServiceTranslatesSeveralLinesARequest) {
  FakeTranslationService service(settings::kAppId, settings::kSecretKey);
  // The post-decrement makes the test true only for 2 and 1, so exactly the first two requests are
  // refused as over the rate.
  std::atomic<int> rateRefusals = 2;
  service.answerWith([&rateRefusals](const Request& request) {
    if (rateRefusals-- > 0) {
      return FakeTranslationService::errorAnswer("54003", "Invalid Access Limit");
    }
    if (request.query == "bad line") {
      return FakeTranslationService::errorAnswer("58001", "INVALID_TO_PARAM");
    }
    // A batch holding the bad line is answered as if that line were not there; erasing 9 bytes
    // removes exactly "bad line\n".
    Request without = request;
    if (const auto bad = without.query.find("bad line\n"); bad != std::string::npos) {
      without.query.erase(bad, 9);
    }
    return FakeTranslationService::dictionaryAnswer(without);
  });
  const ProgramOutcome outcome =
      translateLines({"--engine", "service", "--endpoint",
                      QString::fromStdString(service.endpoint()), "--rate", "100"},
                     "获取用户名\n\nhello\r\nbad line\nuser\n用户");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "get user name\n\n你好\n\n用户\nuser\n");
  EXPECT_NE(outcome.err.find("quillmere: line 4: 58001"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("line 1"), std::string::npos) << outcome.err;

  std::vector<std::string> queries;
  for (const Request& request : service.requests()) {
    EXPECT_TRUE(request.problems.empty());
    queries.push_back(request.query);
  }
  // Trace: "获取用户名" is sent three times, twice refused; the three English lines go in one batch;
  // because the answer leaves "bad line" out, each of the three is then sent alone; "用户" is sent
  // by itself.
  EXPECT_EQ(queries, (std::vector<std::string>{"获取用户名", "获取用户名", "获取用户名",
                                               "hello\nbad line\nuser", "hello", "bad line", "user",
                                               "用户"}));
}

TEST_F(LineTranslationTest, AServiceThatKeepsRefusingFailsItsLines) {
  FakeTranslationService service(settings::kAppId, settings::kSecretKey);
  service.answerWith([](const Request&) {
    return FakeTranslationService::errorAnswer("54003", "Invalid Access Limit");
  });
  const ProgramOutcome outcome =
      translateLines({"--engine", "service", "--endpoint",
                      QString::fromStdString(service.endpoint()), "--rate", "1000"},
                     "hello\nuser\n");
  // Both lines end as empty output lines, and each is reported with the refusal code.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "\n\n");
  EXPECT_NE(outcome.err.find("line 1: 54003"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("line 2: 54003"), std::string::npos) << outcome.err;
  // The first request and five more, each after twice the wait of the one before.
  EXPECT_EQ(service.requests().size(), 6u);
}

TEST(LineTranslationOptions, AreReadWithPicksOptions) {
  // "--rate" and "--style" are read along with "--lines"; pick has its own source option, which is
  // the selection when not given.
  const CommandLine lines =
      ParseCommandLine({"quillmere", "translate", "--lines", "--rate", "10", "--style", "title"});
  EXPECT_EQ(lines.action, CommandLine::Action::kTranslate);
  EXPECT_TRUE(lines.lines);
  EXPECT_EQ(lines.rate, 10);
  EXPECT_EQ(lines.style, NamingStyle::kTitle);

  const CommandLine pick =
      ParseCommandLine({"quillmere", "pick", "--style", "kebab", "--source", "clipboard"});
  EXPECT_EQ(pick.action, CommandLine::Action::kPick);
  EXPECT_EQ(pick.style, NamingStyle::kKebab);
  EXPECT_EQ(pick.source, CommandLine::Source::kClipboard);
  EXPECT_EQ(ParseCommandLine({"quillmere", "pick"}).source, CommandLine::Source::kSelection);
}

TEST(LineTranslationOptions, GoWithTheirCommand) {
  QTemporaryDir config;
  // Each list breaks a rule: text with --lines, --lines on pick, --rate without --lines, a rate of
  // 0, --source on translate, an unknown source or style, and text given to pick; each must give
  // status 2, no output and a pointer to the help.
  for (const QStringList& arguments :
       {QStringList{"translate", "--lines", "text"}, QStringList{"pick", "--lines"},
        QStringList{"translate", "--rate", "5", "x"},
        QStringList{"translate", "--lines", "--rate", "0"},
        QStringList{"translate", "--source", "clipboard", "x"},
        QStringList{"pick", "--source", "primary"}, QStringList{"pick", "text"},
        QStringList{"pick", "--style", "screaming"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const ProgramOutcome outcome = RunProgram(arguments, PlainEnvironment(config.path()));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Try 'quillmere --help'"), std::string::npos) << outcome.err;
  }
}

}  // namespace
}  // namespace quillmere::test
