// SPDX-License-Identifier: MIT
#include "http/header_line.h"

namespace quillmere {

Text HeaderName(std::string_view line) {
  const int p = FindText(line, ":");
  return p == -1 ? Text{} : TrimBoth(TextLeft(line, p - 1));
}

Text HeaderValue(std::string_view line) {
  const int p = FindText(line, ":");
  // The value runs from just after the first ":" to the line's end, so a line "Host:" yields an
  // empty value.
  return p == -1 ? Text{} : TrimBoth(TextMid(line, p + 1, TextLength(line) - p));
}

}  // namespace quillmere
