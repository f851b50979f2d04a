// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

// A settings file holds four short lines; anything much larger is not one.
constexpr qint64 kMaxFileSize = 64 * 1024;
constexpr std::size_t kMaxValueSize = 2048;

struct SettingNames {
  std::string_view fileKey;
  std::string_view variable;
  std::string_view option;
};

constexpr SettingNames kNames[] = {
    {"engine", "QUILLMERE_ENGINE", "engine"},
    {"endpoint", "QUILLMERE_ENDPOINT", "endpoint"},
    {"app_id", "QUILLMERE_APP_ID", "app-id"},
    {"secret_key", "QUILLMERE_SECRET_KEY", "secret-key"},
};

const SettingNames& namesOf(Setting setting) { return kNames[static_cast<int>(setting)]; }

QString fileKey(Setting setting) { return QString::fromLatin1(SettingFileKey(setting)); }

bool isPrintableAscii(std::string_view value) {
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string endpointProblem(std::string_view value) {
  const QUrl url(QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())),
                 QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
    return "is not an http:// or https:// URL";
  }
  return {};
}

// QSettings passes over what it cannot read without a word; a settings file that a user wrote
// by hand deserves to hear about the line it skipped. Every line must be blank, a comment, a
// section or a key with a value.
std::string syntaxProblem(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError() || text.contains(QChar(0))) return "is not UTF-8 text";
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    const bool fine = line.isEmpty() || line.startsWith(';') || line.startsWith('#') ||
                      (line.startsWith('[') && line.endsWith(']')) || line.indexOf('=') > 0;
    if (!fine) return "line " + std::to_string(i + 1) + " is neither a section nor key=value";
  }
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
  if (bytes.size() > kMaxFileSize) {
    problem = "is larger than " + std::to_string(kMaxFileSize / 1024) + " KiB";
    return false;
  }
  return true;
}

std::string readValues(const QString& path, SettingsValues& values) {
  QSettings file(path, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) return "is not an INI file";
  for (const Setting setting : kAllSettings) {
    if (!file.contains(fileKey(setting))) continue;
    const QVariant value = file.value(fileKey(setting));
    if (value.typeId() != QMetaType::QString) {
      return std::string(SettingFileKey(setting)) +
             " is not one text (put a value with a comma in double quotes)";
    }
    values.at(setting) = value.toString().toStdString();
  }
  return {};
}

std::string sourceName(SettingSource source, Setting setting) {
  switch (source) {
    case SettingSource::kOption:
      return "option --" + std::string(SettingOption(setting));
    case SettingSource::kEnvironment:
      return std::string(SettingVariable(setting));
    case SettingSource::kFile:
      return "the settings file's " + std::string(SettingFileKey(setting));
    case SettingSource::kCompiledIn:
      break;
  }
  return "the built-in " + std::string(SettingFileKey(setting));
}

void assign(TranslationSettings& settings, Setting setting, const std::string& value) {
  switch (setting) {
    case Setting::kEngine:
      settings.engine = *EngineFromName(value);
      break;
    case Setting::kEndpoint:
      settings.endpoint = value;
      break;
    case Setting::kAppId:
      settings.appId = value;
      break;
    case Setting::kSecretKey:
      settings.secretKey = value;
      break;
  }
}

// The file's folder is made private to the user when this creates it; one that exists keeps
// its mode, as other programs' settings may live in it.
bool prepareFile(const QString& path, std::string& problem) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    problem = "cannot be written: its folder cannot be created";
    return false;
  }
  const QByteArray nativePath = QFile::encodeName(path);
  // O_NOFOLLOW: the secret key goes into this file only, never through a link to another.
  const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem = "cannot be written (" + std::string(std::strerror(errno)) + ")";
    return false;
  }
  // Emptied first: QSettings keeps a file's earlier reading, even a malformed one, and would
  // merge it back into what it writes.
  const bool prepared = ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, 0) == 0;
  if (!prepared) problem = "cannot be written (" + std::string(std::strerror(errno)) + ")";
  ::close(fd);
  return prepared;
}

}  // namespace

std::string_view SettingFileKey(Setting setting) { return namesOf(setting).fileKey; }
std::string_view SettingVariable(Setting setting) { return namesOf(setting).variable; }
std::string_view SettingOption(Setting setting) { return namesOf(setting).option; }

std::string SettingProblem(Setting setting, std::string_view value) {
  if (value.empty()) return "is empty";
  if (value.size() > kMaxValueSize || !isPrintableAscii(value)) {
    return "is not printable ASCII of at most " + std::to_string(kMaxValueSize) + " characters";
  }
  switch (setting) {
    case Setting::kEngine:
      if (!EngineFromName(value)) return "is not an engine (auto, service or offline)";
      break;
    case Setting::kEndpoint:
      return endpointProblem(value);
    case Setting::kAppId:
    case Setting::kSecretKey:
      break;
  }
  return {};
}

std::optional<std::string>& SettingsValues::at(Setting setting) {
  switch (setting) {
    case Setting::kEngine:
      return engine;
    case Setting::kEndpoint:
      return endpoint;
    case Setting::kAppId:
      return appId;
    case Setting::kSecretKey:
      break;
  }
  return secretKey;
}

const std::optional<std::string>& SettingsValues::at(Setting setting) const {
  return const_cast<SettingsValues*>(this)->at(setting);
}

QString SettingsFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/quillmere/quillmere.conf");
}

SettingsFileContents ReadSettingsFile(const QString& path) {
  SettingsFileContents contents;
  if (path.isEmpty() || !QFileInfo::exists(path)) return contents;
  QByteArray bytes;
  if (readBounded(path, bytes, contents.problem)) {
    contents.problem = syntaxProblem(bytes);
    if (contents.problem.empty()) contents.problem = readValues(path, contents.values);
  }
  if (!contents.problem.empty()) {
    contents.problem = path.toStdString() + " " + contents.problem;
    contents.values = {};
  }
  return contents;
}

bool WriteSettingsFile(const QString& path, const SettingsValues& values, std::string& problem) {
  if (path.isEmpty()) {
    problem = "there is no folder for settings (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  if (!prepareFile(path, problem)) {
    problem = path.toStdString() + " " + problem;
    return false;
  }
  QSettings file(path, QSettings::IniFormat);
  file.clear();
  for (const Setting setting : kAllSettings) {
    if (const auto& value = values.at(setting)) {
      file.setValue(fileKey(setting), QString::fromStdString(*value));
    }
  }
  file.sync();
  if (file.status() != QSettings::NoError) {
    problem = path.toStdString() + " cannot be written";
    return false;
  }
  return true;
}

SettingsValues SettingsFromEnvironment() {
  SettingsValues values;
  for (const Setting setting : kAllSettings) {
    const char* value = std::getenv(std::string(SettingVariable(setting)).c_str());
    if (value != nullptr && *value != '\0') values.at(setting) = value;
  }
  return values;
}

SettingSource ResolvedSettings::sourceOf(Setting setting) const {
  return sources[static_cast<std::size_t>(setting)];
}

ResolvedSettings ResolveSettings(const SettingsValues& options, const SettingsValues& environment,
                                 const SettingsFileContents& file,
                                 const TranslationSettings& compiledIn) {
  ResolvedSettings resolved{.settings = compiledIn};
  if (!file.problem.empty()) {
    resolved.problems.push_back(file.problem + "; none of its values is used");
  }
  const std::pair<SettingSource, const SettingsValues*> layers[] = {
      {SettingSource::kOption, &options},
      {SettingSource::kEnvironment, &environment},
      {SettingSource::kFile, &file.values},
  };
  for (const Setting setting : kAllSettings) {
    auto& source = resolved.sources[static_cast<std::size_t>(setting)];
    source = SettingSource::kCompiledIn;
    for (const auto& [layer, values] : layers) {
      const auto& value = values->at(setting);
      if (!value) continue;
      if (const std::string problem = SettingProblem(setting, *value); !problem.empty()) {
        resolved.problems.push_back(sourceName(layer, setting) + " " + problem +
                                    "; it is not used");
        continue;
      }
      assign(resolved.settings, setting, *value);
      source = layer;
      break;
    }
  }
  return resolved;
}

ResolvedSettings ResolveSettings(const SettingsSources& sources) {
  return ResolveSettings(sources.options, sources.environment, ReadSettingsFile(sources.filePath),
                         sources.compiledIn);
}

std::string SettingText(const TranslationSettings& settings, Setting setting) {
  switch (setting) {
    case Setting::kEngine:
      return std::string(EngineName(settings.engine));
    case Setting::kEndpoint:
      return settings.endpoint;
    case Setting::kAppId:
      return settings.appId;
    case Setting::kSecretKey:
      break;
  }
  return settings.secretKey;
}

}  // namespace quillmere
