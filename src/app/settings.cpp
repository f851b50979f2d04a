// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace quillmere {
namespace {

// kMaxValueSize bounds every setting but the index; kMaxPathSize bounds the index path, counted in
// bytes of UTF-8.
constexpr std::size_t kMaxValueSize = 2048;
constexpr std::size_t kMaxPathSize = 4096;

struct SettingNames {
  std::string_view fileKey;
  std::string_view variable;
  std::string_view option;
};

// namesOf indexes this table by the Setting's underlying value, so the rows must stay in the
// enum's order.
constexpr SettingNames kNames[] = {
    {"engine", "QUILLMERE_ENGINE", "engine"}, {"endpoint", "QUILLMERE_ENDPOINT", "endpoint"},
    {"app_id", "QUILLMERE_APP_ID", "app-id"}, {"secret_key", "QUILLMERE_SECRET_KEY", "secret-key"},
    {"index", "QUILLMERE_INDEX", "index"},
};

const SettingNames& namesOf(Setting setting) { return kNames[static_cast<int>(setting)]; }

// Bytes above 0x7E fail here whether char is signed or not: a signed byte at 0x80 or above is
// negative and fails the first test, so any non-ASCII byte, like DEL, is refused.
bool isPrintableAscii(std::string_view value) {
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The cast keeps UTF-8 bytes at 0x80 and above from counting as control characters, so only C0
// controls and DEL are found.
bool hasControlCharacter(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](const char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// The whole value is decoded first; hasError then tells whether any byte sequence in it was not
// UTF-8.
bool isUtf8(std::string_view value) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString decoded =
      decoder.decode(QByteArrayView(value.data(), static_cast<qsizetype>(value.size())));
  return !decoder.hasError();
}

std::string pathProblem(std::string_view value) {
  if (value.size() > kMaxPathSize || hasControlCharacter(value) || !isUtf8(value)) {
    return "is not a path of at most " + std::to_string(kMaxPathSize) +
           " bytes of UTF-8 without control characters";
  }
  return {};
}

// Absolute, without "." and "..", and through every symbolic link that is there: the path that
// messages name.
std::string canonicalPath(const std::string& value) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(value, error);
  // When even the absolute form cannot be made, the value stays as it was given.
  if (error) return value;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  // weakly_canonical resolves the part of the path that exists; should it fail, the absolute path
  // is still cleaned of "." and ".." lexically.
  return error ? absolute.lexically_normal().string() : canonical.string();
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

// Called only with a value SettingProblem accepted, which is what makes dereferencing
// EngineFromName's result valid; a relative index path is resolved against the working directory
// here.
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
    case Setting::kIndex:
      settings.indexPath = canonicalPath(value);
      break;
  }
}

}  // namespace

std::string_view SettingFileKey(Setting setting) { return namesOf(setting).fileKey; }
std::string_view SettingVariable(Setting setting) { return namesOf(setting).variable; }
std::string_view SettingOption(Setting setting) { return namesOf(setting).option; }

// The index path returns right after its own checks; every other setting must be printable ASCII
// before its particular test.
std::string SettingProblem(Setting setting, std::string_view value) {
  if (value.empty()) return "is empty";
  if (setting == Setting::kIndex) return pathProblem(value);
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
    case Setting::kIndex:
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
      return secretKey;
    case Setting::kIndex:
      break;
  }
  return index;
}

// The const overload reuses the non-const switch and only reads through the reference it gets.
const std::optional<std::string>& SettingsValues::at(Setting setting) const {
  return const_cast<SettingsValues*>(this)->at(setting);
}

QString SettingsFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/quillmere/quillmere.conf");
}

SettingsValues SettingsFromEnvironment() {
  SettingsValues values;
  for (const Setting setting : kAllSettings) {
    const char* value = std::getenv(std::string(SettingVariable(setting)).c_str());
    // An empty variable is skipped, so a source further down still applies.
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
  // The file's own problems are copied in first, so they come before those found while resolving.
  ResolvedSettings resolved{.settings = compiledIn, .problems = file.problems};
  const std::pair<SettingSource, const SettingsValues*> layers[] = {
      {SettingSource::kOption, &options},
      {SettingSource::kEnvironment, &environment},
      {SettingSource::kFile, &file.values},
  };
  // For each setting the layers are tried in order; an unusable value is recorded and the next
  // layer tried. For example, --engine=fast with QUILLMERE_ENGINE=offline records "option --engine
  // is not an engine (auto, service or offline); it is not used" and takes offline from the
  // environment; when no layer gives a usable value, the compiled-in value and source stay.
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

// The settings file is read afresh on every call.
ResolvedSettings ResolveSettings(const SettingsSources& sources) {
  return ResolveSettings(sources.options, sources.environment, ReadSettingsFile(sources.filePath),
                         sources.compiledIn);
}

// The engine comes back as its name, so the text matches what SettingProblem and assign accept.
std::string SettingText(const TranslationSettings& settings, Setting setting) {
  switch (setting) {
    case Setting::kEngine:
      return std::string(EngineName(settings.engine));
    case Setting::kEndpoint:
      return settings.endpoint;
    case Setting::kAppId:
      return settings.appId;
    case Setting::kSecretKey:
      return settings.secretKey;
    case Setting::kIndex:
      break;
  }
  return settings.indexPath;
}

}  // namespace quillmere
