// SPDX-License-Identifier: MIT
#include "dictionary/index_format.h"

namespace quillmere::index {

std::uint32_t GroupPrefix(std::string_view key, std::size_t width, unsigned char pad) {
  std::uint32_t prefix = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // The bytes are packed big-endian, with pad standing in for bytes past the key's end:
    // GroupPrefix("a", 2, 0) is 0x6100.
    prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : pad);
  }
  return prefix;
}

std::uint32_t HeaderChecksum(const unsigned char* bytes, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace quillmere::index
