// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"

#include <optional>
#include <span>
#include <string_view>

namespace quillmere {

// The word with every ASCII letter in upper case; double-byte characters stay whole.
Text UpperWord(const Text& word);
// The word with every ASCII letter in lower case; double-byte characters stay whole.
Text LowerWord(const Text& word);
// The first byte upper-cased when it is a letter a-z, the rest unchanged. A word that begins
// with a double-byte character comes back as it was.
Text CapitalizeWord(const Text& word);

// The naming buttons' styles (getUserName, GetUserName, get_user_name, getusername,
// GETUSERNAME), then the further ones: GET_USER_NAME, get-user-name, get.user.name,
// get/user/name, Get User Name, Get user name.
enum class NamingStyle {
  kCamel,
  kPascal,
  kSnake,
  kLower,
  kUpper,
  kConstant,
  kKebab,
  kDot,
  kPath,
  kTitle,
  kSentence
};

struct NamingStyleInfo {
  NamingStyle style;
  std::string_view name;     // as the command line takes it: "camel", "kebab", ...
  std::string_view known;    // the name people know it by: "camelCase", "kebab-case", ...
  std::string_view chinese;  // the window's word for it (UTF-8)
};

// Every style, the buttons' five first.
std::span<const NamingStyleInfo> NamingStyles();
const NamingStyleInfo& NamingStyleOf(NamingStyle style);
std::optional<NamingStyle> NamingStyleNamed(std::string_view name);
bool IsButtonStyle(NamingStyle style);

// The words of a translation as the further styles see them: runs of letters, digits and
// double-byte characters, split where the case changes (getHTTPResponse: get, HTTP, Response)
// and where Chinese meets ASCII; everything else separates them, an apostrophe inside a word
// is dropped.
TextList IdentifierWords(std::string_view translation);

// The identifier `style` makes of `translation`. The buttons' styles follow the buttons' rules:
// the words between single spaces, each changed and joined with nothing between them, or for
// kSnake every space made "_". The further styles join IdentifierWords with their separator;
// Title and Sentence case keep an acronym (HTTP, X11) or a word with inner capitals (IPv6) as
// it is.
Text IdentifierInStyle(const Text& translation, NamingStyle style);

// The buttons' word-based styles (all but kSnake and the further ones) applied to `words`.
Text JoinChangedWords(const TextList& words, NamingStyle style);
// The underscore button's rule: every space made "_".
Text UnderscoreSpaces(const Text& translation);

}  // namespace quillmere
