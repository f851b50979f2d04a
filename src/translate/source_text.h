// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"

#include <string>
#include <utility>

namespace quillmere {

// A text to translate: in code page 936, as the service is sent it, and, when the caller has
// it, in UTF-8 as typed. The offline dictionary reads the UTF-8, so that a character code page
// 936 lacks is read as what it is rather than as "?"; without it, it reads the code page 936
// text. Stands in for the code page 936 text wherever only that is wanted.
struct SourceText {
  SourceText(Text text, std::string utf8 = {}) : text(std::move(text)), utf8(std::move(utf8)) {}
  SourceText(const char* text) : text(text) {}
  operator const Text&() const { return text; }

  Text text;
  std::string utf8;
};

}  // namespace quillmere
