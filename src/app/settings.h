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

// The settings a user can change at run time.
enum class Setting { kEngine, kEndpoint, kAppId, kSecretKey, kIndex };
inline constexpr std::array kAllSettings = {Setting::kEngine, Setting::kEndpoint, Setting::kAppId,
                                            Setting::kSecretKey, Setting::kIndex};

std::string_view SettingFileKey(Setting setting);   // "engine", "endpoint", "app_id", ...
std::string_view SettingVariable(Setting setting);  // "QUILLMERE_ENGINE", ...
std::string_view SettingOption(Setting setting);    // "engine", "endpoint", "app-id", ...

// Why `value` cannot be used for `setting`, in words that never repeat the value; empty when it
// can. Every value but the index's path is printable ASCII; the engine is one of its names and
// the endpoint an http:// or https:// URL with a host. The path is UTF-8 without control
// characters.
std::string SettingProblem(Setting setting, std::string_view value);

// The values one source gives; an absent value leaves the next source's in force.
struct SettingsValues {
  std::optional<std::string> engine{};
  std::optional<std::string> endpoint{};
  std::optional<std::string> appId{};
  std::optional<std::string> secretKey{};
  std::optional<std::string> index{};

  std::optional<std::string>& at(Setting setting);
  const std::optional<std::string>& at(Setting setting) const;
  bool operator==(const SettingsValues&) const = default;
};

// What reading the settings file gave.
struct SettingsFileContents {
  SettingsValues values{};
  // What could not be used, each naming the file: the whole file (none of its values then
  // applies), or a line, which is passed over while the others apply.
  std::vector<std::string> problems{};
};

// $XDG_CONFIG_HOME/quillmere/quillmere.conf, or the empty path when there is no home.
QString SettingsFilePath();

// Reads the INI file at `path`: the settings are the keys of its [General] section and those
// before any section. A file that is missing gives no values and no problem; one that cannot be
// read or is larger than any settings file would be gives a problem and no values. A line that
// cannot be read, or that holds a key that is no setting, is a problem and is passed over.
SettingsFileContents ReadSettingsFile(const QString& path);

// One change to the settings file: the setting's key takes the value, or is taken out of the file
// when there is none.
struct SettingChange {
  Setting setting;
  std::optional<std::string> value{};
};

// Makes the changes to the file, keeping every other line as it was, and creates the file
// (in a folder of its owner's alone, as needed) when it is not there. The new contents go to a
// new file that then takes the old one's place, so the old file stays whole until then. The file
// is readable by its owner only, however it was before; a symbolic link is followed and its
// target replaced. False with `problem` set when it could not be written.
bool WriteSettingsFile(const QString& path, const std::vector<SettingChange>& changes,
                       std::string& problem);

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
// compiled-in. The file's own problems, if any, are among the problems. The index's path is
// made absolute and canonical.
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
