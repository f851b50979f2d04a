// SPDX-License-Identifier: MIT
#include "translate/offline_engine.h"

#include "dictionary/dictionary.h"
#include "dictionary/text_runs.h"
#include "platform/code_page.h"
#include "translate/non_ascii.h"

#include <filesystem>
#include <utility>

namespace quillmere {
namespace {

// The path without "." and ".." and through the links that are there, as messages name it.
std::string canonicalPath(const std::string& path) {
  // The error_code overload reports a failure instead of throwing.
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  // If the path cannot be resolved, messages name it as it was given.
  return error ? path : canonical.string();
}

}  // namespace

namespace {

// Full-width letters and digits (ＡＢＣ, １２３) as their ASCII selves, so that they make
// English words and identifiers; full-width punctuation already separates words.
std::string foldFullWidth(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const CodePoint c = DecodeAt(utf8, at);
    const bool alnum = (c.value >= U'０' && c.value <= U'９') ||
                       (c.value >= U'Ａ' && c.value <= U'Ｚ') ||
                       (c.value >= U'ａ' && c.value <= U'ｚ');
    if (alnum) {
      // Full-width forms lie 0xFEE0 above ASCII: 'Ａ' U+FF21 becomes 0x41 'A', and '１' U+FF11
      // becomes 0x31 '1'.
      folded += static_cast<char>(c.value - 0xFEE0);
    } else {
      // Every other character keeps its original UTF-8 bytes.
      folded.append(utf8.substr(at, c.length));
    }
    at += c.length;
  }
  return folded;
}

}  // namespace

OfflineEngine::OfflineEngine(std::string indexPath) : indexPath_(std::move(indexPath)) {}

OfflineEngine::~OfflineEngine() = default;

std::optional<OfflineEngine::Answer> OfflineEngine::translate(const SourceText& source,
                                                              std::string& error) {
  // A null result means `error` already holds the reason.
  const Dictionary* found = dictionary(error);
  if (found == nullptr) return std::nullopt;
  // UTF-8 as typed is preferred, because the code page 936 text holds "?" for any character it
  // lacks.
  const std::string utf8 =
      foldFullWidth(source.utf8.empty() ? GbkToUtf8(source.text) : source.utf8);
  // The direction is judged from the code page 936 text, not the UTF-8, so it agrees with the
  // service's choice.
  const DictionaryTranslation answer =
      ContainsNonAscii(source.text) ? found->ChineseToEnglish(utf8) : found->EnglishToChinese(utf8);
  return Answer{Utf8ToGbk(answer.text), answer.complete};
}

const Dictionary* OfflineEngine::dictionary(std::string& error) {
  if (!opened_) {
    // The flag is set before the attempt, so a failed open is not retried on later calls.
    opened_ = true;
    const std::string path = canonicalPath(indexPath_.empty() ? DefaultIndexPath() : indexPath_);
    dictionary_ = Dictionary::Open(path, openError_);
    // Gives a message of its own when Dictionary::Open fails without explaining why.
    if (dictionary_ == nullptr && openError_.empty()) {
      openError_ = "the dictionary index " + path + " cannot be opened";
    }
  }
  // The stored error is copied out on every call while the index is absent.
  if (dictionary_ == nullptr) error = openError_;
  return dictionary_.get();
}

}  // namespace quillmere
