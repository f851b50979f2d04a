// SPDX-License-Identifier: MIT
#include "window_watch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string_view>
#include <xcb/xcb.h>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll(); 0 once it has passed.
int millisecondsUntil(Clock::time_point deadline) {
  // Rounds up, so poll never wakes a fraction of a millisecond early and spins with a timeout of
  // 0: with 0.3 ms left this gives 1, and 0 only once the deadline has passed.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Owns a reply that libxcb allocated with malloc, releasing it with free when dropped; a null
// reply gives an empty pointer.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply) {
  return ReplyPointer<Reply>(reply, &std::free);
}

// Lets a unique_ptr close the X connection when the watch that holds it is destroyed.
struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Qt marks each of its top-level windows with _NET_WM_PID. A window manager reparents the
// program's window into a frame of its own, which is what gets mapped last; the program's window
// is then found below it.
constexpr int kFrameDepth = 3;

// Holds one X connection, the root window of the connection's screen and the interned _NET_WM_PID
// atom. WatchMappedOnX builds it and selects root events before any child starts. waitForWindow
// then drains events, selecting map events on each newly created window and, on each map,
// searching down from the mapped window for one whose pid is the child's.
class XMapWatch : public WindowWatch {
 public:
  XMapWatch(std::unique_ptr<xcb_connection_t, ConnectionCloser> connection, xcb_window_t root,
            xcb_atom_t pidAtom)
      : connection_(std::move(connection)), root_(root), pidAtom_(pidAtom) {}

  std::string moment() const override {
    return "launch until its window is mapped (X, " + std::string(std::getenv("DISPLAY")) + ")";
  }

  std::string platformVariable() const override { return "QT_QPA_PLATFORM=xcb"; }
  std::vector<std::string> environment() const override { return {platformVariable()}; }

  bool waitForWindow(ChildProcess& child, std::chrono::milliseconds timeout) override {
    const Clock::time_point deadline = Clock::now() + timeout;
    // Polls the X socket and the child's standard error together. Reading the error lines as they
    // come keeps that pipe from filling, and its hang-up is taken as the child having ended.
    pollfd fds[2] = {{xcb_get_file_descriptor(connection_.get()), POLLIN, 0},
                     {child.errorFd(), POLLIN, 0}};
    while (Clock::now() < deadline) {
      // Empties libxcb's queue before polling: events it has already read from the socket would
      // not make the socket readable again.
      while (auto event = owned(xcb_poll_for_event(connection_.get()))) {
        if (shows(*event, child.pid())) return true;
      }
      // A broken connection delivers no more events, so waiting on would only run to the deadline.
      if (xcb_connection_has_error(connection_.get()) != 0) return false;
      // An interrupted poll just goes round again; any other poll failure ends the wait.
      if (::poll(fds, 2, millisecondsUntil(deadline)) < 0 && errno != EINTR) return false;
      if (fds[1].revents & POLLIN) child.readErrorLines();
      if (fds[1].revents & POLLHUP) return false;
    }
    return false;
  }

  // Selects structure events on the root window's children before any child is started.
  bool selectRootEvents() {
    // Substructure notification on the root reports creation and mapping of the root's children,
    // which is every new top-level window.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    return checked(
        xcb_change_window_attributes_checked(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask));
  }

 private:
  bool checked(xcb_void_cookie_t cookie) {
    // xcb_request_check returns the request's error, or null when it succeeded; the error is freed
    // here as well.
    return owned(xcb_request_check(connection_.get(), cookie)) == nullptr;
  }

  // True when `event` leaves a window of `pid` viewable.
  bool shows(const xcb_generic_event_t& event, pid_t pid) {
    // The high bit marks an event delivered through SendEvent; masking it treats such events like
    // those from the server.
    switch (event.response_type & ~0x80) {
      case XCB_CREATE_NOTIFY: {
        // A window mapped after its window manager has taken it into a frame is no longer the
        // root window's child: its own map event is asked for as soon as it exists.
        const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_.get(), created.window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_.get());
        return false;
      }
      case XCB_MAP_NOTIFY:
        return viewableWindowOf(reinterpret_cast<const xcb_map_notify_event_t&>(event).window, pid,
                                kFrameDepth);
      default:
        return false;
    }
  }

  // Searches at most `depth` levels below `window`, so with kFrameDepth 3 the mapped window and
  // three generations beneath it are checked. A branch stops at any window that is not viewable,
  // since nothing inside it can be viewable either.
  bool viewableWindowOf(xcb_window_t window, pid_t pid, int depth) {
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection_.get(), xcb_get_window_attributes(connection_.get(), window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    if (pidOf(window) == pid) return true;
    if (depth == 0) return false;
    const auto tree = owned(xcb_query_tree_reply(
        connection_.get(), xcb_query_tree(connection_.get(), window), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
      if (viewableWindowOf(children[i], pid, depth - 1)) return true;
    }
    return false;
  }

  // Reads one 32-bit CARDINAL value of the pid property. Returns -1 when the property is missing
  // or has a different length, which no child's pid can equal.
  pid_t pidOf(xcb_window_t window) {
    const auto property = owned(xcb_get_property_reply(
        connection_.get(),
        xcb_get_property(connection_.get(), 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4) return -1;
    std::uint32_t value;
    std::memcpy(&value, xcb_get_property_value(property.get()), sizeof value);
    return static_cast<pid_t>(value);
  }

  std::unique_ptr<xcb_connection_t, ConnectionCloser> connection_;
  const xcb_window_t root_;
  const xcb_atom_t pidAtom_;
};

// Start of the line Qt's painting category logs when it hands a frame to the platform.
constexpr std::string_view kFlushLine = "qt.widgets.painting: Flushing";

class OffscreenFrameWatch : public WindowWatch {
 public:
  std::string moment() const override {
    return "launch until its window's first frame is flushed (offscreen)";
  }

  std::string platformVariable() const override { return "QT_QPA_PLATFORM=offscreen"; }
  std::vector<std::string> environment() const override {
    // Qt logs to the journal instead of standard error when it is not a terminal, unless told.
    return {platformVariable(), "QT_LOGGING_RULES=qt.widgets.painting.info=true",
            "QT_FORCE_STDERR_LOGGING=1"};
  }

  bool waitForWindow(ChildProcess& child, std::chrono::milliseconds timeout) override {
    const Clock::time_point deadline = Clock::now() + timeout;
    pollfd errors{child.errorFd(), POLLIN, 0};
    while (Clock::now() < deadline) {
      // Lines are checked before each poll, so lines already read in an earlier pass are not
      // missed.
      for (const std::string& line : child.readErrorLines()) {
        if (line.starts_with(kFlushLine)) return true;
      }
      if (::poll(&errors, 1, millisecondsUntil(deadline)) < 0 && errno != EINTR) return false;
      // A hang-up with nothing left to read means standard error is closed. While POLLIN is still
      // set, the loop reads the remaining lines first.
      if ((errors.revents & POLLHUP) && !(errors.revents & POLLIN)) return false;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<WindowWatch> WatchForPlatform() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // For example, QT_QPA_PLATFORM=xcb picks X, and so does a value such as "xcb:option".
  // QT_QPA_PLATFORM=wayland picks offscreen even when DISPLAY is set.
  const bool onX = platform != nullptr ? std::string_view(platform).starts_with("xcb")
                                       : std::getenv("DISPLAY") != nullptr;
  return onX ? WatchMappedOnX() : WatchFirstFrameOffscreen();
}

std::unique_ptr<WindowWatch> WatchMappedOnX() {
  int screenNumber = 0;
  // A null display name makes xcb_connect use DISPLAY; it also stores the screen number that the
  // display string names.
  std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
      xcb_connect(nullptr, &screenNumber));
  if (xcb_connection_has_error(connection.get()) != 0) return nullptr;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // Steps the roots iterator to that screen; rem reaching 0 means the number is beyond the
  // server's screens.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return nullptr;
  const xcb_window_t root = screens.data->root;

  constexpr std::string_view kPidAtom = "_NET_WM_PID";
  // Interns the atom with only_if_exists 0, so the request creates the atom when no client has
  // made it yet.
  const auto atom = owned(xcb_intern_atom_reply(
      connection.get(), xcb_intern_atom(connection.get(), 0, kPidAtom.size(), kPidAtom.data()),
      nullptr));
  if (!atom) return nullptr;
  auto watch = std::make_unique<XMapWatch>(std::move(connection), root, atom->atom);
  if (!watch->selectRootEvents()) return nullptr;
  return watch;
}

std::unique_ptr<WindowWatch> WatchFirstFrameOffscreen() {
  return std::make_unique<OffscreenFrameWatch>();
}

}  // namespace quillmere
