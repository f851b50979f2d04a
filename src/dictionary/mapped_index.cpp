// SPDX-License-Identifier: MIT
#include "dictionary/mapped_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

using index::Entry;
using index::Group;
using index::Header;
using index::Section;

// Open rejects any file larger than this, 2^31 bytes, before mapping it.
constexpr std::size_t kMaxIndexSize = std::size_t{1} << 31;
// 2 MiB (2 << 20 = 2,097,152 bytes), the huge-page size whose boundaries the mapping is kept off.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Closes the descriptor when opening ends, whichever way it ends; the mapping outlives it.
struct Descriptor {
  // Negative when open failed, so the destructor has nothing to close.
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool inside(const Section& section, std::size_t unit, std::size_t fileSize) {
  // The table's byte length: entry count times entry size.
  const std::size_t bytes = std::size_t{section.count} * unit;
  // The subtraction runs only after offset <= fileSize holds, so it cannot wrap; tables of
  // multi-byte records must also start on a 4-byte boundary, while the text block (unit 1) may
  // start anywhere.
  return section.offset <= fileSize && bytes <= fileSize - section.offset &&
         (unit == 1 || section.offset % alignof(std::uint32_t) == 0);
}

// What is wrong with the header, in plain words; empty when it describes this file.
std::string headerProblem(const unsigned char* data, std::size_t size, Header& header) {
  if (size < sizeof(Header)) return "is too short to be a dictionary index";
  // Copied out so the caller keeps its own header; Open hands it to the instance, whose lookups
  // read section offsets from that copy.
  std::memcpy(&header, data, sizeof(Header));
  if (std::memcmp(header.magic, index::kMagic, sizeof index::kMagic) != 0) {
    return "is not a dictionary index";
  }
  if (header.version != index::kVersion) return "was compiled for another version of the program";
  // The checksum covers only the header bytes before the checksum field.
  if (header.checksum != index::HeaderChecksum(data, offsetof(Header, checksum))) {
    return "is corrupt (its header does not match its checksum)";
  }
  // The size recorded at compile time must match the file's size now.
  if (header.fileSize != size) return "is corrupt (truncated or extended)";
  // Each table is checked with its own record size, so a count that is valid for bytes but not for
  // entries is caught.
  if (!inside(header.text, 1, size) || !inside(header.chinese, sizeof(Entry), size) ||
      !inside(header.chineseGroups, sizeof(Group), size) ||
      !inside(header.english, sizeof(Entry), size) ||
      !inside(header.englishGroups, sizeof(Group), size) ||
      !inside(header.traditional, sizeof(index::CharacterPair), size) ||
      !inside(header.words, sizeof(Entry), size) ||
      !inside(header.wordsGroups, sizeof(Group), size)) {
    return "is corrupt (a table lies outside the file)";
  }
  return {};
}

// Maps the file read-only at an address that cannot line up with a huge page: where the page
// cache holds the file in large folios, the kernel would otherwise map a whole 2 MiB of it, and
// count it as resident, on the first lookup that lands there. Lookups land on scattered pages,
// so reading ahead around them would only grow resident memory too.
void* mapOffHugePages(int fd, std::size_t size) {
  // The system page size, typically 4096.
  const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // An inaccessible, uncommitted reservation larger than the file by one huge page plus one page,
  // so a start one page past a 2 MiB boundary always fits inside it.
  void* reserved = ::mmap(nullptr, size + kHugePage + kPage, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) return MAP_FAILED;
  const auto start = reinterpret_cast<std::uintptr_t>(reserved);
  // Rounds up to the next 2 MiB boundary, then adds one page; e.g. start 0x7f0000123000 gives
  // 0x7f0000200000 + 0x1000 = 0x7f0000201000, which is never 2 MiB aligned.
  const std::uintptr_t address = ((start + kHugePage - 1) & ~(kHugePage - 1)) + kPage;
  // Only the mapping itself stays reserved; what lies before and after it goes back.
  ::munmap(reserved, address - start);
  // End of the file's pages; the file size is rounded up to whole pages.
  const std::uintptr_t end = address + ((size + kPage - 1) & ~(kPage - 1));
  ::munmap(reinterpret_cast<void*>(end), start + size + kHugePage + kPage - end);
  void* mapping =
      ::mmap(reinterpret_cast<void*>(address), size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
  if (mapping == MAP_FAILED) {
    ::munmap(reinterpret_cast<void*>(address), end - address);
    return MAP_FAILED;
  }
  ::madvise(mapping, size, MADV_RANDOM);
  return mapping;
}

}  // namespace

std::unique_ptr<MappedIndex> MappedIndex::Open(const std::string& path, std::string& error) {
  // The descriptor closes when Open returns, but the mapping stays valid without it.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    error =
        "dictionary index " + path +
        (errno == ENOENT ? " is missing" : " cannot be read: " + std::string(std::strerror(errno)));
    return nullptr;
  }
  struct stat status {};
  // Directories, pipes and devices fail the regular-file check.
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "dictionary index " + path + " is not a regular file";
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  // Files too short to hold a header are rejected before any mapping.
  if (size < sizeof(Header) || size > kMaxIndexSize) {
    error = "dictionary index " + path + " is corrupt (it has the wrong size)";
    return nullptr;
  }
  void* mapping = mapOffHugePages(file.fd, size);
  if (mapping == MAP_FAILED) {
    error = "dictionary index " + path + " cannot be mapped: " + std::strerror(errno);
    return nullptr;
  }
  const auto* data = static_cast<const unsigned char*>(mapping);
  Header header{};
  if (const std::string problem = headerProblem(data, size, header); !problem.empty()) {
    ::munmap(mapping, size);
    error = "dictionary index " + path + " " + problem;
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<MappedIndex>(new MappedIndex(data, size, header));
}

MappedIndex::MappedIndex(const unsigned char* data, std::size_t size, const Header& header)
    : data_(data), size_(size), header_(header) {}

// data_ and size_ are the address and length mapOffHugePages mapped.
MappedIndex::~MappedIndex() { ::munmap(const_cast<unsigned char*>(data_), size_); }

// With no default, a Table value missing from the switch draws a compiler warning, and any
// unlisted value falls through to the words table.
const Section& MappedIndex::section(Table table) const {
  switch (table) {
    case Table::kChinese:
      return header_.chinese;
    case Table::kEnglish:
      return header_.english;
    case Table::kWords:
      break;
  }
  return header_.words;
}

const Section& MappedIndex::groups(Table table) const {
  switch (table) {
    case Table::kChinese:
      return header_.chineseGroups;
    case Table::kEnglish:
      return header_.englishGroups;
    case Table::kWords:
      break;
  }
  return header_.wordsGroups;
}

// Byte width of the key prefixes that each table's group directory is built on.
std::size_t MappedIndex::groupWidth(Table table) {
  switch (table) {
    case Table::kChinese:
      return index::kChineseGroupBytes;
    case Table::kEnglish:
      return index::kEnglishGroupBytes;
    case Table::kWords:
      break;
  }
  return index::kWordsGroupBytes;
}

MappedIndex::Range MappedIndex::all(Table table) const { return {0, section(table).count}; }

// Only the section as a whole was checked at opening, so i must be below the table's count.
// Entries are copied out rather than cast in place.
Entry MappedIndex::entry(Table table, std::uint32_t i) const {
  Entry entry{};
  std::memcpy(&entry, data_ + section(table).offset + std::size_t{i} * sizeof(Entry),
              sizeof(Entry));
  return entry;
}

std::string_view MappedIndex::text(std::uint32_t offset, std::uint32_t length) const {
  // Compares the length against what is left of the block, so a large offset plus length cannot
  // wrap; e.g. with 100 text bytes, offset 90 and length 20 give an empty view.
  if (offset > header_.text.count || length > header_.text.count - offset) return {};
  return {reinterpret_cast<const char*>(data_) + header_.text.offset + offset, length};
}

std::string_view MappedIndex::key(const Entry& entry) const {
  return text(entry.key, entry.keyLength);
}

std::string_view MappedIndex::value(const Entry& entry) const {
  return text(entry.value, entry.valueLength);
}

std::uint32_t MappedIndex::groupBegin(Table table, std::uint32_t group) const {
  const Section& directory = groups(table);
  // One past the last group stands for the table's end, so the last group's range closes there.
  if (group >= directory.count) return section(table).count;
  Group record{};
  std::memcpy(&record, data_ + directory.offset + std::size_t{group} * sizeof(Group),
              sizeof(Group));
  // Clamps a damaged start to the table's count.
  return std::min(record.begin, section(table).count);
}

MappedIndex::Range MappedIndex::group(Table table, std::string_view prefix) const {
  const Section& directory = groups(table);
  const std::size_t width = groupWidth(table);
  const std::uint32_t low = index::GroupPrefix(prefix, width, 0x00);
  const std::uint32_t high = index::GroupPrefix(prefix, width, 0xFF);
  const auto prefixOf = [&](std::uint32_t i) {
    Group record{};
    std::memcpy(&record, data_ + directory.offset + std::size_t{i} * sizeof(Group), sizeof(Group));
    return record.prefix;
  };
  // Binary search for the first directory record where `below` turns false; this relies on the
  // directory being sorted by prefix.
  const auto firstAbove = [&](auto below) {
    std::uint32_t first = 0;
    std::uint32_t count = directory.count;
    while (count > 0) {
      const std::uint32_t step = count / 2;
      if (below(prefixOf(first + step))) {
        first += step + 1;
        count -= step + 1;
      } else {
        count = step;
      }
    }
    return first;
  };
  // E.g. with prefixes [10, 20, 20, 30] and low = high = 20, first = 1 and last = 3, giving
  // entries from group 1's start to group 3's start.
  const std::uint32_t first = firstAbove([&](std::uint32_t p) { return p < low; });
  const std::uint32_t last = firstAbove([&](std::uint32_t p) { return p <= high; });
  if (first >= last) return {};
  const std::uint32_t begin = groupBegin(table, first);
  // std::max keeps the range from running backwards if group starts decrease.
  return {begin, std::max(begin, groupBegin(table, last))};
}

MappedIndex::Range MappedIndex::narrow(Table table, Range range, std::string_view prefix) const {
  // Only a full-table range takes the directory shortcut; an already narrowed range is searched as
  // it is.
  if (range.begin == 0 && range.end == section(table).count) range = group(table, prefix);
  // The key is cut to the prefix length; shorter keys stay whole and cannot equal the prefix.
  const auto head = [&](std::uint32_t i) { return key(entry(table, i)).substr(0, prefix.size()); };
  std::uint32_t low = range.begin;
  std::uint32_t count = range.end - range.begin;
  // Lower bound: the first key whose head is not below the prefix.
  while (count > 0) {
    const std::uint32_t step = count / 2;
    if (head(low + step) < prefix) {
      low += step + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  std::uint32_t high = low;
  count = range.end - low;
  // From there, the first key whose head differs; sorted keys keep every match in one run.
  while (count > 0) {
    const std::uint32_t step = count / 2;
    if (head(high + step) == prefix) {
      high += step + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  return {low, high};
}

char32_t MappedIndex::simplified(char32_t character) const {
  const auto pairAt = [&](std::uint32_t i) {
    index::CharacterPair pair{};
    std::memcpy(&pair, data_ + header_.traditional.offset + std::size_t{i} * sizeof pair,
                sizeof pair);
    return pair;
  };
  std::uint32_t low = 0;
  // A binary search over pairs that are sorted by their traditional character.
  std::uint32_t count = header_.traditional.count;
  while (count > 0) {
    const std::uint32_t step = count / 2;
    if (pairAt(low + step).traditional < character) {
      low += step + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  if (low < header_.traditional.count) {
    const index::CharacterPair pair = pairAt(low);
    if (pair.traditional == character) return pair.simplified;
  }
  return character;
}

std::optional<Entry> MappedIndex::find(Table table, std::string_view key) const {
  const Range range = narrow(table, all(table), key);
  if (range.empty()) return std::nullopt;
  const Entry first = entry(table, range.begin);
  // Among keys that start with `key`, the exact key sorts first if it exists; e.g. for "ab" with
  // only "abc" present, the range is not empty but holds no match.
  if (this->key(first) != key) return std::nullopt;
  return first;
}

}  // namespace quillmere
