// SPDX-License-Identifier: MIT
#include "compiler/index_writer.h"

#include "dictionary/index_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace quillmere {
namespace {

using index::Entry;
using index::Group;
using index::Header;
using index::Section;

// Entry stores the key and value lengths in one byte each, so a key must be 1 to 255 bytes and a
// value at most 255 bytes; an empty value passes, which addWordCount relies on.
bool fits(const std::string& key, const std::string& value) {
  return !key.empty() && key.size() <= std::numeric_limits<std::uint8_t>::max() &&
         value.size() <= std::numeric_limits<std::uint8_t>::max();
}

// The text block: each distinct string once, in the order the entries first name them, so that
// an entry's text lies near its neighbours'.
class TextBlock {
 public:
  // Returns the string's offset in the block; a string already added returns its first offset and
  // adds no bytes, so adding "ab", "cd", "ab" yields 0, 2, 0.
  std::uint32_t add(const std::string& text) {
    const auto [where, added] =
        offsets_.try_emplace(text, static_cast<std::uint32_t>(bytes_.size()));
    if (added) bytes_ += text;
    return where->second;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::unordered_map<std::string, std::uint32_t> offsets_;
  std::string bytes_;
};

// One table's entries and the directory of its groups.
struct Table {
  std::vector<Entry> entries;
  std::vector<Group> groups;

  // Keys must arrive in sorted order, as the std::map loops in serialize supply them: a group
  // starts only when the prefix differs from the last group's, so each group records the index of
  // the first entry with its prefix.
  void add(const std::string& key, Entry entry, std::size_t groupWidth) {
    const std::uint32_t prefix = index::GroupPrefix(key, groupWidth, 0x00);
    if (groups.empty() || groups.back().prefix != prefix) {
      groups.push_back({prefix, static_cast<std::uint32_t>(entries.size())});
    }
    entries.push_back(entry);
  }
};

// Rounds the cost half up to whole kCostUnit units (2.5 units becomes 3), caps it at kMaxCost,
// then ORs in the reading and verb bits.
std::uint16_t weightOf(const IndexWriter::ChineseValue& value) {
  const std::uint32_t cost = std::min<std::uint32_t>(
      (value.cost + index::kCostUnit / 2) / index::kCostUnit, index::kMaxCost);
  return static_cast<std::uint16_t>(cost | (value.reading ? index::kReadingBit : 0) |
                                    (value.verb ? index::kVerbBit : 0));
}

Entry makeEntry(TextBlock& text, const std::string& key, const std::string& value,
                std::uint16_t weight) {
  return {text.add(key), text.add(value), static_cast<std::uint8_t>(key.size()),
          static_cast<std::uint8_t>(value.size()), weight};
}

// The weight is the natural log of the count times kWordWeightScale, rounded and clamped to the
// uint16 range; a count of 1 gives 0. addWordCount never stores a zero count, so log(0) is not
// reached from serialize.
std::uint16_t weightOfCount(std::uint64_t count) {
  const double weight = std::log(static_cast<double>(count)) * index::kWordWeightScale;
  return static_cast<std::uint16_t>(
      std::clamp(std::lround(weight), 0L, long{std::numeric_limits<std::uint16_t>::max()}));
}

// Returns a section starting at offset with one count per record and moves offset past its bytes.
template <typename Record>
Section place(const std::vector<Record>& records, std::uint32_t& offset) {
  const Section section{offset, static_cast<std::uint32_t>(records.size())};
  offset += static_cast<std::uint32_t>(records.size() * sizeof(Record));
  return section;
}

// Writes the records' in-memory bytes as they are, so the file layout is Record's own layout.
template <typename Record>
void appendRecords(std::string& out, const std::vector<Record>& records) {
  out.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
}

}  // namespace

// try_emplace leaves an existing entry untouched and reports false, so the first source added for
// a key wins; a key or value that does not fit stores nothing.
bool IndexWriter::addChinese(const std::string& key, ChineseValue value) {
  if (!fits(key, value.english)) return false;
  return chinese_.try_emplace(key, std::move(value)).second;
}

// A later mapping for the same traditional character is ignored, as in the other tables.
void IndexWriter::addTraditional(char32_t traditional, char32_t simplified) {
  traditional_.try_emplace(traditional, simplified);
}

// Callers may change the value through the pointer; std::map does not move its nodes on insertion,
// so it stays valid until that entry is erased.
IndexWriter::ChineseValue* IndexWriter::findChinese(const std::string& key) {
  const auto found = chinese_.find(key);
  return found == chinese_.end() ? nullptr : &found->second;
}

// Unlike the other tables, a repeated word adds its count to the stored one instead of being
// ignored.
void IndexWriter::addWordCount(const std::string& words, std::uint64_t count) {
  if (count == 0 || !fits(words, {})) return;
  words_[words] += count;
}

std::string* IndexWriter::findEnglish(const std::string& key) {
  const auto found = english_.find(key);
  return found == english_.end() ? nullptr : &found->second;
}

bool IndexWriter::addEnglish(const std::string& key, const std::string& chinese) {
  if (!fits(key, chinese)) return false;
  return english_.try_emplace(key, chinese).second;
}

std::string IndexWriter::serialize() const {
  TextBlock text;
  Table chinese;
  for (const auto& [key, value] : chinese_) {
    chinese.add(key, makeEntry(text, key, value.english, weightOf(value)),
                index::kChineseGroupBytes);
  }
  Table english;
  for (const auto& [key, value] : english_) {
    english.add(key, makeEntry(text, key, value, 0), index::kEnglishGroupBytes);
  }
  Table words;
  for (const auto& [key, count] : words_) {
    words.add(key, makeEntry(text, key, {}, weightOfCount(count)), index::kWordsGroupBytes);
  }

  std::vector<index::CharacterPair> traditional;
  // Map iteration yields the pairs sorted by traditional character.
  for (const auto& [from, to] : traditional_) traditional.push_back({from, to});

  Header header{};
  std::memcpy(header.magic, index::kMagic, sizeof header.magic);
  header.version = index::kVersion;
  // Sections follow the header back to back; the place calls here and the appendRecords calls
  // below must stay in the same order, or the header offsets point at the wrong records.
  std::uint32_t offset = sizeof(Header);
  header.chineseGroups = place(chinese.groups, offset);
  header.englishGroups = place(english.groups, offset);
  header.wordsGroups = place(words.groups, offset);
  header.traditional = place(traditional, offset);
  header.chinese = place(chinese.entries, offset);
  header.english = place(english.entries, offset);
  header.words = place(words.entries, offset);
  header.text = {offset, static_cast<std::uint32_t>(text.bytes().size())};
  header.fileSize = offset + header.text.count;
  // Computed last, over the header bytes before the checksum field, once every other field is set.
  header.checksum = index::HeaderChecksum(reinterpret_cast<const unsigned char*>(&header),
                                          offsetof(Header, checksum));

  std::string out;
  out.reserve(header.fileSize);
  out.append(reinterpret_cast<const char*>(&header), sizeof header);
  appendRecords(out, chinese.groups);
  appendRecords(out, english.groups);
  appendRecords(out, words.groups);
  appendRecords(out, traditional);
  appendRecords(out, chinese.entries);
  appendRecords(out, english.entries);
  appendRecords(out, words.entries);
  out += text.bytes();
  return out;
}

}  // namespace quillmere
