// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// What a stretch of the source is, for the engine to treat it as a whole.
enum class RunKind {
  kHan,      // Chinese characters
  kAscii,    // ASCII letters and digits, with the punctuation between them ("v1.2", "C++")
  kForeign,  // letters of other scripts, kept as they are
};

struct TextRun {
  RunKind kind;
  std::string_view text;
};

// Splits UTF-8 text into runs; blanks and punctuation, ASCII or full-width, only separate them.
// Full-width ASCII letters and digits are not folded here: they form a foreign run. A word of
// Latin letters with an accent in it ("café") is one foreign run. Bytes that are not UTF-8 are
// foreign too, so nothing of the source is lost silently.
std::vector<TextRun> SplitRuns(std::string_view utf8);

// The code point of the UTF-8 sequence at `at` and its length in bytes (1 for a malformed byte,
// with the code point U+FFFD).
struct CodePoint {
  char32_t value;
  std::size_t length;
};
CodePoint DecodeAt(std::string_view utf8, std::size_t at);

bool IsHan(char32_t c);

void AppendUtf8(std::string& text, char32_t c);

}  // namespace quillmere
