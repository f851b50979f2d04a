// SPDX-License-Identifier: MIT
// Reading the dictionary's sources: CC-CEDICT lines, the glossary, and the cleaning of a
// CC-CEDICT sense into a word that names things.
#include "compiler/cedict.h"
#include "compiler/gloss.h"
#include "compiler/glossary.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// The reading keeps its tone digits, the trailing CRLF is dropped, and the senses come out in
// order without the empty piece after the closing slash.
TEST(CedictLine, ReadsTheFormsTheReadingAndTheSenses) {
  const auto entry =
      ParseCedictLine("隊列 队列 [dui4 lie4] /formation (of troops)/(computing) queue/\r\n");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->traditional, "隊列");
  EXPECT_EQ(entry->simplified, "队列");
  EXPECT_EQ(entry->pinyin, "dui4 lie4");
  EXPECT_EQ(entry->senses,
            (std::vector<std::string>{"formation (of troops)", "(computing) queue"}));
  EXPECT_FALSE(IsProperNoun(*entry));
  // An entry read as Zhou1 with the sense "surname Zhou" counts as a proper noun; this test cannot
  // tell which of the two decides it.
  EXPECT_TRUE(IsProperNoun(*ParseCedictLine("周 周 [Zhou1] /surname Zhou/")));
}

TEST(CedictLine, SkipsCommentsBlanksAndMalformedLines) {
  // Each malformed line lacks one required part: the traditional form, the bracketed reading, the
  // closing slash, or a nonempty sense. The last has extra text between the reading and the
  // senses.
  for (const char* line :
       {"# CC-CEDICT", "", "\n", "队列 [dui4 lie4] /queue/", "隊列 队列 dui4 /queue/",
        "隊列 队列 [dui4 lie4] /queue", "隊列 队列 [dui4 lie4] //", "a b [c] d /e/"}) {
    EXPECT_FALSE(ParseCedictLine(line)) << line;
  }
}

TEST(CedictLine, ReadingsLoseTheirTonesAndCapitals) {
  // Tone digits go and capitals are lowered; "lu:" becomes "lv", and a lone letter syllable such
  // as D is kept as "d".
  EXPECT_EQ(TonelessPinyin("Huo4 qu3"), "huo qu");
  EXPECT_EQ(TonelessPinyin("lu:4 se4"), "lv se");
  EXPECT_EQ(TonelessPinyin("san1 D da3 yin4"), "san d da yin");
}

// Semicolons split a sense into alternatives. A leading "to", "the", sb/sth, "a" and parenthesised
// notes are dropped, and a repeated alternative appears once.
TEST(GlossCleaning, KeepsWhatNamesAThing) {
  const struct {
    const char* sense;
    std::vector<std::string> alternatives;
  } cases[] = {
      {"to obtain; to get", {"obtain", "get"}},
      {"to push a button", {"push button"}},
      {"to ask sb to do sth", {"ask to do"}},
      {"name (of a thing); designation", {"name", "designation"}},
      {"(computing) queue", {"queue"}},
      {"life (as the characteristic of living beings)", {"life"}},
      {"Zhang San, name for an unspecified person", {"zhang san"}},
      {"the Internet", {"internet"}},
      {"user ID", {"user id"}},
      {"to load (data, a program etc); to mount", {"load", "mount"}},
      {"e-mail; e-mail address", {"e-mail", "e-mail address"}},
      {"one (sth) at a time; one by one", {"one at time", "one by one"}},
      {"the Internet; the Internet", {"internet"}},
      {"legume; bean (CL:顆|颗[ke1],粒[li4])", {"legume", "bean"}},
      // Not a translation: names, pointers to other entries, classifiers, reading notes.
      {"surname Zhou", {}},
      {"variant of 哲[zhe2]", {}},
      {"old variant of 法[fa3]", {}},
      {"see 周到[zhou1 dao4]", {}},
      {"abbr. for 中國|中国[Zhong1 guo2]", {}},
      {"classifier for flat objects, sheet", {}},
      {"Taiwan pr. [ji2]", {}},
      {"used in 喆喆[zhe2 zhe2]", {}},
      // Nothing left, or too long to be a name.
      {"(onom.)", {}},
      {"café", {}},
      {"the emergency number for law enforcement in Mainland China", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanSense(c.sense), c.alternatives) << c.sense;
}

// A computing sense wins even when it is listed last. A sense that yields nothing, such as a
// surname, is skipped, so "week" comes from the second sense.
TEST(GlossCleaning, ChoosesAComputingSenseElseTheShortestCommonOne) {
  const struct {
    std::vector<std::string> senses;
    std::string gloss;
  } cases[] = {
      {{"formation (of troops)", "alignment", "(computing) queue"}, "queue"},
      {{"to obtain; to get"}, "get"},
      {{"fate", "life"}, "fate"},
      {{"electronic mail", "email"}, "email"},
      {{"(literary) bye", "farewell; goodbye"}, "farewell"},
      {{"surname Zhou", "week; weekly", "circumference"}, "week"},
      {{"variant of 哲[zhe2]"}, ""},
  };
  for (const auto& c : cases) {
    // UsableGlosses filters the senses before ChooseGloss picks one; when nothing survives, the
    // chosen gloss is the empty string.
    EXPECT_EQ(ChooseGloss(UsableGlosses(c.senses)), c.gloss) << c.senses.front();
  }
}

TEST(Glossary, ReadsBothDirectionsAndReportsBadLines) {
  std::vector<GlossaryProblem> problems;
  const std::vector<GlossaryLine> lines = ParseGlossary(
      "# comment\n"
      "\n"
      "获取\tget\n"
      "用户名\t User  Name \r\n"
      "的\t-\tzh\n"
      "-\tthe\ten\n"
      "缺少英文\n"
      "名称\tname\tboth\n"
      "名称\t名字\n"
      "连接\tconnection\tnoun\n"
      "-\tnothing\tnoun\n"
      "最后\tlast",
      problems);
  // Of the twelve input lines, the comment and the blank line are skipped, four are reported, and
  // six are kept.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].chinese, "获取");
  EXPECT_EQ(lines[0].english, "get");
  EXPECT_EQ(lines[0].use, GlossaryUse::kBoth);
  // Surrounding spaces are trimmed, the inner double space becomes one, and the text is
  // lowercased.
  EXPECT_EQ(lines[1].english, "user name");
  // A "-" in the English column leaves English empty, and a third field of zh restricts the line
  // to Chinese to English.
  EXPECT_EQ(lines[2].english, "");
  EXPECT_EQ(lines[2].use, GlossaryUse::kChineseToEnglish);
  EXPECT_EQ(lines[3].chinese, "-");
  EXPECT_EQ(lines[3].use, GlossaryUse::kEnglishToChinese);
  EXPECT_EQ(lines[4].english, "connection");
  EXPECT_EQ(lines[4].use, GlossaryUse::kNounForm);
  // The final line has no newline and is still read.
  EXPECT_EQ(lines[5].english, "last");
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].line, 7);
  EXPECT_EQ(problems[1].line, 8);
  EXPECT_EQ(problems[2].line, 9);
  EXPECT_EQ(problems[3].line, 11);
}

}  // namespace
}  // namespace quillmere
