// SPDX-License-Identifier: MIT
#include "app/main_window.h"

#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quillmere::test {
namespace {

// One expected control: its object name, its geometry within the window and the text it shows.
struct ControlRow {
  QString name;
  QRect geometry;
  QString caption;
};

// The controls in the order in which the window creates them.
const std::vector<ControlRow> kLayout = {
    {"按钮_全大写", {335, 312, 80, 30}, "全大写"},
    {"按钮_全小写", {251, 312, 80, 30}, "全小写"},
    {"按钮_下划线", {169, 312, 80, 30}, "下划线"},
    {"按钮_帕斯卡", {87, 312, 80, 30}, "帕斯卡"},
    {"按钮_小驼峰", {5, 312, 80, 30}, "小驼峰"},
    {"选择框_窗口置顶", {348, 158, 68, 18}, "窗口置顶"},
    {"选择框_自动复制", {271, 158, 68, 18}, "自动复制"},
    {"选择框_内容改变自动翻译", {142, 158, 120, 18}, "内容改变自动翻译"},
    {"按钮_开始翻译", {6, 136, 130, 40}, "开始翻译"},
    {"编辑框_翻译展示文本", {5, 184, 410, 120}, "请在上方输入框输入原文，此处显示翻译结果！"},
    {"透明标签1", {142, 136, 274, 16}, "欲翻译文本支持中英文自动检测,无需指定智能转换"},
    {"编辑框_欲翻译文本", {6, 8, 410, 120}, ""},
};

// Reads the shown text of a button or a label, and otherwise of an EditBox; no other kind of
// control may be passed, as the result of the last cast is used directly.
QString captionOf(const QWidget* control) {
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  return qobject_cast<const EditBox*>(control)->toPlainText();
}

// True only when both the native window and the widget carry the stay-on-top flag, so a change
// made on one side alone is caught.
bool staysOnTop(const MainWindow& window) {
  return window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) &&
         window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Counts pixels of exactly this colour, with no tolerance, over the whole image.
int countPixels(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
  }
  return count;
}

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, CreatesTheControlsInOrderWithTheirNamesPlacesAndCaptions) {
  // Listed in the same order as kLayout, so index i of both names the same control.
  const std::vector<QWidget*> members = {window->按钮_全大写,     window->按钮_全小写,
                                         window->按钮_下划线,     window->按钮_帕斯卡,
                                         window->按钮_小驼峰,     window->选择框_窗口置顶,
                                         window->选择框_自动复制, window->选择框_内容改变自动翻译,
                                         window->按钮_开始翻译,   window->编辑框_翻译展示文本,
                                         window->透明标签1,       window->编辑框_欲翻译文本};
  std::vector<QWidget*> created;
  // children() keeps the order in which children were added; non-widget children are skipped, so
  // only controls are compared.
  for (QObject* child : window->children()) {
    if (auto* control = qobject_cast<QWidget*>(child)) created.push_back(control);
  }
  ASSERT_EQ(created, members);
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    SCOPED_TRACE(kLayout[i].name.toStdString());
    EXPECT_EQ(members[i]->objectName(), kLayout[i].name);
    EXPECT_EQ(members[i]->geometry(), kLayout[i].geometry);
    EXPECT_EQ(captionOf(members[i]), kLayout[i].caption);
  }
  // The initial text is the program's own, byte for byte.
  EXPECT_EQ(window->编辑框_翻译展示文本->readText(),
            Gbk("请在上方输入框输入原文，此处显示翻译结果！"));
}

TEST_F(MainWindowTest, StartsCentredOnTopFixedWithEveryBoxCheckedAndTheSourceFocused) {
  // The title is the version prefix followed by something more.
  EXPECT_TRUE(window->windowTitle().startsWith("QuillmereV1.0  "));
  EXPECT_GT(window->windowTitle().size(), QString("QuillmereV1.0  ").size());

  const QRect screen = window->screen()->geometry();
  // The frame, 426 by 383, is centred on the screen: on a 1920 by 1080 screen its top left is at
  // 747, 348, with halves rounded down.
  EXPECT_EQ(window->frameGeometry().topLeft(),
            screen.topLeft() + QPoint((screen.width() - 426) / 2, (screen.height() - 383) / 2));
  // Equal minimum and maximum sizes make the window fixed; it has minimize and close buttons but
  // no maximize button.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowHandle()->flags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(staysOnTop(*window));

  EXPECT_TRUE(window->选择框_窗口置顶->isChecked());
  EXPECT_TRUE(window->选择框_自动复制->isChecked());
  EXPECT_TRUE(window->选择框_内容改变自动翻译->isChecked());
  EXPECT_EQ(window->编辑框_欲翻译文本->readText(), "");
  EXPECT_EQ(QApplication::focusWidget(), window->编辑框_欲翻译文本);

  // Starting up writes nothing to the clipboard or the result box and asks the service nothing,
  // even with every box checked.
  EXPECT_TRUE(clipboardWrites.isEmpty());
  EXPECT_TRUE(resultWrites.empty());
  EXPECT_TRUE(service.calls().empty());

  // The icon drawn at 96 by 96 must match the bundled PNG pixel for pixel.
  const QImage icon = window->windowIcon().pixmap(96, 96).toImage();
  EXPECT_EQ(icon.size(), QSize(96, 96));
  EXPECT_TRUE(icon.hasAlphaChannel());
  // Premultiplied, as a pixmap holds any image with transparency.
  EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(QStringLiteral(QUILLMERE_ICON_PNG))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(MainWindowTest, DrawsItsColoursAndHidesTheSelectionOfAnUnfocusedBox) {
  const QImage result = window->编辑框_翻译展示文本->viewport()->grab().toImage();
  // The result box is painted dark grey, with its initial text in white.
  EXPECT_EQ(result.pixelColor(200, 100), QColor(40, 40, 40));
  EXPECT_GT(countPixels(result, Qt::white), 0);  // the initial text

  const QImage label = window->透明标签1->grab().toImage();
  // The label text is drawn in blue, and its last pixel column in the top row has the window's
  // button colour.
  EXPECT_GT(countPixels(label, QColor(0, 136, 255)), 0);
  EXPECT_EQ(label.pixelColor(273, 0), window->palette().color(QPalette::Button));

  EditBox* source = window->编辑框_欲翻译文本;
  source->insertPlainText("选中的文字");
  source->selectAll();
  const QColor highlight = source->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_GT(countPixels(source->viewport()->grab().toImage(), highlight), 0);
  // Moving the focus away keeps the selection, but no highlight is drawn for it.
  window->按钮_全大写->setFocus();
  EXPECT_TRUE(source->textCursor().hasSelection());
  EXPECT_EQ(countPixels(source->viewport()->grab().toImage(), highlight), 0);
}

TEST_F(MainWindowTest, EachControlHasItsFontAtNinePointsAndRegularWeight) {
  // The two boxes and the start button ask for YaHei, and the other controls ask for the system's
  // general font; both lists end with the same CJK fallbacks.
  const QStringList cjkFallbacks = {"Noto Sans CJK SC", "Source Han Sans SC",
                                    "WenQuanYi Micro Hei"};
  const QStringList yahei = QStringList{"微软雅黑", "Microsoft YaHei"} + cjkFallbacks;
  const QStringList defaultGui =
      QStringList{QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()} + cjkFallbacks;
  const std::pair<QWidget*, const QStringList&> controls[] = {
      {window->编辑框_欲翻译文本, yahei},
      {window->编辑框_翻译展示文本, yahei},
      {window->按钮_开始翻译, yahei},
      {window->按钮_全大写, defaultGui},
      {window->按钮_全小写, defaultGui},
      {window->按钮_下划线, defaultGui},
      {window->按钮_帕斯卡, defaultGui},
      {window->按钮_小驼峰, defaultGui},
      {window->选择框_窗口置顶, defaultGui},
      {window->选择框_自动复制, defaultGui},
      {window->选择框_内容改变自动翻译, defaultGui},
      {window->透明标签1, defaultGui},
  };
  for (const auto& [control, families] : controls) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(control->font().families(), families);
    EXPECT_EQ(control->font().pointSize(), 9);
    // 400 is the normal weight.
    EXPECT_EQ(control->font().weight(), QFont::Weight(400));
  }
  // The face the boxes are drawn in is one that has Chinese characters.
  EXPECT_TRUE(QFontDatabase::writingSystems(QFontInfo(window->编辑框_欲翻译文本->font()).family())
                  .contains(QFontDatabase::SimplifiedChinese));
}

TEST_F(MainWindowTest, TheClientAreaIsFixedAtTheLayoutsSize) {
  // The client area, 420 by 358, is fixed on the widget and on its native window alike; the frame
  // checked in the startup test adds 6 and 25 to it.
  EXPECT_EQ(window->size(), QSize(420, 358));
  EXPECT_EQ(window->minimumSize(), QSize(420, 358));
  EXPECT_EQ(window->maximumSize(), QSize(420, 358));
  EXPECT_EQ(window->windowHandle()->minimumSize(), QSize(420, 358));
  EXPECT_EQ(window->windowHandle()->maximumSize(), QSize(420, 358));
}

TEST_F(MainWindowTest, TabVisitsTheControlsInTheOrderTheyAreRead) {
  // The list ends with its first control again, so Tab from the last button wraps round to the
  // source box.
  const std::vector<QWidget*> order = {
      window->编辑框_欲翻译文本, window->按钮_开始翻译,   window->选择框_内容改变自动翻译,
      window->选择框_自动复制,   window->选择框_窗口置顶, window->编辑框_翻译展示文本,
      window->按钮_小驼峰,       window->按钮_帕斯卡,     window->按钮_下划线,
      window->按钮_全小写,       window->按钮_全大写,     window->编辑框_欲翻译文本};
  ASSERT_EQ(QApplication::focusWidget(), order.front());
  std::vector<QWidget*> visited = {QApplication::focusWidget()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, order);
  // Walks back with Backtab from the last entry to the first, checking the focus after each step.
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order[i - 1]) << i;
  }
}

TEST_F(MainWindowTest, CopiesEveryChangeOfTheResultBoxWhileAutomaticCopyingIsOn) {
  // GBK text with CRLF line ends is copied as a QString with plain line feeds.
  window->编辑框_翻译展示文本->writeText(Gbk("第一行\r\n第二行"));
  ASSERT_EQ(clipboardWrites.size(), 1);
  EXPECT_EQ(clipboardWrites.last(), "第一行\n第二行");
  EXPECT_EQ(QApplication::clipboard()->text(), "第一行\n第二行");

  // The same text written again is copied again: every write counts, not only a change.
  window->编辑框_翻译展示文本->writeText(Gbk("第一行\r\n第二行"));
  EXPECT_EQ(clipboardWrites.size(), 2);

  window->编辑框_翻译展示文本->setFocus();
  window->编辑框_翻译展示文本->selectAll();
  const qsizetype before = clipboardWrites.size();
  // Typing two characters over the selection makes two changes, and so two copies.
  type("ab");
  EXPECT_EQ(clipboardWrites.size(), before + 2);
  EXPECT_EQ(clipboardWrites.last(), "ab");
}

TEST_F(MainWindowTest, LeavesTheClipboardAloneWhileAutomaticCopyingIsOff) {
  // With automatic copying off, neither writes nor typing reach the clipboard; the read-back shows
  // that the typing did replace the text.
  click(window->选择框_自动复制);
  ASSERT_FALSE(window->选择框_自动复制->isChecked());
  window->编辑框_翻译展示文本->writeText(Gbk("不复制"));
  window->编辑框_翻译展示文本->setFocus();
  window->编辑框_翻译展示文本->selectAll();
  type("ab");
  EXPECT_EQ(window->编辑框_翻译展示文本->readText(), "ab");
  EXPECT_TRUE(clipboardWrites.isEmpty());
}

TEST_F(MainWindowTest, SelectsTheWholeSourceTextWhenItGetsTheFocus) {
  EditBox* source = window->编辑框_欲翻译文本;
  const QString text = "获取用户名\n第二行 words";
  source->setPlainText(text);
  window->按钮_开始翻译->setFocus();
  // Backtab from the start button moves the focus to the source, which then selects all of its
  // text with the caret at the end.
  QTest::keyClick(window->按钮_开始翻译, Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), source);
  // selectedText reports line breaks as U+2029, so the expected text is changed to match.
  EXPECT_EQ(source->textCursor().selectedText(),
            QString(text).replace('\n', QChar::ParagraphSeparator));
  EXPECT_EQ(source->textCursor().position(), text.size());

  window->按钮_全大写->setFocus();
  // A mouse click into the box selects everything as well.
  clickInto(source);
  ASSERT_EQ(QApplication::focusWidget(), source);
  EXPECT_EQ(source->textCursor().selectionStart(), 0);
  EXPECT_EQ(source->textCursor().selectionEnd(), text.size());
}

TEST_F(MainWindowTest, SelectsTheWholeTextOfEitherBoxOnADoubleClick) {
  for (EditBox* box : {window->编辑框_欲翻译文本, window->编辑框_翻译展示文本}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setFocus();
    box->setPlainText("翻译 结果 text");
    QTextCursor caret = box->textCursor();
    caret.setPosition(3);
    box->setTextCursor(caret);
    // A double click in the middle selects the whole text rather than one word; the caret ends at
    // 10, the length of the text.
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(box->textCursor().selectedText(), "翻译 结果 text");
    EXPECT_EQ(box->textCursor().position(), 10);
  }
}

TEST_F(MainWindowTest, AlwaysOnTopFollowsItsCheckBoxWithoutRecreatingOrMovingTheWindow) {
  // Kept so the test can show that toggling neither recreates the native window nor moves or hides
  // it.
  QWindow* const nativeWindow = window->windowHandle();
  const WId id = window->winId();
  const QRect frame = window->frameGeometry();

  click(window->选择框_窗口置顶);
  EXPECT_FALSE(window->选择框_窗口置顶->isChecked());
  EXPECT_FALSE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  click(window->选择框_窗口置顶);
  EXPECT_TRUE(staysOnTop(*window));

  EXPECT_EQ(window->windowHandle(), nativeWindow);
  EXPECT_EQ(window->winId(), id);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->frameGeometry(), frame);
}

TEST_F(MainWindowTest, EnterBreaksTheLineAndTabLeavesTheBox) {
  type("a");
  // Return inserts a line break that reads back as CRLF; Tab then moves the focus and inserts
  // nothing.
  QTest::keyClick(window->编辑框_欲翻译文本, Qt::Key_Return);
  type("b");
  EXPECT_EQ(window->编辑框_欲翻译文本->readText(), "a\r\nb");
  QTest::keyClick(window->编辑框_欲翻译文本, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), window->编辑框_欲翻译文本);
  EXPECT_EQ(window->编辑框_欲翻译文本->readText(), "a\r\nb");
}

TEST_F(MainWindowTest, EscapeAndControlQCloseTheWindowFromEitherEditBox) {
  for (const QKeyCombination keys :
       {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_Q)}) {
    for (EditBox* box : {window->编辑框_欲翻译文本, window->编辑框_翻译展示文本}) {
      SCOPED_TRACE(box->objectName().toStdString() + " " +
                   QKeySequence(keys).toString().toStdString());
      // Shown again each round because the previous key closed it, and waited on until active so
      // that setting the focus takes effect.
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
      box->setFocus();
      ASSERT_EQ(QApplication::focusWidget(), box);
      QTest::keyClick(box, keys.key(), keys.keyboardModifiers());
      EXPECT_FALSE(window->isVisible());
    }
  }
}

}  // namespace
}  // namespace quillmere::test
