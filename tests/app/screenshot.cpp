// SPDX-License-Identifier: MIT
#include "screenshot.h"

#include <QApplication>

#include <cstdio>

namespace quillmere::test {

int RunScreenshot(int argc, char* argv[], const std::function<std::optional<Screenshot>()>& take) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  // Set before QApplication is built, since the platform is chosen when it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Only the program name is passed to Qt, so the output path is never read as a Qt option.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const std::optional<Screenshot> screenshot = take();
  // A failed `take` and a failed save both give 1; the text is printed only once the picture is
  // written.
  if (!screenshot || !screenshot->picture.save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::printf("%s\n", qPrintable(screenshot->printed));
  return 0;
}

}  // namespace quillmere::test
