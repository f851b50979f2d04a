// SPDX-License-Identifier: MIT
// What the user feels while a translation waits for a service that never answers: how soon the
// tool's window repaints after an expose event, and how soon the process has ended after Esc.
// The real window, set up as the tool sets it up, translates against a server on 127.0.0.1 that
// accepts and never answers. Events reach it from another thread, as from the window system.
// Exits with 1 when a measurement could not be made.
//
// The Esc figure is taken on the tool in a process of its own, which this program starts as
//   quillmere_waiting_window --tool <endpoint>
// with a pipe on descriptor 3 that says when to press Esc, and one on descriptor 4 on which the
// tool tells the time it pressed it; the process has ended when it can be waited for.

#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/translation_cache.h"
#include "silent_server.h"
#include "translate/settings.h"
#include "translate/translator.h"
#include "unique_fd.h"

#include <QApplication>
#include <QExposeEvent>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kExposes = 50;
constexpr int kClosings = 10;
constexpr double kRepaintGoalMs = 50;
constexpr double kEscapeGoalMs = 100;
constexpr int kPressFd = 3;
constexpr int kTimeFd = 4;
// Far beyond any goal: a measurement that takes this long has failed.
constexpr milliseconds kGiveUp{30000};

double msSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

bool waitUntil(const std::function<bool()>& ready) {
  const Clock::time_point deadline = Clock::now() + kGiveUp;
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// The tool's window over the real translation, its exchanges on `exchanges`, as the tool's main
// builds it.
std::unique_ptr<MainWindow> toolWindow(ExchangeThread& exchanges, const std::string& endpoint) {
  return std::make_unique<MainWindow>([&exchanges, endpoint](const Text& source, Text& translation,
                                                             Text& errorText,
                                                             TranslationReport& report) {
    bool translated = false;
    exchanges.run([&] {
      translated = TranslateText(source, translation, errorText,
                                 {endpoint, settings::kAppId, settings::kSecretKey}, &report);
    });
    return translated;
  });
}

// Shows the window and waits until it is the active one, as it is when the user types into it:
// keys, Esc among them, go to the active window. False when it never becomes active.
bool showActive(MainWindow& window) {
  window.show();
  const Clock::time_point deadline = Clock::now() + kGiveUp;
  while (!window.isActiveWindow() && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return window.isActiveWindow();
}

// Types one character into the source box once the event loop runs: its translation starts the
// wait.
void typeOnceRunning(MainWindow& window) {
  QTimer::singleShot(0, &window, [&window] { window.编辑框_欲翻译文本->insertPlainText("a"); });
}

// Key events name the keyboard they came from; the first one made sets up the application's
// keyboard device, which has to happen on the GUI thread.
void setUpKeyboard() { QInputDevice::primaryKeyboard(); }

void pressEscape(MainWindow& window) {
  QCoreApplication::postEvent(window.编辑框_欲翻译文本,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count() const { return count_.load(); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  std::atomic<int> count_ = 0;
};

// Milliseconds from posting an expose event of the whole window, whose content is all to be
// redrawn, to the end of its handling, for each expose during one wait; empty when the window
// never waited or an expose did not repaint. (An expose of content that has not changed only
// copies the window's backing store to the screen, which is quicker still.)
std::vector<double> repaintLatencies(const SilentServer& server) {
  ExchangeThread exchanges;
  const std::unique_ptr<MainWindow> window = toolWindow(exchanges, server.url());
  if (!showActive(*window)) return {};
  QWindow* const native = window->windowHandle();
  const PaintCounter paints(window.get());
  setUpKeyboard();
  std::vector<double> latencies;
  std::thread driver([&] {
    if (!waitUntil([&server] { return server.requestsWaiting() > 0; })) return pressEscape(*window);
    for (int i = 0; i < kExposes; ++i) {
      std::atomic<bool> handled = false;
      Clock::time_point end;
      const int paintsBefore = paints.count();
      QMetaObject::invokeMethod(window.get(), [&window] { window->update(); });
      const Clock::time_point start = Clock::now();
      QCoreApplication::postEvent(native, new QExposeEvent(QRect(QPoint(), window->size())));
      // Handled in turn after the expose, so it runs once the repaint is done.
      QMetaObject::invokeMethod(window.get(), [&] {
        end = Clock::now();
        handled = true;
      });
      if (!waitUntil([&handled] { return handled.load(); }) || paints.count() == paintsBefore) {
        latencies.clear();
        break;
      }
      latencies.push_back(msSince(start, end));
      std::this_thread::sleep_for(milliseconds(10));
    }
    pressEscape(*window);
  });
  typeOnceRunning(*window);
  QApplication::exec();
  driver.join();
  return latencies;
}

bool readAll(int fd, void* data, std::size_t size) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, static_cast<int>(kGiveUp.count())) == 1 &&
         ::read(fd, data, size) == static_cast<ssize_t>(size);
}

// Milliseconds from the tool's pressing Esc during a wait to its process having ended.
std::optional<double> escapeToEnd(const SilentServer& server, const char* self) {
  int press[2];
  int time[2];
  if (::pipe2(press, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(time, O_CLOEXEC) != 0) return std::nullopt;
  const UniqueFd pressRead(press[0]), pressWrite(press[1]), timeRead(time[0]), timeWrite(time[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pressRead.get(), kPressFd);
  posix_spawn_file_actions_adddup2(&actions, timeWrite.get(), kTimeFd);
  const std::string endpoint = server.url();
  char* const argv[] = {const_cast<char*>(self), const_cast<char*>("--tool"),
                        const_cast<char*>(endpoint.c_str()), nullptr};
  const std::size_t waitingBefore = server.requestsWaiting();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  // Readable once the process has ended; glibc 2.36 has no C++ declaration of pidfd_open.
  const UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

  std::int64_t pressedAt = 0;
  pollfd exited{ended.get(), POLLIN, 0};
  const bool measured = ended.valid() &&
                        waitUntil([&] { return server.requestsWaiting() > waitingBefore; }) &&
                        ::write(pressWrite.get(), "x", 1) == 1 &&
                        readAll(timeRead.get(), &pressedAt, sizeof pressedAt) &&
                        ::poll(&exited, 1, static_cast<int>(kGiveUp.count())) == 1;
  const Clock::time_point endedAt = Clock::now();
  if (!measured) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!measured || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return msSince(Clock::time_point(Clock::duration(pressedAt)), endedAt);
}

// The tool as its main runs it, but translating against `endpoint`; presses Esc when told to.
int runTool(int argc, char* argv[], const std::string& endpoint) {
  QApplication application(argc, argv);
  RegisterCacheCleanUp();
  InitializeTranslation();
  ExchangeThread exchanges;
  const std::unique_ptr<MainWindow> window = toolWindow(exchanges, endpoint);
  if (!showActive(*window)) return 1;
  setUpKeyboard();
  std::thread presser([&window] {
    char go = 0;
    if (::read(kPressFd, &go, 1) != 1) return;
    const std::int64_t now = Clock::now().time_since_epoch().count();
    if (::write(kTimeFd, &now, sizeof now) == sizeof now) pressEscape(*window);
  });
  typeOnceRunning(*window);
  const int status = QApplication::exec();
  presser.join();
  return status;
}

void printRow(const char* label, std::vector<double> ms, double goalMs) {
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double worst = ms.back();
  std::printf("  %-44s %8.2f ms %8.2f ms   goal <= %.0f ms  %s\n", label, median, worst, goalMs,
              worst <= goalMs ? "met" : "NOT MET");
}

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::strcmp(argv[1], "--tool") == 0) {
    return quillmere::runTool(argc, argv, argv[2]);
  }
  const auto server = quillmere::SilentServer::start();
  if (!server) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::vector<double> repaints;
  {
    const QApplication application(argc, argv);
    repaints = quillmere::repaintLatencies(*server);
  }
  std::vector<double> escapes;
  for (int i = 0; i < quillmere::kClosings; ++i) {
    if (const auto ms = quillmere::escapeToEnd(*server, argv[0])) escapes.push_back(*ms);
  }
  if (repaints.empty() || escapes.size() != quillmere::kClosings) {
    std::fprintf(stderr, "the window could not be measured: %zu exposes, %zu closings\n",
                 repaints.size(), escapes.size());
    return 1;
  }
  std::printf(
      "\nThe window while a translation waits for a silent server (%s platform)\n"
      "  %-44s %11s %11s\n",
      qgetenv("QT_QPA_PLATFORM").constData(), "", "median", "worst");
  quillmere::printRow("repaint after an expose event", repaints, quillmere::kRepaintGoalMs);
  quillmere::printRow("Esc to the end of the process", escapes, quillmere::kEscapeGoalMs);
  return 0;
}
