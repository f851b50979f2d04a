// SPDX-License-Identifier: MIT
// The program's own stand-ins for libcurl and OpenSSL (src/app/delay_loaded_*.cpp), linked into
// this test as into the program: libcurl is not in the process until the first call into it,
// and every call then reaches the real library with its arguments whole.

#include "http/http_request.h"
#include "platform/code_page.h"
#include "support/fake_translation_service.h"
#include "support/server_thread.h"
#include "support/test_certificate.h"
#include "translate/settings.h"
#include "translate/translator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <link.h>
#include <string_view>

namespace quillmere::test {
namespace {

bool isLoaded(std::string_view soname) {
  auto matches = [](dl_phdr_info* info, std::size_t, void* wanted) {
    return std::string_view(info->dlpi_name).ends_with(*static_cast<std::string_view*>(wanted)) ? 1
                                                                                                : 0;
  };
  return ::dl_iterate_phdr(matches, &soname) != 0;
}

// Exits with 0 when libcurl was absent before the translation and present after it, and the
// translation came back from the stand-in service with its signature accepted.
[[noreturn]] void translateInFreshProcess() {
  const bool loadedBefore = isLoaded("/libcurl.so.4");
  FakeTranslationService service(settings::kAppId, settings::kSecretKey);
  const std::string endpoint = service.endpoint();
  Text translation;
  Text errorText;
  const bool translated = TranslateText(Text("hello"), translation, errorText,
                                        {endpoint, settings::kAppId, settings::kSecretKey});
  const bool accepted = service.requests().size() == 1 && service.requests()[0].problems.empty();
  std::exit(!loadedBefore && translated && accepted && translation == Utf8ToGbk("你好") &&
                    isLoaded("/libcurl.so.4")
                ? 0
                : 1);
}

TEST(DelayLoadTest, LibcurlIsOpenedByTheFirstTranslationWhichThenSucceeds) {
  // Started afresh, so that no other test has opened libcurl before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(translateInFreshProcess(), ::testing::ExitedWithCode(0), "");
}

// Arguments of every kind reach libcurl and OpenSSL: numbers (the redirect followed), sizes and
// pointers (the posted body echoed), information read back (the status), and the certificate
// policy's verify callback with its error calls: a self-signed certificate is one of the problems
// the request lets through, an unknown critical extension is not.
TEST(DelayLoadTest, EveryKindOfArgumentReachesTheLibraries) {
  for (const bool unknownExtension : {false, true}) {
    const auto made = makeSelfSignedCertificate({.unknownCriticalExtension = unknownExtension});
    ASSERT_NE(made.certificate, nullptr);
    httplib::SSLServer server(made.certificate.get(), made.key.get());
    ASSERT_TRUE(server.is_valid());
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/echo", 302);
    });
    server.Get("/echo", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("moved here", "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "text/plain");
    });
    ServerThread thread(server, "https");
    int status = -1;
    const Bytes moved = HttpRequest({.url = thread.url("/moved"), .status = &status});
    const Bytes echoed = HttpRequest({.url = thread.url("/echo"), .method = 1, .body = "posted"});
    const std::string_view refused;
    EXPECT_EQ(std::string(moved.begin(), moved.end()), unknownExtension ? refused : "moved here");
    EXPECT_EQ(status, unknownExtension ? 0 : 200);
    EXPECT_EQ(std::string(echoed.begin(), echoed.end()), unknownExtension ? refused : "posted");
  }
}

}  // namespace
}  // namespace quillmere::test
