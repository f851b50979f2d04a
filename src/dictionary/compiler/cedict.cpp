// SPDX-License-Identifier: MIT
#include "compiler/cedict.h"

namespace quillmere {

std::optional<CedictEntry> ParseCedictLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Blank lines and lines starting with '#' yield nothing.
  if (line.empty() || line.front() == '#') return std::nullopt;
  const std::size_t firstSpace = line.find(' ');
  const std::size_t secondSpace = line.find(' ', firstSpace + 1);
  const std::size_t open = line.find(" [", firstSpace);
  const std::size_t close = line.find("] /", open);
  // Requires exactly two words before " [", a "] /" after it, and a final '/'. For example, "A B
  // [pin1] /x/" passes, but "A B C [pin1] /x/" fails because the second space is not the one
  // before the bracket.
  if (firstSpace == std::string_view::npos || secondSpace != open ||
      open == std::string_view::npos || close == std::string_view::npos || line.back() != '/') {
    return std::nullopt;
  }
  CedictEntry entry{std::string(line.substr(0, firstSpace)),
                    std::string(line.substr(firstSpace + 1, open - firstSpace - 1)),
                    std::string(line.substr(open + 2, close - open - 2)),
                    {}};
  // Tail "x//y/" splits on each '/' into "x" and "y"; the empty piece between two slashes is
  // skipped.
  std::string_view senses = line.substr(close + 3);
  while (!senses.empty()) {
    const std::size_t slash = senses.find('/');
    if (slash > 0) entry.senses.emplace_back(senses.substr(0, slash));
    senses.remove_prefix(slash + 1);
  }
  if (entry.simplified.empty() || entry.senses.empty()) return std::nullopt;
  return entry;
}

// Drops tone digits, writes "u:" as 'v' and lowers ASCII capitals, so "Lu:4 Xun4" becomes "lv
// xun".
std::string TonelessPinyin(std::string_view pinyin) {
  std::string toneless;
  for (std::size_t i = 0; i < pinyin.size(); ++i) {
    const char c = pinyin[i];
    if (c >= '0' && c <= '9') continue;
    if (c == 'u' && i + 1 < pinyin.size() && pinyin[i + 1] == ':') {
      toneless += 'v';
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      toneless += static_cast<char>(c - 'A' + 'a');
    } else {
      toneless += c;
    }
  }
  return toneless;
}

// An entry counts as a proper noun when its pinyin begins with an ASCII capital, as "Zhong1 guo2"
// does.
bool IsProperNoun(const CedictEntry& entry) {
  return !entry.pinyin.empty() && entry.pinyin.front() >= 'A' && entry.pinyin.front() <= 'Z';
}

}  // namespace quillmere
