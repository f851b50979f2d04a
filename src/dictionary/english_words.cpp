// SPDX-License-Identifier: MIT
#include "dictionary/english_words.h"

namespace quillmere {
namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return isLower(c) || isUpper(c); }
bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Whether a new word starts at `i` inside a run of letters and digits.
bool startsWord(std::string_view text, std::size_t i) {
  // The caller only asks at an i past the word's start, so i - 1 is never before the text.
  const char previous = text[i - 1];
  const char current = text[i];
  // Digits and letters part: "utf8" splits into "utf" and "8".
  if (isDigit(previous) != isDigit(current)) return true;
  if (isLower(previous) && isUpper(current)) return true;
  // The last capital of an acronym begins the next word: "HTTPServer" -> "HTTP", "Server".
  return isUpper(previous) && isUpper(current) && i + 1 < text.size() && isLower(text[i + 1]);
}

bool endsWith(std::string_view word, std::string_view tail) {
  // The word must be longer than the tail, so an ending never counts as the whole word:
  // endsWith("s", "s") is false.
  return word.size() > tail.size() && word.substr(word.size() - tail.size()) == tail;
}

// "stopp" -> "stop", "runn" -> "run": the consonant doubled before -ing and -ed.
bool endsInDoubledConsonant(std::string_view stem) {
  // "stopp" ends in a doubled consonant and so gives "stop"; doubled l, s, z and f are excluded,
  // so "fall" and "pass" are left whole.
  if (stem.size() < 3) return false;
  const char last = stem.back();
  return last == stem[stem.size() - 2] && isLetter(last) && !isVowel(last) && last != 'l' &&
         last != 's' && last != 'z' && last != 'f';
}

void addSuffixForms(std::string_view word, std::size_t cut, std::vector<std::string>& forms) {
  const std::string_view stem = word.substr(0, word.size() - cut);
  // Forms come in this order: stem plus "e", then the stem, then the stem with the doubled letter
  // removed. "saving" gives "save" and "sav"; "stopping" gives "stoppe", "stopp" and "stop".
  forms.emplace_back(std::string(stem) + "e");
  forms.emplace_back(stem);
  if (endsInDoubledConsonant(stem)) forms.emplace_back(stem.substr(0, stem.size() - 1));
}

}  // namespace

std::vector<std::string_view> SplitEnglishWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  // i runs one past the end, so the last word is closed by the not-in-word branch.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // An apostrophe counts as part of a word only inside one that has already begun and only
    // before a letter: "doesn't" stays whole, while the apostrophe of "users'" separates.
    const bool inWord = i < text.size() && (isLetter(text[i]) || isDigit(text[i]) ||
                                            (text[i] == '\'' && start != std::string_view::npos &&
                                             i + 1 < text.size() && isLetter(text[i + 1])));
    // No split is made at an apostrophe or just after one, so a case change there does not break
    // the word.
    if (inWord && start != std::string_view::npos && text[i] != '\'' && text[i - 1] != '\'' &&
        startsWord(text, i)) {
      words.push_back(text.substr(start, i - start));
      start = i;
    }
    if (inWord && start == std::string_view::npos) start = i;
    if (!inWord && start != std::string_view::npos) {
      words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    }
  }
  return words;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII capitals change; bytes of multibyte UTF-8 are left as they are.
    if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::vector<std::string> ReducedForms(std::string_view word) {
  std::vector<std::string> forms;
  // Only the first ending that matches gives forms, so "'s" is tried before the plain "s".
  if (endsWith(word, "'s")) {
    forms.emplace_back(word.substr(0, word.size() - 2));
  } else if (endsWith(word, "ies") && word.size() > 4) {
    forms.emplace_back(std::string(word.substr(0, word.size() - 3)) + "y");
  } else if (endsWith(word, "ves") && word.size() > 4) {
    // "leaves" gives "leaf" and then "leave".
    forms.emplace_back(std::string(word.substr(0, word.size() - 3)) + "f");
    forms.emplace_back(word.substr(0, word.size() - 1));
  } else if (endsWith(word, "s") && !endsWith(word, "ss") && !endsWith(word, "us") &&
             !endsWith(word, "is") && word.size() > 3) {
    forms.emplace_back(word.substr(0, word.size() - 1));
    if (endsWith(word, "es")) forms.emplace_back(word.substr(0, word.size() - 2));
  } else if (endsWith(word, "ing") && word.size() > 5) {
    addSuffixForms(word, 3, forms);
  } else if (endsWith(word, "ied") && word.size() > 4) {
    forms.emplace_back(std::string(word.substr(0, word.size() - 3)) + "y");
  } else if (endsWith(word, "ed") && word.size() > 4) {
    // "stopped" gives "stoppe", "stopp" and "stop".
    addSuffixForms(word, 2, forms);
  }
  return forms;
}

}  // namespace quillmere
