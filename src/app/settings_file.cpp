// SPDX-License-Identifier: MIT
// The settings file, read and changed line by line: what a user wrote by hand (comments, other
// sections, other programs' keys, even a line this program cannot read) survives a save. Values
// are written and read as QSettings writes INI files, so that files from earlier versions read
// the same.
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

// A settings file holds a few short lines; anything much larger is not one.
constexpr qint64 kMaxFileSize = 64 * 1024;
// The lines passed over that are reported one by one; the others are counted.
constexpr std::size_t kMaxReportedLines = 10;

// One line of the file, as far as the settings are concerned.
struct Line {
  enum class Kind { kOther, kSection, kKey };
  QByteArray raw{};  // as in the file, without its line feed
  Kind kind = Kind::kOther;
  bool inGeneral = true;  // before any section or in [General], where the settings are
  QString key{};          // for a key: the text before "="
  QString value{};        // for a key: the text after "=", as written
  std::string problem{};  // why the line cannot be read; empty when it can
};

std::string systemError() { return std::strerror(errno); }

QString fileKey(Setting setting) { return QString::fromLatin1(SettingFileKey(setting)); }

std::vector<Line> parseLines(const QByteArray& bytes) {
  QList<QByteArray> pieces = bytes.split('\n');
  if (pieces.back().isEmpty()) pieces.removeLast();  // the final line feed ends the last line
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(pieces.size()));
  bool inGeneral = true;
  for (QByteArray& raw : pieces) {
    Line line{.raw = std::move(raw)};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = QString(decoder.decode(line.raw)).trimmed();
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (decoder.hasError() || line.raw.contains('\0')) {
      line.problem = "is not UTF-8 text";
    } else if (text.isEmpty() || text.startsWith(QLatin1Char(';')) ||
               text.startsWith(QLatin1Char('#'))) {
    } else if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
      line.kind = Line::Kind::kSection;
      // QSettings, which wrote the file before, takes any spelling of "general" for it.
      inGeneral = text.mid(1, text.size() - 2)
                      .trimmed()
                      .compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    } else if (equals > 0) {
      line.kind = Line::Kind::kKey;
      line.key = text.left(equals).trimmed();
      line.value = text.mid(equals + 1).trimmed();
    } else if (equals == 0) {
      line.problem = "has no key before its \"=\"";
    } else {
      line.problem = "is neither a section nor key=value";
    }
    line.inGeneral = inGeneral;
    lines.push_back(std::move(line));
  }
  return lines;
}

QByteArray joinLines(const std::vector<Line>& lines) {
  QByteArray bytes;
  for (const Line& line : lines) bytes += line.raw + '\n';
  return bytes;
}

// A value as QSettings writes it: double quotes around a part with a comma, a semicolon or
// spaces at an end; backslash escapes; a leading "@" doubled; ";" outside quotes begins a
// comment. Nothing, with `problem` set, for what is not one text.
std::optional<QString> decodeValue(const QString& written, std::string& problem) {
  static const QString kEscapes = QStringLiteral("\\\"'?abfnrtv");
  static const QString kEscaped = QStringLiteral("\\\"'?\a\b\f\n\r\t\v");
  QString text;
  qsizetype kept = 0;  // the length without the unquoted spaces at its end
  bool quoted = false;
  for (qsizetype i = 0; i < written.size(); ++i) {
    const QChar c = written[i];
    if (c == QLatin1Char('\\')) {
      const qsizetype escape = i + 1 < written.size() ? kEscapes.indexOf(written[++i]) : -1;
      if (escape < 0) {
        problem = "has a backslash that begins no escape this program reads";
        return std::nullopt;
      }
      text += kEscaped[escape];
      kept = text.size();
    } else if (c == QLatin1Char('"')) {
      quoted = !quoted;
      kept = text.size();
    } else if (!quoted && c == QLatin1Char(';')) {
      break;
    } else if (!quoted && c == QLatin1Char(',')) {
      problem = "is not one text (put a value with a comma in double quotes)";
      return std::nullopt;
    } else {
      text += c;
      if (quoted || !c.isSpace()) kept = text.size();
    }
  }
  if (quoted) {
    problem = "has a double quote that is not closed";
    return std::nullopt;
  }
  text.truncate(kept);
  if (text.startsWith(QLatin1Char('@'))) {
    if (!text.startsWith(QLatin1String("@@"))) {
      problem = "is not a text (a value that begins with @ is written @@)";
      return std::nullopt;
    }
    text.remove(0, 1);
  }
  return text;
}

QString encodeValue(const QString& value) {
  const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
  static const QRegularExpression kPlain(
      QStringLiteral("^[^\\s\"\\\\;,]([^\"\\\\;,]*[^\\s\"\\\\;,])?$"));
  if (kPlain.match(text).hasMatch()) return text;
  QString quoted = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

Line keyLine(Setting setting, const std::string& value) {
  return {.raw = (fileKey(setting) + QLatin1Char('=') + encodeValue(QString::fromStdString(value)))
                     .toUtf8(),
          .kind = Line::Kind::kKey,
          .key = fileKey(setting)};
}

std::optional<Setting> settingOfKey(const QString& key) {
  for (const Setting setting : kAllSettings) {
    if (key == fileKey(setting)) return setting;
  }
  return std::nullopt;
}

std::size_t editDistance(const QString& a, const QString& b) {
  std::vector<std::size_t> row(static_cast<std::size_t>(b.size()) + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (qsizetype i = 0; i < a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = static_cast<std::size_t>(i) + 1;
    for (qsizetype j = 0; j < b.size(); ++j) {
      const auto column = static_cast<std::size_t>(j) + 1;
      const std::size_t replaced = diagonal + (a[i] == b[j] ? 0 : 1);
      diagonal = row[column];
      row[column] = std::min({replaced, row[column] + 1, row[column - 1] + 1});
    }
  }
  return row.back();
}

// The setting a mistyped key was most likely meant for: the option's or the variable's spelling
// of it, another case, or a letter or two off.
std::optional<Setting> closeSetting(const QString& key) {
  QString name = key.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  while (name.startsWith(QLatin1Char('_'))) name.remove(0, 1);
  if (name.startsWith(QLatin1String("quillmere_"))) name.remove(0, 10);
  for (const Setting setting : kAllSettings) {
    if (name == fileKey(setting)) return setting;
  }
  for (const Setting setting : kAllSettings) {
    if (name.size() >= 4 && editDistance(name, fileKey(setting)) <= 2) return setting;
  }
  return std::nullopt;
}

// A key is named in a report only when it looks like a name, words without digits: a key that
// does not could be a value, even the secret key, written on a line of its own.
std::string shownKey(const QString& key) {
  static const QRegularExpression kName(QStringLiteral("^[A-Za-z_.-]{1,40}$"));
  return kName.match(key).hasMatch() ? key.toStdString() : "its key";
}

std::string unknownKeyProblem(const QString& key) {
  std::string problem = shownKey(key) + " is not a setting";
  if (const std::optional<Setting> meant = closeSetting(key)) {
    problem += " (did you mean " + std::string(SettingFileKey(*meant)) + "?)";
  }
  return problem;
}

// Why the key line cannot be used, or empty when it set its setting in `values`.
std::string readKeyLine(const Line& line, SettingsValues& values) {
  const std::optional<Setting> setting = settingOfKey(line.key);
  if (!line.inGeneral) {
    return setting ? shownKey(line.key) + " is in a section other than [General]" : "";
  }
  if (!setting) return unknownKeyProblem(line.key);
  std::string problem;
  const std::optional<QString> value = decodeValue(line.value, problem);
  if (!value) return shownKey(line.key) + " " + problem;
  values.at(*setting) = value->toStdString();
  return {};
}

// Reads at most one byte more than a settings file may hold, so a huge file costs nothing.
bool readBounded(const QString& path, QByteArray& bytes, std::string& problem) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    problem = "cannot be read (" + file.errorString().toStdString() + ")";
    return false;
  }
  bytes = file.read(kMaxFileSize + 1);
  if (file.error() != QFileDevice::NoError) {
    problem = "cannot be read (" + file.errorString().toStdString() + ")";
    return false;
  }
  if (bytes.size() > kMaxFileSize) {
    problem = "is larger than " + std::to_string(kMaxFileSize / 1024) + " KiB";
    return false;
  }
  return true;
}

// Where a new key goes: at the end of the [General] section, else after the last line before any
// section when one of them sets a key, else in a [General] section added at the end.
std::size_t placeForNewKey(std::vector<Line>& lines) {
  const auto isSection = [](const Line& line) { return line.kind == Line::Kind::kSection; };
  const auto general = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
    return isSection(line) && line.inGeneral;
  });
  const auto firstSection = std::find_if(lines.begin(), lines.end(), isSection);
  const bool headSetsKeys = std::any_of(
      lines.begin(), firstSection, [](const Line& line) { return line.kind == Line::Kind::kKey; });
  auto begin = general;
  if (general == lines.end()) {
    if (!headSetsKeys) {
      if (!lines.empty() && !lines.back().raw.trimmed().isEmpty()) lines.push_back({});
      lines.push_back({.raw = "[General]", .kind = Line::Kind::kSection});
      return lines.size();
    }
    begin = lines.begin();
  }
  const auto end = std::find_if(begin == general ? begin + 1 : begin, lines.end(), isSection);
  auto place = end;
  while (place != begin && place[-1].raw.trimmed().isEmpty()) --place;
  return static_cast<std::size_t>(place - lines.begin());
}

void applyChange(std::vector<Line>& lines, const SettingChange& change) {
  const auto ours = [&change](const Line& line) {
    return line.kind == Line::Kind::kKey && line.inGeneral && line.key == fileKey(change.setting);
  };
  const auto first = std::find_if(lines.begin(), lines.end(), ours);
  if (first != lines.end() && change.value) {
    *first = keyLine(change.setting, *change.value);
    lines.erase(std::remove_if(first + 1, lines.end(), ours), lines.end());
    return;
  }
  lines.erase(std::remove_if(lines.begin(), lines.end(), ours), lines.end());
  if (change.value) {
    const std::size_t place = placeForNewKey(lines);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place),
                 keyLine(change.setting, *change.value));
  }
}

// Creates `folder` and those above it that are missing, each for its owner alone.
bool makePrivateFolder(const QString& folder) {
  const std::string path = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t written =
        ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`: until then, the file
// that was there stays whole, whatever happens meanwhile.
bool replaceFile(const QString& path, const QByteArray& bytes, std::string& problem) {
  const QByteArray target = QFile::encodeName(path);
  QByteArray temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) {
    problem = "cannot be written (" + systemError() + ")";
    return false;
  }
  bool written = writeAll(fd, bytes) && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
  std::string error = written ? "" : systemError();
  if (::close(fd) != 0 && written) {
    written = false;
    error = systemError();
  }
  if (written && ::rename(temporary.constData(), target.constData()) != 0) {
    written = false;
    error = systemError();
  }
  if (!written) {
    ::unlink(temporary.constData());
    problem = "cannot be written (" + error + ")";
  }
  return written;
}

// The file that saving replaces: a symbolic link's target, so that the link stays in place.
QString fileToReplace(const QString& path) {
  const QFileInfo info(path);
  if (!info.isSymLink()) return path;
  const QString target = info.canonicalFilePath();  // empty when the target is not there
  return target.isEmpty() ? info.symLinkTarget() : target;
}

}  // namespace

SettingsFileContents ReadSettingsFile(const QString& path) {
  SettingsFileContents contents;
  if (path.isEmpty() || !QFileInfo::exists(path)) return contents;
  const std::string name = path.toStdString();
  QByteArray bytes;
  std::string problem;
  if (!readBounded(path, bytes, problem)) {
    contents.problems.push_back(name + " " + problem + "; none of its values is used");
    return contents;
  }
  const std::vector<Line> lines = parseLines(bytes);
  std::size_t unreported = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string lineName = name + " line " + std::to_string(i + 1);
    if (!lines[i].problem.empty()) {
      problem = lineName + " " + lines[i].problem + "; it is passed over";
    } else if (lines[i].kind != Line::Kind::kKey) {
      continue;
    } else if (problem = readKeyLine(lines[i], contents.values); !problem.empty()) {
      problem = lineName + ": " + problem + "; it is passed over";
    }
    if (problem.empty()) continue;
    if (contents.problems.size() < kMaxReportedLines) {
      contents.problems.push_back(std::move(problem));
    } else {
      ++unreported;
    }
    problem.clear();
  }
  if (unreported > 0) {
    contents.problems.push_back(name + ": " + std::to_string(unreported) +
                                " more lines are passed over");
  }
  return contents;
}

bool WriteSettingsFile(const QString& path, const std::vector<SettingChange>& changes,
                       std::string& problem) {
  if (path.isEmpty()) {
    problem = "there is no folder for settings (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  for (const SettingChange& change : changes) {
    if (!change.value) continue;
    if (const std::string unusable = SettingProblem(change.setting, *change.value);
        !unusable.empty()) {
      problem = "the " + std::string(SettingFileKey(change.setting)) + " to save " + unusable;
      return false;
    }
  }
  const QString target = fileToReplace(path);
  const std::string name = target.toStdString();
  QByteArray bytes;
  if (QFileInfo::exists(target)) {
    if (!readBounded(target, bytes, problem)) {
      problem = name + " cannot be written: it " + problem + ", and what it holds would be lost";
      return false;
    }
  } else if (!makePrivateFolder(QFileInfo(target).absolutePath())) {
    problem = name + " cannot be written: its folder cannot be created (" + systemError() + ")";
    return false;
  }
  std::vector<Line> lines = parseLines(bytes);
  for (const SettingChange& change : changes) applyChange(lines, change);
  if (!replaceFile(target, joinLines(lines), problem)) {
    problem = name + " " + problem;
    return false;
  }
  return true;
}

}  // namespace quillmere
