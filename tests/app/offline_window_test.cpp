// SPDX-License-Identifier: MIT
// The window over the program's translator with the dictionary index the build compiles: the
// offline engine's answers, the identifiers made from them, and what the result box's tooltip
// says about the engine that answered.
#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/translation_cache.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "translate/engine.h"
#include "translate/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmere::test {
namespace {

std::string refusedEndpoint() {
  return "http://127.0.0.1:" + std::to_string(refusingPort()) + "/api/trans/vip/translate";
}

// The window set up as the program sets it up: the translator's exchanges on their own thread.
class OfflineWindowTest : public ::testing::Test {
 protected:
  void open(Engine engine, std::string endpoint) {
    window_.reset();
    ClearTranslationCache();
    QApplication::clipboard()->clear();
    translator_ =
        std::make_unique<Translator>(TranslationSettings{.engine = engine,
                                                         .endpoint = std::move(endpoint),
                                                         .appId = settings::kAppId,
                                                         .secretKey = settings::kSecretKey,
                                                         .indexPath = QUILLMERE_DICTIONARY_INDEX},
                                     exchanges_.runner());
    window_ = std::make_unique<MainWindow>([this](const SourceText& source, Text& translation,
                                                  Text& errorText, TranslationReport& report) {
      return translator_->Translate(source, translation, errorText, report);
    });
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    ClearTranslationCache();
  }

  // Chinese arrives from an input method, one committed character at a time; ASCII from keys.
  void type(const QString& text) {
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClicks(window_->编辑框_欲翻译文本, QString(c));
        continue;
      }
      QInputMethodEvent event;
      event.setCommitString(c);
      QApplication::sendEvent(window_->编辑框_欲翻译文本, &event);
    }
  }

  QString resultText() const { return window_->编辑框_翻译展示文本->toPlainText(); }
  QString resultToolTip() const { return window_->编辑框_翻译展示文本->toolTip(); }

  ExchangeThread exchanges_;
  std::unique_ptr<Translator> translator_;
  std::unique_ptr<MainWindow> window_;
};

// Under `offline` a live service is never asked; under `auto` the refused service gives way to
// the dictionary, and the tooltip keeps why.
TEST_F(OfflineWindowTest, TheDictionaryAnswersAndTheToolTipNamesIt) {
  FakeTranslationService service(settings::kAppId, settings::kSecretKey);
  const struct {
    Engine engine;
    std::string endpoint;
    QString toolTip;
  } cases[] = {
      {Engine::kOffline, service.endpoint(), QStringLiteral("离线词典")},
      {Engine::kAuto, refusedEndpoint(),
       QStringLiteral("离线词典（在线翻译失败：connection refused）")},
  };
  for (const auto& c : cases) {
    const std::string name(EngineName(c.engine));
    open(c.engine, c.endpoint);
    type(QStringLiteral("获取用户名"));
    EXPECT_EQ(resultText(), "get user name") << name;
    EXPECT_EQ(QApplication::clipboard()->text(), "get user name") << name;
    EXPECT_EQ(resultToolTip(), c.toolTip) << name;

    QTest::mouseClick(window_->按钮_小驼峰, Qt::LeftButton);
    EXPECT_EQ(resultText(), "getUserName") << name;
    EXPECT_EQ(QApplication::clipboard()->text(), "getUserName") << name;
  }
  EXPECT_TRUE(service.requests().empty());
}

// The dictionary reads the box as typed: full-width letters as ASCII, accented letters inside
// their word, a character code page 936 lacks as a character of its own ("?" in the translation).
TEST_F(OfflineWindowTest, TheDictionaryReadsTheBoxAsTyped) {
  const struct {
    QString typed;
    QString shown;
    QString upper;
  } cases[] = {
      {QStringLiteral("获取ＡＢＣ用户"), "get ABC user", "GETABCUSER"},
      {QStringLiteral("获取café列表"), QStringLiteral("get café list"),
       QStringLiteral("GETCAFéLIST")},
      {QStringLiteral("获取😀用户"), "get ? user", "GET?USER"},
  };
  for (const auto& c : cases) {
    open(Engine::kOffline, refusedEndpoint());
    type(c.typed);
    EXPECT_EQ(resultText(), c.shown) << c.typed.toStdString();
    QTest::mouseClick(window_->按钮_全大写, Qt::LeftButton);
    EXPECT_EQ(resultText(), c.upper) << c.typed.toStdString();
  }
}

// What the dictionary does not know fails as the unreachable service does, and nothing of the
// error text reaches the clipboard.
TEST_F(OfflineWindowTest, AnUnknownTextUnderAutoShowsTheServicesErrorText) {
  for (const QString& unknown : {QStringLiteral("xqzvbn"), QStringLiteral("犇骉")}) {
    open(Engine::kAuto, refusedEndpoint());
    type(unknown);
    EXPECT_EQ(resultText(), QStringLiteral("执行查询时发生错误！\n错误信息：访问服务器失败\n"
                                           "如果频繁出现此问题,请向作者反馈提交。"))
        << unknown.toStdString();
    EXPECT_EQ(resultToolTip(), QStringLiteral("翻译失败：connection refused"))
        << unknown.toStdString();
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("错误")))
        << unknown.toStdString();
  }
}

}  // namespace
}  // namespace quillmere::test
