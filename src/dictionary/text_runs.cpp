// SPDX-License-Identifier: MIT
#include "dictionary/text_runs.h"

namespace quillmere {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isAsciiAlnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Blanks and punctuation: ASCII ones other than letters and digits, the general punctuation
// block, CJK symbols and punctuation, and the full-width forms' punctuation.
bool isSeparator(char32_t c) {
  if (c < 0x80) return !isAsciiAlnum(c);
  if (c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F && c != 0x3007)) {
    return true;
  }
  if (c >= 0xFF01 && c <= 0xFF65) {
    const char32_t ascii = c - 0xFEE0;
    return c > 0xFF5E || !isAsciiAlnum(ascii);
  }
  return c == 0xFEFF || c == 0xB7 || c == 0xD7;
}

// Latin letters with accents, and the accents that combine with a letter before them: a word
// such as "café" or "naïve" is one word, not an ASCII one with a foreign letter in it.
bool isAccentedLatin(char32_t c) {
  return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x1E00 && c <= 0x1EFF);
}

RunKind kindOf(char32_t c) {
  if (IsHan(c)) return RunKind::kHan;
  if (c < 0x80) return RunKind::kAscii;
  return RunKind::kForeign;
}

}  // namespace

bool IsHan(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F) || c == 0x3007;
}

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

CodePoint DecodeAt(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  if (utf8.size() - at < length) return {kReplacement, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {kReplacement, 1};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {kReplacement, 1};
  }
  return {value, length};
}

std::vector<TextRun> SplitRuns(std::string_view utf8) {
  std::vector<TextRun> runs;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const CodePoint first = DecodeAt(utf8, at);
    if (first.value != kReplacement && isSeparator(first.value)) {
      at += first.length;
      continue;
    }
    RunKind kind = kindOf(first.value);
    // ASCII and accented letters make one word, which is foreign as a whole once it has one.
    const bool latin = kind == RunKind::kAscii || isAccentedLatin(first.value);
    std::size_t end = at + first.length;
    // An ASCII run keeps punctuation that has a letter or digit after it ("v1.2", "a-b"), and
    // the trailing plus signs and hashes of names such as "C++" and "C#".
    std::size_t lastKept = end;
    while (end < utf8.size()) {
      const CodePoint next = DecodeAt(utf8, end);
      const bool separator = next.value != kReplacement && isSeparator(next.value);
      if (kind == RunKind::kAscii && separator && next.value > ' ' && next.value < 0x7F) {
        end += next.length;
        if (next.value == '+' || next.value == '#') lastKept = end;
        continue;
      }
      if (separator) break;
      const bool accented = latin && isAccentedLatin(next.value);
      if (kindOf(next.value) != kind && !(accented || (latin && next.value < 0x80))) break;
      if (accented) kind = RunKind::kForeign;
      end += next.length;
      lastKept = end;
    }
    runs.push_back({kind, utf8.substr(at, lastKept - at)});
    at = end;
  }
  return runs;
}

}  // namespace quillmere
