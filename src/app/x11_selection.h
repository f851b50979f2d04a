// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quillmere {

enum class X11Selection { kPrimary, kClipboard };

// The selections of the X display of $DISPLAY, through one connection.
class X11Selections {
 public:
  X11Selections();
  ~X11Selections();
  X11Selections(const X11Selections&) = delete;
  X11Selections& operator=(const X11Selections&) = delete;

  // False, with `error` set, when the display cannot be opened.
  bool open(std::string& error);

  // The text of `selection` (UTF-8) as its owner gives it; the empty text when nothing is
  // selected or the owner has no text. Nothing, with `error` set, when the owner does not answer
  // within two seconds or the text is larger than 1 MiB.
  std::optional<std::string> read(X11Selection selection, std::string& error);

  // Puts `text` (UTF-8) on the clipboard. On X11 the clipboard's content lives in its owner:
  // this process takes the clipboard, then leaves it with the connection to a background process
  // forked from it, which hands the text to every program that asks until another program takes
  // the clipboard. False, with `error` set, when the clipboard could not be taken. Call it while
  // the process has a single thread; the connection is the background process's afterwards.
  bool hand(std::string text, std::string& error);

  class Display;

 private:
  std::unique_ptr<Display> display_;
};

}  // namespace quillmere
