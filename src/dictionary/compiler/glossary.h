// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// How a glossary line translates: both ways, only from one language, or as the noun form of a
// Chinese word that the engine uses where the word follows another in a phrase (数据库连接 is
// "database connection", 关闭连接 "close connection"); a noun form also translates English to
// Chinese.
enum class GlossaryUse { kBoth, kChineseToEnglish, kEnglishToChinese, kNounForm };

// One line of the glossary: `中文<TAB>english[<TAB>zh|en|noun]`, "-" for a word that translates
// to nothing (a particle, an article).
struct GlossaryLine {
  std::string chinese;
  std::string english;  // lower case, words separated by single spaces
  GlossaryUse use = GlossaryUse::kBoth;
};

struct GlossaryProblem {
  int line;
  std::string what;
};

// Parses the glossary's text; comment lines (#) and blank lines are skipped, a malformed line is
// reported and skipped.
std::vector<GlossaryLine> ParseGlossary(std::string_view text,
                                        std::vector<GlossaryProblem>& problems);

}  // namespace quillmere
