// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace quillmere {

// The bounds of one exchange.
struct ExchangeLimits {
  std::chrono::milliseconds connect;  // resolving and connecting, proxy and TLS handshakes included
  std::chrono::milliseconds idle;     // sending or receiving without progress
  std::chrono::milliseconds total;    // the whole exchange, however it progresses
};

}  // namespace quillmere
