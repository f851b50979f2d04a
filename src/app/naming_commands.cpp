// SPDX-License-Identifier: MIT
#include "app/naming_commands.h"

#include "app/main_window.h"
#include "app/translation_cache.h"
#include "app/translation_triggers.h"

namespace quillmere {
namespace {

using WordChange = Text (*)(const Text& word);

struct WordChanges {
  WordChange first;
  WordChange later;
};

WordChanges wordChangesOf(NamingStyle style) {
  switch (style) {
    case NamingStyle::kCamel:
      return {LowerWord, CapitalizeWord};
    case NamingStyle::kPascal:
      return {CapitalizeWord, CapitalizeWord};
    case NamingStyle::kLower:
      return {LowerWord, LowerWord};
    case NamingStyle::kUpper:
    case NamingStyle::kSnake:
      break;
  }
  return {UpperWord, UpperWord};
}

Text joinChangedWords(const TextList& words, NamingStyle style) {
  const WordChanges changes = wordChangesOf(style);
  Text identifier;
  for (std::size_t i = 0; i < words.size(); ++i) {
    identifier += i == 0 ? changes.first(words[i]) : changes.later(words[i]);
  }
  return identifier;
}

Text underscoreSpaces(const Text& translation) { return ReplaceText(translation, " ", "_"); }

}  // namespace

Text UpperWord(const Text& word) {
  Text changed = word;
  return CharUpper(changed);
}

Text LowerWord(const Text& word) {
  Text changed = word;
  return CharLower(changed);
}

Text CapitalizeWord(const Text& word) {
  return UpperCase(TextLeft(word, 1)) + TextMid(word, 2, TextLength(word));
}

Text IdentifierInStyle(const Text& translation, NamingStyle style) {
  if (style == NamingStyle::kSnake) return underscoreSpaces(translation);
  return joinChangedWords(SplitText(translation, " "), style);
}

bool MainWindow::refreshTranslation(Text& translation) {
  if (CompareText(编辑框_欲翻译文本->readText(), g_lastSourceText) == 0) return true;
  Text errorText;
  // `translation` is the cache itself: a success writes straight into it, a failure or an
  // answer without a result leaves the previous translation there.
  if (!translate(readSource(), translation, errorText)) {
    showFailure(errorText);
    return false;
  }
  编辑框_翻译展示文本->writeText(translation);
  g_lastSourceText = 编辑框_欲翻译文本->readText();
  return true;
}

std::optional<int> MainWindow::RefreshTranslationWords(Text& translation, TextList& words) {
  if (!refreshTranslation(translation)) return std::nullopt;
  words = SplitText(translation, " ");
  return static_cast<int>(words.size());
}

void MainWindow::showIdentifier(NamingStyle style) {
  TextList words;
  // After a failed translation the error text stays: an identifier made from the previous
  // source's translation would pass for the current one's.
  if (!RefreshTranslationWords(g_lastTranslation, words)) return;
  编辑框_翻译展示文本->writeText(joinChangedWords(words, style));
}

void MainWindow::onUpperCaseClicked() { showIdentifier(NamingStyle::kUpper); }

void MainWindow::onLowerCaseClicked() { showIdentifier(NamingStyle::kLower); }

void MainWindow::onPascalCaseClicked() { showIdentifier(NamingStyle::kPascal); }

void MainWindow::onCamelCaseClicked() { showIdentifier(NamingStyle::kCamel); }

void MainWindow::onUnderscoreClicked() {
  if (!refreshTranslation(g_lastTranslation)) return;
  编辑框_翻译展示文本->writeText(underscoreSpaces(g_lastTranslation));
}

}  // namespace quillmere
