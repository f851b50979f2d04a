// SPDX-License-Identifier: MIT
// Takes the README's picture of the settings dialog, on the offscreen platform:
//   settings_screenshot docs/settings.png
// The dialog is filled as a user trying the tool with the stand-in service would fill it, and its
// test button is pressed against that service, started here.
#include "app/settings_dialog.h"
#include "support/fake_translation_service.h"
#include "translate/settings.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  quillmere::test::FakeTranslationService service(quillmere::settings::kAppId,
                                                  quillmere::settings::kSecretKey, 18080);
  // Never the user's own settings file.
  const QTemporaryDir config;
  const quillmere::SettingsSources sources{.filePath = config.filePath("quillmere.conf"),
                                           .compiledIn = quillmere::CompiledInSettings()};
  quillmere::Translator translator(sources.compiledIn);
  quillmere::SettingsDialog dialog(sources, translator, {});
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
  dialog.endpointEdit->setText(QString::fromStdString(service.endpoint()));
  QTest::mouseClick(dialog.testButton, Qt::LeftButton);
  dialog.adjustSize();
  QTest::qWait(50);
  if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::printf("%s\n", qPrintable(dialog.message->text()));
  return 0;
}
