#include "compiler/index_writer.h"

#include "dictionary/index_format.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace quillmere {
namespace {

using index::Entry;
using index::Header;

bool fits(const std::string& key, const std::string& value) {
  return !key.empty() && key.size() <= std::numeric_limits<std::uint16_t>::max() &&
         value.size() <= std::numeric_limits<std::uint8_t>::max();
}

// The text block: each distinct string once.
class TextBlock {
 public:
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

Entry makeEntry(TextBlock& text, const std::string& key, const std::string& value,
                std::uint32_t cost, std::uint8_t flags) {
  return {text.add(key),
          text.add(value),
          static_cast<std::uint16_t>(key.size()),
          static_cast<std::uint8_t>(value.size()),
          flags,
          cost};
}

void appendBytes(std::string& out, const void* bytes, std::size_t size) {
  out.append(static_cast<const char*>(bytes), size);
}

}  // namespace

bool IndexWriter::addChinese(const std::string& key, ChineseValue value) {
  if (!fits(key, value.english)) return false;
  return chinese_.try_emplace(key, std::move(value)).second;
}

IndexWriter::ChineseValue* IndexWriter::findChinese(const std::string& key) {
  const auto found = chinese_.find(key);
  return found == chinese_.end() ? nullptr : &found->second;
}

bool IndexWriter::addEnglish(const std::string& key, const std::string& chinese) {
  if (!fits(key, chinese)) return false;
  return english_.try_emplace(key, chinese).second;
}

std::string IndexWriter::serialize() const {
  TextBlock text;
  std::vector<Entry> chineseEntries;
  chineseEntries.reserve(chinese_.size());
  for (const auto& [key, value] : chinese_) {
    chineseEntries.push_back(makeEntry(text, key, value.english, value.cost, value.flags));
  }
  std::vector<Entry> englishEntries;
  englishEntries.reserve(english_.size());
  for (const auto& [key, value] : english_) {
    englishEntries.push_back(makeEntry(text, key, value, 0, 0));
  }

  Header header{};
  std::memcpy(header.magic, index::kMagic, sizeof header.magic);
  header.version = index::kVersion;
  header.chinese = {static_cast<std::uint32_t>(sizeof(Header)),
                    static_cast<std::uint32_t>(chineseEntries.size())};
  header.english = {
      static_cast<std::uint32_t>(header.chinese.offset + chineseEntries.size() * sizeof(Entry)),
      static_cast<std::uint32_t>(englishEntries.size())};
  header.text = {
      static_cast<std::uint32_t>(header.english.offset + englishEntries.size() * sizeof(Entry)),
      static_cast<std::uint32_t>(text.bytes().size())};
  header.fileSize = header.text.offset + header.text.count;
  header.checksum = index::HeaderChecksum(reinterpret_cast<const unsigned char*>(&header),
                                          offsetof(Header, checksum));

  std::string out;
  out.reserve(header.fileSize);
  appendBytes(out, &header, sizeof header);
  appendBytes(out, chineseEntries.data(), chineseEntries.size() * sizeof(Entry));
  appendBytes(out, englishEntries.data(), englishEntries.size() * sizeof(Entry));
  out += text.bytes();
  return out;
}

}  // namespace quillmere
