// SPDX-License-Identifier: MIT
// What HttpRequest says about an exchange that failed, and which certificates a fully verified
// exchange takes.
#include "http/http_request.h"
#include "request_outcome.h"
#include "support/scripted_server.h"
#include "support/server_thread.h"
#include "support/test_certificate.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <string>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::runRequest;
using test::ScriptedReply;
using test::ScriptedServer;

// The secret goes into both the request body and the proxy password, and every case compares the
// failure text exactly, so a message that echoed either value would not match.
constexpr std::string_view kSecret = "s3cr3t-in-the-body";

// Points at a loopback port taken from test::refusingPort, so the exchange fails at connect time;
// the table expects the text "connection refused" for it.
std::string refusedUrl() {
  return "http://127.0.0.1:" + std::to_string(test::refusingPort()) + "/";
}

TEST(HttpRequestFailure, SaysWhyInPlainWords) {
  // An empty url sends the request to the scripted server at "/t". An empty failure means success.
  // body is the expected bodyText, which an error status such as 502 still keeps.
  const struct {
    const char* name;
    ScriptedReply reply;  // what the server does, where the URL is the server's
    std::string url;      // another URL, when not empty
    // 0 is the default time-out (the limits test treats 0 and -5 alike). The trickling case passes
    // 1 yet expects "in 4 s", because the whole exchange has a longer bound than each phase.
    int timeoutSeconds;
    std::string failure;
    std::string body;
  } cases[] = {
      {"answered", test::httpReply(200, "", "fine"), "", 0, "", "fine"},
      {"error status keeps its body", test::httpReply(502, "", "bad gateway"), "", 0, "HTTP 502",
       "bad gateway"},
      {"not found", test::httpReply(404, "", ""), "", 0, "HTTP 404", ""},
      {"nothing listens", {}, refusedUrl(), 0, "connection refused", ""},
      {"unknown host",
       {},
       "http://no-such-host.quillmere.invalid/t",
       0,
       "cannot resolve no-such-host.quillmere.invalid",
       ""},
      {"server never answers", {.answer = false}, "", 1, "no answer in 1 s", ""},
      {"body trickles without end",
       {.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n",
        .fillerBytes = 1000,
        .pacing = 300ms},
       "",
       1,
       "no complete answer in 4 s",
       ""},
      {"body over the cap",
       {.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
        .fillerBytes = 65 << 20,
        .close = true},
       "",
       0,
       "response too large",
       ""},
      {"closed without a word",
       {.close = true},
       "",
       0,
       "the server closed the connection without answering",
       ""},
      {"not a web address", {}, "file:///etc/passwd", 0, "not an http or https address", ""},
  };
  for (const auto& c : cases) {
    ScriptedServer server([&c](const RecordedRequest&) { return c.reply; });
    // Starting from "(unset)" lets the check tell a text the routine set to empty on success from
    // one it never touched.
    std::string failure = "(unset)";
    // Method 1 is POST in the routine's method table, so the secret body is really sent.
    const auto outcome = runRequest({.url = c.url.empty() ? server.url("/t") : c.url,
                                     .method = 1,
                                     .body = "sign=" + std::string(kSecret),
                                     .timeoutSeconds = c.timeoutSeconds,
                                     .proxyPassword = std::string(kSecret),
                                     .failure = &failure});
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(outcome.bodyText, c.body) << c.name;
  }
}

// The proxy URL carries the user and the secret; the expected text names only the proxy host, so
// the credentials must be left out of the message.
TEST(HttpRequestFailure, NamesTheProxyItCannotReachWithoutItsCredentials) {
  std::string failure;
  runRequest({.url = "http://example.com/",
              .proxy = "http://user:" + std::string(kSecret) + "@no-proxy.quillmere.invalid:8080",
              .proxyUser = "user",
              .proxyPassword = std::string(kSecret),
              .failure = &failure});
  EXPECT_EQ(failure, "cannot resolve proxy no-proxy.quillmere.invalid");
}

class HttpRequestFullVerification : public ::testing::Test {
 protected:
  // A server whose certificate is for 127.0.0.1, signed by itself, and a file that trusts it.
  HttpRequestFullVerification()
      : made_(test::makeSelfSignedCertificate({.subjectAltName = "IP:127.0.0.1"})),
        server_(made_.certificate.get(), made_.key.get()) {
    caFile_ = ::testing::TempDir() + "quillmere_test_ca.pem";
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any request reads it.
    std::ofstream(caFile_) << test::certificatePem(made_.certificate.get());
    server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secure", "text/plain");
    });
    // The thread starts only after the handler is registered; thread_ is optional so that it can
    // be built here, in the body.
    thread_.emplace(server_, "https");
  }

  // made_ must stay declared before server_: members are built in declaration order, and server_'s
  // initializer reads made_'s certificate and key.
  test::TestCertificate made_;
  httplib::SSLServer server_;
  std::string caFile_;
  std::optional<test::ServerThread> thread_;
};

// Without caFile the self-signed certificate is refused. With caFile the request succeeds and the
// failure text is set to empty. Without verifyCertificates the same server is accepted.
TEST_F(HttpRequestFullVerification, TakesOnlyACertificateFromTheGivenAuthorities) {
  std::string refused;
  const auto untrusted =
      runRequest({.url = thread_->url("/"), .failure = &refused, .verifyCertificates = true});
  EXPECT_TRUE(untrusted.failed());
  EXPECT_EQ(refused, "certificate refused: self-signed certificate");

  std::string accepted = "(unset)";
  const auto trusted = runRequest({.url = thread_->url("/"),
                                   .failure = &accepted,
                                   .verifyCertificates = true,
                                   .caFile = caFile_});
  EXPECT_EQ(trusted.bodyText, "secure");
  EXPECT_EQ(accepted, "");

  // The general routine still lets an unknown authority through.
  EXPECT_EQ(runRequest({.url = thread_->url("/")}).bodyText, "secure");
}

TEST(HttpRequestFullVerificationProblems, RefusesAWrongHostAndWrongDates) {
  const struct {
    const char* name;
    test::CertificateOptions options;
    std::string failure;
  } cases[] = {
      {"names another host",
       {.subjectAltName = "DNS:quillmere.test"},
       "certificate refused: no alternative certificate subject name matches target host name "
       "'127.0.0.1'"},
      {"expired",
       {.validFrom = -48h, .validUntil = -24h, .subjectAltName = "IP:127.0.0.1"},
       "certificate refused: certificate has expired"},
      {"not yet valid",
       {.validFrom = 24h, .validUntil = 48h, .subjectAltName = "IP:127.0.0.1"},
       "certificate refused: certificate is not yet valid"},
  };
  for (const auto& c : cases) {
    const auto made = test::makeSelfSignedCertificate(c.options);
    // ASSERT ends the test at once, so a certificate that could not be made never reaches the
    // server.
    ASSERT_NE(made.certificate, nullptr) << c.name;
    // A file of its own for each certificate: libcurl keeps what it read from a file by its name.
    const std::string caFile =
        ::testing::TempDir() + "quillmere_problem_ca_" + std::to_string(&c - cases) + ".pem";
    // The index comes from the pointer difference, so "expired", the second case, writes
    // quillmere_problem_ca_1.pem.
    std::ofstream(caFile) << test::certificatePem(made.certificate.get());
    httplib::SSLServer server(made.certificate.get(), made.key.get());
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secure", "text/plain");
    });
    // The thread is declared after the server, so it is destroyed first at the end of each
    // iteration.
    test::ServerThread thread(server, "https");
    std::string failure;
    // Each certificate is trusted through its own file, so only the named problem (host, expiry or
    // start date) is left to cause the refusal.
    const auto outcome = runRequest({.url = thread.url("/"),
                                     .failure = &failure,
                                     .verifyCertificates = true,
                                     .caFile = caFile});
    EXPECT_TRUE(outcome.failed()) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
  }
}

}  // namespace
}  // namespace quillmere
