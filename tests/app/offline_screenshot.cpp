// SPDX-License-Identifier: MIT
// Takes the README's picture of an offline translation, on the offscreen platform:
//   offline_screenshot docs/offline.png
// The real window over the program's translator with the offline engine and the index the build
// compiles; a Chinese phrase is typed as an input method commits it, and the result box's tooltip,
// which names the engine that answered, is drawn over the window where it shows.
#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "screenshot.h"
#include "translate/engine.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolTip>

#include <optional>

namespace {

void typeWithInputMethod(QWidget* box, const QString& text) {
  for (const QChar c : text) {
    QInputMethodEvent event;
    event.setCommitString(c);
    QApplication::sendEvent(box, &event);
  }
}

// The tooltip on show, a window of its own that grabbing the main window leaves out.
QWidget* shownToolTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QTipLabel") && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  return quillmere::test::RunScreenshot(
      argc, argv, []() -> std::optional<quillmere::test::Screenshot> {
        quillmere::ExchangeThread exchanges;
        quillmere::Translator translator(
            {.engine = quillmere::Engine::kOffline, .indexPath = QUILLMERE_DICTIONARY_INDEX},
            exchanges.runner());
        quillmere::MainWindow window(
            [&translator](const quillmere::Text& source, quillmere::Text& translation,
                          quillmere::Text& errorText, quillmere::TranslationReport& report) {
              return translator.Translate(source, translation, errorText, report);
            });
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return std::nullopt;
        typeWithInputMethod(window.编辑框_欲翻译文本, QStringLiteral("获取当前用户列表"));

        quillmere::EditBox* result = window.编辑框_翻译展示文本;
        const QPoint pointer = result->rect().center();
        QToolTip::showText(result->mapToGlobal(pointer), result->toolTip(), result);
        QTest::qWait(50);
        QPixmap picture = window.grab();
        if (QWidget* tip = shownToolTip()) {
          QPainter painter(&picture);
          painter.drawPixmap(window.mapFromGlobal(tip->pos()), tip->grab());
        }
        return quillmere::test::Screenshot{picture,
                                           result->toPlainText() + '\n' + result->toolTip()};
      });
}
