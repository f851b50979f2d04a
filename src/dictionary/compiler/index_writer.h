// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quillmere {

// Collects the entries of a dictionary index and lays them out in the compiled form the engine
// maps. The first entry added for a key is kept: sources are added in order of precedence.
class IndexWriter {
 public:
  struct ChineseValue {
    std::string english;
    std::uint32_t cost = 0;  // -ln(probability) in thousandths
    bool reading = false;    // the value is a reading standing in for a translation
    bool verb = false;       // the word list tags the word as a verb
  };

  // False when the key already has an entry or the entry does not fit the compiled form.
  bool addChinese(const std::string& key, ChineseValue value);
  bool addEnglish(const std::string& key, const std::string& chinese);
  void addTraditional(char32_t traditional, char32_t simplified);
  // A word or pair of words of the identifier language model and how often identifiers have it.
  void addWordCount(const std::string& words, std::uint64_t count);

  const std::map<std::string, ChineseValue>& chinese() const { return chinese_; }
  ChineseValue* findChinese(const std::string& key);
  std::map<std::string, ChineseValue>& chinese() { return chinese_; }
  const std::map<std::string, std::string>& english() const { return english_; }
  std::string* findEnglish(const std::string& key);
  const std::map<std::string, std::uint64_t>& wordCounts() const { return words_; }

  std::string serialize() const;

 private:
  std::map<std::string, ChineseValue> chinese_;
  std::map<std::string, std::string> english_;
  std::map<char32_t, char32_t> traditional_;
  std::map<std::string, std::uint64_t> words_;
};

}  // namespace quillmere
