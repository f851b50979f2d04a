// SPDX-License-Identifier: MIT
#include "app/waiting_events.h"

#include <QCoreApplication>
#include <QTimer>

namespace quillmere {

WaitingEvents::WaitingEvents() { QCoreApplication::instance()->installEventFilter(this); }

WaitingEvents::~WaitingEvents() { QCoreApplication::instance()->removeEventFilter(this); }

bool WaitingEvents::eventFilter(QObject* receiver, QEvent* event) {
  switch (event->type()) {
    // The drag's source waits for the answer: a drop while waiting is refused, not postponed.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      event->ignore();
      return true;
    // A timer whose event is dropped fires again after its interval, so dropping it holds it
    // back. Timers of Qt's own objects (the platform's among them) keep running.
    case QEvent::Timer:
      return receiver->isWidgetType() || qobject_cast<const QTimer*>(receiver) != nullptr;
    default:
      return false;
  }
}

}  // namespace quillmere
