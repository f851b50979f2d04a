// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace quillmere {

// While it lives, the application's events that would run a handler wait: keys, mouse buttons
// and moves, the wheel, input methods, focus changes and the timers of widgets and QTimers.
// Everything that keeps the windows alive goes through: painting, exposing, moving, resizing,
// closing, and the keys that close the window. Held events are delivered, in the order they
// came, once it ends, so a handler that waits inside sees no other handler run in between.
class HeldInput : public QObject {
 public:
  HeldInput();
  ~HeldInput() override;
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace quillmere
