// SPDX-License-Identifier: MIT
#pragma once

#include "dictionary/index_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The compiled index, memory-mapped read-only. Opening checks the header and that every table
// lies inside the file; each entry's text is checked against the text block when it is read, so
// a file damaged anywhere gives wrong words at worst, never a read outside the mapping.
class MappedIndex {
 public:
  enum class Table { kChinese, kEnglish, kWords };
  // Entries [begin, end) of one table.
  struct Range {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool empty() const { return begin >= end; }
  };

  static std::unique_ptr<MappedIndex> Open(const std::string& path, std::string& error);
  ~MappedIndex();
  MappedIndex(const MappedIndex&) = delete;
  MappedIndex& operator=(const MappedIndex&) = delete;

  Range all(Table table) const;
  // The entries of `range` whose keys start with `prefix`; narrowing the result again as the
  // prefix grows finds every key that is a prefix of a text.
  Range narrow(Table table, Range range, std::string_view prefix) const;
  // The entry whose key is exactly `key`.
  std::optional<index::Entry> find(Table table, std::string_view key) const;

  // The simplified character written for a traditional one; the character itself otherwise.
  char32_t simplified(char32_t character) const;

  index::Entry entry(Table table, std::uint32_t i) const;
  std::string_view key(const index::Entry& entry) const;
  std::string_view value(const index::Entry& entry) const;

 private:
  MappedIndex(const unsigned char* data, std::size_t size, const index::Header& header);
  std::string_view text(std::uint32_t offset, std::uint32_t length) const;
  const index::Section& section(Table table) const;
  const index::Section& groups(Table table) const;
  static std::size_t groupWidth(Table table);
  // The entries whose keys start with `prefix`, as far as the table's directory tells.
  Range group(Table table, std::string_view prefix) const;
  std::uint32_t groupBegin(Table table, std::uint32_t group) const;

  const unsigned char* data_;
  std::size_t size_;
  index::Header header_;
};

}  // namespace quillmere
