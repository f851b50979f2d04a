// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"

#include <memory>
#include <optional>
#include <string>

namespace quillmere {

class Dictionary;

// The offline dictionary as a translation engine: code page 936 text in and out, the direction
// chosen as the service chooses it, the index opened on first use and only once, so that a
// missing or corrupt index costs one attempt, not one per keystroke.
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
  std::optional<Answer> translate(const Text& source, std::string& error);

 private:
  const Dictionary* dictionary(std::string& error);

  std::string indexPath_;
  bool opened_ = false;
  std::unique_ptr<Dictionary> dictionary_;
  std::string openError_;
};

}  // namespace quillmere
