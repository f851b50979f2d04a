// SPDX-License-Identifier: MIT
#include "app/after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace quillmere::test {
namespace {

// Counts the paint events its widget receives.
class PaintCount : public QObject {
 public:
  // The filter is installed at construction and never removed; each counter here is declared after
  // the widget it watches, so it is destroyed first.
  explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    // Returning false passes every event on, so counting never stops a widget from painting.
    return false;
  }

 private:
  int count_ = 0;
};

void processEventsFor(int milliseconds) {
  // qWait runs the event loop for the time given, and processEvents then handles whatever was
  // posted at the very end of the wait.
  QTest::qWait(milliseconds);
  QCoreApplication::processEvents();
}

TEST(AfterFirstPaintTest, RunsOnceWhenTheWholeWindowHasBeenPainted) {
  QWidget window;
  window.resize(200, 100);
  auto* button = new QPushButton(QStringLiteral("按钮"), &window);
  const PaintCount windowPaints(window);
  const PaintCount buttonPaints(*button);
  int runs = 0;
  int buttonPaintsAtRun = -1;
  RunAfterFirstPaint(window, [&] {
    ++runs;
    // Records the button's paint count at the moment the callback runs; -1 means it never ran.
    buttonPaintsAtRun = buttonPaints.count();
  });

  processEventsFor(20);
  EXPECT_EQ(runs, 0) << "ran before the window was shown";

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  processEventsFor(20);
  EXPECT_EQ(runs, 1);
  EXPECT_GE(windowPaints.count(), 1);
  EXPECT_GE(buttonPaintsAtRun, 1) << "ran before the window's controls were painted";

  // A forced repaint and a hide-and-show both paint the window again, and neither may run the
  // callback a second time.
  window.repaint();
  window.hide();
  window.show();
  processEventsFor(20);
  EXPECT_EQ(runs, 1) << "ran again on a later paint";
}

TEST(AfterFirstPaintTest, AWindowClosedBeforeItsFirstPaintRunsNothing) {
  int runs = 0;
  auto window = std::make_unique<QWidget>();
  RunAfterFirstPaint(*window, [&runs] { ++runs; });
  window.reset();
  processEventsFor(20);
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace quillmere::test
