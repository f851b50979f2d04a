// SPDX-License-Identifier: MIT
#include "translate/offline_engine.h"

#include "dictionary/dictionary.h"
#include "platform/code_page.h"
#include "translate/non_ascii.h"

#include <filesystem>
#include <utility>

namespace quillmere {
namespace {

// The path without "." and ".." and through the links that are there, as messages name it.
std::string canonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

}  // namespace

OfflineEngine::OfflineEngine(std::string indexPath) : indexPath_(std::move(indexPath)) {}

OfflineEngine::~OfflineEngine() = default;

std::optional<OfflineEngine::Answer> OfflineEngine::translate(const Text& source,
                                                              std::string& error) {
  const Dictionary* found = dictionary(error);
  if (found == nullptr) return std::nullopt;
  const std::string utf8 = GbkToUtf8(source);
  const DictionaryTranslation answer =
      ContainsNonAscii(source) ? found->ChineseToEnglish(utf8) : found->EnglishToChinese(utf8);
  return Answer{Utf8ToGbk(answer.text), answer.complete};
}

const Dictionary* OfflineEngine::dictionary(std::string& error) {
  if (!opened_) {
    opened_ = true;
    const std::string path = canonicalPath(indexPath_.empty() ? DefaultIndexPath() : indexPath_);
    dictionary_ = Dictionary::Open(path, openError_);
    if (dictionary_ == nullptr && openError_.empty()) {
      openError_ = "the dictionary index " + path + " cannot be opened";
    }
  }
  if (dictionary_ == nullptr) error = openError_;
  return dictionary_.get();
}

}  // namespace quillmere
