// SPDX-License-Identifier: MIT
#include <QApplication>
#include <gtest/gtest.h>

// One application for every test. The tests need no display: they run on the offscreen
// platform unless another one is asked for.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
