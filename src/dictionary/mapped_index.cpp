#include "dictionary/mapped_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

using index::Entry;
using index::Header;
using index::Section;

constexpr std::size_t kMaxIndexSize = std::size_t{1} << 31;

// Closes the descriptor when opening ends, whichever way it ends; the mapping outlives it.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool inside(const Section& section, std::size_t unit, std::size_t fileSize) {
  const std::size_t bytes = std::size_t{section.count} * unit;
  return section.offset <= fileSize && bytes <= fileSize - section.offset &&
         (unit == 1 || section.offset % alignof(Entry) == 0);
}

// What is wrong with the header, in plain words; empty when it describes this file.
std::string headerProblem(const unsigned char* data, std::size_t size, Header& header) {
  if (size < sizeof(Header)) return "is too short to be a dictionary index";
  std::memcpy(&header, data, sizeof(Header));
  if (std::memcmp(header.magic, index::kMagic, sizeof index::kMagic) != 0) {
    return "is not a dictionary index";
  }
  if (header.version != index::kVersion) return "was compiled for another version of the program";
  if (header.checksum != index::HeaderChecksum(data, offsetof(Header, checksum))) {
    return "is corrupt (its header does not match its checksum)";
  }
  if (header.fileSize != size) return "is corrupt (truncated or extended)";
  if (!inside(header.text, 1, size) || !inside(header.chinese, sizeof(Entry), size) ||
      !inside(header.english, sizeof(Entry), size)) {
    return "is corrupt (a table lies outside the file)";
  }
  return {};
}

}  // namespace

std::unique_ptr<MappedIndex> MappedIndex::Open(const std::string& path, std::string& error) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    error =
        "dictionary index " + path +
        (errno == ENOENT ? " is missing" : " cannot be read: " + std::string(std::strerror(errno)));
    return nullptr;
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "dictionary index " + path + " is not a regular file";
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size < sizeof(Header) || size > kMaxIndexSize) {
    error = "dictionary index " + path + " is corrupt (it has the wrong size)";
    return nullptr;
  }
  void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (mapping == MAP_FAILED) {
    error = "dictionary index " + path + " cannot be mapped: " + std::strerror(errno);
    return nullptr;
  }
  // Lookups land on scattered pages: reading ahead around them would only grow resident memory.
  ::madvise(mapping, size, MADV_RANDOM);
  const auto* data = static_cast<const unsigned char*>(mapping);
  Header header{};
  if (const std::string problem = headerProblem(data, size, header); !problem.empty()) {
    ::munmap(mapping, size);
    error = "dictionary index " + path + " " + problem;
    return nullptr;
  }
  return std::unique_ptr<MappedIndex>(new MappedIndex(data, size, header));
}

MappedIndex::MappedIndex(const unsigned char* data, std::size_t size, const Header& header)
    : data_(data), size_(size), header_(header) {}

MappedIndex::~MappedIndex() { ::munmap(const_cast<unsigned char*>(data_), size_); }

const Section& MappedIndex::section(Table table) const {
  return table == Table::kChinese ? header_.chinese : header_.english;
}

MappedIndex::Range MappedIndex::all(Table table) const { return {0, section(table).count}; }

Entry MappedIndex::entry(Table table, std::uint32_t i) const {
  Entry entry{};
  std::memcpy(&entry, data_ + section(table).offset + std::size_t{i} * sizeof(Entry),
              sizeof(Entry));
  return entry;
}

std::string_view MappedIndex::text(std::uint32_t offset, std::uint32_t length) const {
  if (offset > header_.text.count || length > header_.text.count - offset) return {};
  return {reinterpret_cast<const char*>(data_) + header_.text.offset + offset, length};
}

std::string_view MappedIndex::key(const Entry& entry) const {
  return text(entry.key, entry.keyLength);
}

std::string_view MappedIndex::value(const Entry& entry) const {
  return text(entry.value, entry.valueLength);
}

MappedIndex::Range MappedIndex::narrow(Table table, Range range, std::string_view prefix) const {
  const auto head = [&](std::uint32_t i) { return key(entry(table, i)).substr(0, prefix.size()); };
  std::uint32_t low = range.begin;
  std::uint32_t count = range.end - range.begin;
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

std::optional<Entry> MappedIndex::find(Table table, std::string_view key) const {
  const Range range = narrow(table, all(table), key);
  if (range.empty()) return std::nullopt;
  const Entry first = entry(table, range.begin);
  if (this->key(first) != key) return std::nullopt;
  return first;
}

}  // namespace quillmere
