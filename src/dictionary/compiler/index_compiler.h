// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace quillmere {

// The texts an index is compiled from, as read from their files.
struct IndexSources {
  std::string cedict;       // CC-CEDICT, one entry a line
  std::string glossary;     // our glossary; it takes precedence over CC-CEDICT
  std::string frequencies;  // "word count tag" lines (jieba's dict.txt); may be empty
  // Tables learned from the pairs of comments and identifiers of public code (may be empty):
  std::string learnedChinese;  // Chinese word -> identifier words
  std::string learnedEnglish;  // identifier words -> the Chinese comments use for them
  std::string wordCounts;      // the identifier words' language model
};

struct CompiledIndex {
  std::string bytes;
  std::size_t chineseEntries = 0;
  std::size_t englishEntries = 0;
  std::size_t wordCounts = 0;
  std::vector<std::string> warnings;  // glossary lines that were skipped, and why
};

CompiledIndex CompileIndex(const IndexSources& sources);

}  // namespace quillmere
