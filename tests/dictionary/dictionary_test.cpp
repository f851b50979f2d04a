// SPDX-License-Identifier: MIT
// The offline engine over an index compiled from a small fixture dictionary: segmentation, both
// directions, mixed text and unknown words, and what the compiler puts in the index.
#include "dictionary/dictionary.h"

#include "dictionary/mapped_index.h"
#include "dictionary/segmenter.h"
#include "fixture_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillmere {
namespace {

using test::FixtureSources;
using test::LearnedFixtureSources;
using test::TemporaryFile;

// An index compiled from `Sources()` once for a whole suite, written to the file `kFileName`, and
// opened as a dictionary for each test.
template <IndexSources (*Sources)(), const char* kFileName>
class CompiledDictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    compiled_ = new CompiledIndex(CompileIndex(Sources()));
    file_ = new TemporaryFile(kFileName);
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
  }

  static inline CompiledIndex* compiled_ = nullptr;
  static inline TemporaryFile* file_ = nullptr;
  std::unique_ptr<Dictionary> dictionary_;
};

constexpr char kFixtureFile[] = "fixture.index";
constexpr char kLearnedFile[] = "learned.index";

class FixtureDictionary : public CompiledDictionary<FixtureSources, kFixtureFile> {
 protected:
  void SetUp() override {
    CompiledDictionary::SetUp();
    std::string error;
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

  std::unique_ptr<MappedIndex> index_;
};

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
      // 视频会 only begins the entry 视频会议: a word is a whole entry, not a prefix of one.
      {"视频会话", {"视频", "会话"}},
      // 主键 + 值 and 主 + 键值 cost the same: the longer word comes first.
      {"主键值", {"主键", "值"}},
      // Long words are looked for whole too.
      {"获取应用程序接口", {"获取", "应用程序接口"}},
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
      {"视频会话", "video session", true},
      {"主键值", "primary key value", true},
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
      // An "of" at either end links nothing and stays as it was.
      {"list of", "列表of", false},
      {"of user", "of用户", false},
      // Unknown words stay as they were, numbers too; two of them keep their gap.
      {"get foo bar", "获取foo bar", false},
      {"user2", "用户2", true},
      // A word Chinese programmers write in English stays English, apart from its neighbours.
      {"get html", "获取HTML", true},
      {"html md5", "HTML md5", false},
      {"get md5", "获取md5", false},
      // A word that only begins a known one ("database") is not that word.
      {"get data", "获取data", false},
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

// Lookups go through each table's directory of groups first: every key must still be found,
// whichever group it falls in, first and last included, and no text that only begins a key.
TEST_F(FixtureDictionary, FindsEveryKeyAndNoTextThatOnlyBeginsOne) {
  for (const MappedIndex::Table table :
       {MappedIndex::Table::kChinese, MappedIndex::Table::kEnglish}) {
    const MappedIndex::Range all = index_->all(table);
    ASSERT_GT(all.end, 20u);
    std::set<std::string_view> keys;
    for (std::uint32_t i = all.begin; i < all.end; ++i) {
      keys.insert(index_->key(index_->entry(table, i)));
    }
    for (const std::string_view key : keys) {
      const std::optional<index::Entry> found = index_->find(table, key);
      EXPECT_TRUE(found && index_->key(*found) == key) << key;
      for (std::size_t length = 1; length < key.size(); ++length) {
        const std::string_view head = key.substr(0, length);
        if (!keys.contains(head)) {
          EXPECT_FALSE(index_->find(table, head)) << head;
        }
      }
    }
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

// The same engine over an index that has learned tables and identifier word counts too.
class LearnedDictionary : public CompiledDictionary<LearnedFixtureSources, kLearnedFile> {
 protected:
  std::string english(const char* chinese) const {
    return dictionary_->ChineseToEnglish(chinese).text;
  }
  std::string chinese(const char* english) const {
    return dictionary_->EnglishToChinese(english).text;
  }
};

TEST_F(LearnedDictionary, WhatCodeCallsAWordWinsWhereTheEvidenceIsEnough) {
  const struct {
    const char* source;
    const char* text;
  } cases[] = {
      // Learned senses over CC-CEDICT's first line.
      {"玩家", "player"},
      {"登录", "login"},
      {"玩家分数", "player score"},
      {"玩家登录", "player login"},
      {"登录密码", "login password"},
      // Too little evidence: CC-CEDICT's sense stays.
      {"删除", "delete"},
      // The glossary stays first where it has the word; a learned sense that only leaves out its
      // words is none.
      {"查询", "query"},
      {"获取用户名", "get user name"},
      // A phrase learned whole, which its characters would not give.
      {"白名单", "whitelist"},
      // A character needs more evidence than a word: 时 stays with the grammar.
      {"登录时", "on login"},
  };
  for (const auto& c : cases) EXPECT_EQ(english(c.source), c.text) << c.source;
  // A learned phrase glued to the place word before it is no word: the grammar reads the place.
  std::string error;
  const std::unique_ptr<MappedIndex> index = MappedIndex::Open(file_->path(), error);
  ASSERT_TRUE(index) << error;
  EXPECT_FALSE(index->find(MappedIndex::Table::kChinese, "中读取"));
  EXPECT_EQ(chinese("player score"), "玩家分数");
  EXPECT_EQ(chinese("free"), "释放");
  EXPECT_EQ(chinese("btn"), "按钮");
  EXPECT_EQ(chinese("free btn"), "释放按钮");
  EXPECT_EQ(chinese("try"), "尝试");
  EXPECT_EQ(chinese("white"), "白");
  // Chinese says how and when before what.
  EXPECT_EQ(chinese("find player by score"), "按分数查找玩家");
  EXPECT_EQ(chinese("on login"), "登录时");
  EXPECT_EQ(chinese("on file deleted"), "文件删除后");
  EXPECT_EQ(chinese("find player from file"), "从文件查找玩家");
  EXPECT_EQ(chinese("file deleted at"), "文件删除时间");
  // Chinese asks after the thing, before its place or its state.
  EXPECT_EQ(chinese("is player in list"), "玩家是否在列表");
  EXPECT_EQ(chinese("is player file deleted"), "玩家文件是否删除");
  EXPECT_EQ(chinese("is player"), "是否玩家");
  // A compound written as one word reads as its parts, where identifiers have them often.
  EXPECT_EQ(chinese("userfile"), "用户文件");
  EXPECT_EQ(chinese("getuserfile"), "获取用户文件");
  EXPECT_EQ(chinese("loginfile"), "loginfile");
  // A single letter is a prefix or a variable, never the dictionary's letter (叉 for "x").
  EXPECT_EQ(chinese("x player"), "x玩家");
  EXPECT_TRUE(dictionary_->EnglishToChinese("x player").complete);
  // The marks of how an identifier is kept are no words of it.
  EXPECT_EQ(chinese("m player"), "玩家");
  EXPECT_EQ(chinese("find on login callback"), "查找登录回调");
  // A closing "set" after a thing is a collection of it.
  EXPECT_EQ(chinese("player set"), "玩家集合");
  // A leading "to" converts.
  EXPECT_EQ(chinese("to number"), "转为数字");
  EXPECT_EQ(compiled_->wordCounts, 44u);
}

TEST_F(LearnedDictionary, NamesByTheGrammarOfIdentifiers) {
  const struct {
    const char* source;
    const char* text;
  } cases[] = {
      // Voice and aspect: the form identifiers use, chosen by the word counts.
      {"是否启用", "is enabled"},
      {"正在播放", "is playing"},
      {"是否正在播放", "is playing"},
      {"被删除的文件", "deleted file"},
      {"被发送的文件", "sent file"},
      {"删除的文件", "deleted file"},
      {"玩家删除的文件", "player delete file"},
      {"玩家的文件", "player file"},
      // A question about what a verb acts on asks about the thing.
      {"是否删除文件", "is file deleted"},
      {"是否删除", "is deleted"},
      // Derivation: the suffix joins the word when identifiers have the form.
      {"优化器", "optimizer"},
      {"发布者", "publisher"},
      {"可编辑的", "editable"},
      {"可读", "readable"},
      // Prepositions and word order.
      {"按时间排序", "sort by time"},
      {"根据用户查找玩家", "find player by user"},
      {"将字符串转换为数字", "convert string to number"},
      {"把字符串转换成数字", "convert string to number"},
      {"字符串转换为数字", "convert string to number"},
      {"在列表中查找用户", "find user in list"},
      {"在列表中", "in list"},
      {"登录后", "after login"},
      {"登录时检查密码", "check password on login"},
      {"下载后", "after download"},
      {"在列表上读取文件", "read file on list"},
      {"向玩家发送文件", "send file to player"},
      {"向左旋转", "rotate left"},
      {"向左", "left"},
      {"从列表中读取文件", "read file from list"},
      {"为玩家发送文件", "send file to player"},
      {"对文件进行排序", "sort file"},
      {"发送中", "sending"},
      // A place after a thing, with no 在 before it; where 到 already said where, the place
      // word goes.
      {"查找列表中的用户", "find user in list"},
      {"列表上的文件", "file on list"},
      {"保存文件到列表中", "save file to list"},
      {"已删除的文件", "deleted file"},
      {"未删除", "not yet deleted"},
      // A word the dictionary can only describe is read by its characters.
      {"白字", "white letter"},
      // Fillers.
      {"要删除的文件", "delete file"},
      {"获取用户方法", "get user"},
      {"判断是否启用", "is enabled"},
      {"是否为空", "is empty"},
      {"是否全为空", "is all empty"},
      {"第y行", "y row"},
      {"进行排序", "sort"},
      {"被检查", "check"},
      {"按时间", "by time"},
      // A verb right after 根据 or 将 is part of what follows it, not the verb of the whole.
      {"根据登录时间排序", "sort by login time"},
      {"将登录文件转换为数字", "convert login file to number"},
      // A word that ends more identifiers than it begins is no verb, however many it begins.
      {"根据当前用户查找文件", "find file by current user"},
      // A rule whose words are missing leaves the words as they were.
      {"按", "press"},
      {"方法", "method"},
  };
  for (const auto& c : cases) EXPECT_EQ(english(c.source), c.text) << c.source;
}

}  // namespace
}  // namespace quillmere
