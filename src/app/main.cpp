#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/translation_cache.h"
#include "translate/translator.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setDesktopFileName(QStringLiteral("quillmere"));
  quillmere::RegisterCacheCleanUp();
  // Before the window shows, so the first keystroke does not pay for the set-up.
  quillmere::InitializeTranslation();
  quillmere::ExchangeThread exchanges;
  const quillmere::TranslationService service = quillmere::CompiledInService();
  quillmere::MainWindow window(
      [&exchanges, &service](const quillmere::Text& source, quillmere::Text& translation,
                             quillmere::Text& errorText, quillmere::TranslationReport& report) {
        bool translated = false;
        exchanges.run([&] {
          translated = quillmere::TranslateText(source, translation, errorText, service, &report);
        });
        return translated;
      });
  window.show();
  quillmere::TranslationSettings warmUp;
  warmUp.engine = quillmere::Engine::kService;
  warmUp.endpoint = service.endpoint;
  quillmere::WarmServiceConnection(exchanges, warmUp);
  return app.exec();
}
