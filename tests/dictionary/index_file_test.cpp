// SPDX-License-Identifier: MIT
// Opening the compiled index: where the program looks for it, and files that are missing,
// truncated, damaged or not an index at all. None of them may crash the engine.
#include "dictionary/dictionary.h"
#include "dictionary/index_format.h"
#include "fixture_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quillmere {
namespace {

using test::FixtureSources;
using test::TemporaryFile;

// The bytes are compiled once per test process and kept in the static; each call returns a copy,
// so a test may damage its copy without touching the others.
std::string fixtureBytes() {
  static const std::string bytes = CompileIndex(FixtureSources()).bytes;
  return bytes;
}

// The temporary file is removed as soon as this returns, so every caller goes on to use a
// dictionary whose file is already gone.
std::unique_ptr<Dictionary> openBytes(const std::string& bytes, std::string& error) {
  const TemporaryFile file("damaged.index");
  file.write(bytes);
  return Dictionary::Open(file.path(), error);
}

// Why `bytes` cannot be opened as an index, in the words that follow the file's name.
std::string whyNotOpened(const std::string& bytes) {
  const TemporaryFile file("damaged.index");
  file.write(bytes);
  std::string error;
  // A case that ought to fail but opens shows up as "opened" in place of a reason.
  if (Dictionary::Open(file.path(), error)) return "opened";
  const std::string named = "dictionary index " + file.path() + " ";
  // rfind at position 0 is a prefix test. For example, "dictionary index
  // /tmp/quillmere-42-damaged.index is missing" becomes "is missing", while an error that lacks
  // the prefix comes back whole.
  return error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
}

// `bytes` with one 32-bit field of the header set to `value` and the checksum made to match, so
// that what the field says is what opening has to judge.
std::string withHeaderField(std::string bytes, std::size_t at, std::uint32_t value) {
  // The value is copied in host byte order, and memcpy avoids any alignment demand at the given
  // offset.
  std::memcpy(bytes.data() + at, &value, sizeof value);
  // The checksum is computed over the header bytes that lie before the checksum field and is
  // written back into that field, so the header checks out again.
  const std::uint32_t checksum = index::HeaderChecksum(
      reinterpret_cast<const unsigned char*>(bytes.data()), offsetof(index::Header, checksum));
  std::memcpy(bytes.data() + offsetof(index::Header, checksum), &checksum, sizeof checksum);
  return bytes;
}

// Every lookup a user's text may cause, on both directions.
void translateEverything(const Dictionary& dictionary) {
  // The texts mix known words, 喆 beside 丞 (which has no entry of its own), embedded ASCII, and
  // English with plural and -ing forms. Each text goes through both directions, including Chinese
  // into the English lookup. The results are discarded; only the absence of a crash is tested.
  for (const char* text : {"获取用户名", "研究生命", "喆丞", "获取ID列表", "current user names",
                           "name of the user", "loading queries"}) {
    dictionary.ChineseToEnglish(text);
    dictionary.EnglishToChinese(text);
  }
}

TEST(IndexFile, AMissingIndexIsAnErrorInPlainWords) {
  std::string error;
  EXPECT_FALSE(Dictionary::Open("/nonexistent/quillmere.index", error));
  EXPECT_EQ(error, "dictionary index /nonexistent/quillmere.index is missing");
  // The temporary directory exists, so this case covers a path that is present but is not a
  // regular file.
  EXPECT_FALSE(Dictionary::Open(std::filesystem::temp_directory_path().string(), error));
  EXPECT_EQ(error, "dictionary index " + std::filesystem::temp_directory_path().string() +
                       " is not a regular file");
}

// A file shorter than the header fails on size alone. From the header's own size upward, the
// failure is the mismatch with the length the header records.
TEST(IndexFile, TruncatedIndexesAreRejected) {
  const std::string bytes = fixtureBytes();
  const struct {
    std::size_t size;
    const char* reason;
  } cases[] = {
      {0, "is corrupt (it has the wrong size)"},
      {1, "is corrupt (it has the wrong size)"},
      {8, "is corrupt (it has the wrong size)"},
      {sizeof(index::Header) - 1, "is corrupt (it has the wrong size)"},
      {sizeof(index::Header), "is corrupt (truncated or extended)"},
      {bytes.size() / 2, "is corrupt (truncated or extended)"},
      {bytes.size() - 1, "is corrupt (truncated or extended)"},
  };
  for (const auto& c : cases) EXPECT_EQ(whyNotOpened(bytes.substr(0, c.size)), c.reason) << c.size;
}

TEST(IndexFile, OtherFilesAndDamagedHeadersAreRejected) {
  const std::string bytes = fixtureBytes();
  const auto withByte = [&](std::size_t at, char value) {
    std::string damaged = bytes;
    damaged[at] = value;
    return damaged;
  };
  const auto withField = [&](std::size_t at, std::uint32_t value) {
    return withHeaderField(bytes, at, value);
  };
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // The offset is rounded down to a multiple of 4 and still lands past the end. For example, a
  // size of 1001 gives 1009 & ~3 = 1008, and a size of 1000 gives 1008 as well.
  const std::uint32_t pastTheEnd = (size + 8) & ~std::uint32_t{3};
  constexpr char kOutside[] = "is corrupt (a table lies outside the file)";
  // A raw version byte of 9 reports the version even though the checksum no longer matches, so the
  // version is judged before the checksum. The far-end offset 0xFFFFFFF0 plus any length wraps 32
  // bits, the huge count makes a table run past the end, and offset 2 shows that a misplaced table
  // gets the same reason.
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"text", std::string(4096, 'x'), "is not a dictionary index"},
      {"magic", withByte(0, 'X'), "is not a dictionary index"},
      {"version", withByte(offsetof(index::Header, version), 9),
       "was compiled for another version of the program"},
      {"size field", withByte(offsetof(index::Header, fileSize) + 3, 1),
       "is corrupt (its header does not match its checksum)"},
      {"table offset", withByte(offsetof(index::Header, chinese) + 2, 0x7F),
       "is corrupt (its header does not match its checksum)"},
      {"checksum", withByte(offsetof(index::Header, checksum), 0),
       "is corrupt (its header does not match its checksum)"},
      {"extended", bytes + "tail", "is corrupt (truncated or extended)"},
      // Headers whose checksum matches what they say.
      {"size field, checksum matching", withField(offsetof(index::Header, fileSize), size + 4),
       "is corrupt (truncated or extended)"},
      {"table past the end", withField(offsetof(index::Header, chinese.offset), pastTheEnd),
       kOutside},
      {"table at the far end", withField(offsetof(index::Header, traditional.offset), 0xFFFFFFF0),
       kOutside},
      {"text past the end", withField(offsetof(index::Header, text.offset), size + 1), kOutside},
      {"table running past the end",
       withField(offsetof(index::Header, english.count), size / sizeof(index::Entry)), kOutside},
      {"table out of line", withField(offsetof(index::Header, chineseGroups.offset), 2), kOutside},
  };
  // Each failure is labelled with its case name.
  for (const auto& c : cases) EXPECT_EQ(whyNotOpened(c.bytes), c.reason) << c.name;
}

// A header that checks out over tables whose every entry points anywhere: the engine's reads
// must stay inside the file, whatever the entries say.
TEST(IndexFile, DamageBeyondTheHeaderGivesWrongWordsNeverACrash) {
  const std::string bytes = fixtureBytes();
  // One flipped byte at every third position is tried, each on its own. The header is untouched,
  // so its checksum still matches and opening has to succeed.
  for (std::size_t at = sizeof(index::Header); at < bytes.size(); at += 3) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
    std::string error;
    const auto dictionary = openBytes(damaged, error);
    ASSERT_TRUE(dictionary) << at << ": " << error;
    translateEverything(*dictionary);
  }
  std::string garbage = bytes;
  for (std::size_t at = sizeof(index::Header); at < garbage.size(); ++at) {
    // Every byte past the header becomes a pseudo-random value of its position, so the run repeats
    // identically each time.
    garbage[at] = static_cast<char>(at * 2654435761u >> 13);
  }
  std::string error;
  const auto dictionary = openBytes(garbage, error);
  ASSERT_TRUE(dictionary) << error;
  translateEverything(*dictionary);
}

// Only completeness and non-empty text are checked, since the words depend on the full data rather
// than on the small dictionary.
TEST(IndexFile, TheBuiltIndexOpensAndTranslates) {
  std::string error;
  const auto dictionary = Dictionary::Open(QUILLMERE_BUILT_INDEX, error);
  ASSERT_TRUE(dictionary) << error;
  const DictionaryTranslation english = dictionary->ChineseToEnglish("获取用户名");
  EXPECT_TRUE(english.complete);
  EXPECT_FALSE(english.text.empty());
  const DictionaryTranslation chinese = dictionary->EnglishToChinese("get user name");
  EXPECT_TRUE(chinese.complete);
  EXPECT_FALSE(chinese.text.empty());
}

// The executable's directory is read through /proc/self/exe. The ASSERT keeps the test from
// overwriting a real index placed beside the program. The file written there holds five bytes that
// are no index, so only its existence decides the path. The file is still removed after a failed
// EXPECT, because EXPECT does not return.
TEST(IndexFile, TheDefaultPathIsBesideTheProgramElseInItsSharedData) {
  const std::filesystem::path directory =
      std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(DefaultIndexPath(), directory.string() + "/../share/quillmere/quillmere.index");
  const std::filesystem::path beside = directory / index::kFileName;
  ASSERT_FALSE(std::filesystem::exists(beside));
  { std::ofstream(beside) << "index"; }
  EXPECT_EQ(DefaultIndexPath(), beside.string());
  std::filesystem::remove(beside);
}

}  // namespace
}  // namespace quillmere
