// SPDX-License-Identifier: MIT
// The offline engine over an index compiled from a small fixture dictionary: segmentation, both
// directions, mixed text and unknown words, and what the compiler puts in the index.
#include "dictionary/dictionary.h"

#include "dictionary/mapped_index.h"
#include "dictionary/segmenter.h"
#include "fixture_index.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using test::FixtureSources;
using test::TemporaryFile;

class FixtureDictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    compiled_ = new CompiledIndex(CompileIndex(FixtureSources()));
    file_ = new TemporaryFile("fixture.index");
    file_->write(compiled_->bytes);
  }
  static void TearDownTestSuite() {
    delete file_;
    delete compiled_;
  }

  void SetUp() override {
    std::string error;
    dictionary_ = Dictionary::Open(file_->path(), error);
    ASSERT_TRUE(dictionary_) << error;
    index_ = MappedIndex::Open(file_->path(), error);
    ASSERT_TRUE(index_) << error;
  }

  std::vector<std::string> words(std::string_view run) const {
    std::vector<std::string> result;
    for (const Segment& segment : SegmentChinese(*index_, run)) {
      result.emplace_back(run.substr(segment.begin, segment.end - segment.begin));
    }
    return result;
  }

  static CompiledIndex* compiled_;
  static TemporaryFile* file_;
  std::unique_ptr<Dictionary> dictionary_;
  std::unique_ptr<MappedIndex> index_;
};

CompiledIndex* FixtureDictionary::compiled_ = nullptr;
TemporaryFile* FixtureDictionary::file_ = nullptr;

TEST_F(FixtureDictionary, SegmentsByTheMostProbableWords) {
  const struct {
    const char* run;
    std::vector<std::string> words;
  } cases[] = {
      // The longest match from the left would take 研究生 and leave 命.
      {"研究生命", {"研究", "生命"}},
      {"研究生", {"研究生"}},
      {"获取用户名", {"获取", "用户名"}},
      // A glossary word that general text seldom has still wins over the words it overlaps.
      {"群组成员", {"群组", "成员"}},
      // A glossary word that general text never has is still taken whole.
      {"文件不存在", {"文", "件", "不存在"}},
      {"𠮷", {"𠮷"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.run), c.words) << c.run;
}

TEST_F(FixtureDictionary, TranslatesChineseToLowerCaseEnglishWords) {
  const struct {
    const char* source;
    const char* text;
    bool complete;
  } cases[] = {
      {"获取用户名", "get user name", true},
      {"獲取用戶名", "get user name", true},
      {"当前用户的名称", "current user name", true},
      {"研究生命", "study life", true},
      {"队列", "queue", true},
      {"用户，名称。", "user name", true},
      {"周", "week", true},
      // A verb that follows a word naming something takes its noun form.
      {"连接数据库", "connect database", true},
      {"数据库连接", "database connection", true},
      {"关闭连接", "close connection", true},
      {"是否连接", "is connect", true},
      {"数据库的连接", "database connection", true},
      // ASCII words and digits stay where they were, as they were.
      {"获取ID列表", "get ID list", true},
      {"保存 2 README.md", "save 2 README.md", true},
      {"获取user_name", "get user_name", true},
      // A character with no translation gives its reading; one with no reading stays.
      {"喆", "zhe", false},
      {"丞", "cheng", false},
      {"获取𠮷", "get 𠮷", false},
      {"こんにちは用户", "こんにちは user", false},
      {"获取😀用户", "get 😀 user", false},
      {"获取café列表", "get café list", false},
      {"", "", false},
      {"，。", "", false},
  };
  for (const auto& c : cases) {
    const DictionaryTranslation translation = dictionary_->ChineseToEnglish(c.source);
    EXPECT_EQ(translation.text, c.text) << c.source;
    EXPECT_EQ(translation.complete, c.complete) << c.source;
  }
}

TEST_F(FixtureDictionary, TranslatesEnglishPhraseFirstThenWordByWord) {
  const struct {
    const char* source;
    const char* text;
    bool complete;
  } cases[] = {
      {"get user name", "获取用户名", true},
      {"Get User Name", "获取用户名", true},
      {"getUserName", "获取用户名", true},
      {"GET_USER_NAME", "获取用户名", true},
      {"current user names", "当前用户名", true},
      {"the user", "用户", true},
      {"consumer", "用户", true},
      // Plurals, -ing and -ed forms find their words.
      {"users", "用户", true},
      {"queries", "查询", true},
      {"loading", "加载", true},
      {"saved boxes", "保存盒子", true},
      {"copied", "复制", true},
      {"stopped", "停止", true},
      // CC-CEDICT's senses read backwards, the most frequent word first.
      {"life", "生命", true},
      {"queue", "队列", true},
      {"database connections", "数据库连接", true},
      // "X of Y" names Y's X.
      {"name of user", "用户名称", true},
      {"name of the current user", "当前用户名称", true},
      // Unknown words stay as they were, numbers too; two of them keep their gap.
      {"get foo bar", "获取foo bar", false},
      {"user2", "用户2", true},
      {"get md5", "获取md5", false},
      {"user, name", "用户名称", true},
      {"获取 user", "获取用户", false},
      {"get café", "获取café", false},
      {"", "", false},
      {"!?", "", false},
  };
  for (const auto& c : cases) {
    const DictionaryTranslation translation = dictionary_->EnglishToChinese(c.source);
    EXPECT_EQ(translation.text, c.text) << c.source;
    EXPECT_EQ(translation.complete, c.complete) << c.source;
  }
}

TEST_F(FixtureDictionary, TheGlossaryTakesPrecedenceOverCedict) {
  // CC-CEDICT reads 用户名 as "username" and 查询 as "check"; the glossary says otherwise.
  EXPECT_EQ(dictionary_->ChineseToEnglish("用户名").text, "user name");
  EXPECT_EQ(dictionary_->ChineseToEnglish("查询").text, "query");
  EXPECT_EQ(dictionary_->EnglishToChinese("query").text, "查询");
  // Only the first glossary line of a word counts, in each direction.
  EXPECT_EQ(dictionary_->ChineseToEnglish("用户").text, "user");
  // A glossary line that is not in the glossary's form is reported, not compiled.
  ASSERT_EQ(compiled_->warnings.size(), 1u);
  EXPECT_NE(compiled_->warnings[0].find("line 13"), std::string::npos) << compiled_->warnings[0];
}

TEST_F(FixtureDictionary, HugeInputStaysBounded) {
  std::string chinese;
  std::string english;
  for (int i = 0; i < 20000; ++i) {
    chinese += "获取用户名";
    english += "get user name ";
  }
  EXPECT_EQ(dictionary_->ChineseToEnglish(chinese).text.size(), 20000 * 14 - 1);
  EXPECT_EQ(dictionary_->EnglishToChinese(english).text.size(), 20000 * 15u);
}

TEST_F(FixtureDictionary, LongChainsOfOfReadBackwards) {
  // Each "of" turns the order around once; a text of nothing else must not exhaust the stack.
  std::string chain = "name";
  for (int i = 0; i < 3; ++i) chain += " of user";
  EXPECT_EQ(dictionary_->EnglishToChinese(chain).text, "用户用户用户名称");
  std::string ofs;
  for (int i = 0; i < 100000; ++i) ofs += "of ";
  const DictionaryTranslation translation = dictionary_->EnglishToChinese(ofs);
  EXPECT_FALSE(translation.text.empty());
  std::string names = "name";
  for (int i = 0; i < 100000; ++i) names += " of name";
  EXPECT_EQ(dictionary_->EnglishToChinese(names).text.size(), 100001 * std::string("名称").size());
}

}  // namespace
}  // namespace quillmere
