// SPDX-License-Identifier: MIT
#include "app/after_first_paint.h"
#include "app/command_line.h"
#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/settings_dialog.h"
#include "app/translation_cache.h"
#include "translate/engine.h"
#include "translate/translator.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>

namespace quillmere {
namespace {

// The window's translator while it lives, for the clean-up at exit.
Translator* g_windowTranslator = nullptr;

void clearTranslatorCache() {
  if (g_windowTranslator != nullptr) g_windowTranslator->clearCache();
}

void openSettingsDialog(MainWindow& window, const SettingsSources& sources, Translator& translator,
                        const ExchangeRunner& runner) {
  if (auto* open = window.findChild<SettingsDialog*>()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* dialog = new SettingsDialog(sources, translator, runner, &window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

int runWindow(const CommandLine& commandLine, char* argv[]) {
  // Qt reads no option of its own from the command line, which the program's parser has
  // already taken in full; its environment variables (QT_QPA_PLATFORM, ...) still apply.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setDesktopFileName(QStringLiteral("io.github.quillmere.Quillmere"));

  const SettingsSources sources{commandLine.options, SettingsFromEnvironment(), SettingsFilePath(),
                                CompiledInSettings()};
  const ResolvedSettings resolved = ResolveSettings(sources);
  ReportSettingsProblems(resolved);

  RegisterCacheCleanUp();
  std::atexit(clearTranslatorCache);
  // The exchanges with the service run on a thread of their own while the window keeps painting;
  // the settings dialog's test goes the same way.
  ExchangeThread exchanges;
  const ExchangeRunner runner = exchanges.runner();
  Translator translator(resolved.settings, runner);
  g_windowTranslator = &translator;

  MainWindow window([&translator](const SourceText& source, Text& translation, Text& errorText,
                                  TranslationReport& report) {
    return translator.Translate(source, translation, errorText, report);
  });
  QObject::connect(&window, &MainWindow::settingsRequested, &window,
                   [&] { openSettingsDialog(window, sources, translator, runner); });
  // The window shows first; the translation's set-up and the connection to the service follow
  // its first paint: on this thread, whose converters carry the boxes' text and the offline
  // engine's, and queued on the exchange thread ahead of any keystroke's translation.
  RunAfterFirstPaint(window, [&exchanges, &resolved] {
    InitializeTranslation();
    exchanges.post(InitializeTranslation);
    WarmServiceConnection(exchanges, resolved.settings);
  });
  window.show();
  const int status = QApplication::exec();
  g_windowTranslator = nullptr;
  return status;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  using quillmere::CommandLine;
  // Decided before any application object exists: translate, --help, --version and a usage
  // error need no display.
  const CommandLine commandLine =
      quillmere::ParseCommandLine(quillmere::ProgramArguments(argc, argv));
  if (commandLine.action == CommandLine::Action::kWindow) {
    return quillmere::runWindow(commandLine, argv);
  }
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  return quillmere::RunCommand(commandLine);
}
