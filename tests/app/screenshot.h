// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

namespace quillmere::test {

// What a picture-taking program took: the picture, and the text it prints about it.
struct Screenshot {
  QPixmap picture;
  QString printed;
};

// The main() of a program that takes one of the README's pictures, run as
// `PROGRAM OUTPUT.png`: in an application on the offscreen platform, `take` shows what the
// picture is of and grabs it; the picture is saved to OUTPUT.png and the text printed. 2 on a
// wrong command line, 1 when `take` fails or the picture cannot be saved.
int RunScreenshot(int argc, char* argv[], const std::function<std::optional<Screenshot>()>& take);

}  // namespace quillmere::test
