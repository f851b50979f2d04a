// SPDX-License-Identifier: MIT
// An https endpoint's certificate is verified in full before a translation goes to it, and a
// connection warmed ahead of the first translation is the one it uses.
#include "http/http_request.h"
#include "platform/code_page.h"
#include "support/fake_translation_service.h"
#include "support/test_certificate.h"
#include "translate/settings.h"
#include "translate/translator.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace quillmere {
namespace {

using test::FakeTranslationService;

// A TLS stand-in for the service whose certificate names 127.0.0.1 and is signed by itself; it
// keeps connections alive and counts them by the client's port.
class HttpsEndpoint : public ::testing::Test {
 protected:
  HttpsEndpoint()
      : made_(test::makeSelfSignedCertificate({.subjectAltName = "IP:127.0.0.1"})),
        server_(made_.certificate.get(), made_.key.get()) {
    // A file of its own for each certificate: libcurl keeps what it read from a file by its name.
    static int made = 0;
    caFile_ = ::testing::TempDir() + "quillmere_endpoint_ca_" + std::to_string(++made) + ".pem";
    std::ofstream(caFile_) << test::certificatePem(made_.certificate.get());
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      const std::lock_guard lock(mutex_);
      clientPorts_.insert(request.remote_port);
      methods_.push_back(request.method);
      response.set_content(FakeTranslationService::successAnswer("en", "zh", {{"hello", "你好"}}),
                           "application/json");
    };
    server_.Post(std::string(kPath), answer);
    server_.Post("/moved", [this](const httplib::Request&, httplib::Response& response) {
      const std::lock_guard lock(mutex_);
      response.set_redirect(movedTo_, 307);
    });
    server_.Get(std::string(kPath), answer);
    // A connection serves the warming request and one translation, and idles for a second at
    // most, so that stopping the server waits no longer than that.
    server_.set_keep_alive_max_count(2);
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~HttpsEndpoint() override {
    server_.stop();
    thread_.join();
  }

  std::string endpoint() const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(kPath);
  }

  struct Outcome {
    bool ok;
    Text translation;
    Text errorText;
    TranslationReport report;
  };
  Outcome translate(const std::string& endpoint, std::string_view caFile) {
    Outcome outcome{false, "unassigned", "unassigned", {}};
    const TranslationService service{endpoint, settings::kAppId, settings::kSecretKey, 0, caFile};
    outcome.ok =
        TranslateText("hello", outcome.translation, outcome.errorText, service, &outcome.report);
    return outcome;
  }

  std::size_t connections() {
    const std::lock_guard lock(mutex_);
    return clientPorts_.size();
  }
  std::vector<std::string> methods() {
    const std::lock_guard lock(mutex_);
    return methods_;
  }

  static constexpr std::string_view kPath = "/api/trans/vip/translate";
  test::TestCertificate made_;
  httplib::SSLServer server_;
  std::string caFile_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::set<int> clientPorts_;
  std::vector<std::string> methods_;
  std::string movedTo_;
};

TEST_F(HttpsEndpoint, RefusesACertificateOfAnUnknownAuthority) {
  const auto outcome = translate(endpoint(), "");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.translation, "unassigned");
  EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_EQ(outcome.report.cause, "certificate refused: self-signed certificate");
  EXPECT_TRUE(methods().empty());
}

TEST_F(HttpsEndpoint, TranslatesWithTheAuthorityPassedIn) {
  const auto outcome = translate(endpoint(), caFile_);
  EXPECT_TRUE(outcome.ok) << outcome.report.cause;
  EXPECT_EQ(outcome.translation, Utf8ToGbk("你好"));
  EXPECT_EQ(outcome.report.cause, "");
}

TEST_F(HttpsEndpoint, RefusesAHostTheCertificateDoesNotName) {
  // "localhost" reaches the same server, whose certificate names 127.0.0.1 only.
  const auto outcome =
      translate("https://localhost:" + std::to_string(port_) + std::string(kPath), caFile_);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_TRUE(outcome.report.cause.starts_with("certificate refused")) << outcome.report.cause;
}

TEST_F(HttpsEndpoint, NeverTakesAConnectionTheLenientRoutineOpened) {
  // The general routine lets the unknown authority through and leaves its connection kept alive.
  ASSERT_FALSE(HttpRequest({.url = endpoint()}).empty());
  const auto outcome = translate(endpoint(), "");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.report.cause, "certificate refused: self-signed certificate");
}

TEST_F(HttpsEndpoint, NeverFollowsARedirectToHttp) {
  FakeTranslationService plain(settings::kAppId, settings::kSecretKey);
  {
    const std::lock_guard lock(mutex_);
    movedTo_ = plain.endpoint();
  }
  const auto outcome = translate("https://127.0.0.1:" + std::to_string(port_) + "/moved", caFile_);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.translation, "unassigned");
  EXPECT_EQ(outcome.errorText, Utf8ToGbk("访问服务器失败"));
  EXPECT_EQ(outcome.report.cause, "redirect to http refused");
  EXPECT_TRUE(plain.requests().empty());
}

TEST_F(HttpsEndpoint, TheFirstTranslationReusesTheWarmedConnection) {
  ASSERT_TRUE(WarmConnection(endpoint(), 0, caFile_));
  EXPECT_EQ(connections(), 1u);
  const auto outcome = translate(endpoint(), caFile_);
  EXPECT_TRUE(outcome.ok) << outcome.report.cause;
  EXPECT_EQ(connections(), 1u);
  EXPECT_EQ(methods(), (std::vector<std::string>{"HEAD", "POST"}));
}

TEST_F(HttpsEndpoint, AWarmConnectionIsVerifiedAsTheTranslationIs) {
  EXPECT_FALSE(WarmConnection(endpoint()));
  EXPECT_TRUE(methods().empty());
}

}  // namespace
}  // namespace quillmere
