// SPDX-License-Identifier: MIT
#pragma once

#include "compiler/index_compiler.h"

#include <string>

namespace quillmere::test {

// A small dictionary in the form of the real data: a few CC-CEDICT lines, glossary lines and
// word frequencies, chosen so that each rule of the engine and the compiler shows.
IndexSources FixtureSources();

// The same with small learned tables and identifier word counts, chosen so that each naming rule
// and each way the compiler weighs learned evidence shows.
IndexSources LearnedFixtureSources();

// A file in the test's temporary directory, removed when the object goes.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& name);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace quillmere::test
