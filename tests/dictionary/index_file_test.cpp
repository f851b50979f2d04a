// SPDX-License-Identifier: MIT
// Opening the compiled index: where the program looks for it, and files that are missing,
// truncated, damaged or not an index at all. None of them may crash the engine.
#include "dictionary/dictionary.h"
#include "dictionary/index_format.h"
#include "fixture_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quillmere {
namespace {

using test::FixtureSources;
using test::TemporaryFile;

std::string fixtureBytes() {
  static const std::string bytes = CompileIndex(FixtureSources()).bytes;
  return bytes;
}

std::unique_ptr<Dictionary> openBytes(const std::string& bytes, std::string& error) {
  const TemporaryFile file("damaged.index");
  file.write(bytes);
  return Dictionary::Open(file.path(), error);
}

// Every lookup a user's text may cause, on both directions.
void translateEverything(const Dictionary& dictionary) {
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
  EXPECT_FALSE(Dictionary::Open(std::filesystem::temp_directory_path().string(), error));
  EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
}

TEST(IndexFile, TruncatedIndexesAreRejected) {
  const std::string bytes = fixtureBytes();
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{8}, sizeof(index::Header) - 1,
        sizeof(index::Header), bytes.size() / 2, bytes.size() - 1}) {
    std::string error;
    EXPECT_FALSE(openBytes(bytes.substr(0, size), error)) << size;
    EXPECT_NE(error.find("is corrupt"), std::string::npos) << size << ": " << error;
  }
}

TEST(IndexFile, OtherFilesAndDamagedHeadersAreRejected) {
  const std::string bytes = fixtureBytes();
  const auto withByte = [&](std::size_t at, char value) {
    std::string damaged = bytes;
    damaged[at] = value;
    return damaged;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"text", std::string(4096, 'x'), "is not a dictionary index"},
      {"magic", withByte(0, 'X'), "is not a dictionary index"},
      {"version", withByte(offsetof(index::Header, version), 9), "another version"},
      {"size field", withByte(offsetof(index::Header, fileSize) + 3, 1), "is corrupt"},
      {"table offset", withByte(offsetof(index::Header, chinese) + 2, 0x7F), "is corrupt"},
      {"checksum", withByte(offsetof(index::Header, checksum), 0), "is corrupt"},
      {"extended", bytes + "tail", "is corrupt"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(openBytes(c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

// A header that checks out over tables whose every entry points anywhere: the engine's reads
// must stay inside the file, whatever the entries say.
TEST(IndexFile, DamageBeyondTheHeaderGivesWrongWordsNeverACrash) {
  const std::string bytes = fixtureBytes();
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
    garbage[at] = static_cast<char>(at * 2654435761u >> 13);
  }
  std::string error;
  const auto dictionary = openBytes(garbage, error);
  ASSERT_TRUE(dictionary) << error;
  translateEverything(*dictionary);
}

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
