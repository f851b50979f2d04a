// SPDX-License-Identifier: MIT
// Takes the README's picture of the settings dialog, on the offscreen platform:
//   settings_screenshot docs/settings.png
// The dialog is filled as a user trying the tool with the stand-in service would fill it, and its
// test button is pressed against that service, started here.
#include "app/settings_dialog.h"
#include "screenshot.h"
#include "support/fake_translation_service.h"
#include "translate/settings.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

int main(int argc, char* argv[]) {
  return quillmere::test::RunScreenshot(
      argc, argv, []() -> std::optional<quillmere::test::Screenshot> {
        quillmere::test::FakeTranslationService service(quillmere::settings::kAppId,
                                                        quillmere::settings::kSecretKey, 18080);
        // Never the user's own settings file.
        const QTemporaryDir config;
        const quillmere::SettingsSources sources{.filePath = config.filePath("quillmere.conf"),
                                                 .compiledIn = quillmere::CompiledInSettings()};
        quillmere::Translator translator(sources.compiledIn);
        quillmere::SettingsDialog dialog(sources, translator, {});
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) return std::nullopt;
        dialog.endpointEdit->setText(QString::fromStdString(service.endpoint()));
        QTest::mouseClick(dialog.testButton, Qt::LeftButton);
        dialog.adjustSize();
        QTest::qWait(50);
        return quillmere::test::Screenshot{dialog.grab(), dialog.message->text()};
      });
}
