// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include "settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quillmere::test {
namespace {

// Fallback values for every test. The secret key is the marker, so a problem text that echoed it
// would be caught. Only this source sets the timeout, so its 7 shows which fields no other source
// touches.
const TranslationSettings kBuiltIn{.engine = Engine::kAuto,
                                   .endpoint = "http://built.in/api/trans/vip/translate",
                                   .appId = "built-in-id",
                                   .secretKey = kSecretMarker,
                                   .indexPath = "/index",
                                   .timeoutSeconds = 7};

// Puts each line on its own line, ending in a newline, for failure messages; an empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

TEST(SettingsPrecedence, EachSettingComesFromTheFirstSourceThatGivesIt) {
  const SettingsValues option{.engine = "offline",
                              .endpoint = "https://option.example/t",
                              .appId = "option-id",
                              .secretKey = "option-key",
                              .index = "/option/quillmere.idx"};
  const SettingsValues variable{.engine = "service",
                                .endpoint = "http://variable.example/t",
                                .appId = "variable-id",
                                .secretKey = "variable-key",
                                .index = "/variable/quillmere.idx"};
  const SettingsValues file{.engine = "auto",
                            .endpoint = "http://file.example/t",
                            .appId = "file-id",
                            .secretKey = "file-key",
                            .index = "/file/quillmere.idx"};
  // Each case says which of the three sources is given. The expected values are those of the
  // highest-ranked given source. Every setting must report that one source, since each given
  // source fills all of its fields.
  struct Case {
    const char* name;
    bool option, variable, file;
    const SettingsValues* expected;  // nullptr: the built-in values
    SettingSource source;
  } cases[] = {
      {"all three", true, true, true, &option, SettingSource::kOption},
      {"no option", false, true, true, &variable, SettingSource::kEnvironment},
      {"option over file", true, false, true, &option, SettingSource::kOption},
      {"file only", false, false, true, &file, SettingSource::kFile},
      {"variable only", false, true, false, &variable, SettingSource::kEnvironment},
      {"nothing", false, false, false, nullptr, SettingSource::kCompiledIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A source that is not given is passed as a default SettingsValues, which holds no values, so
    // it yields to the next source.
    const ResolvedSettings resolved = ResolveSettings(
        c.option ? option : SettingsValues{}, c.variable ? variable : SettingsValues{},
        {.values = c.file ? file : SettingsValues{}}, kBuiltIn);
    EXPECT_TRUE(resolved.problems.empty()) << joined(resolved.problems);
    // SettingText gives each setting as text, so built-in values compare with the strings from
    // at(). The dereference relies on at() holding a value for every setting in these fully filled
    // sources.
    for (const Setting setting : kAllSettings) {
      EXPECT_EQ(SettingText(resolved.settings, setting),
                c.expected ? *c.expected->at(setting) : SettingText(kBuiltIn, setting));
      EXPECT_EQ(resolved.sourceOf(setting), c.source);
    }
    // What no source sets stays as built.
    EXPECT_EQ(resolved.settings.timeoutSeconds, 7);
  }
}

// Worked case: engine is only in the file, so it comes from the file. Endpoint is only in the
// variable. The app id is in both option and file, and the option wins. The secret key is nowhere,
// so the built-in marker stays.
TEST(SettingsPrecedence, SourcesMixSettingBySetting) {
  const ResolvedSettings resolved =
      ResolveSettings({.appId = "option-id"}, {.endpoint = "https://variable.example/x"},
                      {.values = {.engine = "service", .appId = "file-id"}}, kBuiltIn);
  EXPECT_EQ(resolved.settings.engine, Engine::kService);
  EXPECT_EQ(resolved.settings.endpoint, "https://variable.example/x");
  EXPECT_EQ(resolved.settings.appId, "option-id");
  EXPECT_EQ(resolved.settings.secretKey, kSecretMarker);
  EXPECT_EQ(resolved.sourceOf(Setting::kEngine), SettingSource::kFile);
  EXPECT_EQ(resolved.sourceOf(Setting::kSecretKey), SettingSource::kCompiledIn);
}

// The index path is made canonical. "missing/.." cancels out even though "missing" does not exist,
// "." drops, the link resolves to "real", a doubled slash collapses, a tail that does not exist is
// kept, and a relative path is taken against the current folder.
TEST(SettingsPrecedence, TheIndexPathIsMadeAbsoluteAndCanonical) {
  const QTemporaryDir folder;
  const std::string real = folder.filePath("real").toStdString();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(real)));
  // "link" points at "real", so a path through it must come back spelled with "real".
  ASSERT_TRUE(QFile::link(QString::fromStdString(real), folder.filePath("link")));
  const std::string base = folder.path().toStdString();
  const struct {
    std::string given;
    std::string canonical;
  } cases[] = {
      {base + "/missing/../real/./q.idx", real + "/q.idx"},
      {base + "/link/q.idx", real + "/q.idx"},
      {base + "//real/missing/q.idx", real + "/missing/q.idx"},
      {"relative/../q.idx", QDir::current().filePath("q.idx").toStdString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(ResolveSettings({.index = c.given}, {}, {}, kBuiltIn).settings.indexPath,
              c.canonical);
  }
  // A line break in the index path is reported as a problem instead of being resolved.
  EXPECT_NE(ResolveSettings({.index = "/a\nb"}, {}, {}, kBuiltIn).problems.size(), 0u);
  // SettingProblem gives empty text for a usable value. Non-ASCII UTF-8 passes, while a tab, the
  // invalid UTF-8 byte 0xff and a 5000-character path are each refused.
  EXPECT_EQ(SettingProblem(Setting::kIndex, "/数据/索引.idx"), "");
  EXPECT_NE(SettingProblem(Setting::kIndex, "/a\tb"), "");
  EXPECT_NE(SettingProblem(Setting::kIndex, "/a\xff"), "");
  EXPECT_NE(SettingProblem(Setting::kIndex, std::string(5000, 'a')), "");
}

// In each case one value is unusable and exactly one problem names where it came from. That is the
// variable name for the environment, and the key name or the file's wording for the file. The
// setting then falls to the next source: the file, or the built-in value when the file gives
// nothing.
TEST(SettingsPrecedence, AnUnusableValueIsReportedAndTheNextSourceApplies) {
  struct Case {
    const char* name;
    SettingsValues variable;
    SettingsValues file;
    Setting setting;
    std::string expected;
    // Text the single problem must contain to show which source held the bad value.
    const char* reportNames;
  } cases[] = {
      {"bad engine in the variable",
       {.engine = "fast"},
       {.engine = "offline"},
       Setting::kEngine,
       "offline",
       "QUILLMERE_ENGINE"},
      {"engine in capitals",
       {.engine = "OFFLINE"},
       {},
       Setting::kEngine,
       "auto",
       "QUILLMERE_ENGINE"},
      {"bad engine in the file",
       {},
       {.engine = "online"},
       Setting::kEngine,
       "auto",
       "settings file's engine"},
      {"endpoint without scheme",
       {.endpoint = "example.com/t"},
       {},
       Setting::kEndpoint,
       kBuiltIn.endpoint,
       "QUILLMERE_ENDPOINT"},
      {"ftp endpoint",
       {},
       {.endpoint = "ftp://example.com/t"},
       Setting::kEndpoint,
       kBuiltIn.endpoint,
       "endpoint"},
      {"endpoint without host",
       {.endpoint = "http:///t"},
       {},
       Setting::kEndpoint,
       kBuiltIn.endpoint,
       "QUILLMERE_ENDPOINT"},
      {"key with a line break",
       {.secretKey = "abc\ndef"},
       {.secretKey = "file-key"},
       Setting::kSecretKey,
       "file-key",
       "QUILLMERE_SECRET_KEY"},
      {"key not ASCII",
       {},
       {.secretKey = "密钥"},
       Setting::kSecretKey,
       kSecretMarker,
       "secret_key"},
      {"huge app id",
       {.appId = std::string(5000, 'a')},
       {},
       Setting::kAppId,
       kBuiltIn.appId,
       "QUILLMERE_APP_ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The option source is empty, so only the variable and the file vary here.
    const ResolvedSettings resolved = ResolveSettings({}, c.variable, {.values = c.file}, kBuiltIn);
    EXPECT_EQ(SettingText(resolved.settings, c.setting), c.expected);
    // Only the bad value is reported; the source that takes over is usable and adds no problem.
    ASSERT_EQ(resolved.problems.size(), 1u);
    EXPECT_NE(resolved.problems[0].find(c.reportNames), std::string::npos) << resolved.problems[0];
  }
}

// Four values are refused: the engine and the tab-ended key in the variables, and the endpoint and
// the same key in the file. Each gives one problem, and none may contain the marker, so no problem
// text repeats a rejected value.
TEST(SettingsPrecedence, NoProblemRepeatsTheValueItIsAbout) {
  const std::string key = std::string(kSecretMarker) + "\t";
  const ResolvedSettings resolved =
      ResolveSettings({}, {.engine = kSecretMarker, .secretKey = key},
                      {.values = {.endpoint = kSecretMarker, .secretKey = key}}, kBuiltIn);
  EXPECT_EQ(resolved.problems.size(), 4u);
  EXPECT_EQ(joined(resolved.problems).find(kSecretMarker), std::string::npos)
      << joined(resolved.problems);
}

// An empty variable counts as unset, just like one removed with nullptr. The result equals a value
// set holding only the three non-empty variables.
TEST(SettingsEnvironment, ReadsTheVariablesAndTakesAnEmptyOneForUnset) {
  ScopedVariable engine("QUILLMERE_ENGINE", "offline");
  ScopedVariable endpoint("QUILLMERE_ENDPOINT", "");
  ScopedVariable appId("QUILLMERE_APP_ID", "id-from-env");
  ScopedVariable secretKey("QUILLMERE_SECRET_KEY", nullptr);
  ScopedVariable index("QUILLMERE_INDEX", "/env/quillmere.idx");
  EXPECT_EQ(
      SettingsFromEnvironment(),
      (SettingsValues{.engine = "offline", .appId = "id-from-env", .index = "/env/quillmere.idx"}));
}

// The path is built from XDG_CONFIG_HOME as "<config>/quillmere/quillmere.conf".
TEST(SettingsEnvironment, TheFileLivesInTheUsersConfigurationFolder) {
  ScopedVariable config("XDG_CONFIG_HOME", "/somewhere/config");
  EXPECT_EQ(SettingsFilePath(), "/somewhere/config/quillmere/quillmere.conf");
}

// Each test gets its own temporary folder. path_ lies in a subfolder that does not exist yet, so
// writing must create it. folder_ is declared first, so it is built before path_'s initializer
// uses it.
class SettingsFileTest : public ::testing::Test {
 protected:
  QTemporaryDir folder_;
  QString path_ = folder_.filePath("quillmere/quillmere.conf");
};

// A missing file, and an empty path, both give no values and raise no problem.
TEST_F(SettingsFileTest, AMissingFileGivesNothingAndNoProblem) {
  const SettingsFileContents contents = ReadSettingsFile(path_);
  EXPECT_EQ(contents.values, SettingsValues{});
  EXPECT_TRUE(contents.problems.empty());
  EXPECT_TRUE(ReadSettingsFile({}).problems.empty());
}

// A hand-written file is read here. A ";" line is a comment and spaces around "=" are allowed. The
// quotes keep the comma in a single text, the CR of a CRLF ending is dropped, and trailing spaces
// are trimmed while inner ones stay.
TEST_F(SettingsFileTest, ReadsWhatAUserWritesByHand) {
  WriteFile(path_,
            "; my account\n"
            "[General]\n"
            "engine = service\n"
            "endpoint=\"https://example.com/api,v2\"\n"
            "app_id=2015063000000001\r\n"
            "secret_key=12345678\n"
            "index = /home/me/my index.idx \n");
  const SettingsFileContents contents = ReadSettingsFile(path_);
  EXPECT_TRUE(contents.problems.empty()) << joined(contents.problems);
  EXPECT_EQ(contents.values, (SettingsValues{.engine = "service",
                                             .endpoint = "https://example.com/api,v2",
                                             .appId = "2015063000000001",
                                             .secretKey = "12345678",
                                             .index = "/home/me/my index.idx"}));
}

TEST_F(SettingsFileTest, ALineThatCannotBeReadIsReportedAndPassedOverWhileTheOthersApply) {
  struct Case {
    const char* name;
    QByteArray line;
    const char* problem;
  } cases[] = {
      {"broken section", "[General", "line 2 is neither a section nor key=value"},
      {"key without a value", "secret_key", "line 2 is neither"},
      {"value without a key", "=offline", "line 2 has no key before its \"=\""},
      {"value without a key, spaced", "  = offline", "line 2 has no key before its \"=\""},
      {"not UTF-8", "app_id=\xff\xfe", "line 2 is not UTF-8"},
      {"NUL byte", QByteArray("app_id=a\0b", 10), "line 2 is not UTF-8"},
      {"list where one text belongs", "endpoint=http://a/b,c", "line 2: endpoint is not one text"},
      {"quote not closed", "endpoint=\"http://a/b", "line 2: endpoint has a double quote"},
      {"unknown escape", "endpoint=http://a/\\q", "line 2: endpoint has a backslash"},
      {"a value of another kind", "endpoint=@ByteArray(x)", "line 2: endpoint is not a text"},
      {"option's spelling", "app-id=x", "line 2: app-id is not a setting (did you mean app_id?)"},
      {"variable's spelling", "QUILLMERE_SECRET_KEY=x",
       "line 2: QUILLMERE_SECRET_KEY is not a setting (did you mean secret_key?)"},
      {"a letter off", "endpont=x", "line 2: endpont is not a setting (did you mean endpoint?)"},
      {"nothing close", "colour=blue", "line 2: colour is not a setting; it is passed over"},
      {"a key that is no name", QByteArray(kSecretMarker) + "!=x", "line 2: its key is not"},
      {"a key with digits", "Qw3xTn8LpRa5vKd2HsYe=", "line 2: its key is not a setting;"},
      {"in another section", "[Other]\napp_id=x", "line 3: app_id is in a section other than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder_.filePath(QString::fromUtf8(c.name) + ".conf");
    // The trailing [General] puts reading back in the general section after the "[Other]" case, so
    // secret_key still counts.
    WriteFile(path, "engine=offline\n" + c.line + "\n[General]\nsecret_key=file-key\n");
    const SettingsFileContents contents = ReadSettingsFile(path);
    ASSERT_EQ(contents.problems.size(), 1u) << joined(contents.problems);
    // rfind with start 0 returns 0 only when the problem begins with "<path> line ".
    EXPECT_EQ(contents.problems[0].rfind(path.toStdString() + " line ", 0), 0u);
    EXPECT_NE(contents.problems[0].find(c.problem), std::string::npos) << contents.problems[0];
    // In the "no name" case the key holds the marker, and the problem must not repeat it.
    EXPECT_EQ(contents.problems[0].find(kSecretMarker), std::string::npos);
    EXPECT_EQ(contents.values, (SettingsValues{.engine = "offline", .secretKey = "file-key"}));

    // Problems read from the file come out of ResolveSettings unchanged.
    const ResolvedSettings resolved = ResolveSettings({}, {}, contents, kBuiltIn);
    EXPECT_EQ(resolved.settings.engine, Engine::kOffline);
    EXPECT_EQ(resolved.settings.secretKey, "file-key");
    EXPECT_EQ(resolved.problems, contents.problems);
  }
}

// There are 2000 bad lines. The first 10 are reported one by one, and one more problem sums up the
// other 1990, giving 11. The repeated engine lines read as "offline". Saving rewrites only the
// first engine line and drops its 1999 repeats, yet keeps all 2000 bad lines.
TEST_F(SettingsFileTest, AFileOfManyBadLinesIsReportedBoundedAndSavedWhole) {
  QByteArray contents = "app_id=mine\n";
  for (int i = 0; i < 2000; ++i) contents += "bad line\nengine=offline\n";
  WriteFile(path_, contents);
  const SettingsFileContents read = ReadSettingsFile(path_);
  ASSERT_EQ(read.problems.size(), 11u);
  EXPECT_EQ(read.problems.back(), path_.toStdString() + ": 1990 more lines are passed over");
  EXPECT_EQ(read.values, (SettingsValues{.engine = "offline", .appId = "mine"}));

  std::string problem;
  ASSERT_TRUE(WriteSettingsFile(path_, {{Setting::kEngine, "service"}}, problem)) << problem;
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  EXPECT_EQ(saved.count("engine="), 1);
  EXPECT_EQ(saved.count("bad line\n"), 2000);
  // The second engine line is gone, so two bad lines now stand together.
  EXPECT_TRUE(saved.startsWith("app_id=mine\nbad line\nengine=service\nbad line\nbad line\n"));
}

// The file holds 15 bytes of "engine=offline\n" plus 100 KiB, which is over the 64 KiB limit.
// Reading gives no values, and saving is refused, so the unread part is not lost. The unchanged
// size, 15 + 102400, proves the file was left alone.
TEST_F(SettingsFileTest, AFileThatCannotBeReadWholeGivesNoValues) {
  WriteFile(path_, "engine=offline\n" + QByteArray(100 * 1024, ';'));
  const SettingsFileContents huge = ReadSettingsFile(path_);
  ASSERT_EQ(huge.problems.size(), 1u);
  EXPECT_NE(huge.problems[0].find(path_.toStdString() + " is larger than 64 KiB; none of its"),
            std::string::npos)
      << huge.problems[0];
  EXPECT_EQ(huge.values, SettingsValues{});
  // Saving would lose what it holds: it is left as it is.
  std::string problem;
  EXPECT_FALSE(WriteSettingsFile(path_, {{Setting::kEngine, "auto"}}, problem));
  EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
  EXPECT_EQ(QFileInfo(path_).size(), 15 + 100 * 1024);
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsReported) {
  // A folder in the file's place: the one unreadable file that stays unreadable for root too.
  ASSERT_TRUE(QDir().mkpath(path_));
  // A folder at the file's path makes reading fail, and saving must fail as well.
  const SettingsFileContents contents = ReadSettingsFile(path_);
  ASSERT_EQ(contents.problems.size(), 1u);
  EXPECT_NE(contents.problems[0].find("cannot be read"), std::string::npos);
  EXPECT_EQ(contents.values, SettingsValues{});
  std::string problem;
  EXPECT_FALSE(WriteSettingsFile(path_, {{Setting::kEngine, "offline"}}, problem));
  EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
}

// Under umask 022 a plain create would give 0644 and 0755. The test expects 0600 and 0700, so the
// writer sets these modes itself. The umask is restored before ASSERT_TRUE, because a failing
// ASSERT returns early and would leave it changed.
TEST_F(SettingsFileTest, IsCreatedForItsOwnerOnlyInAPrivateFolderAndReadsBackWhatWasWritten) {
  const mode_t previous = ::umask(022);
  const SettingsValues values{.engine = "offline",
                              .endpoint = "https://example.com/a,b",
                              .secretKey = "k;e\"y=#1",
                              .index = "/数据/索引 一.idx"};
  std::vector<SettingChange> changes;
  // The app id is unset in values, so its change carries nullopt, and it reads back unset.
  for (const Setting setting : kAllSettings) changes.push_back({setting, values.at(setting)});
  std::string problem;
  const bool written = WriteSettingsFile(path_, changes, problem);
  ::umask(previous);
  ASSERT_TRUE(written) << problem;
  EXPECT_EQ(FileMode(path_), 0600);
  EXPECT_EQ(FileMode(QFileInfo(path_).absolutePath()), 0700);
  const SettingsFileContents contents = ReadSettingsFile(path_);
  EXPECT_TRUE(contents.problems.empty()) << joined(contents.problems);
  EXPECT_EQ(contents.values, values);
  // The listing includes hidden files, so no extra file may remain beside the saved one.
  EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"quillmere.conf"});
}

// The key lines for app_id and secret_key change. The duplicate app_id and the removed secret_key
// (nullopt) disappear. The endpoint is new and goes after the last general line, before the blank
// line. Its ";" makes it quoted. Every other line stays as it was, byte for byte: the comment with
// its CRLF, the trailing remark, the unknown key, the broken header and the other section with its
// own app_id.
TEST_F(SettingsFileTest, SavingChangesItsKeysAndKeepsEveryOtherLine) {
  WriteFile(path_,
            "; my account\r\n"
            "[General]\n"
            "app_id=old-id\n"
            "engine = offline ; for the train\n"
            "colour=blue\n"
            "[General\n"
            "secret_key=old\n"
            "app_id=duplicate\n"
            "\n"
            "[Other]\n"
            "app_id=other-program\n");
  // Starting from 0644 shows that saving narrows the mode of an existing file to 0600.
  ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0644), 0);
  std::string problem;
  ASSERT_TRUE(WriteSettingsFile(path_,
                                {{Setting::kAppId, "new-id"},
                                 {Setting::kSecretKey, std::nullopt},
                                 {Setting::kEndpoint, "http://example.com/a;b"}},
                                problem))
      << problem;
  EXPECT_EQ(FileMode(path_), 0600);
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(),
            "; my account\r\n"
            "[General]\n"
            "app_id=new-id\n"
            "engine = offline ; for the train\n"
            "colour=blue\n"
            "[General\n"
            "endpoint=\"http://example.com/a;b\"\n"
            "\n"
            "[Other]\n"
            "app_id=other-program\n");
}

TEST_F(SettingsFileTest, ANewKeyGoesWhereTheSettingsAre) {
  struct Case {
    const char* name;
    QByteArray before;
    const char* after;
  } cases[] = {
      {"a new file", "", "[General]\nengine=offline\n"},
      {"comments only", "# mine\n", "# mine\n\n[General]\nengine=offline\n"},
      {"keys before any section", "app_id=a\n\n[Other]\nx=1\n",
       "app_id=a\nengine=offline\n\n[Other]\nx=1\n"},
      {"a general section among others", "[Other]\nx=1\n[General]\napp_id=a\n\n[Last]\ny=2",
       "[Other]\nx=1\n[General]\napp_id=a\nengine=offline\n\n[Last]\ny=2\n"},
      {"another section only", "[Other]\nx=1\n", "[Other]\nx=1\n\n[General]\nengine=offline\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder_.filePath(QString::fromUtf8(c.name) + ".conf");
    // An empty "before" writes no file, so that case checks creation from nothing.
    if (!c.before.isEmpty()) WriteFile(path, c.before);
    std::string problem;
    ASSERT_TRUE(WriteSettingsFile(path, {{Setting::kEngine, "offline"}}, problem)) << problem;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Expected placement: a new file gets a [General] header. After comments only, a blank line
    // and a header are added. Keys before any section take the new key right after them. An
    // existing General section takes it at its end, before its blank line. A file with only other
    // sections gets a new General section at the end. A missing final newline is added.
    EXPECT_EQ(file.readAll().toStdString(), c.after);
    EXPECT_EQ(ReadSettingsFile(path).values.engine, "offline");
  }
}

TEST_F(SettingsFileTest, AFailedSaveLeavesTheFileAsItWas) {
  const QByteArray before = "engine=offline\nsecret_key=mine\n";
  WriteFile(path_, before);
  // A full disk, for root too: no file may grow past 8 bytes while saving.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string problem;
  // The limit and the handler are restored right after the call, before any ASSERT could return
  // early.
  const bool written = WriteSettingsFile(path_, {{Setting::kAppId, "new-id"}}, problem);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(written);
  EXPECT_NE(problem.find(path_.toStdString() + " cannot be written"), std::string::npos) << problem;
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The old contents are intact and, as the listing shows, no other file is left in the folder.
  EXPECT_EQ(file.readAll(), before);
  EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"quillmere.conf"});
}

TEST_F(SettingsFileTest, ALinkedFileIsSavedThroughToItsTarget) {
  const QString target = folder_.filePath("dotfiles/quillmere.conf");
  WriteFile(target, "# kept in my dotfiles\nengine=offline\n");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).absolutePath()));
  // The link is relative to the link's own folder. After saving it must still be a link, and its
  // target must hold the change with mode 0600.
  ASSERT_TRUE(QFile::link("../dotfiles/quillmere.conf", path_));
  std::string problem;
  ASSERT_TRUE(WriteSettingsFile(path_, {{Setting::kAppId, "new-id"}}, problem)) << problem;
  EXPECT_TRUE(QFileInfo(path_).isSymLink());
  EXPECT_EQ(FileMode(target), 0600);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "# kept in my dotfiles\nengine=offline\napp_id=new-id\n");
  EXPECT_EQ(ReadSettingsFile(path_).values,
            (SettingsValues{.engine = "offline", .appId = "new-id"}));
}

// Files that QSettings wrote read as it reads them, and files this writes read the same in it.
TEST_F(SettingsFileTest, ValuesReadAndWriteAsQSettingsDoes) {
  // These values hold separators, quotes, backslashes, leading and trailing spaces, "@" prefixes,
  // "%" and brackets. Each must survive a round trip both ways with QSettings' INI format.
  const char* const values[] = {"plain",  "a,b", "a;b",   "a\"b",  "a\\b",      " lead",
                                "tail ",  "@at", "@@two", "a=b",   "#x",        "%41",
                                "x y  z", "'q'", "[x]",   "\"q\"", "a\\\"b;c,d"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    const QString path = folder_.filePath("qsettings.conf");
    // Each value starts from no file at all.
    QFile::remove(path);
    {
      // QSettings sits in its own block, so its destructor writes the file before it is read.
      QSettings written(path, QSettings::IniFormat);
      written.setValue("secret_key", QString::fromLatin1(value));
    }
    EXPECT_EQ(ReadSettingsFile(path).values.secretKey, value);

    // The file is removed again so WriteSettingsFile creates it itself.
    QFile::remove(path);
    std::string problem;
    ASSERT_TRUE(WriteSettingsFile(path, {{Setting::kSecretKey, value}}, problem)) << problem;
    EXPECT_EQ(ReadSettingsFile(path).values.secretKey, value);
    const QSettings read(path, QSettings::IniFormat);
    EXPECT_EQ(read.value("secret_key").toString(), QString::fromLatin1(value));
  }
}

}  // namespace
}  // namespace quillmere::test
