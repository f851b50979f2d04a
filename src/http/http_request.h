// SPDX-License-Identifier: MIT
#pragma once

#include "http/request_object.h"
#include "platform/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The arguments of one exchange, for designated initializers (every member has its default).
// Pointers are the caller's variables (nullptr: not supplied); the optionals tell an absent
// argument from a supplied one.
struct HttpRequestArguments {
  Text url{};
  int method = 0;  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT
  Text body{};
  Text* cookies = nullptr;          // in/out: sent as "Cookie"; receives the merged cookies
  Text* receivedCookies = nullptr;  // out: the response's cookies, joined by "; "
  Text* headers = nullptr;          // in/out: "Name: value" lines joined by "\r\n"
  Text* responseHeaders = nullptr;  // out
  int* status = nullptr;            // out
  bool noRedirect = false;
  Bytes bodyBytes{};  // sent in place of `body` when not empty
  Text proxy{};
  // 0 or below: 15 seconds; -1: the request object's own bounds (60 s to resolve and connect,
  // 30 s each to send and to receive)
  int timeoutSeconds = 0;
  Text proxyUser{};
  Text proxyPassword{};
  std::optional<int> proxyAuthMode{};  // absent = 1: send Basic proxy credentials
  RequestObject* requestObject = nullptr;
  std::optional<bool> autoMergeCookies{};  // absent = true
  // out: why the exchange failed, in plain words ("cannot resolve example.com", "connection
  // refused", "no answer in 15 s", "cancelled", "HTTP 502" beside the body of an error status);
  // empty on success. It never holds a header, a credential or the body.
  std::string* failure = nullptr;
  // Verifies an https server's certificate fully (chain, host name, dates) against the
  // authorities in `caFile` (PEM; empty: the system's), where by default four problems are let
  // through (certificate_policy.h).
  bool verifyCertificates = false;
  Text caFile{};
};

// Performs one synchronous HTTP exchange and returns the response body. A failed exchange
// (no connection, a time-out, a refused redirect, an oversized response) gives the empty
// body, empty response headers and cookies and status 0. Never throws. Exchanges reuse
// kept-alive connections across calls; make the calls from one thread at a time, since
// libcurl's shared connection cache is not safe under concurrent transfers.
Bytes HttpRequest(const HttpRequestArguments& arguments);

// Ends every exchange in progress on any thread as a failed one ("cancelled") within a wake of its
// wait, and makes every later exchange of the process fail at once the same way. For a process
// that is closing while an exchange may be running.
void AbortExchanges();

// Ends every exchange in progress on any thread as a failed one ("cancelled") within a wake of its
// wait, and those that a thread makes later inside a CancellableExchanges scope that was open
// when it was called; other later exchanges run as usual. For a user who gave up waiting.
void CancelExchanges();
// Whether AbortExchanges or CancelExchanges has ended, or would end, the calling thread's latest
// exchange.
bool LatestExchangeCancelled();

// A stretch of a thread's work, such as one task, whose exchanges CancelExchanges ends from the
// moment the scope opens, those it has not started yet included.
class CancellableExchanges {
 public:
  CancellableExchanges();
  ~CancellableExchanges();
  CancellableExchanges(const CancellableExchanges&) = delete;
  CancellableExchanges& operator=(const CancellableExchanges&) = delete;
};

// Opens a connection to the host of `url` (name resolution, connecting, and the TLS handshake of
// an https URL verified as with `verifyCertificates`) into the process-wide pool, so that the
// next HttpRequest to that host with the same verification reuses it. False when no connection
// could be had. The same thread rule as for HttpRequest applies.
bool WarmConnection(const Text& url, int timeoutSeconds = 0, std::string_view caFile = {});

// Sets up libcurl and the connection share once for the process, and what the calling thread's
// exchanges run on; later calls do nothing. HttpRequest and RequestObject set up what they need
// themselves, so calling it early only moves that cost out of the first exchange.
void InitializeHttp();

}  // namespace quillmere
