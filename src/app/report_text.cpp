// SPDX-License-Identifier: MIT
#include "app/report_text.h"

#include <QChar>

namespace quillmere {
namespace {

// A service can answer with a message of any length and content; the window and the terminal
// get a bounded, printable form of it.
constexpr qsizetype kMaxCauseLength = 300;

// Decoding the cause as UTF-8, control and format characters become spaces and simplified() folds
// runs of blanks and trims the ends, so a cause made only of such characters comes back empty and
// the callers then report nothing about it.
QString readableCause(const std::string& cause) {
  QString readable = QString::fromUtf8(cause.data(), static_cast<qsizetype>(cause.size()));
  for (QChar& c : readable) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = u' ';
  }
  readable = readable.simplified();
  // The cut counts UTF-16 units; when unit 300 begins a surrogate pair, truncate leaves a lone
  // high surrogate that is dropped before the ellipsis, giving 299 units plus "…".
  if (readable.size() > kMaxCauseLength) {
    readable.truncate(kMaxCauseLength);
    if (readable.back().isHighSurrogate()) readable.chop(1);
    readable += QStringLiteral("…");
  }
  return readable;
}

// kNone has no engine name, so a report with neither engine nor cause yields an empty tooltip.
QString engineName(AnsweredBy answeredBy) {
  switch (answeredBy) {
    case AnsweredBy::kService:
      return QStringLiteral("在线翻译");
    case AnsweredBy::kOffline:
      return QStringLiteral("离线词典");
    case AnsweredBy::kCache:
      return QStringLiteral("缓存的翻译");
    case AnsweredBy::kNone:
      break;
  }
  return {};
}

}  // namespace

QString ReportToolTip(const TranslationReport& report) {
  const QString engine = engineName(report.answeredBy);
  const QString cause = readableCause(report.cause);
  if (cause.isEmpty()) return engine;
  if (report.answeredBy == AnsweredBy::kNone) return QStringLiteral("翻译失败：") + cause;
  return engine + QStringLiteral("（在线翻译失败：") + cause + QStringLiteral("）");
}

std::string ReportLogLine(const TranslationReport& report) {
  const QString cause = readableCause(report.cause);
  if (cause.isEmpty()) return {};
  // Any engine other than kOffline is named "the cache" in the stood-in line.
  const QString line = report.answeredBy == AnsweredBy::kNone
                           ? QStringLiteral("quillmere: translation failed: %1\n").arg(cause)
                           : QStringLiteral("quillmere: the service failed (%1); %2 answered\n")
                                 .arg(cause, report.answeredBy == AnsweredBy::kOffline
                                                 ? QStringLiteral("the offline dictionary")
                                                 : QStringLiteral("the cache"));
  return line.toStdString();
}

}  // namespace quillmere
