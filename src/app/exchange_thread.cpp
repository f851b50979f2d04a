// SPDX-License-Identifier: MIT
#include "app/exchange_thread.h"

#include "app/held_input.h"
#include "http/http_request.h"
#include "translate/translator.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <utility>

namespace quillmere {
namespace {

// Connecting takes milliseconds where the service can be reached at all; a warm-up that takes
// longer would only hold back the first translation queued behind it.
constexpr int kWarmUpSeconds = 3;

// Only a widget application has windows to keep alive.
bool onGuiThread() {
  const auto* application = qobject_cast<const QApplication*>(QCoreApplication::instance());
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace

struct ExchangeThread::Completion {
  bool done = false;           // guarded by the thread's mutex, as is `loop`
  QEventLoop* loop = nullptr;  // the waiting loop to wake, while one waits
  std::condition_variable ended;
};

ExchangeThread::ExchangeThread() : thread_([this] { work(); }) {}

ExchangeThread::~ExchangeThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
    if (busy_) AbortExchanges();
  }
  wake_.notify_all();
  thread_.join();
}

void ExchangeThread::post(std::function<void()> task) { enqueue({std::move(task)}); }

void ExchangeThread::enqueue(Task task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void ExchangeThread::run(const std::function<void()>& exchange) {
  Completion completion;
  enqueue({[&exchange] { exchange(); }, &completion});
  if (onGuiThread()) waitOnGuiThread(completion);
  std::unique_lock lock(mutex_);
  completion.ended.wait(lock, [&completion] { return completion.done; });
}

ExchangeRunner ExchangeThread::runner() {
  return [this](const std::function<void()>& exchange) { run(exchange); };
}

void ExchangeThread::waitOnGuiThread(Completion& completion) {
  const HeldInput held;
  QEventLoop loop;
  {
    const std::lock_guard lock(mutex_);
    if (completion.done) return;
    completion.loop = &loop;
  }
  loop.exec();
  const std::lock_guard lock(mutex_);
  completion.loop = nullptr;
  // The loop also ends when the application quits, as it does when its window is closed (close
  // box, window manager, a close key): the exchange then ends at once, and the program with it.
  if (!completion.done) AbortExchanges();
}

void ExchangeThread::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
    }
    task.work();
    const std::lock_guard lock(mutex_);
    // No longer busy by the time a waiting caller goes on, which may end this thread.
    busy_ = false;
    if (task.completion == nullptr) continue;
    task.completion->done = true;
    if (task.completion->loop != nullptr) {
      QMetaObject::invokeMethod(task.completion->loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    task.completion->ended.notify_all();
  }
}

void WarmServiceConnection(ExchangeThread& exchanges, const TranslationSettings& settings) {
  if (settings.engine == Engine::kOffline || settings.endpoint.empty()) return;
  const int seconds = settings.timeoutSeconds > 0
                          ? std::min(settings.timeoutSeconds, kWarmUpSeconds)
                          : kWarmUpSeconds;
  exchanges.post([endpoint = settings.endpoint, caFile = settings.caFile, seconds] {
    WarmConnection(endpoint, seconds, caFile);
  });
}

}  // namespace quillmere
