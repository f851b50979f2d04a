// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillmere {

enum class X11Selection { kPrimary, kClipboard };

// The text of `selection` (UTF-8) as its owner gives it, on the X display of $DISPLAY; the empty
// text when nothing is selected or the owner has no text. Nothing, with `error` set, when the
// display cannot be opened, the owner does not answer within two seconds or the text is larger
// than 1 MiB.
std::optional<std::string> ReadX11Selection(X11Selection selection, std::string& error);

// Puts `text` (UTF-8) on the clipboard of $DISPLAY. On X11 the clipboard's content lives in its
// owner: a background process of its own owns the clipboard and hands the text to every program
// that asks, until another program takes the clipboard. Returns once that process owns it (true)
// or could not take it (false, with `error` set). Run in the background process once it owns
// the clipboard, `whileServing` is given the time to do what should not delay the caller.
// Call it while the process has a single thread: the background process is forked from it.
bool ServeX11Clipboard(std::string text, const std::function<void()>& whileServing,
                       std::string& error);

}  // namespace quillmere
