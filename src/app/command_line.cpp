// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "app/line_translation.h"
#include "app/pick.h"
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

// The name used in every error line on standard error and in the version text.
constexpr char kProgram[] = "quillmere";
// The two commands, compared with the first positional argument.
constexpr char kTranslateCommand[] = "translate";
constexpr char kPickCommand[] = "pick";

// The styles' names joined by `separator`.
QString styleNames(const char* separator) {
  // Built from NamingStyles() on each call, so the list in a --style error follows the styles that
  // the program knows.
  QStringList names;
  for (const NamingStyleInfo& info : NamingStyles()) {
    // Each name is a byte view, converted with its explicit size, so no terminating NUL is needed.
    names << QString::fromLatin1(info.name.data(), static_cast<qsizetype>(info.name.size()));
  }
  return names.join(QLatin1String(separator));
}

// The parser and its options, described for --help.
struct Options {
  // Options given a third argument take a value; the others are plain switches, which
  // knownShortOptions and unknownArguments rely on.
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
      "translate and pick give the identifier made of the translation: camel (getUserName), "
      "pascal (GetUserName), snake (get_user_name), lower (getusername) and upper "
      "(GETUSERNAME) as the window's naming buttons make it, constant (GET_USER_NAME), kebab "
      "(get-user-name), dot (get.user.name), path (get/user/name), title (Get User Name) or "
      "sentence (Get user name).",
      "STYLE"};
  QCommandLineOption lines{
      "lines",
      "translate reads standard input and translates each line on its own, writing one line "
      "for each: an empty line stays empty, a line that fails is reported on standard error "
      "with its number and leaves an empty line."};
  // The fourth argument is the default, so value(rate) gives "1" even when --rate is absent, while
  // isSet() still tells whether it was typed.
  QCommandLineOption rate{"rate",
                          "With --lines, the requests per second the service allows your "
                          "account (default 1); lines go to it several in a request.",
                          "N", "1"};
  QCommandLineOption source{
      "source",
      "pick translates the text selected in any program (selection, the default) or the "
      "clipboard's text (clipboard).",
      "selection|clipboard"};
  // addOption() stores copies; isSet() and value() are later asked with the members themselves,
  // which match them by name.
  QCommandLineParser parser;

  Options() {
    // Every option reaches the parser only through all(), in that order, which is also the order
    // of the --help list.
    for (const QCommandLineOption* option : all()) parser.addOption(*option);
  }

  std::vector<const QCommandLineOption*> all() const {
    return {&help,  &version, &engine, &endpoint, &appId, &secretKey,
            &index, &style,   &lines,  &rate,     &source};
  }

  // Finds an option by any of its names, short or long; nullptr when no option has that name.
  const QCommandLineOption* named(const QString& name) const {
    for (const QCommandLineOption* option : all()) {
      if (option->names().contains(name)) return option;
    }
    return nullptr;
  }

  // kIndex, and any value outside the enumerators, falls through to the index option.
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
  // Example: -hv checks h and then v, both switches, so it is known; -hx fails at x. A letter
  // whose option takes a value ends the check, because what follows it is that value.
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
  // Starts at 1 to skip the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // After --, every argument is positional.
    if (argument == QLatin1String("--")) break;
    // A lone "-" or an argument that does not start with a dash is a positional argument or a
    // value, not an option.
    if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) continue;
    if (!argument.startsWith(QLatin1String("--"))) {
      if (!knownShortOptions(options, argument.mid(1))) {
        // Reported only by its position, because the letters could be a secret key typed after a
        // single dash.
        unknown << QStringLiteral("argument %1").arg(i);
      }
      continue;
    }
    // Example: --secret-kee=abc gives the name secret-kee, the part before the first =, so abc
    // does not appear in the message.
    const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
    const QCommandLineOption* option = options.named(name);
    if (option == nullptr) {
      unknown << QStringLiteral("--") + name;
    } else if (!option->valueName().isEmpty() && !argument.contains(QLatin1Char('='))) {
      // A value option written as --name VALUE takes the next argument as its value, and that
      // argument is skipped even when it starts with a dash, so a key such as -abc is not
      // reported.
      ++i;  // its value, whatever it looks like
    }
  }
  // If the scan singles out no argument, the generic message still echoes none.
  if (unknown.isEmpty()) return "unknown option";
  return (unknown.size() == 1 ? "unknown option: " : "unknown options: ") +
         unknown.join(QStringLiteral(", ")).toStdString();
}

CommandLine usageError(std::string error) {
  // Designated initializers leave every other field at its default, so action and error are all
  // that a caller reads.
  return {.action = CommandLine::Action::kUsageError, .error = std::move(error)};
}

// The options that go with one command only.
std::string commandOptionsProblem(const Options& options, const QString& command) {
  const bool translate = command == QLatin1String(kTranslateCommand);
  const bool pick = command == QLatin1String(kPickCommand);
  // With no command, command is empty, so any of these options is a usage error when the window
  // would start.
  if (options.parser.isSet(options.style) && !translate && !pick) {
    return "--style goes with translate or pick";
  }
  if (options.parser.isSet(options.lines) && !translate) return "--lines goes with translate";
  // Tested against --lines being set rather than against the command, so --rate given after
  // translate without --lines still fails.
  if (options.parser.isSet(options.rate) && !options.parser.isSet(options.lines)) {
    return "--rate goes with translate --lines";
  }
  if (options.parser.isSet(options.source) && !pick) return "--source goes with pick";
  // An empty string means no problem; the callers test empty().
  return {};
}

// --style, --lines, --rate and --source, checked.
std::string readCommandOptions(const Options& options, CommandLine& commandLine) {
  if (options.parser.isSet(options.style)) {
    // An empty optional here means that the name matched no style.
    commandLine.style = NamingStyleNamed(options.parser.value(options.style).toStdString());
    if (!commandLine.style) {
      return "--style is not one of " + styleNames(", ").toStdString();
    }
  }
  commandLine.lines = options.parser.isSet(options.lines);
  bool number = false;
  // Read even without --rate: the default "1" then parses and passes, so only a typed value can
  // fail the range check.
  commandLine.rate = options.parser.value(options.rate).toInt(&number);
  // Example: --rate 0 fails the range, and --rate 2x fails because toInt sets number to false;
  // 1000 is the highest value accepted.
  if (!number || commandLine.rate < 1 || commandLine.rate > 1000) {
    return "--rate is not a number of requests per second from 1 to 1000";
  }
  if (options.parser.isSet(options.source)) {
    const QString source = options.parser.value(options.source);
    // selection is already CommandLine's default, so only clipboard changes the field.
    if (source == QLatin1String("clipboard")) {
      commandLine.source = CommandLine::Source::kClipboard;
    } else if (source != QLatin1String("selection")) {
      return "--source is not selection or clipboard";
    }
  }
  return {};
}

// The setting options' values, checked as every source's values are.
std::string readSettingOptions(const Options& options, SettingsValues& values) {
  // Stops at the first bad value and names the option by SettingOption, followed by the problem.
  for (const Setting setting : kAllSettings) {
    if (!options.parser.isSet(options.of(setting))) continue;
    const std::string value = options.parser.value(options.of(setting)).toStdString();
    if (const std::string problem = SettingProblem(setting, value); !problem.empty()) {
      return "--" + std::string(SettingOption(setting)) + " " + problem;
    }
    // Only the options given are stored; the others stay as CommandLine initialised them.
    values.at(setting) = value;
  }
  return {};
}

void writeOut(std::FILE* stream, const std::string& text) {
  // fwrite with an explicit size writes the whole text, including any NUL bytes, where a C-string
  // function would stop at the first NUL.
  std::fwrite(text.data(), 1, text.size(), stream);
}

void reportError(const std::string& message) {
  // Each message starts with the program's name and ends in a newline.
  writeOut(stderr, std::string(kProgram) + ": " + message + "\n");
}

// The program's texts are code page 936 with CR LF line breaks; the terminal's are UTF-8 with LF.
std::string terminalText(const Text& text) { return TextToWidget(text).toStdString(); }

int translate(const CommandLine& commandLine) {
  // Sources in order of precedence: command-line options, environment, settings file, then the
  // compiled-in values, as the help text describes.
  const ResolvedSettings resolved = ResolveSettings(SettingsSources{
      commandLine.options, SettingsFromEnvironment(), SettingsFilePath(), CompiledInSettings()});
  // Problems are only reported; the translation goes on with the settings that were resolved.
  ReportSettingsProblems(resolved);
  Translator translator(resolved.settings);
  Text translation;
  Text errorText;
  TranslationReport report;
  // The source holds the words both as the program's code-page text and as the UTF-8 they were
  // typed in.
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
  // A successful call that returns an empty translation still counts as a failure, with exit
  // status 1.
  if (translation.empty()) {
    reportError("no translation came back" + (report.cause.empty() ? "" : ": " + report.cause));
    return 1;
  }
  // A user who asked for the service learns why the dictionary answered in its place.
  if (report.answeredBy == AnsweredBy::kOffline) writeOut(stderr, ReportLogLine(report));
  // With --style the translation becomes an identifier: camel makes getUserName from get user
  // name.
  const Text shown =
      commandLine.style ? IdentifierInStyle(translation, *commandLine.style) : translation;
  writeOut(stdout, terminalText(shown) + "\n");
  // A failed flush, for example to a closed or full output, turns into exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

QStringList ProgramArguments(int argc, char* argv[]) {
  QStringList arguments;
  // Each argument is decoded with the local 8-bit codec, which the header takes to be UTF-8.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
  Options options;
  // parse() only records what it finds; help and version are plain options here and are acted on
  // below.
  if (!options.parser.parse(arguments)) {
    // Errors other than unknown options, such as a value option at the end with no value, use the
    // parser's own text.
    if (options.parser.unknownOptionNames().isEmpty()) {
      return usageError(options.parser.errorText().toStdString());
    }
    return usageError(unknownArguments(options, arguments));
  }
  // Help comes before version, and both come before any check of setting values or commands.
  if (options.parser.isSet(options.help)) return {.action = CommandLine::Action::kHelp};
  if (options.parser.isSet(options.version)) return {.action = CommandLine::Action::kVersion};

  CommandLine commandLine;
  // Setting options are checked before the command, for every action including the window.
  if (std::string problem = readSettingOptions(options, commandLine.options); !problem.empty()) {
    return usageError(std::move(problem));
  }
  const QStringList positional = options.parser.positionalArguments();
  const QString command = positional.isEmpty() ? QString() : positional.front();
  if (std::string problem = commandOptionsProblem(options, command); !problem.empty()) {
    return usageError(std::move(problem));
  }
  // No positional argument means the window, with the setting options kept.
  if (positional.isEmpty()) return commandLine;
  if (command != QLatin1String(kTranslateCommand) && command != QLatin1String(kPickCommand)) {
    return usageError("unknown command (the commands are translate and pick)");
  }
  if (std::string problem = readCommandOptions(options, commandLine); !problem.empty()) {
    return usageError(std::move(problem));
  }
  if (command == QLatin1String(kPickCommand)) {
    if (positional.size() > 1) return usageError("pick takes no TEXT: it reads the selection");
    commandLine.action = CommandLine::Action::kPick;
    return commandLine;
  }
  commandLine.action = CommandLine::Action::kTranslate;
  if (commandLine.lines) {
    if (positional.size() > 1) return usageError("--lines reads standard input, not TEXT");
    return commandLine;
  }
  if (positional.size() < 2) return usageError("translate needs the TEXT to translate");
  // Example: translate get user name gives the text "get user name", the separate arguments
  // rejoined with single spaces.
  commandLine.text = positional.mid(1).join(QLatin1Char(' '));
  return commandLine;
}

std::string HelpText() {
  Options options;
  // A fresh Options has the same options, so the listed options are exactly those that
  // ParseCommandLine accepts.
  const QString generated = options.parser.helpText();
  // The parser's own usage line names the program by the path it was started with and knows no
  // commands; the option list after it is all that is kept.
  const QString optionList = generated.mid(generated.indexOf(QLatin1String("Options:")));
  return std::string(
             "Usage: quillmere [OPTION]...\n"
             "  or:  quillmere translate [OPTION]... TEXT...\n"
             "  or:  quillmere translate --lines [OPTION]... < FILE\n"
             "  or:  quillmere pick [--style STYLE] [--source selection|clipboard] [OPTION]...\n"
             "Translate words between Chinese and English and name things with them.\n"
             "\n"
             "Without a command, quillmere starts its window. quillmere translate prints\n"
             "the translation of the words of TEXT, joined by spaces: from Chinese to\n"
             "English when TEXT holds a character that is not ASCII, else from English\n"
             "to Chinese. Put -- before a TEXT that begins with a dash. With --lines it\n"
             "translates standard input line by line instead.\n"
             "\n"
             "quillmere pick translates the text selected in any program (the X11 primary\n"
             "selection), puts the translation, or the identifier with --style, on the\n"
             "clipboard and shows it in a desktop notification; bind it to a key. On X11 a\n"
             "small background process keeps the clipboard's content until another program\n"
             "takes the clipboard. Under Wayland it needs wl-paste and wl-copy\n"
             "(wl-clipboard).\n"
             "\n") +
         optionList.toStdString() +
         "\n"
         "Settings come from the options above, then the environment variables\n"
         "QUILLMERE_ENGINE, QUILLMERE_ENDPOINT, QUILLMERE_APP_ID, QUILLMERE_SECRET_KEY and\n"
         "QUILLMERE_INDEX, then the settings file $XDG_CONFIG_HOME/quillmere/quillmere.conf\n"
         "(keys engine, endpoint, app_id, secret_key and index), then the values quillmere\n"
         "was built with.\n"
         "\n"
         "Exit status: 0 when done, 1 when the translation failed (with --lines: when a\n"
         "line failed; for pick also when there was nothing to translate), 2 for a usage\n"
         "error.\n";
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
      // With --lines, TranslateLines reads standard input at the given rate; otherwise the single
      // TEXT goes to translate above.
      return commandLine.lines ? TranslateLines(commandLine) : translate(commandLine);
    case CommandLine::Action::kPick:
      return Pick(commandLine);
    case CommandLine::Action::kUsageError:
    case CommandLine::Action::kWindow:
      break;
  }
  // kUsageError and kWindow both end here: the error line, then a hint, then status 2.
  reportError(commandLine.error);
  writeOut(stderr, "Try 'quillmere --help' for more information.\n");
  // 2 keeps usage errors apart from 1, a failed translation.
  return 2;
}

}  // namespace quillmere
