// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// One line of CC-CEDICT: `traditional simplified [pin1 yin1] /sense/sense/`.
struct CedictEntry {
  std::string traditional;
  std::string simplified;
  std::string pinyin;  // as written, with tone numbers
  std::vector<std::string> senses;
};

// Nothing for a comment, a blank line or a line not in that form.
std::optional<CedictEntry> ParseCedictLine(std::string_view line);

// "Huo4 qu3" -> "huo qu"; "lu:4" -> "lv", as pinyin is typed.
std::string TonelessPinyin(std::string_view pinyin);

// Whether the reading is of a name: CC-CEDICT capitalises the pinyin of proper nouns.
bool IsProperNoun(const CedictEntry& entry);

}  // namespace quillmere
