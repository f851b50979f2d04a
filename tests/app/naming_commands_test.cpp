// SPDX-License-Identifier: MIT
#include "app/naming_commands.h"

#include "app/translation_cache.h"
#include "app/translation_triggers.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace quillmere::test {
namespace {

using Button = QPushButton* const MainWindow::*;

// The word changes work on GBK bytes: ASCII letters change case, and a double-byte character is
// skipped whole even when its second byte is a letter code. CapitalizeWord upper-cases only a
// leading ASCII letter and leaves the rest as it is, so "uRL" becomes "URL", and a word starting
// with a digit or a Chinese character is unchanged.
TEST(WordChanges, ChangeAsciiLettersAndKeepDoubleByteCharactersWhole) {
  // 0x81 0x61 is one character whose second byte is the code of "a".
  EXPECT_EQ(UpperWord("\x81\x61"
                      "ab" +
                      Gbk("中")),
            "\x81\x61"
            "AB" +
                Gbk("中"));
  EXPECT_EQ(LowerWord("\x81\x61"
                      "AB"),
            "\x81\x61"
            "ab");
  EXPECT_EQ(UpperWord(""), "");
  EXPECT_EQ(CapitalizeWord("iPhone"), "IPhone");
  EXPECT_EQ(CapitalizeWord("uRL"), "URL");
  EXPECT_EQ(CapitalizeWord(""), "");
  EXPECT_EQ(CapitalizeWord(Gbk("获取name")), Gbk("获取name"));
  EXPECT_EQ(CapitalizeWord("1st"), "1st");
}

// Builds on the window fixture, with helpers to fill the translation cache and to press a naming
// button.
class NamingCommandsTest : public WindowTest {
 protected:
  EditBox* source() const { return window->编辑框_欲翻译文本; }
  EditBox* result() const { return window->编辑框_翻译展示文本; }

  // Fills the cache the way a user does: the source text changes and is translated.
  void cache(const Text& sourceText, const Text& translation) {
    // The service is primed first; writing the source then starts the automatic translation, on by
    // default, which fills g_lastSourceText and g_lastTranslation. The records are cleared
    // afterwards, so a test sees only what follows.
    service.translate(sourceText, translation);
    source()->writeText(sourceText);
    ASSERT_EQ(g_lastSourceText, sourceText);
    ASSERT_EQ(g_lastTranslation, translation);
    service.forgetCalls();
    resultWrites.clear();
    clipboardWrites.clear();
  }
  // Takes a pointer to a MainWindow member, so one table or loop can press any of the buttons.
  void press(Button button) { click(window.get()->*button); }
};

// All five naming buttons.
const Button kCommands[] = {&MainWindow::按钮_全大写, &MainWindow::按钮_全小写,
                            &MainWindow::按钮_下划线, &MainWindow::按钮_帕斯卡,
                            &MainWindow::按钮_小驼峰};

struct NamingCase {
  Text translation;
  Button button;
  Text identifier;
};

TEST_F(NamingCommandsTest, TurnTheCachedTranslationIntoIdentifiers) {
  // Traces: lower camel lower-cases the first word whole ("iPhone" gives "iphone") and only
  // capitalises the first letter of later words ("URL" stays). A leading space leaves an empty
  // first word, so "get" is capitalised. Every space becomes an underscore, so two spaces give two
  // and a trailing one stays. Only spaces split words: in "a b\r\nc d" the middle word is
  // "b\r\nc", hence "AB\r\ncD".
  const NamingCase cases[] = {
      {"get user name", &MainWindow::按钮_小驼峰, "getUserName"},
      {"get user name", &MainWindow::按钮_帕斯卡, "GetUserName"},
      {"get user name", &MainWindow::按钮_下划线, "get_user_name"},
      {"get user name", &MainWindow::按钮_全小写, "getusername"},
      {"get user name", &MainWindow::按钮_全大写, "GETUSERNAME"},
      {"Get the URL", &MainWindow::按钮_小驼峰, "getTheURL"},
      {"Get the URL", &MainWindow::按钮_帕斯卡, "GetTheURL"},
      {"Get the URL", &MainWindow::按钮_下划线, "Get_the_URL"},
      {"iPhone app", &MainWindow::按钮_小驼峰, "iphoneApp"},
      {"iPhone app", &MainWindow::按钮_帕斯卡, "IPhoneApp"},
      {"get  name", &MainWindow::按钮_小驼峰, "getName"},
      {"get  name", &MainWindow::按钮_下划线, "get__name"},
      {" get name", &MainWindow::按钮_小驼峰, "GetName"},
      {"get name ", &MainWindow::按钮_小驼峰, "getName"},
      {"get name ", &MainWindow::按钮_帕斯卡, "GetName"},
      {"get name ", &MainWindow::按钮_全小写, "getname"},
      {"get name ", &MainWindow::按钮_全大写, "GETNAME"},
      {"get name ", &MainWindow::按钮_下划线, "get_name_"},
      {"a b\r\nc d", &MainWindow::按钮_帕斯卡, "AB\r\ncD"},
      {"a b\r\nc d", &MainWindow::按钮_全大写, "AB\r\nCD"},
      {"a b\r\nc d", &MainWindow::按钮_下划线, "a_b\r\nc_d"},
      {Gbk("获取 名称"), &MainWindow::按钮_帕斯卡, Gbk("获取名称")},
      {Gbk("获取 名称"), &MainWindow::按钮_小驼峰, Gbk("获取名称")},
      {Gbk("获取 名称"), &MainWindow::按钮_下划线, Gbk("获取_名称")},
      {Gbk("获取name value"), &MainWindow::按钮_帕斯卡, Gbk("获取nameValue")},
  };
  int row = 0;
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.translation + " -> " + c.identifier);
    // A new source for each row makes each case fill the cache afresh.
    cache("source " + std::to_string(++row), c.translation);
    press(c.button);
    EXPECT_EQ(result()->readText(), c.identifier);
    // Commands use the cache: no request is made, and the cached translation is left as it was.
    EXPECT_TRUE(service.calls().empty());
    EXPECT_EQ(g_lastTranslation, c.translation);
  }
}

TEST_F(NamingCommandsTest, StartingFromTheResultBoxNeverMatters) {
  cache("s", "get name");
  press(&MainWindow::按钮_帕斯卡);
  result()->writeText("typed over");
  press(&MainWindow::按钮_小驼峰);
  EXPECT_EQ(result()->readText(), "getName");
  // The typed text was copied too, but the command built its identifier from the cache, not from
  // the box.
  EXPECT_EQ(clipboardWrites, (QStringList{"GetName", "typed over", "getName"}));
}

TEST_F(NamingCommandsTest, AnEmptyCacheForTheStartingSourceEmptiesTheResultBox) {
  // With the source still empty and nothing cached, each command clears the result box without
  // making a request.
  for (const Button button : kCommands) {
    result()->writeText("before");
    press(button);
    EXPECT_EQ(result()->readText(), "");
  }
  EXPECT_TRUE(service.calls().empty());
}

TEST_F(NamingCommandsTest, AChangedSourceIsTranslatedAndShownBeforeItsIdentifier) {
  // Automatic translation is turned off, so writing the source asks nothing. The press then
  // translates, shows the translation and then the identifier, and both are copied.
  click(window->选择框_内容改变自动翻译);
  service.translate(Gbk("获取用户名"), "get user name");
  source()->writeText(Gbk("获取用户名"));
  EXPECT_TRUE(service.calls().empty());

  press(&MainWindow::按钮_帕斯卡);
  EXPECT_EQ(service.calls(), std::vector<Text>{Gbk("获取用户名")});
  EXPECT_EQ(resultWrites, (std::vector<Text>{"get user name", "GetUserName"}));
  EXPECT_EQ(clipboardWrites, (QStringList{"get user name", "GetUserName"}));
  EXPECT_EQ(g_lastSourceText, Gbk("获取用户名"));
  EXPECT_EQ(g_lastTranslation, "get user name");

  // The cache now matches the source, so there is no further request.
  press(&MainWindow::按钮_全大写);
  EXPECT_EQ(service.calls().size(), 1u);
  EXPECT_EQ(result()->readText(), "GETUSERNAME");
}

TEST_F(NamingCommandsTest, AnAnswerWithoutResultKeepsTheCachedTranslationForTheNewSource) {
  cache(Gbk("获取名称"), "get name");
  click(window->选择框_内容改变自动翻译);
  // The answer carries no result: the cache takes the new source but keeps the old translation,
  // and the identifier is made from that.
  service.answerWithoutResult("x");
  source()->writeText("x");

  press(&MainWindow::按钮_帕斯卡);
  EXPECT_EQ(service.calls(), std::vector<Text>{"x"});
  EXPECT_EQ(resultWrites, (std::vector<Text>{"get name", "GetName"}));
  EXPECT_EQ(g_lastSourceText, "x");
  EXPECT_EQ(g_lastTranslation, "get name");
}

TEST_F(NamingCommandsTest, AFailedTranslationEndsEveryCommandWithTheErrorText) {
  for (const Button button : kCommands) {
    cache(Gbk("用户"), "user");
    click(window->选择框_内容改变自动翻译);
    ASSERT_FALSE(window->选择框_内容改变自动翻译->isChecked());
    service.fail(Gbk("获取用户名"), Gbk("访问服务器失败"));
    source()->writeText(Gbk("获取用户名"));
    QApplication::clipboard()->setText(QStringLiteral("copied before"));
    clipboardWrites.clear();

    // The failure shows the error text and copies nothing; the cache keeps the old source and
    // translation.
    press(button);
    SCOPED_TRACE((window.get()->*button)->objectName().toStdString());
    EXPECT_EQ(service.calls(), std::vector<Text>{Gbk("获取用户名")});
    EXPECT_EQ(resultWrites, std::vector<Text>{QueryErrorText(Gbk("访问服务器失败"))});
    EXPECT_TRUE(clipboardWrites.isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "copied before");
    EXPECT_EQ(g_lastSourceText, Gbk("用户"));
    EXPECT_EQ(g_lastTranslation, "user");

    service.translate(Gbk("获取用户名"), "get user name");
    press(button);  // the cache still belongs to the old source: the next press tries again
    EXPECT_EQ(service.calls().size(), 2u);
    EXPECT_EQ(g_lastTranslation, "get user name");
    // Turned back on so that the next round's cache() can fill the cache through automatic
    // translation.
    click(window->选择框_内容改变自动翻译);
  }
}

TEST_F(NamingCommandsTest, UnderscoresTakeTheTranslationOfTheCurrentSource) {
  cache(Gbk("获取名称"), "get name");
  click(window->选择框_内容改变自动翻译);
  service.translate(Gbk("新的单词"), "New words");
  source()->writeText(Gbk("新的单词"));
  click(window->按钮_开始翻译);  // shows the new translation without caching it
  EXPECT_EQ(result()->readText(), "New words");
  resultWrites.clear();

  // The shown translation was not cached, so underscores ask again and cache the answer.
  press(&MainWindow::按钮_下划线);
  EXPECT_EQ(service.calls(), (std::vector<Text>{Gbk("新的单词"), Gbk("新的单词")}));
  EXPECT_EQ(resultWrites, (std::vector<Text>{"New words", "New_words"}));
  EXPECT_EQ(clipboardWrites.last(), "New_words");
  EXPECT_EQ(g_lastSourceText, Gbk("新的单词"));
  EXPECT_EQ(g_lastTranslation, "New words");

  press(&MainWindow::按钮_下划线);  // the cache now belongs to the source: no request
  press(&MainWindow::按钮_全大写);
  EXPECT_EQ(service.calls().size(), 2u);
  EXPECT_EQ(result()->readText(), "NEWWORDS");
}

}  // namespace
}  // namespace quillmere::test
