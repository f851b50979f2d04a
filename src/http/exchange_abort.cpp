// SPDX-License-Identifier: MIT
#include "http/exchange_abort.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace quillmere {
namespace {

struct AbortState {
  std::atomic<bool> aborted{false};
  std::mutex mutex;
  std::vector<CURLM*> watched;
};

AbortState& state() {
  static AbortState instance;
  return instance;
}

}  // namespace

bool ExchangesAborted() { return state().aborted.load(); }

// The flag is raised before the watched handles are woken, and a handle is registered before its
// exchange first looks at the flag: either the exchange sees the flag, or its wait is woken.
void AbortAllExchanges() {
  AbortState& s = state();
  s.aborted.store(true);
  const std::lock_guard lock(s.mutex);
  for (CURLM* multi : s.watched) curl_multi_wakeup(multi);
}

AbortWatch::AbortWatch(CURLM* multi) : multi_(multi) {
  AbortState& s = state();
  const std::lock_guard lock(s.mutex);
  s.watched.push_back(multi_);
}

AbortWatch::~AbortWatch() {
  AbortState& s = state();
  const std::lock_guard lock(s.mutex);
  s.watched.erase(std::find(s.watched.begin(), s.watched.end(), multi_));
}

}  // namespace quillmere
