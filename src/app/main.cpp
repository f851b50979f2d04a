#include "app/after_first_paint.h"
#include "app/main_window.h"
#include "app/translation_cache.h"
#include "translate/translator.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setDesktopFileName(QStringLiteral("quillmere"));
  quillmere::RegisterCacheCleanUp();
  quillmere::MainWindow window([](const quillmere::Text& source, quillmere::Text& translation,
                                  quillmere::Text& errorText,
                                  quillmere::TranslationReport& report) {
    return quillmere::TranslateText(source, translation, errorText, quillmere::CompiledInService(),
                                    &report);
  });
  // The window shows first; the first keystroke still finds the translation set up.
  quillmere::RunAfterFirstPaint(window, quillmere::InitializeTranslation);
  window.show();
  return app.exec();
}
