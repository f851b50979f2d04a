// SPDX-License-Identifier: MIT
#include "app/translation_triggers.h"

#include "app/translation_cache.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace quillmere::test {
namespace {

// Shorthands over the fixture's window. selectAllAndType sends Ctrl+A to the focused widget before
// the keys, so the typed text replaces what the box holds. A test can therefore retype the same
// source and check whether an unchanged source calls the routine again.
class TranslationTriggersTest : public WindowTest {
 protected:
  EditBox* source() const { return window->编辑框_欲翻译文本; }
  EditBox* result() const { return window->编辑框_翻译展示文本; }
  void selectAllAndType(const QString& keys) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type(keys);
  }
};

TEST_F(TranslationTriggersTest, TypingACharacterTranslatesOnceShowsCopiesAndCaches) {
  service.translate("a", Gbk("一个"));
  type("a");
  EXPECT_EQ(service.calls(), std::vector<Text>{"a"});
  EXPECT_EQ(result()->readText(), Gbk("一个"));
  EXPECT_EQ(clipboardWrites, QStringList{"一个"});
  EXPECT_EQ(g_lastSourceText, "a");
  EXPECT_EQ(g_lastTranslation, Gbk("一个"));

  selectAllAndType("a");  // typed over with the same character: equal to the cache
  // Still one call: retyping the cached source did not reach the scripted routine.
  EXPECT_EQ(service.calls().size(), 1u);
}

TEST_F(TranslationTriggersTest, EmptyingTheSourceTranslatesOnlyWhenTheCacheHoldsASource) {
  service.translate("a", "A");
  // Scripted because backspacing to an empty box calls the routine with an empty source. An
  // unscripted source would fail with the "unscripted source: " error text instead.
  service.translate("", "");
  type("a");
  QTest::keyClick(source(), Qt::Key_Backspace);
  EXPECT_EQ(service.calls(), (std::vector<Text>{"a", ""}));
  EXPECT_EQ(g_lastSourceText, "");

  // Second half: start from an empty cache and no recorded calls. The failure for "b" leaves the
  // cache empty, so the following backspace gives an empty source equal to the cached one, and no
  // call is made.
  ClearTranslationCache();
  service.forgetCalls();
  service.fail("b", Gbk("访问服务器失败"));
  type("b");
  QTest::keyClick(source(), Qt::Key_Backspace);
  EXPECT_EQ(service.calls(), std::vector<Text>{"b"});  // the empty source equals the empty cache
}

TEST_F(TranslationTriggersTest,
       WithAutomaticTranslationOffOnlyTheButtonTranslatesAndCachesNothing) {
  service.translate("hello", Gbk("你好"));
  click(window->选择框_内容改变自动翻译);
  // type() writes into whichever widget has the focus, and the click may have moved it to the
  // check box, so the source box takes it back first.
  source()->setFocus();
  type("hello");
  EXPECT_TRUE(service.calls().empty());

  click(window->按钮_开始翻译);
  click(window->按钮_开始翻译);  // it always translates, even an unchanged source
  EXPECT_EQ(service.calls(), (std::vector<Text>{"hello", "hello"}));
  EXPECT_EQ(result()->readText(), Gbk("你好"));
  EXPECT_EQ(clipboardWrites.last(), "你好");
  // Both globals stay empty: a translation started by the button does not reach the cache.
  EXPECT_EQ(g_lastSourceText, "");
  EXPECT_EQ(g_lastTranslation, "");
}

TEST_F(TranslationTriggersTest, AFailureShowsTheErrorTextAndKeepsTheCache) {
  service.translate("a", Gbk("一个"));
  service.fail("ab", Gbk("访问服务器失败"));
  type("a");
  QTest::keyClick(source(), Qt::Key_End);
  type("b");

  // The error text that QueryErrorText builds around the scripted message, in the GBK form the box
  // holds.
  const Text shown = result()->readText();
  EXPECT_EQ(shown, Gbk("执行查询时发生错误！\r\n错误信息：访问服务器失败\r\n"
                       "如果频繁出现此问题,请向作者反馈提交。"));
  // Full-width "！" and "：", ASCII comma, full-width "。" at the end.
  EXPECT_EQ(shown.substr(0, 24),
            "\xD6\xB4\xD0\xD0\xB2\xE9\xD1\xAF\xCA\xB1\xB7\xA2\xC9\xFA\xB4\xED"
            "\xCE\xF3\xA3\xA1\r\n\xB4\xED");
  EXPECT_NE(shown.find("\xCE\xCA\xCC\xE2,\xC7\xEB"), Text::npos);
  EXPECT_EQ(shown.substr(shown.size() - 2), "\xA1\xA3");
  // With an empty message the frame lines stay and only the message part is empty.
  EXPECT_EQ(QueryErrorText(""), Gbk("执行查询时发生错误！\r\n错误信息：\r\n"
                                    "如果频繁出现此问题,请向作者反馈提交。"));

  // What the user had copied survives the failure.
  EXPECT_EQ(clipboardWrites, QStringList{"一个"});
  // The system clipboard itself, and not only the recorded writes, still holds the earlier
  // translation.
  EXPECT_EQ(QApplication::clipboard()->text(), "一个");
  // The cache still pairs "a" with its translation; the failed "ab" did not replace it.
  EXPECT_EQ(g_lastSourceText, "a");
  EXPECT_EQ(g_lastTranslation, Gbk("一个"));
}

TEST_F(TranslationTriggersTest, AnAnswerWithoutResultEmptiesTheBoxAndCachesTheSource) {
  // "b" is translated first, so the box holds text that the answer without a result has to clear.
  service.translate("b", "bee");
  service.answerWithoutResult("a");
  type("b");
  selectAllAndType("a");
  EXPECT_EQ(result()->readText(), "");
  EXPECT_EQ(g_lastSourceText, "a");
  EXPECT_EQ(g_lastTranslation, "");
}

TEST_F(TranslationTriggersTest, TheResultBoxTranslatesAgainEachTimeItGetsTheFocus) {
  service.translate("x", "get user name");
  type("x");
  // The naming button rewrites the box to "getUserName", so the next focus visibly replaces it
  // with a fresh translation.
  click(window->按钮_小驼峰);
  ASSERT_EQ(result()->readText(), "getUserName");

  // Focus gained by a click calls the routine again for "x", although that source is cached, then
  // selects the new text and copies it.
  clickInto(result());
  EXPECT_EQ(service.calls(), (std::vector<Text>{"x", "x"}));
  EXPECT_EQ(result()->readText(), "get user name");
  EXPECT_EQ(result()->textCursor().selectedText(), "get user name");
  EXPECT_EQ(clipboardWrites.last(), "get user name");

  // Focus that arrives by Tab, not only by mouse, translates as well: that makes the third call.
  window->选择框_窗口置顶->setFocus();
  QTest::keyClick(window->选择框_窗口置顶, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), result());
  EXPECT_EQ(service.calls().size(), 3u);
  EXPECT_EQ(result()->textCursor().selectedText(), "get user name");
}

TEST_F(TranslationTriggersTest, TheResultBoxFocusCachesAndSelectsAnErrorTextToo) {
  // Automatic translation is off, so writing "x" into the source calls nothing; only the result
  // box's focus translates.
  click(window->选择框_内容改变自动翻译);
  source()->writeText("x");
  service.fail("x", Gbk("访问服务器失败"));
  clickInto(result());
  EXPECT_EQ(result()->readText(), QueryErrorText(Gbk("访问服务器失败")));
  EXPECT_EQ(result()->textCursor().selectionStart(), 0);
  // The selection covers the whole text. characterCount also counts the document's final paragraph
  // separator, hence the minus one.
  EXPECT_EQ(result()->textCursor().selectionEnd(), result()->document()->characterCount() - 1);
  // The error text is neither cached nor copied.
  EXPECT_EQ(g_lastSourceText, "");
  EXPECT_TRUE(clipboardWrites.isEmpty());

  service.translate("x", "ex");
  // The focus moves away first, so the next click is a new focus gain; this time the success is
  // cached.
  window->按钮_开始翻译->setFocus();
  clickInto(result());
  EXPECT_EQ(g_lastSourceText, "x");
  EXPECT_EQ(g_lastTranslation, "ex");
}

TEST_F(TranslationTriggersTest, TheResultBoxTellsWhichEngineAnsweredAndWhyTheServiceFailed) {
  // Each case scripts one source with an engine report and gives the expected tool tip and stderr
  // line. Only an offline answer that has a cause, and a failure, log a line.
  const struct {
    const char* source;
    ScriptedTranslation::Kind kind;
    TranslationReport report;
    QString toolTip;
    std::string logLine;
  } cases[] = {
      {"a", ScriptedTranslation::Kind::kTranslated, {AnsweredBy::kService, ""}, "在线翻译", ""},
      {"b", ScriptedTranslation::Kind::kTranslated, {AnsweredBy::kCache, ""}, "缓存的翻译", ""},
      {"c",
       ScriptedTranslation::Kind::kTranslated,
       {AnsweredBy::kOffline, "no answer in 15 s"},
       "离线词典（在线翻译失败：no answer in 15 s）",
       "quillmere: the service failed (no answer in 15 s); the offline dictionary answered\n"},
      {"d", ScriptedTranslation::Kind::kTranslated, {AnsweredBy::kOffline, ""}, "离线词典", ""},
      {"e",
       ScriptedTranslation::Kind::kFailed,
       {AnsweredBy::kNone, "54001: the app id or secret key is wrong"},
       "翻译失败：54001: the app id or secret key is wrong",
       "quillmere: translation failed: 54001: the app id or secret key is wrong\n"},
      {"f",
       ScriptedTranslation::Kind::kFailed,
       {AnsweredBy::kNone, "connection refused"},
       "翻译失败：connection refused",
       "quillmere: translation failed: connection refused\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    if (c.kind == ScriptedTranslation::Kind::kFailed) {
      // fail() sets the engine to kNone itself, so only the case's cause is passed on.
      service.fail(c.source, Gbk("访问服务器失败"), c.report.cause);
    } else {
      service.translate(c.source, Text("tr ") + c.source, c.report);
    }
    ::testing::internal::CaptureStderr();
    // Each case types a different source over the previous one, so each one makes a new call and
    // is not answered from the cache.
    selectAllAndType(c.source);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.logLine);
    EXPECT_EQ(result()->toolTip(), c.toolTip);
    // The box keeps its exact texts.
    EXPECT_EQ(result()->readText(), c.kind == ScriptedTranslation::Kind::kFailed
                                        ? QueryErrorText(Gbk("访问服务器失败"))
                                        : Text("tr ") + c.source);
  }
}

// A service's message reaches the window and the terminal bounded and without control
// characters, whatever it holds.
TEST_F(TranslationTriggersTest, AHostileCauseIsShownBoundedAndPrintable) {
  // Terminal escape sequences and control characters, followed by 100000 'x' so that the length
  // bound is exercised.
  std::string cause = "\x1b]0;owned\x07\x1b[2Jline\r\nbreak\t\xff\xfe";
  cause += std::string(100000, 'x');
  service.fail("a", Gbk("访问服务器失败"), cause);
  ::testing::internal::CaptureStderr();
  type("a");
  const std::string logged = ::testing::internal::GetCapturedStderr();
  const QString toolTip = result()->toolTip();

  EXPECT_LT(toolTip.size(), 400);
  EXPECT_LT(logged.size(), 1000u);
  EXPECT_TRUE(toolTip.startsWith("翻译失败："));
  // The CR LF between "line" and "break" must come out as one space.
  EXPECT_TRUE(toolTip.contains("line break"));
  for (const QChar c : toolTip) EXPECT_NE(c.category(), QChar::Other_Control) << int{c.unicode()};
  // Each byte but the last is checked; the last must be the newline that ends the log line.
  for (std::size_t i = 0; i + 1 < logged.size(); ++i) {
    EXPECT_FALSE(static_cast<unsigned char>(logged[i]) < 0x20 || logged[i] == 0x7f) << i;
  }
  EXPECT_EQ(logged.back(), '\n');
}

}  // namespace
}  // namespace quillmere::test
