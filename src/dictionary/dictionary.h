// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillmere {

class MappedIndex;
class WordModel;

struct DictionaryTranslation {
  std::string text;       // UTF-8
  bool complete = false;  // every word of the source was found (no pinyin stand-in, no English
                          // word left as it was)
};

// The offline engine: translates short phrases word by word with the compiled index, which stays
// memory-mapped and is only read where a lookup lands.
class Dictionary {
 public:
  // Memory-maps the compiled index; nullptr with `error` (plain words) when it is missing or
  // corrupt. A truncated or garbage file is an error, never a crash.
  static std::unique_ptr<Dictionary> Open(const std::string& path, std::string& error);

  // Lower-case English words joined by single spaces, named as identifiers name things (see
  // NameChineseRun); ASCII words and digits of the source stay where they were; a Chinese
  // character the index has no word for becomes its toneless pinyin.
  DictionaryTranslation ChineseToEnglish(std::string_view utf8) const;
  // The longest known phrase first, then word by word (case, plurals, -ing and -ed forms do not
  // matter); an unknown English word stays as it was.
  DictionaryTranslation EnglishToChinese(std::string_view utf8) const;

  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

 private:
  explicit Dictionary(std::unique_ptr<MappedIndex> index);

  std::unique_ptr<MappedIndex> index_;
  std::unique_ptr<WordModel> model_;
};

// Where the installed index is: beside the executable (the build tree puts it next to
// build/src/app/quillmere), else <exe dir>/../share/quillmere/.
std::string DefaultIndexPath();

}  // namespace quillmere
