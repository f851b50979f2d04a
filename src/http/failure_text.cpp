// SPDX-License-Identifier: MIT
#include "http/failure_text.h"

#include <cerrno>
#include <memory>

namespace quillmere {
namespace {

// Frees the parsed URL on every return of currentHost, the fallbacks included.
struct UrlCleanup {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
// Strings handed out by curl_url_get belong to libcurl and go back through curl_free.
struct CurlTextCleanup {
  void operator()(char* text) const noexcept { curl_free(text); }
};

// The host of the URL the transfer last went to (after redirects), without user name or password.
std::string currentHost(CURL* easy) {
  const char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
      effective == nullptr) {
    return "the server";
  }
  const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  char* host = nullptr;
  // Parsing the effective URL again and asking for the host part alone leaves out any user name
  // and password it carried; any step that fails falls back to "the server".
  if (url == nullptr || curl_url_set(url.get(), CURLUPART_URL, effective, 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return "the server";
  }
  // The returned string is built from host before owned frees it.
  const std::unique_ptr<char, CurlTextCleanup> owned(host);
  return host;
}

// libcurl's own words for the failure, without the prefixes that repeat what the caller says.
std::string detailOf(std::string_view errorBuffer, CURLcode result) {
  // Example: "SSL certificate problem: unable to get local issuer certificate" becomes "unable to
  // get local issuer certificate".
  for (std::string_view prefix : {"SSL certificate problem: ", "SSL: "}) {
    if (errorBuffer.starts_with(prefix)) errorBuffer.remove_prefix(prefix.size());
  }
  // An empty buffer falls back to libcurl's generic text for the code.
  if (errorBuffer.empty()) return curl_easy_strerror(result);
  return std::string(errorBuffer);
}

// The text after "Could not resolve proxy: ", which names the proxy's host alone.
std::string proxyHost(std::string_view errorBuffer) {
  // Example: "Could not resolve proxy: proxy.local" gives "proxy proxy.local"; a text without ": "
  // gives "the proxy".
  const auto colon = errorBuffer.find(": ");
  if (colon == std::string_view::npos) return "the proxy";
  return "proxy " + std::string(errorBuffer.substr(colon + 2));
}

long osError(CURL* easy) {
  long error = 0;
  // error stays 0 when libcurl reports none, so the callers fall through to their general wording.
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &error);
  return error;
}

std::string connectFailure(CURL* easy) {
  switch (osError(easy)) {
    case ECONNREFUSED:
      return "connection refused";
    case ENETUNREACH:
      return "network unreachable";
    case EHOSTUNREACH:
      return "host unreachable";
    default:
      return "cannot connect to " + currentHost(easy);
  }
}

std::string lostConnection(CURL* easy, std::string_view activity) {
  if (osError(easy) == ECONNRESET) return "connection reset by the server";
  return "connection lost while " + std::string(activity);
}

std::string timeoutFailure(CURL* easy, std::string_view errorBuffer, const ExchangeLimits& limits) {
  // libcurl names the phase its clock ran out in.
  if (errorBuffer.starts_with("Resolving")) {
    return "cannot resolve " + currentHost(easy) + " in " +
           std::to_string(limits.connect.count() / 1000) + " s";
  }
  if (errorBuffer.starts_with("Operation")) {
    return "no complete answer in " + std::to_string(limits.total.count() / 1000) + " s";
  }
  // Any other text counts as a time-out while connecting and is reported with the connect limit.
  return NoAnswerText(limits.connect);
}

// A redirect that libcurl refused to follow fails as an unsupported protocol.
std::string unsupportedProtocol(CURL* easy) {
  long redirects = 0;
  const char* effective = nullptr;
  // With no redirect, the address itself had a scheme other than http or https; after at least
  // one, the effective URL is named by its scheme.
  if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects) != CURLE_OK || redirects == 0 ||
      curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
      effective == nullptr) {
    return "not an http or https address";
  }
  return RedirectRefusedText(effective);
}

}  // namespace

std::string RedirectRefusedText(std::string_view location) {
  const std::size_t end = location.find("://");
  std::string scheme;
  // A scheme counts only when "://" comes after 1 to 16 characters; the loop lowercases letters by
  // setting bit 0x20 and stops at the first character that is not a letter, a digit, "+", "-" or
  // ".".
  if (end != std::string_view::npos && end > 0 && end <= 16) {
    for (const char c : location.substr(0, end)) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!letter && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') break;
      scheme += letter ? static_cast<char>(c | 0x20) : c;
    }
  }
  if (scheme.empty() || scheme.size() != end) return "redirect to another scheme refused";
  return "redirect to " + scheme + " refused";
}

std::string NoAnswerText(std::chrono::milliseconds limit) {
  return "no answer in " + std::to_string(limit.count() / 1000) + " s";
}

std::string FailureText(CURL* easy, CURLcode result, std::string_view errorBuffer,
                        const ExchangeLimits& limits) {
  // Each listed code gets its own wording; any other code reads "exchange failed: " followed by
  // libcurl's text for it.
  switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return unsupportedProtocol(easy);
    case CURLE_URL_MALFORMAT:
      return "malformed address";
    case CURLE_COULDNT_RESOLVE_PROXY:
      // The proxy's name comes from the error buffer, since the effective URL names the target
      // host, not the proxy.
      return "cannot resolve " + proxyHost(errorBuffer);
    case CURLE_COULDNT_RESOLVE_HOST:
      return "cannot resolve " + currentHost(easy);
    case CURLE_COULDNT_CONNECT:
      return connectFailure(easy);
    case CURLE_OPERATION_TIMEDOUT:
      return timeoutFailure(easy, errorBuffer, limits);
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_GOT_NOTHING:
      return "the server closed the connection without answering";
    case CURLE_SEND_ERROR:
      return lostConnection(easy, "sending");
    case CURLE_RECV_ERROR:
      return lostConnection(easy, "receiving");
    case CURLE_PARTIAL_FILE:
      return "the answer was cut short";
    case CURLE_WEIRD_SERVER_REPLY:
      return "not an HTTP answer";
    case CURLE_FILESIZE_EXCEEDED:
      return "response too large";
    case CURLE_OUT_OF_MEMORY:
      // libcurl refuses a header line over its own limit with this code.
      return errorBuffer.starts_with("Rejected") ? "response too large" : "out of memory";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "certificate refused: " + detailOf(errorBuffer, result);
    case CURLE_SSL_CONNECT_ERROR:
      return "TLS handshake failed: " + detailOf(errorBuffer, result);
    case CURLE_SSL_CACERT_BADFILE:
      return "cannot read the certificate authorities: " + detailOf(errorBuffer, result);
    case CURLE_PROXY:
      return "the proxy failed: " + detailOf(errorBuffer, result);
    default:
      return std::string("exchange failed: ") + curl_easy_strerror(result);
  }
}

}  // namespace quillmere
