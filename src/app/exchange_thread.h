// SPDX-License-Identifier: MIT
#pragma once

#include "translate/engine.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quillmere {

// The one long-lived thread on which the translations' exchanges run, so that the window stays
// alive while one waits for the service. It owns its libcurl handles and converters, and libcurl's
// shared connections are only ever used from it, one exchange at a time.
class ExchangeThread {
 public:
  ExchangeThread();
  // Waits for the task in progress; a task still waiting is dropped. Ending while a task runs
  // happens only when the program ends, and ends that task's exchange (AbortExchanges).
  ~ExchangeThread();
  ExchangeThread(const ExchangeThread&) = delete;
  ExchangeThread& operator=(const ExchangeThread&) = delete;

  // Runs `exchange` on the thread and returns once it has ended, so that it stays synchronous
  // for its caller. On the GUI thread of a widget application the wait is a local event loop
  // that keeps the windows painting and closable and leaves the input queued until the exchange
  // has ended (WaitingEvents). Closing the window the user was in when the wait began ends the
  // exchange at once (CancelExchanges), or drops it when it has not begun; when the application
  // quits meanwhile, as closing its last window makes it do, the exchange is ended at once
  // (AbortExchanges) and every later one fails.
  void run(const std::function<void()>& exchange);
  // run, in the form the translator takes.
  ExchangeRunner runner();
  // Queues `task` behind what is already queued and returns at once.
  void post(std::function<void()> task);

 private:
  struct Completion;
  struct Task {
    std::function<void()> work;
    Completion* completion = nullptr;  // told once the task has ended, for a caller that waits
  };
  void enqueue(Task task);
  void work();
  void waitOnGuiThread(Completion& completion);
  void cancel(Completion& completion);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// Opens the connection to the service's endpoint on the exchange thread, so that the first
// translation finds it open instead of paying for name resolution, connecting and the TLS
// handshake. Call it once the window is shown. Silent on failure: the first translation then
// reports what is wrong. Nothing is done for the offline engine.
void WarmServiceConnection(ExchangeThread& exchanges, const TranslationSettings& settings);

}  // namespace quillmere
