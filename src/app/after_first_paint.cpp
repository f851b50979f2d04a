// SPDX-License-Identifier: MIT
#include "app/after_first_paint.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace quillmere {
namespace {

// Watches its window, which owns it, for the first paint event, then queues the work and goes.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget& window, std::function<void()> work)
      : QObject(&window), work_(std::move(work)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == parent()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        work_();
        deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> work_;
};

}  // namespace

void RunAfterFirstPaint(QWidget& window, std::function<void()> work) {
  new FirstPaintWatch(window, std::move(work));
}

}  // namespace quillmere
