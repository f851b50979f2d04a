// SPDX-License-Identifier: MIT
#include "http/http_request.h"

#include "http/base64.h"
#include "http/certificate_policy.h"
#include "http/cookies.h"
#include "http/curl_exchange.h"
#include "http/curl_handles.h"
#include "http/exchange_abort.h"
#include "http/failure_text.h"
#include "http/header_line.h"
#include "http/http_session.h"
#include "http/text_between.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

namespace quillmere {
namespace {

using std::chrono::milliseconds;

constexpr std::array<const char*, 8> kMethods = {"GET",     "POST",   "HEAD",  "PUT",
                                                 "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr int kMethodGet = 0;
constexpr int kMethodPost = 1;
constexpr int kMethodHead = 2;
constexpr milliseconds kDefaultTimeout{15000};
constexpr milliseconds kOwnConnectTimeout{60000};
constexpr milliseconds kOwnTransferTimeout{30000};
constexpr long kMaxRedirects = 10;
// Neither the URL nor a redirect may lead anywhere but the web: never to local files. A redirect
// from https stays on https, so that a request and its answer never go in clear after it.
constexpr const char* kWebProtocols = "http,https";
constexpr const char* kSecureProtocols = "https";
constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// Headers libcurl would add on its own unless a header of the name is set.
constexpr std::array<std::string_view, 3> kLibcurlDefaultHeaders = {"accept", "content-type",
                                                                    "expect"};

struct Response {
  Bytes body;
  Text headers;
  int status = 0;
  std::string failure;
};

int clampMethod(int method) {
  return method < 0 || method >= static_cast<int>(kMethods.size()) ? 0 : method;
}

// Resolving and connecting (proxy and TLS handshakes included) share one bound t; sending and
// receiving each give up after t without progress; and the whole exchange ends after 4t, the four
// phases' sum, so a server trickling a byte now and then cannot hold the caller forever. -1 asks
// for the request object's own bounds, which still end: 60 s to connect, with resolving inside
// it, 30 s each to send and to receive, and their sum for the whole.
ExchangeLimits limitsFor(int timeoutSeconds) {
  if (timeoutSeconds == -1) {
    return {.connect = kOwnConnectTimeout,
            .idle = kOwnTransferTimeout,
            .total = kOwnConnectTimeout + 2 * kOwnTransferTimeout};
  }
  const milliseconds t =
      timeoutSeconds < 1 ? kDefaultTimeout
                         : milliseconds(std::min<long long>(timeoutSeconds * 1000LL, INT32_MAX));
  return {.connect = t, .idle = t, .total = 4 * t};
}

void applyFixedSettings(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SHARE, sharedConnections());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // An exchange that ends while a name is still being resolved leaves the resolver's thread to
  // finish on its own instead of waiting for it.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kWebProtocols);
  // A tunnel's proxy response is no part of the response headers.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Proxy credentials go to the proxy only, never through a tunnel to the server.
  curl_easy_setopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
}

void applyProxy(CURL* easy, const Text& proxy) {
  // The empty proxy keeps libcurl from taking one from the environment, and the empty list of
  // exemptions sends every host through the given proxy.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
}

Text proxyCredentials(const HttpRequestArguments& arguments) {
  if (arguments.proxy.empty() || arguments.proxyUser.empty() ||
      arguments.proxyAuthMode.value_or(1) != 1) {
    return {};
  }
  Bytes userAndPassword = TextToBytes(arguments.proxyUser + ":" + arguments.proxyPassword);
  return "Basic " + Base64Encode(userAndPassword);
}

void applyRedirectPolicy(CURL* easy, bool libcurlFollows, bool httpsOnly) {
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, libcurlFollows ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? kSecureProtocols : kWebProtocols);
}

// Appends `line` unless the block holds `key` anywhere, letter case respected.
void appendDefaultHeader(Text& headers, std::string_view key, std::string_view line) {
  if (FindText(headers, key) != -1) return;
  if (!headers.empty()) headers += "\r\n";
  headers += line;
}

void completeHeaders(Text& headers, std::string_view url, int method) {
  appendDefaultHeader(headers, "Accept:", "Accept: */*");
  appendDefaultHeader(headers, "Referer:", "Referer: " + Text(url));
  appendDefaultHeader(headers, "Accept-Language:", "Accept-Language: zh-cn");
  appendDefaultHeader(headers, "User-Agent:", "User-Agent: " + Text(kUserAgent));
  if (method == kMethodPost) {
    appendDefaultHeader(headers,
                        "Content-Type:", "Content-Type: application/x-www-form-urlencoded");
  }
}

bool isLineBreakOrNul(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// A header without a name, or with a line break or NUL that would forge further headers, is
// refused and adds nothing to the request.
bool isRefusedHeader(std::string_view name, std::string_view value) {
  return name.empty() || std::any_of(name.begin(), name.end(), isLineBreakOrNul) ||
         std::any_of(value.begin(), value.end(), isLineBreakOrNul);
}

bool isSameName(std::string_view name, std::string_view lowerCaseName) {
  return name.size() == lowerCaseName.size() &&
         std::equal(name.begin(), name.end(), lowerCaseName.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

class RequestHeaders {
 public:
  void set(std::string_view name, std::string_view value) {
    if (isRefusedHeader(name, value)) return;
    // libcurl drops a header written "Name:"; "Name;" sends it with an empty value.
    Text line;
    line.reserve(name.size() + value.size() + 2);
    line.append(name).append(value.empty() ? ";" : ": ").append(value);
    if (!list_.append(line.c_str())) return;
    for (std::size_t i = 0; i < kLibcurlDefaultHeaders.size(); ++i) {
      if (isSameName(name, kLibcurlDefaultHeaders[i])) defaultReplaced_[i] = true;
    }
  }

  // The request carries only the headers set here: libcurl's own defaults are switched off.
  HeaderList finish() {
    for (std::size_t i = 0; i < kLibcurlDefaultHeaders.size(); ++i) {
      if (!defaultReplaced_[i]) list_.append((Text(kLibcurlDefaultHeaders[i]) + ":").c_str());
    }
    return std::move(list_);
  }

 private:
  HeaderList list_;
  std::array<bool, kLibcurlDefaultHeaders.size()> defaultReplaced_{};
};

HeaderList requestHeaders(const Text* cookies, const Text& headers) {
  RequestHeaders request;
  if (cookies != nullptr && !cookies->empty()) request.set("Cookie", *cookies);
  for (const Text& piece : SplitText(headers, "\r\n")) {
    if (!piece.empty()) request.set(HeaderName(piece), HeaderValue(piece));
  }
  return request.finish();
}

// libcurl takes the method together with the body: a POST is its own, a HEAD asks for no body,
// and a GET without a body is its default. Any other method, and a GET with a body, goes out under
// a name set by hand. True when the name was set by hand.
bool applyMethodAndBody(CURL* easy, int method, const Text& body, const Bytes& bodyBytes) {
  if (method == kMethodHead) {
    // A HEAD response has no body to wait for, and the request carries none either.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return false;
  }
  const char* data =
      bodyBytes.empty() ? body.data() : reinterpret_cast<const char*>(bodyBytes.data());
  const std::size_t size = bodyBytes.empty() ? body.size() : bodyBytes.size();
  if (method == kMethodPost || size > 0) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
  }
  const bool namedByHand = method != kMethodPost && (method != kMethodGet || size > 0);
  if (namedByHand) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, kMethods[method]);
  return namedByHand;
}

bool isHttps(std::string_view url) {
  return url.size() >= 8 && isSameName(url.substr(0, 8), "https://");
}

int responseCode(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return static_cast<int>(code);
}

// libcurl sends a method named by hand on every request of a redirect chain, a 303's included,
// so an exchange with such a method follows its redirects here: the method and body stay, except
// that after a 303 the request becomes a GET without a body. False when a request of the chain
// failed, with `failure` set when the chain itself is at fault.
bool followRedirects(CURL* easy, CurlExchange& transfer, bool httpsOnly, std::string& failure) {
  for (long redirects = 0;; ++redirects) {
    const int status = responseCode(easy);
    const char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr || status < 300 || status > 399 || status == 304) return true;
    if (redirects == kMaxRedirects) {
      failure = "too many redirects";
      return false;
    }
    if (httpsOnly && !isHttps(location)) {
      failure = RedirectRefusedText(location);
      return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, std::string(location).c_str());
    if (status == 303) {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (!transfer.perform()) return false;
  }
}

Text normaliseSetCookie(std::string_view headers) {
  return ReplaceText(headers, "Set-Cookie", "Set-Cookie", 1, -1, false);
}

// Only a line whose header name is Set-Cookie sets a cookie: another header may name it in its
// value (Cache-Control: no-cache="set-cookie").
Text receivedCookiesOf(std::string_view responseHeaders) {
  Text cookies;
  for (const Text& line : SplitText(responseHeaders, "\r\n")) {
    if (!isSameName(HeaderName(line), "set-cookie")) continue;
    if (FindText(line, ";") == -1) {
      cookies += TrimBoth(ReplaceText(line, "Set-Cookie:", "", 1, -1, false));
    } else {
      cookies += TrimBoth(TextBetween(line, "Set-Cookie:", ";"));
    }
    cookies += "; ";
  }
  return TextLeft(cookies, TextLength(cookies) - 2);
}

// Configures `easy` for the exchange, runs it and reads the response: the routine's steps from
// the time-outs to the status. `headers` is completed in place.
Response exchange(CURL* easy, const HttpRequestArguments& arguments, int method, Text& headers) {
  applyFixedSettings(easy);

  applyProxy(easy, arguments.proxy);
  const Text credentials = proxyCredentials(arguments);

  curl_easy_setopt(easy, CURLOPT_URL, arguments.url.c_str());

  HeaderList proxyHeaders;
  if (!credentials.empty()) proxyHeaders.append(("Proxy-Authorization: " + credentials).c_str());
  curl_easy_setopt(easy, CURLOPT_PROXYHEADER, proxyHeaders.get());

  if (arguments.verifyCertificates) {
    verifyCertificatesFully(easy, arguments.caFile);
  } else {
    acceptListedCertificateProblems(easy);
  }

  completeHeaders(headers, arguments.url, method);
  const HeaderList sentHeaders = requestHeaders(arguments.cookies, headers);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, sentHeaders.get());

  const bool namedByHand = applyMethodAndBody(easy, method, arguments.body, arguments.bodyBytes);
  const bool httpsOnly = isHttps(arguments.url);
  applyRedirectPolicy(easy, !arguments.noRedirect && !namedByHand, httpsOnly);
  CurlExchange transfer(easy, limitsFor(arguments.timeoutSeconds));
  Response response;
  const bool completed =
      transfer.perform() && (!namedByHand || arguments.noRedirect ||
                             followRedirects(easy, transfer, httpsOnly, response.failure));
  if (!completed) {
    if (response.failure.empty()) response.failure = transfer.failure();
    return response;
  }
  response.body = std::move(transfer.body());
  response.headers = normaliseSetCookie(transfer.responseHeaders());
  response.status = responseCode(easy);
  if (response.status >= 400) response.failure = "HTTP " + std::to_string(response.status);
  return response;
}

Bytes performRequest(const HttpRequestArguments& arguments) {
  const bool autoMergeCookies = arguments.autoMergeCookies.value_or(true);
  const int method = clampMethod(arguments.method);

  // A request object that cannot be created, or a caller's that holds none: no request is
  // made and the caller's variables keep their values.
  EasyHandle ownHandle;
  CURL* easy = nullptr;
  if (arguments.requestObject != nullptr) {
    easy = arguments.requestObject->handle();
  } else {
    ownHandle = newEasyHandle();
    easy = ownHandle.get();
  }
  if (easy == nullptr) {
    // What curl_easy_strerror() knows of it: a program that opens libcurl at run time says there
    // why libcurl could not be opened.
    if (arguments.failure != nullptr) {
      *arguments.failure =
          std::string("no request object: ") + curl_easy_strerror(CURLE_FAILED_INIT);
    }
    return {};
  }
  // Each exchange starts from the defaults, and leaves no pointer into this call behind.
  curl_easy_reset(easy);

  Text headers = arguments.headers != nullptr ? *arguments.headers : Text{};
  Response response = exchange(easy, arguments, method, headers);
  curl_easy_reset(easy);

  if (arguments.headers != nullptr) *arguments.headers = headers;
  Text receivedCookies = receivedCookiesOf(response.headers);
  if (autoMergeCookies && arguments.cookies != nullptr) {
    receivedCookies = MergeCookies(*arguments.cookies, receivedCookies);
  }
  if (arguments.responseHeaders != nullptr) *arguments.responseHeaders = response.headers;
  if (arguments.status != nullptr) *arguments.status = response.status;
  if (arguments.receivedCookies != nullptr) *arguments.receivedCookies = receivedCookies;
  if (arguments.failure != nullptr) *arguments.failure = std::move(response.failure);
  return std::move(response.body);
}

}  // namespace

Bytes HttpRequest(const HttpRequestArguments& arguments) {
  try {
    return performRequest(arguments);
  } catch (const std::exception&) {
    // Only running out of memory gets here; the exchange then counts as failed.
    if (arguments.failure != nullptr) *arguments.failure = "out of memory";
    return {};
  }
}

void AbortExchanges() { AbortAllExchanges(); }

void CancelExchanges() { CancelExchangesInProgress(); }

bool LatestExchangeCancelled() { return ExchangesAborted(); }

// A connection made with CURLOPT_CONNECT_ONLY is never handed to a later transfer (libcurl 7.88
// closes it once another transfer looks for one to reuse), so the connection is warmed by a HEAD
// of the URL itself, which leaves it kept alive in the shared pool. It is verified as the
// translation's own request verifies, since libcurl reuses a TLS connection only for a request
// with the same verification settings.
bool WarmConnection(const Text& url, int timeoutSeconds, std::string_view caFile) {
  int status = 0;
  HttpRequest({.url = url,
               .method = kMethodHead,
               .status = &status,
               .timeoutSeconds = timeoutSeconds,
               .verifyCertificates = true,
               .caFile = Text(caFile)});
  return status != 0;
}

}  // namespace quillmere
