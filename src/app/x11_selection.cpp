// SPDX-License-Identifier: MIT
#include "app/x11_selection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace quillmere {
namespace {

constexpr std::size_t kMaxSelectionBytes = 1024 * 1024;
constexpr auto kOwnerTimeout = std::chrono::seconds(2);

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

enum Atom : std::size_t {
  kClipboard,
  kUtf8String,
  kTargets,
  kIncr,
  kText,
  kPlainUtf8,
  kTimestamp,
  kOwnProperty,
  kAtomCount
};
constexpr const char* kAtomNames[kAtomCount] = {
    "CLIPBOARD", "UTF8_STRING",        "TARGETS", "INCR", "TEXT", "text/plain;charset=utf-8",
    "TIMESTAMP", "QUILLMERE_SELECTION"};

}  // namespace

// A connection to the display with a window of its own that hears its property changes.
class X11Selections::Display {
 public:
  bool open(std::string& error) {
    int screenNumber = 0;
    connection_.reset(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection_.get()) != 0) {
      error = "cannot open the X display";
      const char* display = std::getenv("DISPLAY");
      if (display == nullptr || *display == '\0') error += " (DISPLAY is not set)";
      return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
      error = "the X display has no such screen";
      return false;
    }
    window_ = xcb_generate_id(connection_.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (std::size_t i = 0; i < kAtomCount; ++i) {
      cookies[i] =
          xcb_intern_atom(connection_.get(), 0,
                          static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    }
    for (std::size_t i = 0; i < kAtomCount; ++i) {
      auto reply = owned(xcb_intern_atom_reply(connection_.get(), cookies[i], nullptr));
      if (!reply) {
        error = "the X display did not answer";
        return false;
      }
      atoms_[i] = reply->atom;
    }
    return true;
  }

  xcb_connection_t* get() const { return connection_.get(); }
  xcb_window_t window() const { return window_; }
  xcb_atom_t atom(Atom atom) const { return atoms_[atom]; }
  // The server's time of the last change of our property seen, or XCB_CURRENT_TIME: a time stamp
  // to take a selection with. The events already received are looked through first.
  xcb_timestamp_t lastPropertyTime() {
    while (auto event = owned(xcb_poll_for_event(connection_.get()))) notePropertyTime(event.get());
    return lastPropertyTime_;
  }
  // Lets the connection go to another process that goes on with it. Disconnecting would shut
  // the socket down for both, so this process's copy of it becomes /dev/null first, which
  // nothing can shut down; kept open instead where that cannot be done.
  void leave() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || ::dup2(null, xcb_get_file_descriptor(connection_.get())) < 0) {
      if (null >= 0) ::close(null);
      (void)connection_.release();
      return;
    }
    ::close(null);
    connection_.reset();
  }

  // The next event, waiting until `deadline` at most; nullptr at the deadline or when the
  // connection broke.
  Reply<xcb_generic_event_t> nextEvent(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      if (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
        notePropertyTime(event);
        return owned(event);
      }
      if (xcb_connection_has_error(connection_.get()) != 0) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{.fd = xcb_get_file_descriptor(connection_.get()), .events = POLLIN, .revents = 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    return owned<xcb_generic_event_t>(nullptr);
  }

 private:
  void notePropertyTime(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window == window_) lastPropertyTime_ = notify->time;
  }

  Connection connection_;
  xcb_window_t window_ = XCB_NONE;
  xcb_timestamp_t lastPropertyTime_ = XCB_CURRENT_TIME;
  xcb_atom_t atoms_[kAtomCount] = {};
};

namespace {

using Display = X11Selections::Display;

std::uint8_t eventType(const xcb_generic_event_t* event) { return event->response_type & 0x7F; }

// ISO 8859-1, which STRING holds, as UTF-8; and back, with "?" for what it lacks.
std::string latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::string utf8ToLatin1(std::string_view utf8) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0xC2 && lead <= 0xC3 && i + 1 < utf8.size()) {
      latin1 += static_cast<char>(((lead & 0x03) << 6) | (utf8[i + 1] & 0x3F));
    } else {
      latin1 += lead < 0x80 ? static_cast<char>(lead) : '?';
    }
    i += std::min(length, utf8.size() - i);
  }
  return latin1;
}

class SelectionReader {
 public:
  SelectionReader(Display& display, xcb_atom_t selection)
      : display_(display),
        selection_(selection),
        deadline_(std::chrono::steady_clock::now() + kOwnerTimeout) {}

  // A selection without an owner is converted to nothing at once, as one whose owner has no
  // text is.
  std::optional<std::string> read(std::string& error) {
    for (const xcb_atom_t target : {display_.atom(kUtf8String), xcb_atom_t{XCB_ATOM_STRING}}) {
      std::optional<bool> converted = convert(target, error);
      if (!converted) return std::nullopt;
      if (!*converted) continue;
      std::optional<std::string> text = property(error);
      if (text && target == XCB_ATOM_STRING) return latin1ToUtf8(*text);
      return text;
    }
    return std::string();
  }

 private:
  // Asks the owner for `target` in our property: whether it put it there.
  std::optional<bool> convert(xcb_atom_t target, std::string& error) {
    xcb_convert_selection(display_.get(), display_.window(), selection_, target,
                          display_.atom(kOwnProperty), XCB_CURRENT_TIME);
    xcb_flush(display_.get());
    while (auto event = display_.nextEvent(deadline_)) {
      if (eventType(event.get()) != XCB_SELECTION_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
      if (notify->requestor != display_.window() || notify->selection != selection_) continue;
      return notify->property != XCB_NONE;
    }
    error = "the program that owns the selection did not hand it over";
    return std::nullopt;
  }

  // Reads our property and deletes it; a large text comes in pieces (INCR).
  std::optional<std::string> property(std::string& error) {
    auto reply = getProperty();
    if (!reply) {
      error = "the selection could not be read";
      return std::nullopt;
    }
    if (reply->type != display_.atom(kIncr)) {
      if (reply->bytes_after > 0) {
        error = "the selection is larger than 1 MiB";
        return std::nullopt;
      }
      return valueOf(reply.get());
    }
    std::string text;
    while (auto event = display_.nextEvent(deadline_)) {
      if (eventType(event.get()) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (notify->atom != display_.atom(kOwnProperty) || notify->state != XCB_PROPERTY_NEW_VALUE) {
        continue;
      }
      auto piece = getProperty();
      if (!piece) break;
      if (xcb_get_property_value_length(piece.get()) == 0) return text;
      text += valueOf(piece.get());
      if (text.size() > kMaxSelectionBytes) {
        error = "the selection is larger than 1 MiB";
        return std::nullopt;
      }
    }
    error = "the program that owns the selection stopped handing it over";
    return std::nullopt;
  }

  Reply<xcb_get_property_reply_t> getProperty() {
    return owned(xcb_get_property_reply(
        display_.get(),
        xcb_get_property(display_.get(), 1, display_.window(), display_.atom(kOwnProperty),
                         XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxSelectionBytes / 4),
        nullptr));
  }

  static std::string valueOf(xcb_get_property_reply_t* reply) {
    if (reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  }

  Display& display_;
  xcb_atom_t selection_;
  std::chrono::steady_clock::time_point deadline_;
};

// The owner's side of the clipboard, in the background process.
class ClipboardServer {
 public:
  ClipboardServer(Display& display, std::string text)
      : display_(display), text_(std::move(text)), latin1_(utf8ToLatin1(text_)) {}

  // Takes the clipboard with a time stamp from the server, as owners must: that of reading the
  // selection when there was one (deleting our property after reading it stamped it), else that
  // of a change made for it.
  bool own(std::string& error) {
    time_ = display_.lastPropertyTime();
    if (time_ == XCB_CURRENT_TIME) {
      xcb_change_property(display_.get(), XCB_PROP_MODE_APPEND, display_.window(),
                          display_.atom(kOwnProperty), XCB_ATOM_STRING, 8, 0, nullptr);
      xcb_flush(display_.get());
      const auto deadline = std::chrono::steady_clock::now() + kOwnerTimeout;
      while (display_.nextEvent(deadline) && display_.lastPropertyTime() == XCB_CURRENT_TIME) {
      }
      time_ = display_.lastPropertyTime();
    }
    xcb_set_selection_owner(display_.get(), display_.window(), display_.atom(kClipboard), time_);
    auto owner = owned(xcb_get_selection_owner_reply(
        display_.get(), xcb_get_selection_owner(display_.get(), display_.atom(kClipboard)),
        nullptr));
    if (!owner || owner->owner != display_.window()) {
      error = "could not take the clipboard";
      return false;
    }
    return true;
  }

  // Hands the text to each program that asks until another one takes the clipboard.
  void serve() {
    while (auto event = owned(xcb_wait_for_event(display_.get()))) {
      switch (eventType(event.get())) {
        case XCB_SELECTION_REQUEST:
          answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
          break;
        case XCB_SELECTION_CLEAR:
          return;
        default:
          break;
      }
    }
  }

 private:
  void answer(const xcb_selection_request_event_t& request) {
    // A requestor from before the property field was used names no property: the target then.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    const bool given = request.selection == display_.atom(kClipboard) &&
                       (request.time == XCB_CURRENT_TIME || request.time >= time_) &&
                       give(request.requestor, property, request.target);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = given ? property : XCB_NONE;
    xcb_send_event(display_.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(display_.get());
  }

  bool give(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
    const xcb_atom_t utf8 = display_.atom(kUtf8String);
    if (target == display_.atom(kTargets)) {
      const xcb_atom_t targets[] = {display_.atom(kTargets), utf8,
                                    display_.atom(kText),    display_.atom(kPlainUtf8),
                                    XCB_ATOM_STRING,         display_.atom(kTimestamp)};
      return put(requestor, property, XCB_ATOM_ATOM, 32, std::size(targets), targets);
    }
    if (target == display_.atom(kTimestamp)) {
      return put(requestor, property, XCB_ATOM_INTEGER, 32, 1, &time_);
    }
    if (target == utf8 || target == display_.atom(kText) || target == display_.atom(kPlainUtf8)) {
      return put(requestor, property, target == display_.atom(kText) ? utf8 : target, 8,
                 text_.size(), text_.data());
    }
    if (target == XCB_ATOM_STRING) {
      return put(requestor, property, XCB_ATOM_STRING, 8, latin1_.size(), latin1_.data());
    }
    return false;
  }

  // Writes the property in one request; a text too large for one is refused rather than sent
  // in pieces, which no identifier needs.
  bool put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
           std::size_t count, const void* data) {
    const std::size_t bytes = count * format / 8;
    const std::size_t limit = std::size_t{xcb_get_maximum_request_length(display_.get())} * 4;
    if (bytes + 64 > limit) return false;
    xcb_change_property(display_.get(), XCB_PROP_MODE_REPLACE, requestor, property, type, format,
                        static_cast<std::uint32_t>(count), data);
    return true;
  }

  Display& display_;
  std::string text_;
  std::string latin1_;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
};

// The background process: it lets go of whatever it shares with the caller (its output, pipes
// to it), so that nobody waits for it to close them, and serves until another program takes the
// clipboard.
[[noreturn]] void runServer(ClipboardServer& server, int connectionFd) {
  setsid();
  const int null = ::open("/dev/null", O_RDWR);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
  if (null > STDERR_FILENO) ::close(null);
  if (connectionFd > 3) close_range(3, static_cast<unsigned>(connectionFd) - 1, 0);
  close_range(static_cast<unsigned>(connectionFd) + 1, ~0U, 0);
  server.serve();
  _exit(0);
}

}  // namespace

X11Selections::X11Selections() = default;
X11Selections::~X11Selections() = default;

bool X11Selections::open(std::string& error) {
  display_ = std::make_unique<Display>();
  return display_->open(error);
}

std::optional<std::string> X11Selections::read(X11Selection selection, std::string& error) {
  const xcb_atom_t atom = selection == X11Selection::kPrimary ? xcb_atom_t{XCB_ATOM_PRIMARY}
                                                              : display_->atom(kClipboard);
  return SelectionReader(*display_, atom).read(error);
}

bool X11Selections::hand(std::string text, std::string& error) {
  ClipboardServer server(*display_, std::move(text));
  if (!server.own(error)) return false;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    error = "cannot start the process that keeps the clipboard";
    return false;
  }
  if (pid == 0) runServer(server, xcb_get_file_descriptor(display_->get()));
  // The background process owns the clipboard through this connection from now on.
  display_->leave();
  return true;
}

}  // namespace quillmere
