// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The words of an ASCII run: letters split where an identifier changes case ("getUserName",
// "HTTPServer") or changes between letters and digits ("utf8"); apostrophes inside a word stay
// ("doesn't"); everything else separates.
std::vector<std::string_view> SplitEnglishWords(std::string_view text);

std::string AsciiLower(std::string_view text);

// The forms a lower-case word may have come from, most likely first: "queries" -> "query",
// "boxes" -> "box", "saving" -> "save", "stopped" -> "stop". Only the dictionary can tell which,
// so every candidate is offered and the first it knows wins.
std::vector<std::string> ReducedForms(std::string_view word);

}  // namespace quillmere
