// SPDX-License-Identifier: MIT
// The bare Qt program the tool's whole-process start-up is measured against: the tool's twelve
// controls as plain widgets, with the tool's fonts, and nothing else. It links Qt Widgets alone.

#include "app/fonts.h"
#include "bare_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const std::unique_ptr<QWidget> window = quillmere::makeBareWindow();
  // The fonts the tool gives its window, its translate button and its two edit boxes.
  window->setFont(quillmere::DefaultGuiFont());
  for (auto* box : window->findChildren<QPlainTextEdit*>()) box->setFont(quillmere::YaheiFont());
  for (auto* button : window->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("开始翻译")) button->setFont(quillmere::YaheiFont());
  }
  window->show();
  return application.exec();
}
