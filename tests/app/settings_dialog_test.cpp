// SPDX-License-Identifier: MIT
#include "app/settings_dialog.h"

#include "app/main_window.h"
#include "app/translation_cache.h"
#include "platform/code_page.h"
#include "settings_fixture.h"
#include "support/fake_translation_service.h"
#include "support/scripted_server.h"
#include "translate/settings.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillmere::test {
namespace {

// The dialog over a settings file in a temporary folder. The compiled-in settings point at a fake
// service that accepts settings::kAppId and settings::kSecretKey.
class SettingsDialogTest : public ::testing::Test {
 protected:
  SettingsDialogTest() {
    // Nothing is written here. Several tests check that the file still does not exist after a
    // refused save, a test run or a cancel.
    sources_.filePath = config_.filePath("quillmere/quillmere.conf");
    sources_.compiledIn = {.engine = Engine::kService,
                           .endpoint = service_.endpoint(),
                           .appId = settings::kAppId,
                           .secretKey = settings::kSecretKey};
  }

  // The dialog as the window opens it, over the process's translator.
  std::unique_ptr<SettingsDialog> open() {
    // The translator first gets the settings as resolved from all sources, so the dialog and the
    // translator start from the same values.
    translator_.setSettings(ResolveSettings(sources_).settings);
    auto dialog = std::make_unique<SettingsDialog>(sources_, translator_, ExchangeRunner{});
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }

  // Replaces the field's text the way a user does: keys for ASCII, an input method for the rest.
  static void enter(QLineEdit* field, const QString& text) {
    // Ctrl+A then Delete empties the field before the new text is typed.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QChar c : text) {
      // ASCII goes through key clicks; anything else is committed with an input method event,
      // since key clicks cannot type it.
      if (c.unicode() < 0x80) {
        QTest::keyClicks(field, QString(c));
        continue;
      }
      QInputMethodEvent event;
      event.setCommitString(c);
      QApplication::sendEvent(field, &event);
    }
  }

  // Every message is checked for the secret marker, so a secret key typed into the dialog must
  // never show in it.
  static QString runTest(SettingsDialog& dialog) {
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    const QString message = dialog.message->text();
    EXPECT_FALSE(message.contains(kSecretMarker)) << message.toStdString();
    return message;
  }

  static void save(SettingsDialog& dialog) {
    QTest::mouseClick(dialog.buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
  }

  // An endpoint on the local machine at refusingPort(), for a service that cannot be reached.
  static QString unreachable() {
    return QString("http://127.0.0.1:%1/api/trans/vip/translate").arg(refusingPort());
  }

  QTemporaryDir config_;
  FakeTranslationService service_{settings::kAppId, settings::kSecretKey};
  SettingsSources sources_;
  // The translator starts from default settings; open() and the tests set them before use.
  Translator translator_{{}};
};

// Each field shows the value from the strongest source that gives one. The option's "auto" beats
// the file's "offline", the variable's endpoint is used, the file's app id comes next, and the
// secret key falls back to the compiled-in one. Fields set by an option or variable are greyed out
// and listed in the note.
TEST_F(SettingsDialogTest, ShowsTheSettingsThatApplyAndGreysThoseTheProcessWasGiven) {
  WriteFile(sources_.filePath, "app_id=file-id\nengine=offline\n");
  sources_.environment.endpoint = "https://variable.example/t";
  sources_.options.engine = "auto";
  sources_.environment.index = "/from/variable/../quillmere.idx";
  const auto dialog = open();

  EXPECT_EQ(dialog->engineBox->currentData().toString(), "auto");
  EXPECT_FALSE(dialog->engineBox->isEnabled());
  EXPECT_EQ(dialog->endpointEdit->text(), "https://variable.example/t");
  EXPECT_FALSE(dialog->endpointEdit->isEnabled());
  EXPECT_EQ(dialog->appIdEdit->text(), "file-id");
  EXPECT_TRUE(dialog->appIdEdit->isEnabled());
  EXPECT_EQ(dialog->secretKeyEdit->text(), settings::kSecretKey);
  EXPECT_EQ(dialog->secretKeyEdit->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dialog->overrideNote->isVisible());
  EXPECT_TRUE(dialog->overrideNote->text().contains("--engine"));
  EXPECT_TRUE(dialog->overrideNote->text().contains("QUILLMERE_ENDPOINT"));
  EXPECT_TRUE(dialog->overrideNote->text().contains("QUILLMERE_INDEX"));
  // The index path is shown with its ".." step resolved: "/from/variable/../quillmere.idx" gives
  // "/from/quillmere.idx".
  EXPECT_EQ(dialog->indexEdit->text(), "/from/quillmere.idx");
  EXPECT_FALSE(dialog->indexEdit->isEnabled());
  EXPECT_FALSE(dialog->fileProblem->isVisible());
  EXPECT_EQ(dialog->testButton->text(), "测试");
}

TEST_F(SettingsDialogTest, TheTestButtonTranslatesWithTheValuesInTheDialogNotTheSavedOnes) {
  const auto dialog = open();
  // The untouched dialog points at service_ with the right credentials, so the test succeeds with
  // one well-signed request.
  const QString success = runTest(*dialog);
  EXPECT_TRUE(success.startsWith("测试成功：hello → 你好")) << success.toStdString();
  EXPECT_TRUE(success.contains("在线翻译服务")) << success.toStdString();
  ASSERT_EQ(service_.requests().size(), 1u);
  EXPECT_TRUE(service_.requests()[0].problems.empty());

  // The marker as secret key spoils the signature. service_ records "bad signature" and its error
  // 54001 appears in the message.
  enter(dialog->secretKeyEdit, kSecretMarker);
  const QString refused = runTest(*dialog);
  EXPECT_TRUE(refused.startsWith("测试失败：")) << refused.toStdString();
  EXPECT_TRUE(refused.contains("54001")) << refused.toStdString();
  ASSERT_EQ(service_.requests().size(), 2u);
  EXPECT_EQ(service_.requests()[1].problems, std::vector<std::string>{"bad signature"});

  enter(dialog->secretKeyEdit, settings::kSecretKey);
  // The refused endpoint gets no request at all, so service_ still counts two. The message carries
  // more than its prefix, which means a reason is given.
  enter(dialog->endpointEdit, unreachable());
  const QString unreached = runTest(*dialog);
  EXPECT_TRUE(unreached.startsWith("测试失败：")) << unreached.toStdString();
  EXPECT_GT(unreached.size(), QString("测试失败：").size());
  EXPECT_EQ(service_.requests().size(), 2u);

  // Nothing of it was saved or reached the process's translator.
  EXPECT_FALSE(QFile::exists(sources_.filePath));
  // The translator still holds the compiled-in values, since testing never applies the dialog's
  // values.
  EXPECT_EQ(translator_.settings().endpoint, service_.endpoint());
  EXPECT_EQ(translator_.settings().secretKey, settings::kSecretKey);
}

// The runner keeps the window going, so the user can press Esc or close the dialog while the
// test's exchange waits: the dialog goes at once, which ends that exchange, and is closed for
// good once the test returns, with nothing reported.
TEST_F(SettingsDialogTest, ClosingTheDialogDuringTheTestHidesItAtOnceAndClosesItAfterwards) {
  using Close = void (*)(SettingsDialog & dialog);
  // The two ways a user can close the dialog: the Escape key and close().
  const Close closes[] = {[](SettingsDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
                          [](SettingsDialog& dialog) { dialog.close(); }};
  for (const Close close : closes) {
    SettingsDialog* dialog = nullptr;
    int exchanges = 0;
    bool visibleOnceClosed = true;
    // The runner stands in for the exchange thread. It checks that the buttons are disabled while
    // the test waits, closes the dialog, records whether it is still visible, and only then runs
    // the exchange.
    const ExchangeRunner runner = [&](const std::function<void()>& exchange) {
      ++exchanges;
      EXPECT_FALSE(dialog->buttons->isEnabled());
      EXPECT_FALSE(dialog->testButton->isEnabled());
      close(*dialog);
      visibleOnceClosed = dialog->isVisible();
      exchange();
    };
    SettingsDialog opened(sources_, translator_, runner);
    dialog = &opened;
    QSignalSpy rejected(&opened, &QDialog::rejected);
    opened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened));
    QTest::mouseClick(opened.testButton, Qt::LeftButton);
    // One exchange ran, the dialog hid at once and was rejected once. The message still reads as
    // in progress because no result was reported after the close.
    EXPECT_EQ(exchanges, 1);
    EXPECT_FALSE(visibleOnceClosed);
    EXPECT_FALSE(opened.isVisible());
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(opened.message->text(), "正在测试……");
  }
}

// The button tests the service: under `auto` the dictionary, which knows "hello", never answers
// for a service that refuses or cannot be reached.
TEST_F(SettingsDialogTest, UnderAutoTheTestReportsTheServicesOwnResult) {
  // Under auto with the built dictionary, which knows "hello", a dictionary answer could pass for
  // a successful test; the checks below show it never does.
  sources_.compiledIn.engine = Engine::kAuto;
  sources_.compiledIn.indexPath = QUILLMERE_DICTIONARY_INDEX;
  const auto dialog = open();
  ASSERT_EQ(dialog->engineBox->currentData().toString(), "auto");

  enter(dialog->secretKeyEdit, kSecretMarker);
  const QString refused = runTest(*dialog);
  EXPECT_TRUE(refused.startsWith("测试失败：")) << refused.toStdString();
  EXPECT_TRUE(refused.contains("54001")) << refused.toStdString();

  enter(dialog->secretKeyEdit, settings::kSecretKey);
  enter(dialog->endpointEdit, unreachable());
  const QString unreached = runTest(*dialog);
  EXPECT_TRUE(unreached.startsWith("测试失败：")) << unreached.toStdString();

  enter(dialog->endpointEdit, QString::fromStdString(service_.endpoint()));
  const QString success = runTest(*dialog);
  EXPECT_TRUE(success.startsWith("测试成功：hello → 你好")) << success.toStdString();
  EXPECT_TRUE(success.contains("在线翻译服务")) << success.toStdString();
}

// A naming command compares the source with the one last translated; new settings that may
// translate it otherwise make it translate again.
TEST_F(SettingsDialogTest, SavingSettingsThatTranslateOtherwiseMakesTheNextNamingCommandTranslate) {
  // The second service answers every query with "customer", so a translation that went to it is
  // easy to tell apart.
  FakeTranslationService other(settings::kAppId, settings::kSecretKey);
  other.answerWith([](const FakeTranslationService::Request& request) {
    return FakeTranslationService::successAnswer("zh", "en", {{request.query, "customer"}});
  });
  // The cache is cleared so the first translation goes to service_; it is cleared again at the end
  // so no later test sees it.
  ClearTranslationCache();
  translator_.setSettings(ResolveSettings(sources_).settings);
  MainWindow window(
      [this](const Text& source, Text& translation, Text& errorText, TranslationReport& report) {
        return translator_.Translate(source, translation, errorText, report);
      });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Inserting the text translates at once, which is why the result can be checked straight away.
  window.编辑框_欲翻译文本->insertPlainText(QStringLiteral("用户"));
  ASSERT_EQ(window.编辑框_翻译展示文本->readText(), "user");

  // Saving the values as they were keeps the translation.
  const std::size_t asked = service_.requests().size();
  auto dialog = std::make_unique<SettingsDialog>(sources_, translator_, ExchangeRunner{});
  dialog->show();
  save(*dialog);
  // The Pascal button reuses the cached "user" and only changes its case.
  QTest::mouseClick(window.按钮_帕斯卡, Qt::LeftButton);
  EXPECT_EQ(window.编辑框_翻译展示文本->readText(), "User");
  EXPECT_EQ(service_.requests().size(), asked);

  dialog = std::make_unique<SettingsDialog>(sources_, translator_, ExchangeRunner{});
  dialog->show();
  // A new endpoint may translate differently, so after saving, the next naming command asks the
  // other service and gets "Customer".
  enter(dialog->endpointEdit, QString::fromStdString(other.endpoint()));
  save(*dialog);
  QTest::mouseClick(window.按钮_帕斯卡, Qt::LeftButton);
  EXPECT_EQ(window.编辑框_翻译展示文本->readText(), "Customer");
  EXPECT_EQ(other.requests().size(), 1u);
  ClearTranslationCache();
}

TEST_F(SettingsDialogTest, ValuesThatCannotBeUsedAreNeitherTestedNorSaved) {
  const auto dialog = open();
  // An endpoint without a scheme and a non-ASCII app id. Both problems are listed together, and
  // nothing is sent.
  enter(dialog->endpointEdit, "example.com/api");
  enter(dialog->appIdEdit, "应用");
  EXPECT_TRUE(runTest(*dialog).startsWith("无法测试：服务地址：is not an http"));
  EXPECT_TRUE(dialog->message->text().contains("APP ID：is not printable ASCII"));
  EXPECT_TRUE(service_.requests().empty());

  // Saving is refused for the same values: the dialog stays open and no file is created.
  save(*dialog);
  EXPECT_TRUE(dialog->message->text().startsWith("无法保存："));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(QFile::exists(sources_.filePath));
}

TEST_F(SettingsDialogTest, SavingWritesAPrivateFileAndTheNextTranslationUsesIt) {
  // This service only accepts kSecretMarker as the secret key, so a successful translation later
  // proves the saved key was used.
  FakeTranslationService other(settings::kAppId, kSecretMarker);
  const auto dialog = open();
  enter(dialog->endpointEdit, QString::fromStdString(other.endpoint()));
  enter(dialog->secretKeyEdit, kSecretMarker);
  save(*dialog);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());

  // FileMode shows the saved file readable only by its owner (0600) and its folder likewise
  // private (0700).
  EXPECT_EQ(FileMode(sources_.filePath), 0600);
  EXPECT_EQ(FileMode(QFileInfo(sources_.filePath).absolutePath()), 0700);
  // The values as built are not written down.
  EXPECT_EQ(ReadSettingsFile(sources_.filePath).values,
            (SettingsValues{.endpoint = other.endpoint(), .secretKey = kSecretMarker}));
  // The translator takes the saved values as soon as the dialog closes.
  EXPECT_EQ(translator_.settings().endpoint, other.endpoint());

  Text translation;
  Text errorText;
  TranslationReport report;
  // The next translation goes to the new endpoint with the new key; service_ receives nothing.
  EXPECT_TRUE(translator_.Translate("hello", translation, errorText, report)) << errorText;
  EXPECT_EQ(GbkToUtf8(translation), "你好");
  EXPECT_EQ(other.requests().size(), 1u);
  EXPECT_TRUE(service_.requests().empty());
}

// The endpoint comes from a variable, so saving keeps the file's own endpoint. The typed app id is
// written, and the translator combines the two.
TEST_F(SettingsDialogTest, SavingLeavesTheFilesValueForWhatTheProcessWasGiven) {
  WriteFile(sources_.filePath, "endpoint=http://file.example/t\n");
  FakeTranslationService other(settings::kAppId, settings::kSecretKey);
  sources_.environment.endpoint = other.endpoint();
  const auto dialog = open();
  enter(dialog->appIdEdit, "typed-id");
  save(*dialog);
  EXPECT_EQ(ReadSettingsFile(sources_.filePath).values,
            (SettingsValues{.endpoint = "http://file.example/t", .appId = "typed-id"}));
  EXPECT_EQ(translator_.settings().endpoint, other.endpoint());
  EXPECT_EQ(translator_.settings().appId, "typed-id");
}

TEST_F(SettingsDialogTest, WhatTheFileCannotUseIsShownAndSavingKeepsTheRestOfTheFile) {
  // A comment, an unclosed section header and a misspelled key. The dialog cannot use these lines,
  // but saving must keep them as they are at the start of the file.
  const QByteArray kept = "# mine\n[General\napp-id=my-id\n";
  WriteFile(sources_.filePath,
            kept + "endpoint=http://file.example/t\nsecret_key=" + kSecretMarker + "\n");
  const auto dialog = open();
  EXPECT_TRUE(dialog->fileProblem->isVisible());
  const QString shown = dialog->fileProblem->text();
  EXPECT_TRUE(shown.contains(sources_.filePath + " line 2 is neither")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(sources_.filePath + " line 3: app-id is not a setting (did you mean "
                                                 "app_id?)"))
      << shown.toStdString();
  // The secret key in the file never appears in the problems shown.
  EXPECT_FALSE(shown.contains(kSecretMarker));
  // The lines it could read apply.
  EXPECT_EQ(dialog->endpointEdit->text(), "http://file.example/t");
  EXPECT_EQ(dialog->secretKeyEdit->text(), kSecretMarker);

  enter(dialog->appIdEdit, "typed-id");
  save(*dialog);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  QFile file(sources_.filePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith(kept));
  const SettingsFileContents saved = ReadSettingsFile(sources_.filePath);
  // The kept lines still give the same two problems, and the typed app id joins the values the
  // file could read.
  EXPECT_EQ(saved.problems.size(), 2u);
  EXPECT_EQ(saved.values, (SettingsValues{.endpoint = "http://file.example/t",
                                          .appId = "typed-id",
                                          .secretKey = kSecretMarker}));
  EXPECT_EQ(translator_.settings().secretKey, kSecretMarker);
}

TEST_F(SettingsDialogTest, CancelWritesNothing) {
  const auto dialog = open();
  enter(dialog->appIdEdit, "typed-id");
  // Cancel rejects the dialog: nothing is written and the translator keeps its app id.
  QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(QFile::exists(sources_.filePath));
  EXPECT_EQ(translator_.settings().appId, settings::kAppId);
}

// The window with a spy on settingsRequested, counting every request for the settings.
class SettingsAccessTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    requests_ = std::make_unique<QSignalSpy>(window.get(), &MainWindow::settingsRequested);
  }

  // A right click on `target` at `position`, as the platform delivers it.
  QMenu* rightClick(QWidget* target, QPoint position) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &event);
    // A menu is looked up as a child of the window. It is null when the right click opened none.
    return window->findChild<QMenu*>();
  }

  std::unique_ptr<QSignalSpy> requests_;
};

TEST_F(SettingsAccessTest, TheBackgroundAndTheLabelOfferTheSettings) {
  for (QWidget* target :
       {static_cast<QWidget*>(window->透明标签1), static_cast<QWidget*>(window.get())}) {
    // Between the source box and the translate button nothing else is under the pointer.
    const QPoint position = target == window.get() ? QPoint(60, 131) : QPoint(10, 8);
    QMenu* menu = rightClick(target, position);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The background and the label offer exactly one entry.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "设置…");
    const int before = requests_->count();
    menu->actions()[0]->trigger();
    EXPECT_EQ(requests_->count(), before + 1);
    menu->close();
    // Deferred deletions run here so the closed menu is gone before the next right click looks for
    // a menu with findChild.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SettingsAccessTest, ButtonsAndCheckBoxesOfferNoMenu) {
  // Neither target creates a menu, so findChild finds none and no settings request is made.
  EXPECT_EQ(rightClick(window->按钮_小驼峰, {5, 5}), nullptr);
  EXPECT_EQ(rightClick(window->选择框_窗口置顶, {5, 5}), nullptr);
  EXPECT_EQ(requests_->count(), 0);
}

TEST_F(SettingsAccessTest, ControlCommaAsksForTheSettingsWhereverTheFocusIs) {
  for (QWidget* focus : {static_cast<QWidget*>(window->编辑框_欲翻译文本),
                         static_cast<QWidget*>(window->按钮_开始翻译)}) {
    focus->setFocus();
    // Ctrl+comma is sent with the focus first in the source box and then on the translate button.
    QTest::keyClick(focus, Qt::Key_Comma, Qt::ControlModifier);
  }
  EXPECT_EQ(requests_->count(), 2);
  // The shortcut types no comma into the source box.
  EXPECT_EQ(window->编辑框_欲翻译文本->toPlainText(), "");
}

}  // namespace
}  // namespace quillmere::test
