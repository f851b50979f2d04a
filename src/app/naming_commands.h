// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"

namespace quillmere {

// The word with every ASCII letter in upper case; double-byte characters stay whole.
Text UpperWord(const Text& word);
// The word with every ASCII letter in lower case; double-byte characters stay whole.
Text LowerWord(const Text& word);
// The first byte upper-cased when it is a letter a-z, the rest unchanged. A word that begins
// with a double-byte character comes back as it was.
Text CapitalizeWord(const Text& word);

// The naming buttons' styles: getUserName, GetUserName, get_user_name, getusername, GETUSERNAME.
enum class NamingStyle { kCamel, kPascal, kSnake, kLower, kUpper };

// The identifier the button of `style` makes of `translation`: the words between single spaces,
// each changed and joined with nothing between them, or for kSnake every space made "_".
Text IdentifierInStyle(const Text& translation, NamingStyle style);

}  // namespace quillmere
