#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// Which ways a glossary line translates.
enum class GlossaryDirection { kBoth, kChineseToEnglish, kEnglishToChinese };

// One line of the glossary: `中文<TAB>english[<TAB>zh|en]`, "-" for a word that translates to
// nothing (a particle, an article); a third field "zh" or "en" limits the line to translating
// from that language.
struct GlossaryLine {
  std::string chinese;
  std::string english;  // lower case, words separated by single spaces
  GlossaryDirection direction = GlossaryDirection::kBoth;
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
