// SPDX-License-Identifier: MIT
#include "window_fixture.h"

#include "app/translation_cache.h"
#include "platform/code_page.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <utility>

namespace quillmere::test {

Text Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// outcomes_ is keyed by source, so a later script for the same source replaces the earlier one.
void ScriptedTranslation::translate(const Text& source, const Text& translation,
                                    TranslationReport report) {
  outcomes_[source] = {Kind::kTranslated, translation, std::move(report)};
}

void ScriptedTranslation::answerWithoutResult(const Text& source) {
  // Reported as the service's answer with empty text; run then returns true and leaves the
  // translation argument untouched.
  outcomes_[source] = {Kind::kNoResult, {}, {AnsweredBy::kService, {}}};
}

void ScriptedTranslation::fail(const Text& source, const Text& errorText, std::string cause) {
  outcomes_[source] = {Kind::kFailed, errorText, {AnsweredBy::kNone, std::move(cause)}};
}

// The function captures this, so it must not be called after the ScriptedTranslation is gone.
TranslateFunction ScriptedTranslation::function() {
  return [this](const Text& source, Text& translation, Text& errorText, TranslationReport& report) {
    return run(source, translation, errorText, report);
  };
}

bool ScriptedTranslation::run(const Text& source, Text& translation, Text& errorText,
                              TranslationReport& report) {
  // Every call is recorded before the lookup, including calls for unscripted sources.
  calls_.push_back(source);
  const auto found = outcomes_.find(source);
  if (found == outcomes_.end()) {
    // An unscripted source fails, and the report is left as the caller passed it.
    errorText = "unscripted source: " + source;
    return false;
  }
  report = found->second.report;
  switch (found->second.kind) {
    case Kind::kTranslated:
      translation = found->second.text;
      return true;
    case Kind::kNoResult:
      return true;
    case Kind::kFailed:
      errorText = found->second.text;
      return false;
  }
  return false;
}

void WindowTest::SetUp() {
  ClearTranslationCache();
  QClipboard* clipboard = QApplication::clipboard();
  // The clear happens before the connection exists, so it is not recorded in clipboardWrites.
  clipboard->clear();
  QObject::connect(clipboard, &QClipboard::dataChanged, recorder.get(),
                   [this, clipboard] { clipboardWrites << clipboard->text(); });

  window = std::make_unique<MainWindow>(
      [this, scripted = service.function()](const Text& source, Text& translation, Text& errorText,
                                            TranslationReport& report) {
        bool translated = false;
        // The scripted routine runs on the exchange thread, and the window waits for it as it does
        // for the real one.
        exchanges.run([&] { translated = scripted(source, translation, errorText, report); });
        return translated;
      });
  QObject::connect(window->编辑框_翻译展示文本, &EditBox::contentChanged, window.get(),
                   [this] { resultWrites.push_back(window->编辑框_翻译展示文本->readText()); });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void WindowTest::TearDown() {
  // The window goes first, while recorder, the exchange thread and the scripted routine it calls
  // still exist. Resetting recorder then ends the clipboard connection before the next test.
  window.reset();
  recorder.reset();
  ClearTranslationCache();
}

void WindowTest::clickInto(EditBox* box) {
  // A click at (20, 10) in the viewport, which puts the cursor inside the text area.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
}

void WindowTest::click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

void WindowTest::type(const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }

}  // namespace quillmere::test
