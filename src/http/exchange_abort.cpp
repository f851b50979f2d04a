// SPDX-License-Identifier: MIT
#include "http/exchange_abort.h"

#include "http/http_request.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace quillmere {
namespace {

struct AbortState {
  std::atomic<bool> aborted{false};
  std::atomic<std::uint64_t> cancellations{0};  // how many cancel orders were given
  std::mutex mutex;
  std::vector<CURLM*> watched;
};

// The count of cancel orders when the calling thread's scope opened, while one is open.
thread_local std::optional<std::uint64_t> t_scopeStart;
// The count when the calling thread's exchange in progress began to be watched.
thread_local std::uint64_t t_exchangeStart = 0;

AbortState& state() {
  static AbortState instance;
  return instance;
}

}  // namespace

bool ExchangesAborted() {
  const AbortState& s = state();
  return s.aborted.load() || s.cancellations.load() != t_exchangeStart;
}

// The flag is raised before the watched handles are woken, and a handle is registered before its
// exchange first looks at the flag: either the exchange sees the flag, or its wait is woken.
void AbortAllExchanges() {
  AbortState& s = state();
  s.aborted.store(true);
  const std::lock_guard lock(s.mutex);
  for (CURLM* multi : s.watched) curl_multi_wakeup(multi);
}

// Counted under the lock that registers handles, so that an exchange either began before the
// order (and is woken) or counts it as given before it began.
void CancelExchangesInProgress() {
  AbortState& s = state();
  const std::lock_guard lock(s.mutex);
  ++s.cancellations;
  for (CURLM* multi : s.watched) curl_multi_wakeup(multi);
}

CancellableExchanges::CancellableExchanges() { t_scopeStart = state().cancellations.load(); }

CancellableExchanges::~CancellableExchanges() { t_scopeStart.reset(); }

AbortWatch::AbortWatch(CURLM* multi) : multi_(multi) {
  AbortState& s = state();
  const std::lock_guard lock(s.mutex);
  t_exchangeStart = t_scopeStart.value_or(s.cancellations.load());
  s.watched.push_back(multi_);
}

AbortWatch::~AbortWatch() {
  AbortState& s = state();
  const std::lock_guard lock(s.mutex);
  s.watched.erase(std::find(s.watched.begin(), s.watched.end(), multi_));
}

}  // namespace quillmere
