// SPDX-License-Identifier: MIT
#include "app/x11_close_watch.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <xcb/xcb.h>

namespace quillmere {
namespace {

constexpr std::uint32_t kEscapeKeysym = 0xff1b;
constexpr std::uint32_t kLetterQKeysym = 0x71;
// The modifiers that make another key of Esc or Ctrl+Q; Lock and Num Lock do not.
constexpr std::uint16_t kModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Qt handles what it reads long before this many more close keys come; beyond it the oldest is
// forgotten, and acts once Qt handles it, as without the watch.
constexpr std::size_t kMaxNoticed = 256;

// A close key or close request as read from the connection.
struct Noticed {
  xcb_generic_event_t event;
  bool acted = false;
};

bool sameEvent(const xcb_generic_event_t& a, const xcb_generic_event_t& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

int eventType(const xcb_generic_event_t& event) { return event.response_type & 0x7f; }

bool isKeyOf(const xcb_generic_event_t& event, const QKeyEvent& key) {
  if (eventType(event) != XCB_KEY_PRESS) return false;
  const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
  return key.nativeScanCode() == press.detail && key.timestamp() == press.time;
}

// Qt takes an X event through two queues: its own queue of X events, where the native event
// filter sees it, and then, for a key, the queue of window-system events, from where the key
// event reaches the application's event filters. A wait can begin while a close key is in either.
class Watch : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit Watch(xcb_connection_t* connection) : connection_(connection) {
    learnKeys();
    protocolsAtom_ = atom("WM_PROTOCOLS");
    deleteAtom_ = atom("WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
  }

  xcb_connection_t* connection() const { return connection_; }

  // On the thread that reads Qt's connection.
  void notice(const xcb_generic_event_t& event) {
    if (!isCloseEvent(event)) return;
    {
      const std::lock_guard lock(mutex_);
      if (noticed_.size() == kMaxNoticed) noticed_.pop_front();
      noticed_.push_back({event});
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { actOnNoticed(); }, Qt::QueuedConnection);
  }

  void beginWait() {
    ++waits_;
    actOnNoticed();
  }
  void endWait() { --waits_; }

  // A close request is handled here; a key goes on to the queue of window-system events unless
  // it acted already. Until its key event reaches the application, a wait that begins acts on
  // it; when none does (an input method took the key), it is forgotten once Qt is back to its
  // posted events.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    if (eventType(event) != XCB_KEY_PRESS && eventType(event) != XCB_CLIENT_MESSAGE) return false;
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(noticed_.begin(), noticed_.end(), [&event](const Noticed& n) {
      return sameEvent(n.event, event);
    });
    if (found == noticed_.end()) return false;
    const bool acted = found->acted;
    if (acted || eventType(event) == XCB_CLIENT_MESSAGE) {
      noticed_.erase(found);
    } else {
      QMetaObject::invokeMethod(
          this, [this, event] { forgetUnacted(event); }, Qt::QueuedConnection);
    }
    return acted;
  }

 protected:
  // The key events made in place of a key (act) carry no key code, so they never match.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
      return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(noticed_.begin(), noticed_.end(),
                                    [&key](const Noticed& n) { return isKeyOf(n.event, key); });
    if (found == noticed_.end()) return false;
    const bool acted = found->acted;
    if (event->type() == QEvent::KeyPress) noticed_.erase(found);
    // An override the focus widget takes keeps a shortcut from acting on the key a second time.
    if (acted) event->accept();
    return acted;
  }

 private:
  void forgetUnacted(const xcb_generic_event_t& event) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(noticed_.begin(), noticed_.end(), [&event](const Noticed& n) {
      return sameEvent(n.event, event);
    });
    if (found != noticed_.end() && !found->acted) noticed_.erase(found);
  }

  xcb_atom_t atom(const char* name) {
    const auto reply = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // The key codes whose unshifted symbol is Esc or q.
  void learnKeys() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto reply = std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)>(
        xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr),
        &std::free);
    if (!reply || reply->keysyms_per_keycode == 0) return;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int code = 0; code < count; ++code) {
      const int at = code * reply->keysyms_per_keycode;
      if (at >= length) break;
      const int keycode = setup->min_keycode + code;
      if (symbols[at] == kEscapeKeysym) escapeCodes_.set(keycode);
      if (symbols[at] == kLetterQKeysym) letterQCodes_.set(keycode);
    }
  }

  bool isCloseEvent(const xcb_generic_event_t& event) const {
    if (eventType(event) == XCB_KEY_PRESS) {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      const int modifiers = key.state & kModifierMask;
      return (escapeCodes_.test(key.detail) && modifiers == 0) ||
             (letterQCodes_.test(key.detail) && modifiers == XCB_MOD_MASK_CONTROL);
    }
    if (eventType(event) != XCB_CLIENT_MESSAGE) return false;
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    return message.format == 32 && protocolsAtom_ != XCB_ATOM_NONE &&
           message.type == protocolsAtom_ && message.data.data32[0] == deleteAtom_;
  }

  void actOnNoticed() {
    if (waits_ == 0) return;
    std::deque<xcb_generic_event_t> toAct;
    {
      const std::lock_guard lock(mutex_);
      for (Noticed& noticed : noticed_) {
        if (noticed.acted) continue;
        noticed.acted = true;
        toAct.push_back(noticed.event);
      }
    }
    for (const xcb_generic_event_t& event : toAct) act(event);
  }

  static QWindow* windowOf(xcb_window_t id) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->handle() != nullptr && window->winId() == id) return window;
    }
    return nullptr;
  }

  // What Qt would do with the event once handled: the key goes, as a key press the shortcuts see,
  // to the focus widget of its window; the close request closes the window.
  static void act(const xcb_generic_event_t& event) {
    if (eventType(event) == XCB_CLIENT_MESSAGE) {
      if (QWindow* window =
              windowOf(reinterpret_cast<const xcb_client_message_event_t&>(event).window)) {
        window->close();
      }
      return;
    }
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    QWindow* window = windowOf(key.event);
    if (window == nullptr) return;
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window()->windowHandle() != window) {
      target = QWidget::find(window->winId());
    }
    if (target == nullptr) return;
    const bool escape = (key.state & XCB_MOD_MASK_CONTROL) == 0;
    QKeyEvent press(QEvent::KeyPress, escape ? Qt::Key_Escape : Qt::Key_Q,
                    escape ? Qt::NoModifier : Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &press);
  }

  xcb_connection_t* const connection_;
  std::bitset<256> escapeCodes_;
  std::bitset<256> letterQCodes_;
  xcb_atom_t protocolsAtom_ = XCB_ATOM_NONE;
  xcb_atom_t deleteAtom_ = XCB_ATOM_NONE;
  int waits_ = 0;  // on the GUI thread
  std::mutex mutex_;
  std::deque<Noticed> noticed_;
};

// Set once, on the GUI thread, before the reading thread can see it; never destroyed, as the
// reading thread may look at it until the process ends.
std::atomic<Watch*> g_watch{nullptr};

Watch* watch() {
  if (Watch* existing = g_watch.load()) return existing;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  auto* created = new Watch(x11->connection());
  g_watch.store(created);
  return created;
}

void noticeRead(xcb_connection_t* connection, const xcb_generic_event_t* event) {
  Watch* const current = g_watch.load();
  if (event != nullptr && current != nullptr && current->connection() == connection) {
    current->notice(*event);
  }
}

template <typename Function>
Function* nextDefinition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

X11CloseWatch::X11CloseWatch() {
  if (Watch* current = watch()) current->beginWait();
}

X11CloseWatch::~X11CloseWatch() {
  if (Watch* current = g_watch.load()) current->endWait();
}

}  // namespace quillmere

// The functions through which Qt reads its X connection, defined here in front of libxcb's (the
// program exports them) so that the watch sees each event as it is read; each calls libxcb's own.
extern "C" {

xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* connection) {
  static auto* const next =
      quillmere::nextDefinition<decltype(xcb_wait_for_event)>("xcb_wait_for_event");
  xcb_generic_event_t* event = next(connection);
  quillmere::noticeRead(connection, event);
  return event;
}

xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* connection) {
  static auto* const next =
      quillmere::nextDefinition<decltype(xcb_poll_for_event)>("xcb_poll_for_event");
  xcb_generic_event_t* event = next(connection);
  quillmere::noticeRead(connection, event);
  return event;
}

xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* connection) {
  static auto* const next =
      quillmere::nextDefinition<decltype(xcb_poll_for_queued_event)>("xcb_poll_for_queued_event");
  xcb_generic_event_t* event = next(connection);
  quillmere::noticeRead(connection, event);
  return event;
}

}  // extern "C"
