// SPDX-License-Identifier: MIT
// Where an exchange may go: redirects, proxies and TLS servers.
#include "http/http_request.h"
#include "request_outcome.h"
#include "support/scripted_server.h"
#include "support/server_thread.h"
#include "support/test_certificate.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::runRequest;
using test::ScriptedServer;
using test::ServerThread;

class HttpRequestRedirects : public ::testing::Test {
 protected:
  HttpRequestRedirects() {
    // The file holds the word "secret", which no redirect or URL may ever bring into a body.
    localFile_ = ::testing::TempDir() + "quillmere_local_secret.txt";
    std::ofstream(localFile_) << "local secret";
    server_.Get("/start", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/final");
      response.set_content("moved", "text/plain");
    });
    server_.Get("/final", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("final", "text/plain");
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/loop");
    });
    // Captures this so the handler reads localFile_ when it runs.
    server_.Get("/to-file", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file://" + localFile_);
    });
    thread_.emplace(server_);
  }

  std::string url(std::string_view path) const { return thread_->url(path); }

  std::string localFile_;
  httplib::Server server_;
  std::optional<ServerThread> thread_;
};

TEST_F(HttpRequestRedirects, FollowsUnlessTold) {
  const auto followed = runRequest({.url = url("/start")});
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.bodyText, "final");
  // After a followed redirect there is no Location header, so the headers handed back come from
  // the final response, not from the 302.
  EXPECT_EQ(followed.responseHeaders.find("Location"), std::string::npos);

  const auto stopped = runRequest({.url = url("/start"), .noRedirect = true});
  EXPECT_EQ(stopped.status, 302);
  EXPECT_EQ(stopped.bodyText, "moved");
  EXPECT_NE(stopped.responseHeaders.find("Location: /final\r\n"), std::string::npos);
}

TEST_F(HttpRequestRedirects, NeverReachesBeyondTheWeb) {
  const struct {
    const char* name;
    std::string url;
  } cases[] = {
      {"redirect to a local file", url("/to-file")},
      {"redirect loop", url("/loop")},
      {"local file as the URL", "file://" + localFile_},
  };
  for (const auto& c : cases) {
    const auto outcome = runRequest({.url = c.url});
    EXPECT_TRUE(outcome.failed()) << c.name << ": " << outcome.status;
    EXPECT_EQ(outcome.bodyText.find("secret"), std::string::npos) << c.name;
  }
}

// A 303 sends every method on as a GET without a body (a HEAD stays a HEAD); the other redirects
// keep the method and body, except that a POST becomes a GET after a 301 or 302.
TEST(HttpRequestRedirectMethods, FollowEachRedirectWithTheRightMethod) {
  // The path carries the status: "/303" gives target.substr(1, 3) == "303", a 303 reply with
  // Location /final. Only "/final" answers with a body.
  ScriptedServer server([](const RecordedRequest& request) {
    const std::string target = request.target();
    if (target == "/final") return test::httpReply(200, "", "final");
    const std::string status = target.substr(1, 3);
    return test::httpReply(std::stoi(status), "Location: /final\r\n");
  });
  // Method codes follow the wire test's table (0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE,
  // 6 TRACE). A 302 after a GET keeps the body "b=1"; a 302 after a POST drops it.
  const struct {
    int method;
    const char* path;
    std::string then;  // the second request line's method
    std::string body;  // the body of the second request
  } cases[] = {
      {3, "/303", "GET", ""},     {5, "/303", "GET", ""},    {4, "/303", "GET", ""},
      {6, "/303", "GET", ""},     {1, "/303", "GET", ""},    {0, "/303", "GET", ""},
      {2, "/303", "HEAD", ""},    {3, "/307", "PUT", "b=1"}, {5, "/301", "DELETE", "b=1"},
      {0, "/302", "GET", "b=1"},  {3, "/308", "PUT", "b=1"}, {1, "/302", "GET", ""},
      {1, "/307", "POST", "b=1"},
  };
  for (const auto& c : cases) {
    // Each case must add exactly two requests, the redirecting one and the one to /final, which is
    // what requests().back() then inspects.
    const std::size_t before = server.requests().size();
    std::string failure = "(unset)";
    const auto outcome = runRequest(
        {.url = server.url(c.path), .method = c.method, .body = "b=1", .failure = &failure});
    const std::string name = std::to_string(c.method) + " " + c.path;
    EXPECT_EQ(outcome.status, 200) << name;
    // A HEAD answer has no body even though the reply carries one.
    EXPECT_EQ(outcome.bodyText, c.method == 2 ? "" : "final") << name;
    EXPECT_EQ(failure, "") << name;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 2) << name;
    EXPECT_EQ(requests.back().requestLine, c.then + " /final HTTP/1.1") << name;
    EXPECT_EQ(requests.back().body, c.body) << name;
    // Content-Length is sent only when the followed request still carries the body.
    EXPECT_EQ(requests.back().headerCount("Content-Length"), c.body.empty() ? 0 : 1) << name;
  }
}

TEST(HttpRequestRedirectMethods, EndAChainThatGoesOnTooLong) {
  ScriptedServer server(
      [](const RecordedRequest&) { return test::httpReply(307, "Location: /again\r\n"); });
  std::string failure;
  const auto outcome =
      runRequest({.url = server.url("/"), .method = 5, .body = "b=1", .failure = &failure});
  EXPECT_TRUE(outcome.failed());
  EXPECT_EQ(failure, "too many redirects");
  // Eleven requests, the first plus ten followed redirects, before the routine gives up.
  EXPECT_EQ(server.requests().size(), 11u);

  // With noRedirect the 307 itself is the result, and one more request, the twelfth, reaches the
  // server.
  const auto stopped = runRequest({.url = server.url("/"), .method = 5, .noRedirect = true});
  EXPECT_EQ(stopped.status, 307);
  EXPECT_EQ(server.requests().size(), 12u);
}

TEST(HttpRequestProxy, SendsEveryRequestThroughTheProxy) {
  // A CONNECT is refused with 403, so an https URL gets no answer; a plain http request through
  // the proxy gets "via proxy".
  ScriptedServer proxy([](const RecordedRequest& request) {
    if (request.method() == "CONNECT") return test::httpReply(403, "", "");
    return test::httpReply(200, "", "via proxy");
  });
  const struct {
    const char* name;
    std::string url;
    Text user, password;
    // nullopt leaves the mode unset. The table expects credentials then, and with 1, but none with
    // 2 or with an empty user. An empty password still sends a header.
    std::optional<int> mode;
    std::string requestLine;
    std::string credentials;  // empty: no Proxy-Authorization header
    // A plain http URL goes to the proxy with the full URL in the request line, while https opens
    // a CONNECT tunnel to port 443, which carries the same header.
    bool answered;
  } cases[] = {
      {"credentials by default", "http://quillmere.invalid/page", "user", "pass", std::nullopt,
       "GET http://quillmere.invalid/page HTTP/1.1", "Basic dXNlcjpwYXNz", true},
      {"mode 1 with an empty password", "http://quillmere.invalid/page", "user", "", 1,
       "GET http://quillmere.invalid/page HTTP/1.1", "Basic dXNlcjo=", true},
      {"user name in code page 936", "http://quillmere.invalid/page", "\xD6\xD0", "p", 1,
       "GET http://quillmere.invalid/page HTTP/1.1", "Basic 1tA6cA==", true},
      {"mode 2 sends none", "http://quillmere.invalid/page", "user", "pass", 2,
       "GET http://quillmere.invalid/page HTTP/1.1", "", true},
      {"no user sends none", "http://quillmere.invalid/page", "", "pass", 1,
       "GET http://quillmere.invalid/page HTTP/1.1", "", true},
      {"tunnel carries the credentials", "https://quillmere.invalid/page", "user", "pass", 1,
       "CONNECT quillmere.invalid:443 HTTP/1.1", "Basic dXNlcjpwYXNz", false},
  };
  for (const auto& c : cases) {
    const auto outcome = runRequest({.url = c.url,
                                     .proxy = proxy.address(),
                                     .proxyUser = c.user,
                                     .proxyPassword = c.password,
                                     .proxyAuthMode = c.mode});
    EXPECT_EQ(outcome.bodyText, c.answered ? "via proxy" : "") << c.name;
    // The last request the proxy saw is the one this case made.
    const RecordedRequest sent = proxy.requests().back();
    EXPECT_EQ(sent.requestLine, c.requestLine) << c.name;
    EXPECT_EQ(sent.header("Proxy-Authorization"), c.credentials) << c.name;
    // The header must appear exactly once, or not at all when no credentials are expected.
    EXPECT_EQ(sent.headerCount("Proxy-Authorization"), c.credentials.empty() ? 0 : 1) << c.name;
  }
}

TEST(HttpRequestProxy, GoesDirectWithoutAProxyWhateverTheEnvironmentSays) {
  ScriptedServer server([](const RecordedRequest&) { return test::httpReply(200, "", "direct"); });
  ScriptedServer environmentProxy(
      [](const RecordedRequest&) { return test::httpReply(200, "", "environment proxy"); });
  // Both spellings of the variable point at a second scripted server, which must never be
  // contacted.
  const std::string proxyUrl = "http://" + environmentProxy.address();
  ::setenv("http_proxy", proxyUrl.c_str(), 1);
  ::setenv("HTTP_PROXY", proxyUrl.c_str(), 1);
  // No proxy is given. proxyUser alone must not add a Proxy-Authorization header.
  const auto outcome = runRequest({.url = server.url("/d"), .proxyUser = "user"});
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  EXPECT_EQ(outcome.bodyText, "direct");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().back().requestLine, "GET /d HTTP/1.1");
  EXPECT_EQ(server.requests().back().headerCount("Proxy-Authorization"), 0);
  EXPECT_TRUE(environmentProxy.requests().empty());
}

TEST(HttpRequestTls, AcceptsTheListedCertificateProblemsOnly) {
  const struct {
    const char* name;
    test::CertificateOptions options;
    bool answered;
  } cases[] = {
      // Every certificate here is self-signed and names another host than 127.0.0.1.
      {"unknown authority, other host", {}, true},
      {"expired", {.validFrom = -48h, .validUntil = -24h}, true},
      {"not yet valid", {.validFrom = 24h, .validUntil = 48h}, true},
      {"meant for clients", {.clientUseOnly = true}, true},
      {"critical extension nobody knows", {.unknownCriticalExtension = true}, false},
  };
  for (const auto& c : cases) {
    const auto made = test::makeSelfSignedCertificate(c.options);
    ASSERT_NE(made.certificate, nullptr) << c.name;
    httplib::SSLServer server(made.certificate.get(), made.key.get());
    // Stops the case if the server could not load the generated certificate and key.
    ASSERT_TRUE(server.is_valid()) << c.name;
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secure", "text/plain");
    });
    ServerThread thread(server, "https");
    const auto outcome = runRequest({.url = thread.url("/")});
    EXPECT_EQ(outcome.bodyText, c.answered ? "secure" : "") << c.name;
    EXPECT_EQ(outcome.status, c.answered ? 200 : 0) << c.name;
  }
}

// An exchange begun on https never goes on in clear, whoever follows the redirect: libcurl for a
// GET or a POST, the routine itself for a method named by hand. A redirect within https is still
// followed.
TEST(HttpRequestTls, RedirectsFromHttpsStayOnHttps) {
  // Counts every request that reaches the plain server; the test ends by requiring none.
  std::atomic<int> plainRequests = 0;
  httplib::Server plain;
  const auto count = [&](const httplib::Request&, httplib::Response& response) {
    ++plainRequests;
    response.set_content("in clear", "text/plain");
  };
  plain.Get("/final", count);
  plain.Post("/final", count);
  plain.Put("/final", count);
  ServerThread plainThread(plain);

  const auto made = test::makeSelfSignedCertificate();
  httplib::SSLServer secure(made.certificate.get(), made.key.get());
  const std::string clearUrl = plainThread.url("/final");
  // /final answers "secure", /to-http sends a 307 to the plain server, and any other path sends a
  // 307 to /final on the same https server.
  const auto route = [&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/final") {
      response.set_content("secure", "text/plain");
    } else {
      response.set_redirect(request.path == "/to-http" ? clearUrl : "/final", 307);
    }
  };
  // Registers GET, POST and PUT on each path, the three methods the loop below sends.
  for (const char* path : {"/to-http", "/to-https", "/final"}) {
    secure.Get(path, route);
    secure.Post(path, route);
    secure.Put(path, route);
  }
  ServerThread secureThread(secure, "https");

  // 0, 1 and 3 are GET, POST and PUT. SCOPED_TRACE adds the method to each failure message.
  for (const int method : {0, 1, 3}) {
    SCOPED_TRACE(method);
    // A GET carries no body; POST and PUT send "b=1".
    const Text body = method == 0 ? "" : "b=1";
    std::string failure;
    const auto refused = runRequest(
        {.url = secureThread.url("/to-http"), .method = method, .body = body, .failure = &failure});
    EXPECT_TRUE(refused.failed());
    // A refused redirect leaves status 0 and the failure text "redirect to http refused".
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(failure, "redirect to http refused");
    const auto followed =
        runRequest({.url = secureThread.url("/to-https"), .method = method, .body = body});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.bodyText, "secure");
  }
  EXPECT_EQ(plainRequests, 0);
}

}  // namespace
}  // namespace quillmere
