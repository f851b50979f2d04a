// SPDX-License-Identifier: MIT
#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/translation_cache.h"
#include "app/translation_triggers.h"
#include "http/http_request.h"
#include "platform/code_page.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "translate/settings.h"
#include "translate/translator.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::test {
namespace {

using std::chrono::milliseconds;

constexpr char kPath[] = "/api/trans/vip/translate";

// The window over the real translation request, its exchanges on an exchange thread as in the
// program.
std::unique_ptr<MainWindow> openWindow(ExchangeThread& exchanges, const std::string& endpoint,
                                       int timeoutSeconds = 0) {
  auto window = std::make_unique<MainWindow>([&exchanges, endpoint, timeoutSeconds](
                                                 const Text& source, Text& translation,
                                                 Text& errorText, TranslationReport& report) {
    bool translated = false;
    exchanges.run([&] {
      translated = TranslateText(source, translation, errorText,
                                 {endpoint, settings::kAppId, settings::kSecretKey, timeoutSeconds},
                                 &report);
    });
    return translated;
  });
  window->show();
  return window;
}

// Runs `action` on the GUI thread once `ready` holds, as input from the user or the window
// system arrives while the GUI thread waits for an exchange.
class WhenReady {
 public:
  WhenReady(std::function<bool()> ready, std::function<void()> action)
      : thread_([ready = std::move(ready), action = std::move(action)] {
          for (int i = 0; i < 2000 && !ready(); ++i) std::this_thread::sleep_for(milliseconds(5));
          QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
        }) {}
  ~WhenReady() { thread_.join(); }

 private:
  std::thread thread_;
};

// Counts the paint events a widget receives while `waiting` holds.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* widget, const std::atomic<bool>& waiting) : waiting_(waiting) {
    widget->installEventFilter(this);
  }
  int paintsWhileWaiting() const { return paints_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && waiting_) ++paints_;
    return false;
  }

 private:
  const std::atomic<bool>& waiting_;
  int paints_ = 0;
};

ScriptedReply translationReply(const std::string& source, const std::string& translation) {
  return httpReply(200, "Content-Type: application/json\r\n",
                   FakeTranslationService::successAnswer("en", "zh", {{source, translation}}));
}

class WaitingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTranslationCache(); }
  void TearDown() override { ClearTranslationCache(); }
};

// Keys and clicks made during the wait stay in the window system's queue, which the offscreen
// platform's test input does not go through: x_session_test.cpp drives them on an X server.
TEST_F(WaitingWindowTest, PaintsWhileTheServiceIsSilentAndReportsTheFailureOnceItGivesUp) {
  ScriptedServer server([](const RecordedRequest&) { return ScriptedReply{.answer = false}; });
  ExchangeThread exchanges;
  std::unique_ptr<MainWindow> window = openWindow(exchanges, server.url(kPath), 1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EditBox* const result = window->编辑框_翻译展示文本;
  std::vector<Text> resultWrites;
  QObject::connect(result, &EditBox::contentChanged, window.get(),
                   [&] { resultWrites.push_back(result->readText()); });

  std::atomic<bool> waiting{false};
  const PaintCounter paints(result->viewport(), waiting);
  const WhenReady whileWaiting([&server] { return server.requests().size() == 1; },
                               [&] {
                                 waiting = true;
                                 result->viewport()->update();
                               });
  QTest::keyClicks(window->编辑框_欲翻译文本, QStringLiteral("a"));  // returns when it gives up
  waiting = false;

  EXPECT_GT(paints.paintsWhileWaiting(), 0);
  ASSERT_EQ(resultWrites, std::vector<Text>{QueryErrorText(Utf8ToGbk("访问服务器失败"))});
  EXPECT_TRUE(result->toolTip().startsWith(QStringLiteral("翻译失败：")))
      << result->toolTip().toStdString();
}

// Under `auto` the dictionary knows the text, but the user closed the window while the service
// kept silent: the exchange ends at once, and no engine's answer is shown or copied.
TEST_F(WaitingWindowTest, ClosingTheWindowDuringAWaitEndsItsExchangeAndNothingIsCopied) {
  std::atomic<int> served{0};
  ScriptedServer server([&served](const RecordedRequest&) {
    return ++served == 1 ? ScriptedReply{.answer = false} : httpReply(200, {}, "ok");
  });
  ExchangeThread exchanges;
  Translator translator({.engine = Engine::kAuto,
                         .endpoint = server.url(kPath),
                         .appId = settings::kAppId,
                         .secretKey = settings::kSecretKey,
                         .indexPath = QUILLMERE_DICTIONARY_INDEX,
                         .timeoutSeconds = 30},
                        exchanges.runner());
  MainWindow window([&translator](const Text& source, Text& translation, Text& errorText,
                                  TranslationReport& report) {
    return translator.Translate(source, translation, errorText, report);
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QApplication::clipboard()->setText(QStringLiteral("copied before"));
  const Text shownBefore = window.编辑框_翻译展示文本->readText();

  {
    const WhenReady whileWaiting([&server] { return server.requests().size() == 1; },
                                 [&window] { window.close(); });
    const auto start = std::chrono::steady_clock::now();
    window.编辑框_欲翻译文本->insertPlainText(QStringLiteral("用户"));
    // Well before the exchange's own 30 s: the close ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.编辑框_翻译展示文本->readText(), shownBefore);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied before"));

  // The program goes on: later exchanges run.
  exchanges.run([&] { EXPECT_EQ(HttpRequest({.url = server.url("/later")}), (Bytes{'o', 'k'})); });
  EXPECT_EQ(server.requests().size(), 2u);
}

TranslationSettings settingsFor(Engine engine, const std::string& endpoint) {
  TranslationSettings settings;
  settings.engine = engine;
  settings.endpoint = endpoint;
  return settings;
}

TEST_F(WaitingWindowTest, TheFirstTranslationReusesTheConnectionOpenedAtStartUp) {
  for (const Engine engine : {Engine::kAuto, Engine::kService, Engine::kOffline}) {
    SCOPED_TRACE(static_cast<int>(engine));
    ClearTranslationCache();
    ScriptedServer server([](const RecordedRequest& request) {
      return request.method() == "POST" ? translationReply("a", "A") : httpReply(200);
    });
    ExchangeThread exchanges;
    std::unique_ptr<MainWindow> window = openWindow(exchanges, server.url(kPath));
    WarmServiceConnection(exchanges, settingsFor(engine, server.url(kPath)));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClicks(window->编辑框_欲翻译文本, QStringLiteral("a"));
    EXPECT_EQ(window->编辑框_翻译展示文本->readText(), "A");
    std::vector<std::string> methods;
    for (const RecordedRequest& request : server.requests()) methods.push_back(request.method());
    const std::vector<std::string> expected = engine == Engine::kOffline
                                                  ? std::vector<std::string>{"POST"}
                                                  : std::vector<std::string>{"HEAD", "POST"};
    EXPECT_EQ(methods, expected);
    EXPECT_EQ(server.acceptedConnections(), 1);
  }
}

TEST_F(WaitingWindowTest, AWarmUpThatFailsSaysNothingAndTheTranslationReportsAsBefore) {
  const std::string endpoint =
      "http://127.0.0.1:" + std::to_string(refusingPort()) + std::string(kPath);
  ExchangeThread exchanges;
  std::unique_ptr<MainWindow> window = openWindow(exchanges, endpoint);
  ::testing::internal::CaptureStderr();
  WarmServiceConnection(exchanges, settingsFor(Engine::kAuto, endpoint));
  exchanges.run([] {});  // behind the warm-up
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(window->编辑框_翻译展示文本->toolTip(), "");

  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClicks(window->编辑框_欲翻译文本, QStringLiteral("a"));
  EXPECT_EQ(window->编辑框_翻译展示文本->readText(), QueryErrorText(Utf8ToGbk("访问服务器失败")));
}

using CloseAction = void (*)(MainWindow& window);

void pressEscape(MainWindow& window) { QTest::keyClick(window.编辑框_欲翻译文本, Qt::Key_Escape); }
void pressControlQ(MainWindow& window) {
  QTest::keyClick(window.编辑框_欲翻译文本, Qt::Key_Q, Qt::ControlModifier);
}
// The window manager's close, as the close box gives it too.
void closeFromWindowManager(MainWindow& window) { window.windowHandle()->close(); }

// The program's course in a process of its own: the event loop runs until the window is
// closed during an exchange that the server never answers. Ends the process with 0 when the
// exchange ended because of the close, and the loop and the exchange thread with it.
[[noreturn]] void closeDuringASilentExchange(CloseAction close) {
  ScriptedServer server([](const RecordedRequest&) { return ScriptedReply{.answer = false}; });
  bool ended = false;
  {
    ExchangeThread exchanges;
    std::unique_ptr<MainWindow> window = openWindow(exchanges, server.url(kPath));
    if (!QTest::qWaitForWindowActive(window.get())) std::_Exit(2);
    QApplication::setQuitOnLastWindowClosed(true);
    const WhenReady whileWaiting([&server] { return server.requests().size() == 1; },
                                 [&window, close] { close(*window); });
    QTimer::singleShot(0, window.get(), [&window] {
      QTest::keyClicks(window->编辑框_欲翻译文本, QStringLiteral("a"));
    });
    QApplication::exec();
    const QString toolTip = window->编辑框_翻译展示文本->toolTip();
    std::fprintf(stderr, "visible %d, tool tip %s\n", window->isVisible(),
                 toolTip.toStdString().c_str());
    ended = !window->isVisible() && toolTip == QStringLiteral("翻译失败：cancelled");
  }
  // Without the exit handlers: the test program's application object outlives every test, and
  // the leak checker of a sanitizer build would count the font caches it still holds.
  std::fflush(stderr);
  std::_Exit(ended ? 0 : 1);
}

TEST(WaitingWindowDeathTest, ClosingTheWindowDuringAnExchangeEndsTheExchangeAndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const CloseAction close : {pressEscape, pressControlQ, closeFromWindowManager}) {
    EXPECT_EXIT(closeDuringASilentExchange(close), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace quillmere::test
