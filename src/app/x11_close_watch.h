// SPDX-License-Identifier: MIT
#pragma once

namespace quillmere {

// On X, the window waits for an exchange with the user's input left in Qt's queue of X events,
// where the close keys (Esc, Ctrl+Q) and the window manager's close request wait too: Qt counts
// the close request as input, and a native event filter only sees an event once Qt handles it.
// The watch sees them as Qt's connection reads them, so that while a wait lasts they act at once,
// as they would without it: a close key goes to the focus widget of the window it was typed in,
// and the close request closes its window. The event itself, when Qt later handles it, is
// dropped, so it never acts twice. Elsewhere than on X this does nothing.
class X11CloseWatch {
 public:
  // Acts on the close keys and close requests that came and were not yet handled, and on those
  // that come while it lives.
  X11CloseWatch();
  ~X11CloseWatch();
  X11CloseWatch(const X11CloseWatch&) = delete;
  X11CloseWatch& operator=(const X11CloseWatch&) = delete;
};

}  // namespace quillmere
