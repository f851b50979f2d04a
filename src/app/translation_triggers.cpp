// SPDX-License-Identifier: MIT
#include "app/translation_triggers.h"

#include "app/main_window.h"
#include "app/report_text.h"
#include "app/translation_cache.h"
#include "platform/code_page.h"

#include <cstdio>

namespace quillmere {

// The opening and closing lines are converted to code page 936 on the first call and kept for
// later ones; errorText goes between them as given, so it must already be in that code page.
Text QueryErrorText(const Text& errorText) {
  static const Text kOpening = Utf8ToGbk("执行查询时发生错误！\r\n错误信息：");
  static const Text kClosing = Utf8ToGbk("\r\n如果频繁出现此问题,请向作者反馈提交。");
  return kOpening + errorText + kClosing;
}

// A SourceText carries the source box's text twice: as the box's code page 936 text and as UTF-8.
SourceText MainWindow::readSource() const {
  return {编辑框_欲翻译文本->readText(), 编辑框_欲翻译文本->toPlainText().toStdString()};
}

bool MainWindow::translate(const SourceText& source, Text& translation, Text& errorText) {
  // Input that was still queued when the user closed the window translates nothing.
  answerUnwanted_ = closed_;
  if (answerUnwanted_) return false;
  TranslationReport report;
  // The report sets the result box's tool tip even when the answer turns out unwanted, and a
  // non-empty log line goes to standard error.
  const bool translated = translate_(source, translation, errorText, report);
  编辑框_翻译展示文本->setToolTip(ReportToolTip(report));
  const std::string logLine = ReportLogLine(report);
  if (!logLine.empty()) std::fputs(logLine.c_str(), stderr);
  // Closed while the translation waited: the user no longer wants its answer, which is neither
  // shown nor copied, whichever engine gave it.
  answerUnwanted_ = closed_;
  return translated && !answerUnwanted_;
}

void MainWindow::showFailure(const Text& errorText) {
  if (answerUnwanted_) return;
  // showingFailure_ is true only for the length of this write.
  showingFailure_ = true;
  编辑框_翻译展示文本->writeText(QueryErrorText(errorText));
  showingFailure_ = false;
}

void MainWindow::translateAndShow(CacheUse form) {
  Text translation;
  Text errorText;
  if (!translate(readSource(), translation, errorText)) {
    showFailure(errorText);
    return;
  }
  编辑框_翻译展示文本->writeText(translation);
  // Only the caching form records the pair; the source is read from the box again after the
  // translation, not taken from what was translated.
  if (form == CacheUse::kCaching) {
    g_lastSourceText = 编辑框_欲翻译文本->readText();
    g_lastTranslation = translation;
  }
}

// The button always translates anew and leaves the cache as it was.
void MainWindow::onTranslateClicked() { translateAndShow(CacheUse::kNonCaching); }

void MainWindow::onSourceTextChanged() {
  if (!选择框_内容改变自动翻译->isChecked()) return;
  // A text equal to the last cached source is not translated again.
  if (CompareText(编辑框_欲翻译文本->readText(), g_lastSourceText) == 0) return;
  translateAndShow(CacheUse::kCaching);
}

// The result box's text is selected whole only after the translation has been written into it.
void MainWindow::onResultGotFocus() {
  translateAndShow(CacheUse::kCaching);
  编辑框_翻译展示文本->selectWholeText();
}

}  // namespace quillmere
