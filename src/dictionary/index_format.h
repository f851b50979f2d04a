#pragma once

#include <cstdint>

namespace quillmere::index {

// The compiled dictionary, as the index compiler writes it and the engine maps it: a header, two
// tables of fixed-size entries sorted by the bytes of their keys, and one block of UTF-8 text the
// entries point into. Numbers are in the byte order of the machine that built it, which is the
// machine the program was built for; a foreign order shows as a wrong version.

inline constexpr char kMagic[8] = {'Q', 'M', 'D', 'I', 'C', 'T', '\r', '\n'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr char kFileName[] = "quillmere.index";

// Offsets are from the start of the file; `count` is in entries for a table, in bytes for text.
struct Section {
  std::uint32_t offset;
  std::uint32_t count;
};

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t fileSize;
  Section text;
  Section chinese;         // Chinese words and single characters, key -> English
  Section english;         // lower-case English words and phrases, key -> Chinese
  std::uint32_t checksum;  // of the header's bytes before this field
};

enum EntryFlags : std::uint8_t {
  // The value is the character's toneless pinyin, standing in for a translation it lacks.
  kReading = 1,
};

// What a character the index lacks altogether costs in the segmentation: more than any word.
inline constexpr std::uint32_t kUnknownCharacterCost = 30000;

struct Entry {
  std::uint32_t key;  // offset into the text block
  std::uint32_t value;
  std::uint16_t keyLength;
  std::uint8_t valueLength;
  std::uint8_t flags;
  // Chinese entries: the word's cost in the segmentation, -ln(probability) in thousandths.
  std::uint32_t cost;
};

static_assert(sizeof(Header) == 44);
static_assert(sizeof(Entry) == 16);

// FNV-1a over the header's bytes before its checksum: catches a header that was cut or
// overwritten before the tables it describes are trusted.
inline std::uint32_t HeaderChecksum(const unsigned char* bytes, std::uint32_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::uint32_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace quillmere::index
