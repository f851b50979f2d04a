// SPDX-License-Identifier: MIT
// The window on a real X server (an Xvfb of its own), driven the way the user drives it: keys and
// clicks go through the X server (xdotool), so that they reach the window through the window
// system's queue while a translation waits for the loopback service.
#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/naming_commands.h"
#include "app/settings_dialog.h"
#include "app/translation_cache.h"
#include "platform/code_page.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "translate/engine.h"
#include "translate/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace quillmere::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

bool g_haveXServer = false;

// Runs a program found on PATH to its end; true when it exits with 0.
bool runProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// xdotool with `arguments`, from another thread while this one goes on handling events, as the
// window runs while the user types. Returns once xdotool has sent everything.
bool xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  std::atomic<int> outcome{-1};
  std::thread runner([&] { outcome = runProgram(arguments) ? 1 : 0; });
  const bool ended = QTest::qWaitFor([&outcome] { return outcome.load() >= 0; }, 60000);
  runner.join();
  return ended && outcome.load() == 1;
}

// xdotool from the calling thread, which is not the GUI thread.
void xdotoolNow(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  EXPECT_TRUE(runProgram(arguments));
}

std::vector<std::string> moveTo(const QWidget* widget) {
  const QPoint at = widget->mapToGlobal(widget->rect().center());
  return {"mousemove", std::to_string(at.x()), std::to_string(at.y())};
}

std::vector<std::string> clickOn(const QWidget* widget) {
  std::vector<std::string> arguments = moveTo(widget);
  arguments.insert(arguments.end(), {"click", "1"});
  return arguments;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Sends the window manager's close request, WM_DELETE_WINDOW, to `window`, as the close box and
// Alt+F4 have the window manager do.
void requestClose(const QWidget* window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(connection), 0);
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  // A round trip: the server has sent the message on before the connection goes.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
}

// Runs `action` on another thread once `ready` holds, while the GUI thread waits.
class WhenReady {
 public:
  WhenReady(std::function<bool()> ready, std::function<void()> action)
      : thread_([ready = std::move(ready), action = std::move(action)] {
          for (int i = 0; i < 4000 && !ready(); ++i) std::this_thread::sleep_for(milliseconds(5));
          action();
        }) {}
  ~WhenReady() { thread_.join(); }

 private:
  std::thread thread_;
};

// A gate the service's answers wait at until the test opens it. The service's thread may still be
// leaving wait() when the test is done, so the handler shares the gate's ownership.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
  }
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

std::string translationOf(const std::string& query) { return "get " + query + " name"; }

class XSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_haveXServer) GTEST_SKIP() << "Xvfb is not installed";
    ClearTranslationCache();
    QApplication::clipboard()->setText(QStringLiteral("copied before"));
  }
  void TearDown() override {
    window.reset();
    ClearTranslationCache();
  }

  // The window as the program builds it: the translator's exchanges on an exchange thread.
  void openWindow(TranslationSettings settings) {
    translator.emplace(std::move(settings), exchanges.runner());
    window = std::make_unique<MainWindow>(
        [this](const Text& source, Text& translation, Text& errorText, TranslationReport& report) {
          return translator->Translate(source, translation, errorText, report);
        });
    QObject::connect(window->编辑框_翻译展示文本, &EditBox::contentChanged, window.get(),
                     [this] { resultWrites.push_back(window->编辑框_翻译展示文本->readText()); });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->编辑框_欲翻译文本->setFocus();
  }

  TranslationSettings serviceSettings(const std::string& endpoint,
                                      Engine engine = Engine::kService) {
    return {.engine = engine,
            .endpoint = endpoint,
            .appId = settings::kAppId,
            .secretKey = settings::kSecretKey,
            .indexPath = QUILLMERE_DICTIONARY_INDEX,
            .timeoutSeconds = 10};
  }

  FakeTranslationService service{settings::kAppId, settings::kSecretKey};
  ExchangeThread exchanges;
  std::optional<Translator> translator;
  std::unique_ptr<MainWindow> window;
  std::vector<Text> resultWrites;
};

// Answers each text after 50 to 200 ms.
void answerSlowly(FakeTranslationService& service) {
  service.answerWith([](const FakeTranslationService::Request& request) {
    thread_local std::mt19937 random(std::hash<std::thread::id>()(std::this_thread::get_id()));
    std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution(50, 200)(random)));
    return FakeTranslationService::successAnswer("en", "zh",
                                                 {{request.query, translationOf(request.query)}});
  });
}

TEST_F(XSessionTest, TextTypedWithoutPauseDuringSlowAnswersArrivesWholeAndInOrder) {
  answerSlowly(service);
  openWindow(serviceSettings(service.endpoint()));
  std::string typed;
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,";
  std::mt19937 random(21);
  for (int i = 0; i < 200; ++i) {
    typed += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
  }
  ASSERT_TRUE(xdotool({"type", "--delay", "0", typed}));

  EditBox* const source = window->编辑框_欲翻译文本;
  const auto lastQuery = [this] {
    const auto requests = service.requests();
    return requests.empty() ? std::string() : requests.back().query;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return lastQuery() == typed; }, 120000)) << lastQuery();
  QTest::qWait(300);
  EXPECT_EQ(source->readText(), typed);
  const auto requests = service.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().query, typed);
  // Each request is for the text as it stood after some key: a prefix of what was typed.
  for (const auto& request : requests) {
    EXPECT_EQ(typed.rfind(request.query, 0), 0u) << request.query;
  }
  EXPECT_EQ(window->编辑框_翻译展示文本->readText(), translationOf(typed));
}

TEST_F(XSessionTest, ClicksOnNamingButtonsDuringWaitsEachGiveTheirIdentifierInOrder) {
  answerSlowly(service);
  openWindow(serviceSettings(service.endpoint()));
  QPushButton* const buttons[] = {window->按钮_小驼峰, window->按钮_帕斯卡, window->按钮_下划线,
                                  window->按钮_全小写, window->按钮_全大写};
  const NamingStyle styles[] = {NamingStyle::kCamel, NamingStyle::kPascal, NamingStyle::kSnake,
                                NamingStyle::kLower, NamingStyle::kUpper};
  // Each step clicks into the source box (which selects its text), types a letter in place of
  // it, whose translation makes the window wait, and clicks a naming button during that wait;
  // then moves the pointer away, as the user does before the answer comes.
  std::vector<std::string> steps;
  std::vector<Text> expected;
  for (int i = 0; i < 20; ++i) {
    const std::string letter(1, static_cast<char>('a' + i));
    append(steps, clickOn(window->编辑框_欲翻译文本));
    append(steps, {"key", letter});
    append(steps, clickOn(buttons[i % 5]));
    append(steps, {"mousemove", "1", "1"});
    expected.push_back(translationOf(letter));
    expected.push_back(IdentifierInStyle(translationOf(letter), styles[i % 5]));
  }
  ASSERT_TRUE(xdotool(steps));
  EXPECT_TRUE(QTest::qWaitFor([&] { return resultWrites.size() >= expected.size(); }, 60000));
  QTest::qWait(300);
  EXPECT_EQ(resultWrites, expected);
  EXPECT_EQ(service.requests().size(), 20u);
}

class XClosingTest : public XSessionTest {
 protected:
  // The window closed by `close` while its translation waits for the service, under `auto` with
  // a dictionary that knows the text: the exchange ends at once rather than when the service's
  // time runs out, and nothing is shown or copied.
  void closeDuringWait(const std::function<void(MainWindow&)>& close) {
    const auto gate = std::make_shared<Gate>();
    service.answerWith([gate](const FakeTranslationService::Request& request) {
      gate->wait();
      return FakeTranslationService::successAnswer("zh", "en", {{request.query, "user"}});
    });
    openWindow(serviceSettings(service.endpoint(), Engine::kAuto));
    bool returned = false;
    {
      const WhenReady whileWaiting([this] { return service.requests().size() == 1; },
                                   [&] { close(*window); });
      QTimer::singleShot(0, window.get(), [this, &returned] {
        window->编辑框_欲翻译文本->insertPlainText(QStringLiteral("用户"));
        returned = true;
      });
      EXPECT_TRUE(QTest::qWaitFor([&] { return returned; }, 8000));
    }
    gate->open();
    EXPECT_TRUE(returned) << "the exchange did not end when the window closed";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(resultWrites, std::vector<Text>{});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied before"));
  }
};

TEST_F(XClosingTest, EscDuringAWaitClosesAtOnceAndNothingIsCopied) {
  closeDuringWait([](MainWindow&) { xdotoolNow({"key", "Escape"}); });
}

TEST_F(XClosingTest, ControlQDuringAWaitClosesAtOnceAndNothingIsCopied) {
  closeDuringWait([](MainWindow&) { xdotoolNow({"key", "ctrl+q"}); });
}

TEST_F(XClosingTest, TheCloseRequestDuringAWaitClosesAtOnceAndNothingIsCopied) {
  closeDuringWait([](MainWindow& window) { requestClose(&window); });
}

// Widget timers and the user's input wait with the handler that waits.
TEST_F(XSessionTest, DuringAWaitNoTimerOfAWidgetOrQTimerFiresAndNoInputArrives) {
  const auto gate = std::make_shared<Gate>();
  service.answerWith([gate](const FakeTranslationService::Request& request) {
    if (request.query == "a") gate->wait();
    return FakeTranslationService::successAnswer("en", "zh",
                                                 {{request.query, translationOf(request.query)}});
  });
  openWindow(serviceSettings(service.endpoint()));

  class TimedWidget : public QWidget {
   public:
    using QWidget::QWidget;
    std::atomic<int> fired{0};

   protected:
    void timerEvent(QTimerEvent*) override { ++fired; }
  };
  auto* const timed = new TimedWidget(window.get());
  timed->startTimer(5);
  QTimer repeating(window.get());
  std::atomic<int> timerFired{0};
  QObject::connect(&repeating, &QTimer::timeout, [&timerFired] { ++timerFired; });
  repeating.start(5);

  EditBox* const source = window->编辑框_欲翻译文本;
  struct Probe {
    int widgetTimers;
    int timers;
    Text source;
  };
  std::optional<Probe> duringWait;
  {
    const WhenReady whileWaiting(
        [this] { return service.requests().size() == 1; },
        [&] {
          const int widgetTimersBefore = timed->fired;
          const int timersBefore = timerFired;
          xdotoolNow({"key", "b"});
          std::this_thread::sleep_for(milliseconds(300));
          QMetaObject::invokeMethod(window.get(), [&, widgetTimersBefore, timersBefore] {
            duringWait = Probe{timed->fired - widgetTimersBefore, timerFired - timersBefore,
                               source->readText()};
          });
          std::this_thread::sleep_for(milliseconds(100));
          gate->open();
        });
    ASSERT_TRUE(xdotool({"key", "a"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->readText() == "ab"; }, 20000));
  }
  ASSERT_TRUE(duringWait.has_value());
  EXPECT_EQ(duringWait->widgetTimers, 0);
  EXPECT_EQ(duringWait->timers, 0);
  EXPECT_EQ(duringWait->source, "a");
  // Both keep running once the wait is over.
  const int widgetTimersAfter = timed->fired;
  const int timersAfter = timerFired;
  QTest::qWait(100);
  EXPECT_GT(timed->fired, widgetTimersAfter);
  EXPECT_GT(timerFired, timersAfter);
  EXPECT_EQ(window->编辑框_翻译展示文本->readText(), translationOf("ab"));
}

class XSettingsTest : public XSessionTest {
 protected:
  // The dialog as the window opens it, over the window's translator and exchange thread, with
  // the silent server as the service to test.
  SettingsDialog* openDialog(const std::string& endpoint) {
    SettingsSources sources;
    sources.filePath = directory.filePath(QStringLiteral("quillmere.conf"));
    sources.compiledIn = serviceSettings(endpoint, Engine::kAuto);
    auto* dialog = new SettingsDialog(sources, *translator, exchanges.runner(), window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    return dialog;
  }

  void closeDuringTest(const std::function<void(QWidget&)>& close) {
    ScriptedServer silent([](const RecordedRequest&) { return ScriptedReply{.answer = false}; });
    openWindow(serviceSettings(service.endpoint()));
    QPointer<SettingsDialog> dialog = openDialog(silent.url("/api/trans/vip/translate"));
    {
      const WhenReady whileWaiting([&silent] { return silent.requests().size() == 1; },
                                   [&] { close(*dialog); });
      ASSERT_TRUE(xdotool(clickOn(dialog->testButton)));
      EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 8000));
    }
    EXPECT_TRUE(dialog.isNull()) << "the dialog stayed while its test waited";
    EXPECT_TRUE(window->isVisible());
    // The exchange thread is free and later exchanges run: the window translates again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->编辑框_欲翻译文本->setFocus();
    ASSERT_TRUE(xdotool({"type", "--delay", "0", "user"}));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return GbkToUtf8(window->编辑框_翻译展示文本->readText()) == "用户"; }, 8000));
  }

  QTemporaryDir directory;
};

TEST_F(XSettingsTest, EscDuringTheTestClosesTheDialogAtOnce) {
  closeDuringTest([](QWidget&) { xdotoolNow({"key", "Escape"}); });
}

TEST_F(XSettingsTest, TheCloseRequestDuringTheTestClosesTheDialogAtOnce) {
  closeDuringTest([](QWidget& dialog) { requestClose(&dialog); });
}

// An X server of the test's own, on a display number it picks itself.
class Xvfb {
 public:
  Xvfb() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd",  "3",         "-screen",
                                          "0",    "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
      pid_ = -1;
      ::close(ready[0]);
      return;
    }
    std::string number;
    pollfd readable{ready[0], POLLIN, 0};
    char c = 0;
    while (::poll(&readable, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    ::close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool installed() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace
}  // namespace quillmere::test

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  int status = 0;
  {
    const quillmere::test::Xvfb server;
    if (server.installed() && server.display().empty()) {
      std::fprintf(stderr, "Xvfb did not start\n");
      return 1;
    }
    quillmere::test::g_haveXServer = server.installed();
    if (server.installed()) {
      setenv("DISPLAY", server.display().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    status = RUN_ALL_TESTS();
  }
  // Without the exit handlers: the leak checker of a sanitizer build would count what the X
  // platform's libraries keep for the life of the process.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
