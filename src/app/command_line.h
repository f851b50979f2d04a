// SPDX-License-Identifier: MIT
#pragma once

#include "app/naming_commands.h"
#include "app/settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace quillmere {

// What the program's arguments ask for.
struct CommandLine {
  enum class Action { kWindow, kTranslate, kPick, kHelp, kVersion, kUsageError };
  enum class Source { kSelection, kClipboard };
  Action action = Action::kWindow;
  SettingsValues options{};  // --engine, --endpoint, --app-id, --secret-key, --index, checked
  std::optional<NamingStyle> style{};
  QString text{};       // for kTranslate: the words of TEXT joined by spaces
  bool lines = false;   // for kTranslate: --lines, the phrases come from standard input
  int rate = 1;         // for --lines: the service's requests per second (--rate)
  Source source = Source::kSelection;  // for kPick: --source
  std::string error{};  // for kUsageError: what is wrong, without repeating any argument
};

// Reads the arguments, the program's name first. Qt's own options (-platform, -style, ...) are
// not among them: the window takes those from the environment (QT_QPA_PLATFORM, ...).
CommandLine ParseCommandLine(const QStringList& arguments);

// The arguments of main() as text; the system encodes them in UTF-8.
QStringList ProgramArguments(int argc, char* argv[]);

std::string HelpText();
std::string VersionText();

// Writes each problem met while resolving the settings on standard error.
void ReportSettingsProblems(const ResolvedSettings& resolved);

// Runs what needs no window (everything but kWindow) under a QCoreApplication, writing to
// standard output and standard error. Returns the exit status: 0 done, 1 the translation
// failed, 2 a usage error.
int RunCommand(const CommandLine& commandLine);

}  // namespace quillmere
