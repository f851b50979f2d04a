// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "settings_fixture.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "translate/settings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quillmere::test {
namespace {

using Action = CommandLine::Action;

// ParseCommandLine expects the whole argument list with the program name first. Prepending it lets
// each case list only what a user types, and makes "argument 1" in messages the first of those.
CommandLine parse(QStringList arguments) {
  arguments.prepend(QStringLiteral("quillmere"));
  return ParseCommandLine(arguments);
}

TEST(ParseCommandLine, ReadsTheCommandItsTextAndItsOptions) {
  // With no command the action is the window. An option may take its value as the next argument or
  // after "=", and settings not given keep their defaults.
  const CommandLine window = parse({"--engine", "offline", "--app-id=42"});
  EXPECT_EQ(window.action, Action::kWindow);
  EXPECT_EQ(window.options, (SettingsValues{.engine = "offline", .appId = "42"}));

  // Options are taken out wherever they stand, and the remaining words are joined by single
  // spaces: "get", "user" and "名" give "get user 名".
  const CommandLine translate =
      parse({"translate", "--style", "snake", "get", "user", "--secret-key", "k", "名"});
  EXPECT_EQ(translate.action, Action::kTranslate);
  EXPECT_EQ(translate.text, QStringLiteral("get user 名"));
  EXPECT_EQ(translate.style, NamingStyle::kSnake);
  EXPECT_EQ(translate.options, SettingsValues{.secretKey = "k"});

  // After "--" every argument is text, even when it looks like an option. An empty argument still
  // counts as the TEXT, giving empty text instead of a usage error.
  EXPECT_EQ(parse({"translate", "--", "-1", "--help"}).text, "-1 --help");
  EXPECT_EQ(parse({"translate", ""}).text, "");
  EXPECT_EQ(parse({"--help"}).action, Action::kHelp);
  // A help option wins over a command and its text, wherever it appears.
  EXPECT_EQ(parse({"translate", "x", "-h"}).action, Action::kHelp);
  EXPECT_EQ(parse({"-v"}).action, Action::kVersion);
}

TEST(ParseCommandLine, TellsWhatIsWrongWithoutRepeatingTheValue) {
  // Each case pairs arguments with a phrase the message must contain. Engine names are matched
  // exactly, so "Offline" fails, and Qt's own "-platform" option is not accepted.
  struct Case {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{"translate"}, "needs the TEXT"},
      {{"translate", "--style", "camel"}, "needs the TEXT"},
      {{"translat", "x"}, "unknown command"},
      {{"--style", "camel"}, "--style goes with translate"},
      {{"translate", "--style", kSecretMarker, "x"}, "--style is not one of"},
      {{"translate", "--engine", kSecretMarker, "x"}, "--engine is not an engine"},
      {{"--engine", "Offline"}, "--engine is not an engine"},
      {{"--endpoint", kSecretMarker}, "--endpoint is not an http:// or https:// URL"},
      {{"--secret-key", ""}, "--secret-key is empty"},
      {{"--secret-key", QString(kSecretMarker) + "\n"}, "--secret-key is not printable ASCII"},
      {{"--secret-key"}, "Missing value after '--secret-key'"},
      {{QString("--secretkey=") + kSecretMarker}, "unknown option: --secretkey"},
      {{"-platform", "offscreen"}, "unknown option: argument 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // Every bad list gives a usage error whose message has the expected phrase and never
    // kSecretMarker, whichever option the marker was given to.
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.action, Action::kUsageError);
    EXPECT_NE(commandLine.error.find(c.error), std::string::npos) << commandLine.error;
    EXPECT_EQ(commandLine.error.find(kSecretMarker), std::string::npos) << commandLine.error;
  }
}

// A mistyped option can carry the secret key in any shape; the message names the argument by
// its position, or by its name up to "=" when it begins with "--", and never spells out a value.
const QStringList kMistypedKeyArguments[] = {
    {QString("-secret-key=") + kSecretMarker},
    {"-secret-key", kSecretMarker},
    {QString("--secretkey=") + kSecretMarker},
    {QString("--secret_key=") + kSecretMarker, "translate", "x"},
    {"translate", QString("-") + kSecretMarker},
    {"translate", "x", QString("-k") + kSecretMarker},
    {QString("-hv") + kSecretMarker},
    {"-platform", kSecretMarker},
    {"--app-id", "42", QString("-=") + kSecretMarker, "--bogus"},
};

TEST(ParseCommandLine, NamesAnUnknownArgumentWithoutItsValue) {
  // Unknown arguments are named in order after "unknown option:", or after "unknown options:" when
  // there are several, joined by ", ". "-=" starts with one dash, so it is named by position.
  const struct {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {kMistypedKeyArguments[0], "unknown option: argument 1"},
      {kMistypedKeyArguments[2], "unknown option: --secretkey"},
      {kMistypedKeyArguments[3], "unknown option: --secret_key"},
      {kMistypedKeyArguments[4], "unknown option: argument 2"},
      {kMistypedKeyArguments[5], "unknown option: argument 3"},
      {kMistypedKeyArguments[8], "unknown options: argument 3, --bogus"},
      // The value of a known option is a value, however it looks.
      {{"--secret-key", "-x", "-y"}, "unknown option: argument 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // The whole message is compared, so nothing may follow the names.
    EXPECT_EQ(parse(c.arguments).error, c.error);
  }
  // Every mistyped list, including those not in the table above, is a usage error whose message
  // holds neither the marker nor either of the two shorter strings checked with it.
  for (const QStringList& arguments : kMistypedKeyArguments) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const CommandLine commandLine = parse(arguments);
    EXPECT_EQ(commandLine.action, Action::kUsageError);
    for (const char* part : {kSecretMarker, "Sk9", "-marker"}) {
      EXPECT_EQ(commandLine.error.find(part), std::string::npos) << commandLine.error;
    }
  }
}

// The built program, run as a user runs it: its own process, no display, a settings folder of
// its own and no QUILLMERE_* variable unless the test gives one.
class QuillmereProcessTest : public ::testing::Test {
 protected:
  // A status of -1 stands for a run that did not finish within the wait or did not exit normally.
  struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
  };

  Outcome run(const QStringList& arguments,
              const std::map<QString, QString>& variables = {}) const {
    // Starts from this process's environment and drops every QUILLMERE_ setting and both display
    // variables, so the test runner's own settings and display never reach the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QUILLMERE_ENGINE", "QUILLMERE_ENDPOINT", "QUILLMERE_APP_ID", "QUILLMERE_SECRET_KEY",
          "QUILLMERE_INDEX", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(name);
    }
    // A window would need this platform's display, which is not there.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Points the per-user config folder at this test's temporary directory, where settingsFile()
    // lies, so each test reads only the settings file it writes.
    environment.insert("XDG_CONFIG_HOME", config_.path());
    // The test's own variables go in after the removals, so they are the only settings variables
    // the program sees.
    for (const auto& [name, value] : variables) environment.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QUILLMERE_EXECUTABLE, arguments);
    // A program still running after 60 seconds yields the default Outcome: status -1 and no
    // output.
    if (!process.waitForFinished(60000)) return {};
    const Outcome outcome{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                          process.readAllStandardOutput().toStdString(),
                          process.readAllStandardError().toStdString()};
    // Every run, in every test, also checks that the marker appears on neither stream.
    EXPECT_EQ(outcome.out.find(kSecretMarker), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err.find(kSecretMarker), std::string::npos) << outcome.err;
    return outcome;
  }

  QString settingsFile() const { return config_.filePath("quillmere/quillmere.conf"); }

  // A refusing endpoint, for settings that must not be the ones used.
  static QString unreachable() {
    return QString("http://127.0.0.1:%1/api/trans/vip/translate").arg(refusingPort());
  }

  // The temporary directory is new for each test, so no settings file is there until a test writes
  // one.
  QTemporaryDir config_;
};

TEST_F(QuillmereProcessTest, HelpAndVersionNeedNoDisplay) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // The printed help must be exactly HelpText(). The listed phrases then check what it covers, and
  // the built-in secret key must not appear in it.
  EXPECT_EQ(help.out, HelpText());
  for (const char* shown :
       {"Usage: quillmere [OPTION]...", "quillmere translate [OPTION]... TEXT",
        "--engine <auto|service|offline>", "--endpoint <URL>", "--app-id <ID>",
        "--secret-key <KEY>", "--index <FILE>", "--style <STYLE>", "camel (getUserName)",
        "(get-user-name)", "quillmere pick", "--lines", "--source <selection|clipboard>",
        "QUILLMERE_INDEX", "QUILLMERE_SECRET_KEY", "quillmere.conf", "Exit status"}) {
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(help.out.find(settings::kSecretKey), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line is "quillmere ", the build's version and a line break, the same as
  // VersionText().
  EXPECT_EQ(version.out, std::string("quillmere ") + QUILLMERE_VERSION + "\n");
  EXPECT_EQ(version.out, VersionText());
}

TEST_F(QuillmereProcessTest, TranslatePrintsTheTranslationOrTheButtonsIdentifier) {
  FakeTranslationService service(settings::kAppId, settings::kSecretKey);
  struct Case {
    QStringList arguments;
    const char* out;
  } cases[] = {
      {{"获取用户名"}, "get user name\n"},
      {{"get", "user", "name"}, "获取用户名\n"},
      {{"hello"}, "你好\n"},
      {{"--style", "camel", "获取用户名"}, "getUserName\n"},
      {{"--style", "pascal", "获取用户名"}, "GetUserName\n"},
      {{"--style", "snake", "获取用户名"}, "get_user_name\n"},
      {{"--style", "lower", "获取用户名"}, "getusername\n"},
      {{"--style", "upper", "获取用户名"}, "GETUSERNAME\n"},
      {{"--style", "camel", "统一资源定位符"}, "theURL\n"},
      // The service sends back what it cannot translate: the line break stays inside a word,
      // as with the naming buttons, and reaches the terminal as LF.
      {{"--style", "pascal", "a b\nc  d"}, "AB\ncD\n"},
      {{"--style", "snake", "a b\nc  d"}, "a_b\nc__d\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // The case's arguments follow the engine and endpoint options, so options placed after the
    // command, such as --style, are read as well.
    const Outcome outcome = run(QStringList{"translate", "--engine", "service", "--endpoint",
                                            QString::fromStdString(service.endpoint())} +
                                c.arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
  // Each request the fake service received, across all cases, had no problems recorded.
  for (const auto& request : service.requests()) EXPECT_TRUE(request.problems.empty());
}

TEST_F(QuillmereProcessTest, AFailedTranslationExitsWithOneAndItsErrorOnStandardError) {
  // The service knows another key than the one the program signs with.
  FakeTranslationService service(settings::kAppId, "another-key");
  const Outcome refused =
      run({"translate", "--engine", "service", "--endpoint",
           QString::fromStdString(service.endpoint()), "--secret-key", kSecretMarker, "hello"});
  // A refused request exits with 1, prints nothing on standard output and puts the service's
  // message with its code on standard error.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("Invalid Sign,错误代码：54001"), std::string::npos) << refused.err;

  // The service's answer without a result leaves nothing to print.
  FakeTranslationService silent(settings::kAppId, settings::kSecretKey);
  // This service answers every request with error 54000, which carries no translation, so the
  // program reports that none came back.
  silent.answerWith([](const FakeTranslationService::Request&) {
    return FakeTranslationService::errorAnswer("54000", "PARAM_FROM_TO_OR_Q_IS_EMPTY");
  });
  const Outcome nothing = run({"translate", "--engine", "service", "--endpoint",
                               QString::fromStdString(silent.endpoint()), "hello"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.out, "");
  EXPECT_NE(nothing.err.find("no translation came back"), std::string::npos) << nothing.err;

  // The secret key comes only from the variable here; run's marker check shows that the error
  // about the refused connection does not print it.
  const Outcome unreachableService =
      run({"translate", "--engine", "service", "--endpoint", unreachable(), "hello"},
          {{"QUILLMERE_SECRET_KEY", kSecretMarker}});
  EXPECT_EQ(unreachableService.status, 1);
  EXPECT_EQ(unreachableService.out, "");
  EXPECT_NE(unreachableService.err.find("访问服务器失败"), std::string::npos)
      << unreachableService.err;
}

TEST_F(QuillmereProcessTest, TheOfflineEngineReadsAHugeTextOfLinkedNames) {
  // 100 000 "of", in arguments short enough for the system to pass on.
  QStringList arguments{"translate", "--engine", "offline", "name"};
  // Each argument is 12 500 copies of the 8-character "of name ", 100 000 characters apiece, and
  // the eight follow the leading "name".
  for (int i = 0; i < 8; ++i) arguments << QString("of name ").repeated(12500);
  const Outcome outcome = run(arguments);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_GT(outcome.out.size(), 100000u);
}

TEST_F(QuillmereProcessTest, TheOfflineEngineReadsTheTextAsTyped) {
  const struct {
    const char* text;
    const char* out;
  } cases[] = {
      {"获取ＡＢＣ用户", "GETABCUSER\n"},
      {"获取café列表", "GETCAFéLIST\n"},
      {"获取😀用户", "GET?USER\n"},
  };
  // Each case mixes Chinese with other text: the full-width letters come out as ASCII, "é" stays
  // as it is through upper-casing, and the emoji, absent from code page 936, becomes "?".
  for (const auto& c : cases) {
    const Outcome outcome = run({"translate", "--engine", "offline", "--style", "upper", c.text});
    EXPECT_EQ(outcome.out, c.out) << c.text;
  }
}

TEST_F(QuillmereProcessTest, AnErrorStatusIsAFailureThatNamesIt) {
  // The scripted server answers every request with status 500 and a JSON body. The failure names
  // both the failed exchange and the status.
  ScriptedServer gateway([](const RecordedRequest&) {
    return httpReply(500, "Content-Type: application/json\r\n", R"({"message":"internal error"})");
  });
  const Outcome outcome =
      run({"translate", "--engine", "service", "--endpoint",
           QString::fromStdString(gateway.url("/api/trans/vip/translate")), "hello"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("访问服务器失败"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("HTTP 500"), std::string::npos) << outcome.err;
}

TEST_F(QuillmereProcessTest, UsageErrorsExitWithTwoAndNeedNoDisplay) {
  // Each list is a usage error: a missing TEXT, an unknown style or engine, an unknown option, a
  // stray word, --style without translate, and a non-http endpoint.
  for (const QStringList& arguments :
       {QStringList{"translate"}, QStringList{"translate", "--style", "screaming", "x"},
        QStringList{"translate", "--engine", "online", "x"}, QStringList{"--bogus"},
        QStringList{"extra"}, QStringList{"--style", "camel"},
        QStringList{"--endpoint", "ftp://example.com/"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome outcome = run(arguments, {{"QUILLMERE_SECRET_KEY", kSecretMarker}});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // rfind with position 0 matches only at the start, so this checks that standard error begins
    // with "quillmere: ".
    EXPECT_EQ(outcome.err.rfind("quillmere: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("Try 'quillmere --help'"), std::string::npos) << outcome.err;
  }
}

TEST_F(QuillmereProcessTest, AMistypedOptionNeverShowsItsValue) {
  // Without translate the program would start its window; the usage error comes first.
  for (const QStringList& arguments : kMistypedKeyArguments) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("unknown option"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("S, k, 9"), std::string::npos) << outcome.err;
  }
}

TEST_F(QuillmereProcessTest, SettingsComeFromOptionThenVariableThenFile) {
  FakeTranslationService service(settings::kAppId, kSecretMarker);
  const QString endpoint = QString::fromStdString(service.endpoint());
  // The file's key is the only one the service accepts, so a run succeeds only when the endpoint
  // it ends up using is the service's.
  const QByteArray fileKey = QByteArray("secret_key=") + kSecretMarker + "\n";

  WriteFile(settingsFile(), "engine=service\nendpoint=" + endpoint.toUtf8() + "\n" + fileKey);
  EXPECT_EQ(run({"translate", "hello"}).out, "你好\n");

  // The file's endpoint now refuses, so the file alone fails. The variable overrides it, the
  // option overrides the variable in either arrangement, and a wrong key in the variable overrides
  // the file's right one.
  WriteFile(settingsFile(), "engine=service\nendpoint=" + unreachable().toUtf8() + "\n" + fileKey);
  EXPECT_EQ(run({"translate", "hello"}).status, 1);
  EXPECT_EQ(run({"translate", "hello"}, {{"QUILLMERE_ENDPOINT", endpoint}}).out, "你好\n");
  EXPECT_EQ(
      run({"translate", "--endpoint", endpoint, "hello"}, {{"QUILLMERE_ENDPOINT", unreachable()}})
          .out,
      "你好\n");
  EXPECT_EQ(
      run({"translate", "--endpoint", unreachable(), "hello"}, {{"QUILLMERE_ENDPOINT", endpoint}})
          .status,
      1);
  EXPECT_EQ(run({"translate", "--endpoint", endpoint, "hello"}, {{"QUILLMERE_SECRET_KEY", "wrong"}})
                .status,
            1);
}

TEST_F(QuillmereProcessTest, AnUnusableFileOrVariableIsReportedAndPassedOver) {
  FakeTranslationService service(settings::kAppId, settings::kSecretKey);
  const QString endpoint = QString::fromStdString(service.endpoint());
  WriteFile(settingsFile(), "endpoint=" + unreachable().toUtf8() + "\nsecret_key\n");
  const Outcome malformed = run(
      {"translate", "hello"}, {{"QUILLMERE_ENDPOINT", endpoint}, {"QUILLMERE_ENGINE", "service"}});
  EXPECT_EQ(malformed.status, 0) << malformed.err;
  EXPECT_EQ(malformed.out, "你好\n");
  EXPECT_NE(malformed.err.find(settingsFile().toStdString() + " line 2"), std::string::npos)
      << malformed.err;

  QFile::remove(settingsFile());
  // With no settings file, an engine name in the variable that the program does not know is
  // reported on standard error and then ignored, and the run still exits with 0.
  const Outcome badEngine =
      run({"translate", "--endpoint", endpoint, "hello"}, {{"QUILLMERE_ENGINE", "fastest"}});
  EXPECT_EQ(badEngine.status, 0) << badEngine.err;
  EXPECT_NE(badEngine.err.find("QUILLMERE_ENGINE is not an engine"), std::string::npos)
      << badEngine.err;
}

TEST_F(QuillmereProcessTest, AutoSaysWhyTheDictionaryAnsweredInsteadOfTheService) {
  FakeTranslationService service(settings::kAppId, "another-key");
  // The service refuses the signature, so auto falls back to the dictionary: exit 0, the
  // translation on standard output, and one line saying why on standard error.
  const Outcome refused = run({"translate", "--engine", "auto", "--endpoint",
                               QString::fromStdString(service.endpoint()), "--index",
                               QUILLMERE_DICTIONARY_INDEX, "获取用户名"});
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.out, "get user name\n");
  EXPECT_EQ(refused.err,
            "quillmere: the service failed (54001: the app id or secret key is wrong); the "
            "offline dictionary answered\n");

  // With no engine given and the service unreachable, the same fallback happens. The reason in the
  // parentheses can vary, so only the line's start, end and count are checked.
  const Outcome unreachableService = run({"translate", "--endpoint", unreachable(), "获取用户名"},
                                         {{"QUILLMERE_INDEX", QUILLMERE_DICTIONARY_INDEX}});
  EXPECT_EQ(unreachableService.status, 0);
  EXPECT_EQ(unreachableService.out, "get user name\n");
  EXPECT_EQ(unreachableService.err.rfind("quillmere: the service failed (", 0), 0u)
      << unreachableService.err;
  EXPECT_TRUE(unreachableService.err.ends_with("); the offline dictionary answered\n"))
      << unreachableService.err;
  EXPECT_EQ(std::count(unreachableService.err.begin(), unreachableService.err.end(), '\n'), 1);

  // The service's own translation says nothing more.
  FakeTranslationService working(settings::kAppId, settings::kSecretKey);
  const Outcome translated = run({"translate", "--engine", "auto", "--endpoint",
                                  QString::fromStdString(working.endpoint()), "获取用户名"});
  EXPECT_EQ(translated.status, 0);
  EXPECT_EQ(translated.err, "");
}

TEST_F(QuillmereProcessTest, TheIndexSettingChoosesTheDictionaryAndItsErrorIsPrintedOnce) {
  const QString index = QUILLMERE_DICTIONARY_INDEX;
  // The missing path goes through "gone/..". The error must name the file once, with that part
  // resolved, and never show "gone".
  const QString missing = config_.filePath("gone/../missing.idx");
  const std::string canonical = config_.filePath("missing.idx").toStdString();
  const QStringList offline{"translate", "--engine", "offline", "获取用户名"};

  const Outcome absent = run(offline + QStringList{"--index", missing});
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.out, "");
  std::size_t named = 0;
  // Counts occurrences of the resolved path, each search starting one past the previous hit.
  for (std::size_t at = absent.err.find(canonical); at != std::string::npos;
       at = absent.err.find(canonical, at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, 1u) << absent.err;
  EXPECT_EQ(absent.err.find("gone"), std::string::npos) << absent.err;

  // The option, then the variable, then the file, as for every setting.
  WriteFile(settingsFile(), "index=" + index.toUtf8() + "\n");
  EXPECT_EQ(run(offline).out, "get user name\n");
  EXPECT_EQ(run(offline, {{"QUILLMERE_INDEX", missing}}).status, 1);
  EXPECT_EQ(run(offline + QStringList{"--index", index}, {{"QUILLMERE_INDEX", missing}}).out,
            "get user name\n");
  WriteFile(settingsFile(), "index=" + missing.toUtf8() + "\n");
  EXPECT_EQ(run(offline).status, 1);
  EXPECT_EQ(run(offline, {{"QUILLMERE_INDEX", index}}).out, "get user name\n");
}

TEST(ManualPage, IsMadeFromTheHelp) {
  // The manual page must contain the help's heading and options in roff form, where each "-" is
  // written "\-", and, like the help, must not contain the built-in secret key.
  QFile page(QUILLMERE_MAN_PAGE);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const std::string text = page.readAll().toStdString();
  for (const char* shown : {".TH QUILLMERE \"1\"", "quillmere translate", "\\-\\-secret\\-key",
                            "QUILLMERE_ENDPOINT", QUILLMERE_VERSION}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(text.find(settings::kSecretKey), std::string::npos);
}

}  // namespace
}  // namespace quillmere::test
