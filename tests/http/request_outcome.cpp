// SPDX-License-Identifier: MIT
#include "request_outcome.h"

namespace quillmere::test {

// True only when the call reported nothing at all: empty body, status 0, and empty response
// headers and cookies. The texts start as "(unset)" and the status as kUnsetStatus, so a call that
// never wrote them does not count as failed.
bool RequestOutcome::failed() const {
  return body.empty() && status == 0 && responseHeaders.empty() && receivedCookies.empty();
}

// `arguments` is a copy, so pointing its out arguments at this outcome leaves the caller's struct
// unchanged.
RequestOutcome runRequest(HttpRequestArguments arguments, const Text& headers) {
  RequestOutcome outcome;
  outcome.headers = headers;
  // Only null out arguments are redirected. One the caller set keeps receiving the value, and the
  // matching outcome field keeps its unset marker.
  if (arguments.status == nullptr) arguments.status = &outcome.status;
  if (arguments.headers == nullptr) arguments.headers = &outcome.headers;
  if (arguments.responseHeaders == nullptr) arguments.responseHeaders = &outcome.responseHeaders;
  if (arguments.receivedCookies == nullptr) arguments.receivedCookies = &outcome.receivedCookies;
  const auto start = std::chrono::steady_clock::now();
  outcome.body = HttpRequest(arguments);
  outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // bodyText takes every byte of body, zero bytes included.
  outcome.bodyText.assign(outcome.body.begin(), outcome.body.end());
  return outcome;
}

}  // namespace quillmere::test
