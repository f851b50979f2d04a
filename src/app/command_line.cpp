// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "app/report_text.h"
#include "app/widget_text.h"
#include "platform/code_page.h"
#include "translate/engine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

constexpr char kProgram[] = "quillmere";
constexpr char kTranslateCommand[] = "translate";

constexpr std::pair<const char*, NamingStyle> kStyles[] = {
    {"camel", NamingStyle::kCamel}, {"pascal", NamingStyle::kPascal},
    {"snake", NamingStyle::kSnake}, {"lower", NamingStyle::kLower},
    {"upper", NamingStyle::kUpper},
};

// The parser and its options, described for --help.
struct Options {
  QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
  QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
  QCommandLineOption engine{
      "engine",
      "The engine that translates: auto (the service, and the offline dictionary when the "
      "service fails), service (the online service only) or offline (the dictionary only).",
      "auto|service|offline"};
  QCommandLineOption endpoint{"endpoint", "The URL of the translation service (http or https).",
                              "URL"};
  QCommandLineOption appId{"app-id", "The application id of your account with the service.", "ID"};
  // No default is ever shown for the key: --help must not reveal the compiled-in one.
  QCommandLineOption secretKey{
      "secret-key",
      "The secret key of your account with the service. Other users of this computer can see a "
      "program's arguments: prefer QUILLMERE_SECRET_KEY or the settings file.",
      "KEY"};
  QCommandLineOption index{"index",
                           "The offline dictionary's index file (by default the one installed "
                           "with quillmere).",
                           "FILE"};
  QCommandLineOption style{
      "style",
      "translate prints the identifier that the window's naming button makes of the "
      "translation: camel (getUserName), pascal (GetUserName), snake (get_user_name), lower "
      "(getusername) or upper (GETUSERNAME).",
      "camel|pascal|snake|lower|upper"};
  QCommandLineParser parser;

  Options() {
    for (const QCommandLineOption* option : all()) parser.addOption(*option);
  }

  std::vector<const QCommandLineOption*> all() const {
    return {&help, &version, &engine, &endpoint, &appId, &secretKey, &index, &style};
  }

  const QCommandLineOption* named(const QString& name) const {
    for (const QCommandLineOption* option : all()) {
      if (option->names().contains(name)) return option;
    }
    return nullptr;
  }

  const QCommandLineOption& of(Setting setting) const {
    switch (setting) {
      case Setting::kEngine:
        return engine;
      case Setting::kEndpoint:
        return endpoint;
      case Setting::kAppId:
        return appId;
      case Setting::kSecretKey:
        return secretKey;
      case Setting::kIndex:
        break;
    }
    return index;
  }
};

// Whether the letters of a single-dash argument are all short options, as in -hv.
bool knownShortOptions(const Options& options, const QString& letters) {
  for (qsizetype i = 0; i < letters.size(); ++i) {
    const QCommandLineOption* option = options.named(letters.mid(i, 1));
    if (option == nullptr) return false;
    if (!option->valueName().isEmpty()) return true;  // the rest is its value
  }
  return true;
}

// The arguments the parser did not know, named so that no value shows: an argument that begins
// with "--" by its name up to "=", any other by its position. A mistyped option can carry the
// secret key: -secret-key=KEY must not come back letter by letter.
std::string unknownArguments(const Options& options, const QStringList& arguments) {
  QStringList unknown;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) break;
    if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) continue;
    if (!argument.startsWith(QLatin1String("--"))) {
      if (!knownShortOptions(options, argument.mid(1))) {
        unknown << QStringLiteral("argument %1").arg(i);
      }
      continue;
    }
    const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
    const QCommandLineOption* option = options.named(name);
    if (option == nullptr) {
      unknown << QStringLiteral("--") + name;
    } else if (!option->valueName().isEmpty() && !argument.contains(QLatin1Char('='))) {
      ++i;  // its value, whatever it looks like
    }
  }
  if (unknown.isEmpty()) return "unknown option";
  return (unknown.size() == 1 ? "unknown option: " : "unknown options: ") +
         unknown.join(QStringLiteral(", ")).toStdString();
}

CommandLine usageError(std::string error) {
  return {.action = CommandLine::Action::kUsageError, .error = std::move(error)};
}

std::optional<NamingStyle> styleNamed(const QString& name) {
  for (const auto& [styleName, style] : kStyles) {
    if (name == QLatin1String(styleName)) return style;
  }
  return std::nullopt;
}

// The setting options' values, checked as every source's values are.
std::string readSettingOptions(const Options& options, SettingsValues& values) {
  for (const Setting setting : kAllSettings) {
    if (!options.parser.isSet(options.of(setting))) continue;
    const std::string value = options.parser.value(options.of(setting)).toStdString();
    if (const std::string problem = SettingProblem(setting, value); !problem.empty()) {
      return "--" + std::string(SettingOption(setting)) + " " + problem;
    }
    values.at(setting) = value;
  }
  return {};
}

void writeOut(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void reportError(const std::string& message) {
  writeOut(stderr, std::string(kProgram) + ": " + message + "\n");
}

// The program's texts are code page 936 with CR LF line breaks; the terminal's are UTF-8 with LF.
std::string terminalText(const Text& text) { return TextToWidget(text).toStdString(); }

int translate(const CommandLine& commandLine) {
  const ResolvedSettings resolved = ResolveSettings(SettingsSources{
      commandLine.options, SettingsFromEnvironment(), SettingsFilePath(), CompiledInSettings()});
  ReportSettingsProblems(resolved);
  Translator translator(resolved.settings);
  Text translation;
  Text errorText;
  TranslationReport report;
  const SourceText source(WidgetToText(commandLine.text), commandLine.text.toStdString());
  if (!translator.Translate(source, translation, errorText, report)) {
    const std::string error = terminalText(errorText);
    reportError(error);
    // The offline engine's error text already holds its cause.
    if (!report.cause.empty() && error.find(report.cause) == std::string::npos) {
      reportError(report.cause);
    }
    return 1;
  }
  if (translation.empty()) {
    reportError("no translation came back" + (report.cause.empty() ? "" : ": " + report.cause));
    return 1;
  }
  // A user who asked for the service learns why the dictionary answered in its place.
  if (report.answeredBy == AnsweredBy::kOffline) writeOut(stderr, ReportLogLine(report));
  const Text shown =
      commandLine.style ? IdentifierInStyle(translation, *commandLine.style) : translation;
  writeOut(stdout, terminalText(shown) + "\n");
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

QStringList ProgramArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
  Options options;
  if (!options.parser.parse(arguments)) {
    if (options.parser.unknownOptionNames().isEmpty()) {
      return usageError(options.parser.errorText().toStdString());
    }
    return usageError(unknownArguments(options, arguments));
  }
  if (options.parser.isSet(options.help)) return {.action = CommandLine::Action::kHelp};
  if (options.parser.isSet(options.version)) return {.action = CommandLine::Action::kVersion};

  CommandLine commandLine;
  if (std::string problem = readSettingOptions(options, commandLine.options); !problem.empty()) {
    return usageError(std::move(problem));
  }
  const QStringList positional = options.parser.positionalArguments();
  if (positional.isEmpty()) {
    if (options.parser.isSet(options.style)) return usageError("--style goes with translate");
    return commandLine;
  }
  if (positional.front() != QLatin1String(kTranslateCommand)) {
    return usageError("unknown command (the one command is translate)");
  }
  if (positional.size() < 2) return usageError("translate needs the TEXT to translate");
  if (options.parser.isSet(options.style)) {
    commandLine.style = styleNamed(options.parser.value(options.style));
    if (!commandLine.style) {
      return usageError("--style is not one of camel, pascal, snake, lower and upper");
    }
  }
  commandLine.action = CommandLine::Action::kTranslate;
  commandLine.text = positional.mid(1).join(QLatin1Char(' '));
  return commandLine;
}

std::string HelpText() {
  Options options;
  const QString generated = options.parser.helpText();
  // The parser's own usage line names the program by the path it was started with and knows no
  // commands; the option list after it is all that is kept.
  const QString optionList = generated.mid(generated.indexOf(QLatin1String("Options:")));
  return std::string(
             "Usage: quillmere [OPTION]...\n"
             "  or:  quillmere translate [OPTION]... TEXT...\n"
             "Translate words between Chinese and English and name things with them.\n"
             "\n"
             "Without a command, quillmere starts its window. quillmere translate prints\n"
             "the translation of the words of TEXT, joined by spaces: from Chinese to\n"
             "English when TEXT holds a character that is not ASCII, else from English\n"
             "to Chinese. Put -- before a TEXT that begins with a dash.\n"
             "\n") +
         optionList.toStdString() +
         "\n"
         "Settings come from the options above, then the environment variables\n"
         "QUILLMERE_ENGINE, QUILLMERE_ENDPOINT, QUILLMERE_APP_ID, QUILLMERE_SECRET_KEY and\n"
         "QUILLMERE_INDEX, then the settings file $XDG_CONFIG_HOME/quillmere/quillmere.conf\n"
         "(keys engine, endpoint, app_id, secret_key and index), then the values quillmere\n"
         "was built with.\n"
         "\n"
         "Exit status: 0 when done, 1 when the translation failed, 2 for a usage error.\n";
}

std::string VersionText() { return std::string(kProgram) + " " + QUILLMERE_VERSION + "\n"; }

void ReportSettingsProblems(const ResolvedSettings& resolved) {
  for (const std::string& problem : resolved.problems) reportError(problem);
}

int RunCommand(const CommandLine& commandLine) {
  switch (commandLine.action) {
    case CommandLine::Action::kHelp:
      writeOut(stdout, HelpText());
      return 0;
    case CommandLine::Action::kVersion:
      writeOut(stdout, VersionText());
      return 0;
    case CommandLine::Action::kTranslate:
      return translate(commandLine);
    case CommandLine::Action::kUsageError:
    case CommandLine::Action::kWindow:
      break;
  }
  reportError(commandLine.error);
  writeOut(stderr, "Try 'quillmere --help' for more information.\n");
  return 2;
}

}  // namespace quillmere
