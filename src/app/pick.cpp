// SPDX-License-Identifier: MIT
#include "app/pick.h"

#include "app/desktop_notification.h"
#include "app/widget_text.h"
#include "app/x11_selection.h"
#include "translate/engine.h"
#include "translate/source_text.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace quillmere {
namespace {

constexpr qint64 kMaxSelectionBytes = 1024 * 1024;
constexpr int kHelperTimeoutMs = 2000;
constexpr qsizetype kShownSourceLength = 200;

bool underWayland() { return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

int fail(const QString& summary, const std::string& message) {
  std::fprintf(stderr, "quillmere: %s\n", message.c_str());
  ShowNotification(summary, QString::fromStdString(message));
  return 1;
}

// Under Wayland only the program with the focus may read the selection; wl-clipboard's tools
// ask the compositor through its data-control protocol instead.
std::optional<std::string> readWaylandSource(CommandLine::Source source, std::string& error) {
  const QString paste = QStandardPaths::findExecutable(QStringLiteral("wl-paste"));
  if (paste.isEmpty()) {
    error =
        "under Wayland a program without the focus cannot read the selection: install "
        "wl-clipboard (wl-paste and wl-copy) for pick";
    return std::nullopt;
  }
  QStringList arguments{QStringLiteral("--no-newline"), QStringLiteral("--type"),
                        QStringLiteral("text")};
  if (source == CommandLine::Source::kSelection) arguments << QStringLiteral("--primary");
  QProcess process;
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(paste, arguments);
  if (!process.waitForFinished(kHelperTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    error = "wl-paste did not answer";
    return std::nullopt;
  }
  const QByteArray text = process.readAllStandardOutput();
  if (text.size() > kMaxSelectionBytes) {
    error = "the selection is larger than 1 MiB";
    return std::nullopt;
  }
  // wl-paste fails when nothing is selected: that is the empty selection.
  return process.exitCode() == 0 ? text.toStdString() : std::string();
}

bool copyUnderWayland(const std::string& text, std::string& error) {
  const QString copy = QStandardPaths::findExecutable(QStringLiteral("wl-copy"));
  if (copy.isEmpty()) {
    error =
        "under Wayland pick puts its result on the clipboard with wl-copy: install wl-clipboard";
    return false;
  }
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(copy, {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")});
  process.write(text.data(), static_cast<qint64>(text.size()));
  process.closeWriteChannel();
  if (!process.waitForFinished(kHelperTimeoutMs) || process.exitCode() != 0) {
    error = "wl-copy could not set the clipboard";
    return false;
  }
  return true;
}

std::optional<std::string> readSource(CommandLine::Source source, X11Selections& x11,
                                      std::string& error) {
  if (underWayland()) return readWaylandSource(source, error);
  if (!x11.open(error)) return std::nullopt;
  return x11.read(
      source == CommandLine::Source::kSelection ? X11Selection::kPrimary : X11Selection::kClipboard,
      error);
}

QString shortened(QString text) {
  text = text.simplified();
  if (text.size() > kShownSourceLength) text = text.left(kShownSourceLength) + QStringLiteral("…");
  return text;
}

}  // namespace

int Pick(const CommandLine& commandLine) {
  const ResolvedSettings resolved = ResolveSettings(SettingsSources{
      commandLine.options, SettingsFromEnvironment(), SettingsFilePath(), CompiledInSettings()});
  ReportSettingsProblems(resolved);

  std::string error;
  X11Selections x11;
  const std::optional<std::string> selected = readSource(commandLine.source, x11, error);
  if (!selected) return fail(QStringLiteral("无法读取选中的文本"), error);
  const QString source = QString::fromStdString(*selected);
  if (source.trimmed().isEmpty()) {
    return fail(QStringLiteral("没有可翻译的文本"),
                commandLine.source == CommandLine::Source::kSelection
                    ? "nothing is selected: select the text to translate, then run pick"
                    : "the clipboard holds no text to translate");
  }

  Translator translator(resolved.settings);
  Text translation;
  Text errorText;
  TranslationReport report;
  if (!translator.Translate(SourceText(WidgetToText(source), *selected), translation, errorText,
                            report)) {
    std::string message = TextToWidget(errorText).toStdString();
    if (!report.cause.empty()) message += " (" + report.cause + ")";
    return fail(QStringLiteral("翻译失败"), message);
  }
  if (translation.empty()) {
    return fail(QStringLiteral("翻译失败"),
                "no translation came back" + (report.cause.empty() ? "" : ": " + report.cause));
  }
  const QString result = TextToWidget(
      commandLine.style ? IdentifierInStyle(translation, *commandLine.style) : translation);
  const std::string utf8 = result.toStdString();
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);

  // The clipboard holds the identifier before the notification says so. The bus library
  // runs a thread of its own, so it is used only here, after the background process started.
  const bool copied = underWayland() ? copyUnderWayland(utf8, error) : x11.hand(utf8, error);
  if (!copied) return fail(QStringLiteral("无法复制到剪贴板"), error);
  ShowNotification(result, shortened(source));
  // Everything is done and said: leave at once, as a process that forked one to run on in the
  // background does (under X11), rather than unwind, which would only free memory it shares
  // with that process copy-on-write, copying each page it touches.
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace quillmere
