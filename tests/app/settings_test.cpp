// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include "settings_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillmere::test {
namespace {

const TranslationSettings kBuiltIn{.engine = Engine::kAuto,
                                   .endpoint = "http://built.in/api/trans/vip/translate",
                                   .appId = "built-in-id",
                                   .secretKey = kSecretMarker,
                                   .indexPath = "/index",
                                   .timeoutSeconds = 7};

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

TEST(SettingsPrecedence, EachSettingComesFromTheFirstSourceThatGivesIt) {
  const SettingsValues option{.engine = "offline",
                              .endpoint = "https://option.example/t",
                              .appId = "option-id",
                              .secretKey = "option-key"};
  const SettingsValues variable{.engine = "service",
                                .endpoint = "http://variable.example/t",
                                .appId = "variable-id",
                                .secretKey = "variable-key"};
  const SettingsValues file{.engine = "auto",
                            .endpoint = "http://file.example/t",
                            .appId = "file-id",
                            .secretKey = "file-key"};
  struct Case {
    const char* name;
    bool option, variable, file;
    const SettingsValues* expected;  // nullptr: the built-in values
    SettingSource source;
  } cases[] = {
      {"all four", true, true, true, &option, SettingSource::kOption},
      {"no option", false, true, true, &variable, SettingSource::kEnvironment},
      {"option over file", true, false, true, &option, SettingSource::kOption},
      {"file only", false, false, true, &file, SettingSource::kFile},
      {"variable only", false, true, false, &variable, SettingSource::kEnvironment},
      {"nothing", false, false, false, nullptr, SettingSource::kCompiledIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedSettings resolved = ResolveSettings(
        c.option ? option : SettingsValues{}, c.variable ? variable : SettingsValues{},
        {.values = c.file ? file : SettingsValues{}}, kBuiltIn);
    EXPECT_TRUE(resolved.problems.empty()) << joined(resolved.problems);
    for (const Setting setting : kAllSettings) {
      EXPECT_EQ(SettingText(resolved.settings, setting),
                c.expected ? *c.expected->at(setting) : SettingText(kBuiltIn, setting));
      EXPECT_EQ(resolved.sourceOf(setting), c.source);
    }
    // What no source sets stays as built.
    EXPECT_EQ(resolved.settings.indexPath, "/index");
    EXPECT_EQ(resolved.settings.timeoutSeconds, 7);
  }
}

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

TEST(SettingsPrecedence, AnUnusableValueIsReportedAndTheNextSourceApplies) {
  struct Case {
    const char* name;
    SettingsValues variable;
    SettingsValues file;
    Setting setting;
    std::string expected;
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
    const ResolvedSettings resolved = ResolveSettings({}, c.variable, {.values = c.file}, kBuiltIn);
    EXPECT_EQ(SettingText(resolved.settings, c.setting), c.expected);
    ASSERT_EQ(resolved.problems.size(), 1u);
    EXPECT_NE(resolved.problems[0].find(c.reportNames), std::string::npos) << resolved.problems[0];
  }
}

TEST(SettingsPrecedence, NoProblemRepeatsTheValueItIsAbout) {
  const std::string key = std::string(kSecretMarker) + "\t";
  const ResolvedSettings resolved =
      ResolveSettings({}, {.engine = kSecretMarker, .secretKey = key},
                      {.values = {.endpoint = kSecretMarker, .secretKey = key}}, kBuiltIn);
  EXPECT_EQ(resolved.problems.size(), 4u);
  EXPECT_EQ(joined(resolved.problems).find(kSecretMarker), std::string::npos)
      << joined(resolved.problems);
}

TEST(SettingsEnvironment, ReadsTheFourVariablesAndTakesAnEmptyOneForUnset) {
  ScopedVariable engine("QUILLMERE_ENGINE", "offline");
  ScopedVariable endpoint("QUILLMERE_ENDPOINT", "");
  ScopedVariable appId("QUILLMERE_APP_ID", "id-from-env");
  ScopedVariable secretKey("QUILLMERE_SECRET_KEY", nullptr);
  EXPECT_EQ(SettingsFromEnvironment(),
            (SettingsValues{.engine = "offline", .appId = "id-from-env"}));
}

TEST(SettingsEnvironment, TheFileLivesInTheUsersConfigurationFolder) {
  ScopedVariable config("XDG_CONFIG_HOME", "/somewhere/config");
  EXPECT_EQ(SettingsFilePath(), "/somewhere/config/quillmere/quillmere.conf");
}

class SettingsFileTest : public ::testing::Test {
 protected:
  QTemporaryDir folder_;
  QString path_ = folder_.filePath("quillmere/quillmere.conf");
};

TEST_F(SettingsFileTest, AMissingFileGivesNothingAndNoProblem) {
  const SettingsFileContents contents = ReadSettingsFile(path_);
  EXPECT_EQ(contents.values, SettingsValues{});
  EXPECT_EQ(contents.problem, "");
  EXPECT_EQ(ReadSettingsFile({}).problem, "");
}

TEST_F(SettingsFileTest, ReadsWhatAUserWritesByHand) {
  WriteFile(path_,
            "; my account\n"
            "[General]\n"
            "engine = service\n"
            "endpoint=\"https://example.com/api,v2\"\n"
            "app_id=2015063000000001\r\n"
            "secret_key=12345678\n"
            "unknown=1\n");
  const SettingsFileContents contents = ReadSettingsFile(path_);
  EXPECT_EQ(contents.problem, "");
  EXPECT_EQ(contents.values, (SettingsValues{.engine = "service",
                                             .endpoint = "https://example.com/api,v2",
                                             .appId = "2015063000000001",
                                             .secretKey = "12345678"}));
}

TEST_F(SettingsFileTest, AFileThatCannotBeUsedIsReportedAndGivesNoValues) {
  struct Case {
    const char* name;
    QByteArray contents;
    const char* problem;
  } cases[] = {
      {"broken section", "[General\nengine=offline\n", "line 1 is neither"},
      {"line without a value", "engine=offline\nsecret_key\n", "line 2"},
      {"not UTF-8", "engine=offline\napp_id=\xff\xfe\n", "is not UTF-8"},
      {"NUL byte", QByteArray("engine=offline\n\0\n", 17), "is not UTF-8"},
      {"list where one text belongs", "engine=offline\nendpoint=http://a/b,c\n",
       "endpoint is not one text"},
      {"huge", "engine=offline\n" + QByteArray(100 * 1024, ';'), "is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder_.filePath(QString::fromUtf8(c.name) + ".conf");
    WriteFile(path, c.contents);
    const SettingsFileContents contents = ReadSettingsFile(path);
    EXPECT_NE(contents.problem.find(path.toStdString()), std::string::npos) << contents.problem;
    EXPECT_NE(contents.problem.find(c.problem), std::string::npos) << contents.problem;
    EXPECT_EQ(contents.values, SettingsValues{});

    const ResolvedSettings resolved = ResolveSettings({}, {}, contents, kBuiltIn);
    EXPECT_EQ(resolved.settings.engine, Engine::kAuto);
    ASSERT_EQ(resolved.problems.size(), 1u);
    EXPECT_NE(resolved.problems[0].find(c.problem), std::string::npos);
  }
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsReported) {
  // A folder in the file's place: the one unreadable file that stays unreadable for root too.
  ASSERT_TRUE(QDir().mkpath(path_));
  const SettingsFileContents contents = ReadSettingsFile(path_);
  EXPECT_NE(contents.problem.find("cannot be read"), std::string::npos) << contents.problem;
  EXPECT_EQ(contents.values, SettingsValues{});
  std::string problem;
  EXPECT_FALSE(WriteSettingsFile(path_, {.engine = "offline"}, problem));
  EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
}

TEST_F(SettingsFileTest, IsCreatedForItsOwnerOnlyAndReadsBackWhatWasWritten) {
  const mode_t previous = ::umask(022);
  const SettingsValues values{
      .engine = "offline", .endpoint = "https://example.com/a,b", .secretKey = "k;e\"y=#1"};
  std::string problem;
  ASSERT_TRUE(WriteSettingsFile(path_, values, problem)) << problem;
  ::umask(previous);
  EXPECT_EQ(FileMode(path_), 0600);
  EXPECT_EQ(ReadSettingsFile(path_).values, values);
}

TEST_F(SettingsFileTest, SavingMakesAnOpenFilePrivateAndReplacesAllItHeld) {
  const QString path = folder_.filePath("open.conf");
  WriteFile(path, "[General\nengine=offline\nsecret_key=old\n");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  std::string problem;
  ASSERT_TRUE(WriteSettingsFile(path, {.appId = "new-id"}, problem)) << problem;
  EXPECT_EQ(FileMode(path), 0600);
  const SettingsFileContents contents = ReadSettingsFile(path);
  EXPECT_EQ(contents.problem, "");
  EXPECT_EQ(contents.values, SettingsValues{.appId = "new-id"});
}

}  // namespace
}  // namespace quillmere::test
