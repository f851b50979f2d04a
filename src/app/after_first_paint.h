// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

namespace quillmere {

// Runs `work` once, as soon as `window` has been painted and shown for the first time: the call
// is queued when the window's first paint event arrives, so it runs once that painting pass has
// drawn every control and handed the frame to the screen, on the event loop's next turn and
// before the loop waits for input again. Nothing runs if the window goes before it is painted.
// For set-up that the window does not need to show but its first use does.
void RunAfterFirstPaint(QWidget& window, std::function<void()> work);

}  // namespace quillmere
