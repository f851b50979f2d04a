// SPDX-License-Identifier: MIT
// The dictionary index as a hostile file: the input becomes the file, with its header's magic,
// version, size and checksum made right so that opening trusts the header and the lookups reach
// the tables, whatever their offsets, counts, entries and text say.
#include "dictionary/dictionary.h"
#include "dictionary/index_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using quillmere::index::Header;

std::vector<unsigned char> withValidHeader(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> file(data, data + size);
  if (file.size() < sizeof(Header)) file.resize(sizeof(Header));
  Header header;
  std::memcpy(&header, file.data(), sizeof header);
  std::memcpy(header.magic, quillmere::index::kMagic, sizeof header.magic);
  header.version = quillmere::index::kVersion;
  header.fileSize = static_cast<std::uint32_t>(file.size());
  std::memcpy(file.data(), &header, sizeof header);
  header.checksum = quillmere::index::HeaderChecksum(file.data(), offsetof(Header, checksum));
  std::memcpy(file.data(), &header, sizeof header);
  return file;
}

// One file in memory, rewritten for each input and opened by its /proc path as the program
// opens the installed index.
int memoryFile() {
  static const int fd = ::memfd_create("quillmere-index-fuzz", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> file = withValidHeader(data, size);
  const int fd = memoryFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) {
    return 0;
  }
  std::string error;
  const auto dictionary = quillmere::Dictionary::Open("/proc/self/fd/" + std::to_string(fd), error);
  if (dictionary == nullptr) return 0;
  for (const char* chinese : {"获取用户名", "獲取用戶的名稱", "数据库连接", "喆𠮷", "ID列表2"}) {
    dictionary->ChineseToEnglish(chinese);
  }
  for (const char* english : {"get user names", "number of users of the group", "queries",
                              "HTTPServer saved boxes", "stopped copying"}) {
    dictionary->EnglishToChinese(english);
  }
  return 0;
}
