// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

namespace quillmere {

// The process-wide order to end every exchange: once given it holds for the rest of the process.
// An exchange in progress notices it through its multi handle, which the order wakes.
void AbortAllExchanges();
// The order to end the exchanges in progress (CancelExchanges).
void CancelExchangesInProgress();
// Whether the calling thread's latest exchange has been told to end, by either order.
bool ExchangesAborted();

// Registers a thread's multi handle for the time one exchange runs on it, so that the orders can
// wake it from its wait; the handle must outlive this object.
class AbortWatch {
 public:
  explicit AbortWatch(CURLM* multi);
  ~AbortWatch();
  AbortWatch(const AbortWatch&) = delete;
  AbortWatch& operator=(const AbortWatch&) = delete;

 private:
  CURLM* multi_;
};

}  // namespace quillmere
