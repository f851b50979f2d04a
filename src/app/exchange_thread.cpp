// SPDX-License-Identifier: MIT
#include "app/exchange_thread.h"

#include "app/waiting_events.h"
#include "http/http_request.h"
#include "translate/translator.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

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

// The window the user is in when a wait begins: the one the exchange is for.
QWidget* windowWaitingFor() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Ends `loop` when `window` is closed (hidden by the program, not by the window system, as on
// minimising it) or destroyed.
class ClosingEndsWait : public QObject {
 public:
  ClosingEndsWait(QWidget* window, QEventLoop& loop) : window_(window), loop_(loop) {
    if (window_ == nullptr) return;
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { end(); });
  }
  ~ClosingEndsWait() override {
    if (window_ != nullptr) window_->removeEventFilter(this);
  }
  ClosingEndsWait(const ClosingEndsWait&) = delete;
  ClosingEndsWait& operator=(const ClosingEndsWait&) = delete;

  bool closed() const { return closed_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous()) end();
    return false;
  }

 private:
  void end() {
    closed_ = true;
    loop_.quit();
  }

  QPointer<QWidget> window_;
  QEventLoop& loop_;
  bool closed_ = false;
};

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
  QEventLoop loop;
  const ClosingEndsWait closing(windowWaitingFor(), loop);
  // Acts at once on a close key or close request that came before the wait began.
  const WaitingEvents waiting;
  {
    const std::lock_guard lock(mutex_);
    if (completion.done) return;
    completion.loop = &loop;
  }
  if (!closing.closed()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  const std::lock_guard lock(mutex_);
  completion.loop = nullptr;
  if (completion.done) return;
  if (closing.closed()) {
    // The user closed the window the exchange was for: it ends at once, the program goes on.
    cancel(completion);
  } else {
    // The loop also ends when the application quits: the exchange ends at once, and the
    // program with it.
    AbortExchanges();
  }
}

// Called with the mutex held. A task not yet begun is dropped; one in progress is ended.
void ExchangeThread::cancel(Completion& completion) {
  const auto queued = std::find_if(tasks_.begin(), tasks_.end(), [&completion](const Task& task) {
    return task.completion == &completion;
  });
  if (queued == tasks_.end()) {
    CancelExchanges();
    return;
  }
  tasks_.erase(queued);
  completion.done = true;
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
    {
      const CancellableExchanges cancellable;
      task.work();
    }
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
