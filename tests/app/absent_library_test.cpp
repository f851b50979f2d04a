// SPDX-License-Identifier: MIT
// The program's stand-ins for libcurl and OpenSSL (src/app/delay_loaded_*.cpp), built here to
// open a libcurl that is not there: the failed exchange names the library with the dynamic
// linker's reason, and the offline dictionary keeps translating.

#include "platform/code_page.h"
#include "translate/engine.h"
#include "translate/settings.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

constexpr char kAbsent[] = "libquillmere-absent-curl.so.4";

struct Outcome {
  bool ok = false;
  Text translation{};
  Text errorText{};
  TranslationReport report{};
};

Outcome translate(Engine engine, const Text& source) {
  Translator translator({.engine = engine,
                         .endpoint = "http://127.0.0.1:9/api/trans/vip/translate",
                         .appId = settings::kAppId,
                         .secretKey = settings::kSecretKey,
                         .indexPath = QUILLMERE_DICTIONARY_INDEX});
  Outcome outcome;
  outcome.ok = translator.Translate(source, outcome.translation, outcome.errorText, outcome.report);
  return outcome;
}

TEST(AbsentLibraryTest, TheServiceFailsNamingTheLibraryAndWhy) {
  const Outcome outcome = translate(Engine::kService, Text("hello"));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败"));
  const std::string& cause = outcome.report.cause;
  EXPECT_NE(cause.find(kAbsent), std::string::npos) << cause;
  EXPECT_NE(cause.find("cannot open shared object file"), std::string::npos) << cause;
}

TEST(AbsentLibraryTest, TheOfflineDictionaryStillTranslates) {
  const Outcome offline = translate(Engine::kOffline, Utf8ToGbk("获取用户名"));
  EXPECT_TRUE(offline.ok) << offline.report.cause;
  EXPECT_EQ(offline.translation, "get user name");

  const Outcome standIn = translate(Engine::kAuto, Utf8ToGbk("获取用户名"));
  EXPECT_TRUE(standIn.ok);
  EXPECT_EQ(standIn.translation, "get user name");
  EXPECT_EQ(standIn.report.answeredBy, AnsweredBy::kOffline);
  EXPECT_NE(standIn.report.cause.find(kAbsent), std::string::npos) << standIn.report.cause;
}

}  // namespace
}  // namespace quillmere
