// SPDX-License-Identifier: MIT
#include "compiler/glossary.h"

namespace quillmere {
namespace {

// Strips spaces and carriage returns, so CRLF files and padded fields parse like plain ones. Tabs
// are kept because they separate fields.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Every tab splits, and each field is trimmed. Two tabs in a row yield an empty field, and text
// with no tab gives one field: "数据\tdata" gives ["数据", "data"].
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t tab = line.find('\t');
    parts.push_back(trimmed(line.substr(0, tab)));
    if (tab == std::string_view::npos) return parts;
    line.remove_prefix(tab + 1);
  }
}

// Lower case with single spaces; empty when the text holds anything but ASCII words.
std::string normalEnglish(std::string_view text) {
  std::string english;
  bool gap = false;
  for (const char c : text) {
    // A gap counts only after output has begun, so leading spaces vanish, runs of spaces become
    // one, and trailing spaces add nothing: "  Open  File " gives "open file".
    if (c == ' ') {
      gap = !english.empty();
      continue;
    }
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '\'';
    const bool upper = c >= 'A' && c <= 'Z';
    if (!word && !upper) return {};
    if (gap) english += ' ';
    gap = false;
    english += upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return english;
}

}  // namespace

std::vector<GlossaryLine> ParseGlossary(std::string_view text,
                                        std::vector<GlossaryProblem>& problems) {
  std::vector<GlossaryLine> lines;
  // Counts every line, skipped ones included, so reported numbers match the file's 1-based lines.
  int number = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, newline));
    // A last line without a newline is taken whole.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> parts = fields(line);
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[1].empty()) {
      problems.push_back({number, "expected 中文<TAB>english[<TAB>zh|en|noun]"});
      continue;
    }
    GlossaryLine entry{std::string(parts[0]), {}, GlossaryUse::kBoth};
    // With "-" the English stays empty and the line is kept.
    if (parts[1] != "-") {
      entry.english = normalEnglish(parts[1]);
      if (entry.english.empty()) {
        problems.push_back({number, "the English side holds something other than words"});
        continue;
      }
    }
    if (parts.size() == 3) {
      if (parts[2] == "zh") {
        entry.use = GlossaryUse::kChineseToEnglish;
      } else if (parts[2] == "en") {
        entry.use = GlossaryUse::kEnglishToChinese;
      } else if (parts[2] == "noun" && parts[0] != "-" && !entry.english.empty()) {
        entry.use = GlossaryUse::kNounForm;
      } else {
        problems.push_back({number, "the third field is none of zh, en and noun"});
        continue;
      }
    }
    lines.push_back(std::move(entry));
  }
  return lines;
}

}  // namespace quillmere
