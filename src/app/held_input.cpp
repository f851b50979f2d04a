// SPDX-License-Identifier: MIT
#include "app/held_input.h"

#include "app/close_keys.h"

#include <QCoreApplication>
#include <QShortcutEvent>
#include <QTimer>

namespace quillmere {
namespace {

enum class Treatment { kPass, kHold, kRefuse };

bool isCloseKey(const QKeySequence& keys) { return CloseKeys().contains(keys); }

Treatment treatmentOf(const QObject* receiver, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      return Treatment::kHold;
    case QEvent::Shortcut:
      return isCloseKey(static_cast<QShortcutEvent*>(event)->key()) ? Treatment::kPass
                                                                    : Treatment::kHold;
    // The drag's source waits for the answer: a drop while waiting is refused, not postponed.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return Treatment::kRefuse;
    // A timer that is not let through fires again after its interval, so dropping its event
    // holds it back. Timers of Qt's own objects (the platform's among them) keep running.
    case QEvent::Timer:
      return receiver->isWidgetType() || qobject_cast<const QTimer*>(receiver) != nullptr
                 ? Treatment::kRefuse
                 : Treatment::kPass;
    default:
      return Treatment::kPass;
  }
}

}  // namespace

HeldInput::HeldInput() { QCoreApplication::instance()->installEventFilter(this); }

HeldInput::~HeldInput() {
  QCoreApplication::instance()->removeEventFilter(this);
  // Posted behind whatever the waiting handler still does, so they reach their receivers once
  // it has returned, as they would have after a handler that blocked.
  for (auto& [receiver, event] : held_) {
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event) {
  switch (treatmentOf(receiver, event)) {
    case Treatment::kPass:
      return false;
    case Treatment::kHold:
      held_.emplace_back(receiver, event->clone());
      return true;
    case Treatment::kRefuse:
      event->ignore();
      return true;
  }
  return false;
}

}  // namespace quillmere
