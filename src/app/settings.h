// SPDX-License-Identifier: MIT
#pragma once

#include "translate/engine.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The four settings a user can change at run time.
enum class Setting { kEngine, kEndpoint, kAppId, kSecretKey };
inline constexpr std::array kAllSettings = {Setting::kEngine, Setting::kEndpoint, Setting::kAppId,
                                            Setting::kSecretKey};

std::string_view SettingFileKey(Setting setting);   // "engine", "endpoint", "app_id", ...
std::string_view SettingVariable(Setting setting);  // "QUILLMERE_ENGINE", ...
std::string_view SettingOption(Setting setting);    // "engine", "endpoint", "app-id", ...

// Why `value` cannot be used for `setting`, in words that never repeat the value; empty when it
// can. Every value is printable ASCII; the engine is one of its names and the endpoint an
// http:// or https:// URL with a host.
std::string SettingProblem(Setting setting, std::string_view value);

// The values one source gives; an absent value leaves the next source's in force.
struct SettingsValues {
  std::optional<std::string> engine{};
  std::optional<std::string> endpoint{};
  std::optional<std::string> appId{};
  std::optional<std::string> secretKey{};

  std::optional<std::string>& at(Setting setting);
  const std::optional<std::string>& at(Setting setting) const;
  bool operator==(const SettingsValues&) const = default;
};

// What reading the settings file gave.
struct SettingsFileContents {
  SettingsValues values{};
  // Why the file could not be used, in which case none of its values apply; empty when it was
  // read or is not there.
  std::string problem{};
};

// $XDG_CONFIG_HOME/quillmere/quillmere.conf, or the empty path when there is no home.
QString SettingsFilePath();

// Reads the INI file at `path`. A file that is missing gives no values and no problem; one that
// cannot be read, is larger than any settings file would be, or is not INI gives a problem.
SettingsFileContents ReadSettingsFile(const QString& path);

// Replaces the file's contents with `values`, creating its folder as needed. The file is readable
// by its owner only, however it was before. False with `problem` set when it could not be written.
bool WriteSettingsFile(const QString& path, const SettingsValues& values, std::string& problem);

// The QUILLMERE_* environment variables; an empty variable counts as not set.
SettingsValues SettingsFromEnvironment();

enum class SettingSource { kOption, kEnvironment, kFile, kCompiledIn };

struct ResolvedSettings {
  TranslationSettings settings;
  std::array<SettingSource, kAllSettings.size()> sources{};  // in the order of kAllSettings
  // The values that were passed over, and why; never a value itself.
  std::vector<std::string> problems{};

  SettingSource sourceOf(Setting setting) const;
};

// Each setting from the first source that gives a usable value: option, variable, file,
// compiled-in. The file's own problem, if any, is among the problems.
ResolvedSettings ResolveSettings(const SettingsValues& options, const SettingsValues& environment,
                                 const SettingsFileContents& file,
                                 const TranslationSettings& compiledIn);

// Where the settings of a process come from: the options and variables it started with, its
// settings file and the values it was built with.
struct SettingsSources {
  SettingsValues options{};
  SettingsValues environment{};
  QString filePath{};
  TranslationSettings compiledIn{};
};

// The settings that apply now, reading the file again.
ResolvedSettings ResolveSettings(const SettingsSources& sources);

// The text form of a setting's value in `settings`.
std::string SettingText(const TranslationSettings& settings, Setting setting);

}  // namespace quillmere
