// SPDX-License-Identifier: MIT
#pragma once

#include "app/x11_close_watch.h"

#include <QEvent>
#include <QObject>

namespace quillmere {

// What may act while a handler waits for an exchange (ExchangeThread::run), whose event loop
// leaves the user's input (keys, mouse buttons and moves, the wheel, touch) in the window
// system's queue, to be handled in the order it came once the wait has ended. While this object
// lives the rest waits too, so that no other handler runs in between: the timers of widgets and
// QTimers, and a drag and drop, which is refused. What keeps the windows alive goes through:
// painting, exposing, moving, resizing, closing, and the keys that close a window (on X through
// X11CloseWatch, as Qt counts the close request as input there).
class WaitingEvents : public QObject {
 public:
  WaitingEvents();
  ~WaitingEvents() override;
  WaitingEvents(const WaitingEvents&) = delete;
  WaitingEvents& operator=(const WaitingEvents&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  const X11CloseWatch closeWatch_;
};

}  // namespace quillmere
