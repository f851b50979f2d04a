// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"
#include "translate/source_text.h"

#include <memory>
#include <optional>
#include <string>

namespace quillmere {

class Dictionary;

// The offline dictionary as a translation engine: the source read as Unicode (full-width ASCII
// letters and digits as ASCII), the translation in code page 936, the direction chosen from the
// code page 936 text as the service chooses it, the index opened on first use and only once, so
// that a missing or corrupt index costs one attempt, not one per keystroke.
class OfflineEngine {
 public:
  struct Answer {
    Text translation;
    bool complete = false;  // every word was found
  };

  // An empty path means the index installed beside the program.
  explicit OfflineEngine(std::string indexPath);
  ~OfflineEngine();
  OfflineEngine(const OfflineEngine&) = delete;
  OfflineEngine& operator=(const OfflineEngine&) = delete;

  // Nothing, with `error` set (UTF-8, plain words), when the index cannot be opened.
  std::optional<Answer> translate(const SourceText& source, std::string& error);

 private:
  const Dictionary* dictionary(std::string& error);

  std::string indexPath_;
  bool opened_ = false;
  std::unique_ptr<Dictionary> dictionary_;
  std::string openError_;
};

}  // namespace quillmere
