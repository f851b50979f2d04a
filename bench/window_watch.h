// SPDX-License-Identifier: MIT
#pragma once

#include "child_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillmere {

// Sees, from outside a Qt program and without any help from it, the moment its window reaches
// the screen of the platform it runs on.
class WindowWatch {
 public:
  virtual ~WindowWatch() = default;

  // What the moment is, for the report.
  virtual std::string moment() const = 0;
  // The variable that puts a Qt program on the watched platform ("QT_QPA_PLATFORM=...").
  virtual std::string platformVariable() const = 0;
  // The variables ("NAME=value") a watched program is started with, the platform's included.
  virtual std::vector<std::string> environment() const = 0;
  // Waits until `child` has a window on the screen; false when it does not within `timeout` or
  // the child ends.
  virtual bool waitForWindow(ChildProcess& child, std::chrono::milliseconds timeout) = 0;
};

// The watch for the platform a Qt program started from here would use: X when QT_QPA_PLATFORM
// names it or, without that variable, when DISPLAY is set; else offscreen. nullptr when the X
// server cannot be reached.
std::unique_ptr<WindowWatch> WatchForPlatform();

// Under X: the child's top-level window (the one whose _NET_WM_PID is the child's) is mapped and
// viewable, inside the window manager's frame if there is one. Watched through structure events
// on the root window and the new windows. nullptr when the X server cannot be reached.
std::unique_ptr<WindowWatch> WatchMappedOnX();

// On Qt's offscreen platform there is no server to watch and nothing is mapped. What stands for
// the window reaching the screen is its first frame, painted and handed to the platform: Qt says
// so on standard error when its painting category is enabled ("Flushing ... of <window>"), the
// same line in any Qt Widgets program.
std::unique_ptr<WindowWatch> WatchFirstFrameOffscreen();

}  // namespace quillmere
