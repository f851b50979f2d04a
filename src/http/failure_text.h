// SPDX-License-Identifier: MIT
#pragma once

#include "http/exchange_limits.h"

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace quillmere {

// Why a transfer on `easy` ended with `result`, in plain words for a person ("cannot resolve
// example.com", "connection refused", "no answer in 15 s"), from libcurl's result code, its error
// buffer and what the handle knows. It names hosts and libcurl's own reasons, never a header, a
// credential or the body.
std::string FailureText(CURL* easy, CURLcode result, std::string_view errorBuffer,
                        const ExchangeLimits& limits);

// "redirect to http refused": the words for a redirect that the exchange may not follow, named
// by the scheme of where it led.
std::string RedirectRefusedText(std::string_view location);

// "no answer in 15 s": the words for a bound that ran out.
std::string NoAnswerText(std::chrono::milliseconds limit);

}  // namespace quillmere
