// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmere::index {

// The compiled dictionary, as the index compiler writes it and the engine maps it: a header, three
// tables of fixed-size entries sorted by the bytes of their keys, each with a directory of the
// groups of keys that share their first bytes, one block of UTF-8 text the entries point into,
// and the traditional characters that the engine reads as their simplified forms. Numbers are in
// the byte order of the machine that built it, which is the machine the program was built for; a
// foreign order shows as a wrong version.
//
// The directories keep lookups local: a binary search over a whole table would touch pages all
// over it, each of which then stays resident; a lookup reads the small directory, then only its
// group's entries and text, which lie together.

inline constexpr char kMagic[8] = {'Q', 'M', 'D', 'I', 'C', 'T', '\r', '\n'};
inline constexpr std::uint32_t kVersion = 5;
inline constexpr char kFileName[] = "quillmere.index";

// Offsets are from the start of the file; `count` is in bytes for the text, else in records.
struct Section {
  std::uint32_t offset;
  std::uint32_t count;
};

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t fileSize;
  Section text;
  Section chinese;         // Entry: Chinese words and single characters, key -> English
  Section chineseGroups;   // Group
  Section english;         // Entry: lower-case English words and phrases, key -> Chinese
  Section englishGroups;   // Group
  Section traditional;     // CharacterPair, sorted by `traditional`
  Section words;           // Entry: identifier words and pairs of them -> nothing; weight: count
  Section wordsGroups;     // Group
  std::uint32_t checksum;  // of the header's bytes before this field
};

// A Chinese entry's value may hold a second rendering after this character: the word's noun
// form, for where it follows another word in a phrase ("connect", "connection").
inline constexpr char kNounFormSeparator = '\t';
// A Chinese entry's value may hold several senses after one another, the preferred first, each
// with its noun form: "enable\x1fenabled".
inline constexpr char kSenseSeparator = '\x1f';

// The identifier words' language model: a key is a lower-case word ("user"), or two words that
// follow each other in identifiers ("user name"), or kStartWord and the word an identifier begins
// with ("^ get"); kStartWord alone counts the identifiers. The weight is ln(count) in thousandths.
inline constexpr char kStartWord[] = "^";
inline constexpr double kWordWeightScale = 1000.0;

// A Chinese entry's `weight`: its cost in the segmentation, -ln(probability) in units of
// kCostUnit thousandths, at most kMaxCost; with kReadingBit set, the value is the toneless pinyin
// standing in for a translation the word lacks; with kVerbBit set, the word is a verb (the word
// list tags it so), which the naming grammar needs to know.
inline constexpr std::uint16_t kMaxCost = 0x3FFF;
inline constexpr std::uint32_t kCostUnit = 2;
inline constexpr std::uint16_t kVerbBit = 0x4000;
inline constexpr std::uint16_t kReadingBit = 0x8000;
// What a character the index lacks altogether costs in the segmentation: more than any word.
inline constexpr std::uint32_t kUnknownCharacterCost = 30000;

struct Entry {
  std::uint32_t key;  // offset into the text block
  std::uint32_t value;
  std::uint8_t keyLength;
  std::uint8_t valueLength;
  std::uint16_t weight;
};

// The entries from `begin` to the next group's begin share their first bytes: as many as the
// table's group width, big-endian, a shorter key padded with zero bytes.
struct Group {
  std::uint32_t prefix;
  std::uint32_t begin;
};

// A traditional character and the simplified one that is written for it; only characters that
// no simplified word uses, so that converting never changes simplified text.
struct CharacterPair {
  char32_t traditional;
  char32_t simplified;
};

inline constexpr std::size_t kChineseGroupBytes = 3;  // one character
inline constexpr std::size_t kEnglishGroupBytes = 2;
inline constexpr std::size_t kWordsGroupBytes = 3;

static_assert(sizeof(Header) == 84);
static_assert(sizeof(Entry) == 12);
static_assert(sizeof(Group) == 8);
static_assert(sizeof(CharacterPair) == 8);

// The first `width` bytes of `key` as a group prefix, the missing ones given as `pad`.
std::uint32_t GroupPrefix(std::string_view key, std::size_t width, unsigned char pad);

// FNV-1a over the header's bytes before its checksum: catches a header that was cut or
// overwritten before the tables it describes are trusted.
std::uint32_t HeaderChecksum(const unsigned char* bytes, std::size_t size);

}  // namespace quillmere::index
