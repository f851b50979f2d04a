// SPDX-License-Identifier: MIT
#include "app/naming_menu.h"

#include "app/translation_cache.h"
#include "window_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace quillmere::test {
namespace {

class NamingMenuTest : public WindowTest {
 protected:
  // The box that shows the translation; both the menu and the naming buttons write their
  // identifier into it.
  EditBox* result() const { return window->编辑框_翻译展示文本; }

  // Right-clicks into the result box: its context menu, open.
  QMenu* openMenu() {
    // A scroll area takes its context menu events through its viewport, so the event goes there
    // and not to the box itself.
    QWidget* viewport = result()->viewport();
    const QPoint position(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &event);
    // Waits up to two seconds for a popup to become active. Without one it returns nullptr, and
    // the ASSERT_NE in each test then stops that test.
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000)) {
      return nullptr;
    }
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  static QMenu* moreStyles(QMenu* menu) {
    for (QAction* action : menu->actions()) {
      // The submenu is found by its exact title. It is null when no entry carries that title, and
      // also when the matching action has no submenu.
      if (action->text() == MoreNamingStylesTitle()) return action->menu();
    }
    return nullptr;
  }

  static QAction* entry(QMenu* more, const QString& known) {
    for (QAction* action : more->actions()) {
      // Each entry's label ends with the style's known form, for example "短横线  kebab-case", so a
      // suffix match picks it out whatever comes before.
      if (action->text().endsWith(known)) return action;
    }
    return nullptr;
  }
};

TEST_F(NamingMenuTest, OffersTheFurtherStylesBesideTheBoxsOwnEntries) {
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // The box's own entries (undo, copy, paste, select all, ...) stay.
  EXPECT_GE(menu->actions().size(), 6);
  QMenu* more = moreStyles(menu);
  ASSERT_NE(more, nullptr);
  QStringList entries;
  for (QAction* action : more->actions()) entries << action->text();
  // QStringList equality also compares order, so this fixes the order of the entries as well as
  // their labels.
  EXPECT_EQ(entries, (QStringList{"常量  CONSTANT_CASE", "短横线  kebab-case", "点分  dot.case",
                                  "路径  path/case", "标题  Title Case", "句子  Sentence case"}));
  menu->close();
}

TEST_F(NamingMenuTest, PutsTheIdentifierInTheResultBoxAndOnTheClipboard) {
  // The mixed-case answer with an acronym shows how every style treats HTTP: the further styles
  // split it into a word of its own.
  service.translate(Gbk("获取用户名"), "get HTTP response");
  window->编辑框_欲翻译文本->writeText(Gbk("获取用户名"));
  // Writing the source above may already have written to the clipboard. Clearing it here leaves
  // only the writes the menu entries make.
  clipboardWrites.clear();

  const std::pair<QString, Text> cases[] = {
      {"kebab-case", "get-http-response"}, {"CONSTANT_CASE", "GET_HTTP_RESPONSE"},
      {"dot.case", "get.http.response"},   {"path/case", "get/http/response"},
      {"Title Case", "Get HTTP Response"}, {"Sentence case", "Get HTTP response"},
  };
  for (const auto& [known, identifier] : cases) {
    SCOPED_TRACE(known.toStdString());
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* action = entry(moreStyles(menu), known);
    ASSERT_NE(action, nullptr);
    // The triggered action writes the identifier into the result box and onto the clipboard before
    // trigger() returns, so the checks below need no wait.
    action->trigger();
    menu->close();
    EXPECT_EQ(result()->readText(), identifier);
    ASSERT_FALSE(clipboardWrites.isEmpty());
    EXPECT_EQ(clipboardWrites.back(), QString::fromStdString(identifier));
  }
  // The translation came from the cache each time; the buttons still follow their own rules.
  EXPECT_EQ(service.calls().size(), 1u);
  // The camel button keeps the acronym inside the identifier ("getHTTPResponse"), whereas the
  // menu's styles split it off.
  click(window->按钮_小驼峰);
  EXPECT_EQ(result()->readText(), "getHTTPResponse");
}

TEST_F(NamingMenuTest, AFailedTranslationLeavesItsErrorText) {
  service.fail(Gbk("坏"), Gbk("访问服务器失败"));
  window->编辑框_欲翻译文本->writeText(Gbk("坏"));
  clipboardWrites.clear();
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // This picks the first entry whose label ends in "kebab-case", just as the loop above does.
  entry(moreStyles(menu), "kebab-case")->trigger();
  menu->close();
  // The service's failure message appears somewhere in the error text, and the empty clipboard log
  // shows that no error text was copied.
  EXPECT_NE(result()->readText().find(Gbk("访问服务器失败")), std::string::npos);
  EXPECT_TRUE(clipboardWrites.isEmpty());
}

}  // namespace
}  // namespace quillmere::test
