// SPDX-License-Identifier: MIT
#include "loopback_server.h"

#include "http_head.h"
#include "service_messages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace quillmere {
namespace {

// Bounds that keep a misbehaving client from growing the server without limit.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// The largest Content-Length taken; readHead rejects a larger one.
constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;
// Size of each recv into the reused buffer.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// One shared interim reply, held by shared_ptr so that Connection::output can point to it just
// like any full answer.
std::shared_ptr<const std::string> continueResponse() {
  static const auto response = std::make_shared<const std::string>("HTTP/1.1 100 Continue\r\n\r\n");
  return response;
}

// For a body of 20 bytes this writes "Content-Length: 20"; the Connection header follows the
// server's mode.
std::string responseMessage(std::string_view body, LoopbackServer::Connections connections) {
  std::string message = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ";
  message += std::to_string(body.size());
  message += connections == LoopbackServer::Connections::keptAlive ? "\r\nConnection: keep-alive"
                                                                   : "\r\nConnection: close";
  message += "\r\n\r\n";
  message += body;
  return message;
}

// Disables Nagle's delay, so each small answer goes out at once.
bool setNoDelay(int fd) {
  const int on = 1;
  return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

// Stores the descriptor itself in the event, which serve uses to find the connection;
// level-triggered.
bool addToPoller(int poller, int fd, std::uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  return ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event) == 0;
}

// A request ends headBytes + bodyBytes into the input, since headBytes includes the blank line.
struct RequestHead {
  std::size_t headBytes = 0;
  std::size_t bodyBytes = 0;
  bool expectsContinue = false;
  bool headOnly = false;  // a HEAD request, answered without the body
};

// nullopt for a head this server does not take (a body of unknown or excessive length).
std::optional<RequestHead> readHead(std::string_view head) {
  const std::optional<std::size_t> body = contentLength(head);
  // Any Transfer-Encoding header is refused, so every accepted body has its length from
  // Content-Length, or 0 when that is absent.
  if (!body || *body > kMaxBodyBytes || headerValue(head, "Transfer-Encoding")) return std::nullopt;
  const std::optional<std::string_view> expect = headerValue(head, "Expect");
  // The Expect value and the "HEAD " method are matched case-sensitively.
  return RequestHead{head.size(), *body, expect && *expect == "100-continue",
                     head.starts_with("HEAD ")};
}

}  // namespace

// Binding to port 0 lets the kernel choose the port, which getsockname reads back; port is written
// only on success.
UniqueFd listenOnLoopback(std::uint16_t& port) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return {};
  }
  port = ntohs(address.sin_port);
  return listener;
}

// input holds the bytes read but not yet answered, possibly several requests; head is the parsed
// head of the front request; while output is set, the connection is being written and is watched
// for writing only.
struct LoopbackServer::Connection {
  UniqueFd fd;
  std::string input;
  std::optional<RequestHead> head;
  bool continueSent = false;
  std::shared_ptr<const std::string> output;
  std::size_t sent = 0;
  bool closeWhenSent = false;
};

std::unique_ptr<LoopbackServer> LoopbackServer::start(Connections connections,
                                                      std::chrono::milliseconds connectDelay) {
  std::uint16_t port = 0;
  UniqueFd listener = listenOnLoopback(port);
  UniqueFd poller(::epoll_create1(EPOLL_CLOEXEC));
  UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!listener.valid() || !poller.valid() || !wake.valid() ||
      !addToPoller(poller.get(), listener.get(), EPOLLIN) ||
      !addToPoller(poller.get(), wake.get(), EPOLLIN)) {
    return nullptr;
  }
  std::unique_ptr<LoopbackServer> server(new LoopbackServer(
      connections, connectDelay, std::move(listener), std::move(poller), std::move(wake), port));
  // The answer is set before the thread starts, so serve never finds it empty.
  server->setAnswer(translationAnswer(1));
  server->thread_ = std::thread([s = server.get()] { s->serve(); });
  return server;
}

LoopbackServer::LoopbackServer(Connections connections, std::chrono::milliseconds connectDelay,
                               UniqueFd listener, UniqueFd poller, UniqueFd wake,
                               std::uint16_t port)
    : connections_(connections),
      connectDelay_(connectDelay),
      listener_(std::move(listener)),
      poller_(std::move(poller)),
      wake_(std::move(wake)),
      port_(port) {}

// Writing the eventfd makes it readable, which makes serve return; join waits for that before
// members such as open_ are destroyed.
LoopbackServer::~LoopbackServer() {
  const std::uint64_t one = 1;
  while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
}

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(kTranslatePath);
}

void LoopbackServer::setAnswer(std::string_view body) {
  auto response = std::make_shared<const std::string>(responseMessage(body, connections_));
  // responseMessage always ends its head with a blank line, so headLength finds it here.
  auto head = std::make_shared<const std::string>(response->substr(0, *headLength(*response)));
  // Both strings are built outside the lock; connections already writing keep the previous answer
  // through their own shared_ptr.
  const std::lock_guard lock(responseMutex_);
  response_ = std::move(response);
  responseHead_ = std::move(head);
}

// Copies the pointer under the lock, so setAnswer may run on another thread while serve answers.
std::shared_ptr<const std::string> LoopbackServer::currentResponse(bool headOnly) {
  const std::lock_guard lock(responseMutex_);
  return headOnly ? responseHead_ : response_;
}

void LoopbackServer::serve() {
  std::array<epoll_event, 64> events{};
  for (;;) {
    // The timeout is -1, waiting without end, unless a delayed connection is pending.
    const int ready = ::epoll_wait(poller_.get(), events.data(), events.size(), admitDueArrivals());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;
    for (int i = 0; i < ready; ++i) {
      const int fd = events[i].data.fd;
      const std::uint32_t what = events[i].events;
      if (fd == wake_.get()) return;
      if (fd == listener_.get()) {
        acceptPending();
        continue;
      }
      // A connection dropped earlier in the same batch is gone from open_, so its remaining events
      // are skipped.
      const auto found = open_.find(fd);
      if (found == open_.end()) continue;
      Connection& connection = *found->second;
      // With nothing to write, the connection is watched for reading, so this event means input or
      // a hang-up.
      if (!connection.output) {
        onReadable(connection);
        continue;
      }
      // A write event: once the answer is fully sent, either close in closedAfterAnswer mode or
      // return to reading and answer any requests already buffered behind it.
      if (!flush(connection)) {
        drop(fd);
      } else if (!connection.output) {
        if (connection.closeWhenSent) {
          drop(fd);
          continue;
        }
        watch(connection, false);
        answerCompleteRequests(connection);
      } else if (what & (EPOLLERR | EPOLLHUP)) {
        drop(fd);
      }
    }
  }
}

void LoopbackServer::acceptPending() {
  for (;;) {
    // Accepts until accept4 fails, which on the non-blocking listener ends with EAGAIN once the
    // backlog is empty.
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) return;
    if (connectDelay_.count() > 0) {
      // The socket waits unwatched until due, its data held in the kernel; with one fixed delay,
      // arrivals_ stays ordered by due time.
      arrivals_.push_back({Clock::now() + connectDelay_, std::move(fd)});
    } else {
      admit(std::move(fd));
    }
  }
}

void LoopbackServer::admit(UniqueFd fd) {
  // On failure the UniqueFd closes the socket here, and it is not counted in accepted_.
  if (!setNoDelay(fd.get()) || !addToPoller(poller_.get(), fd.get(), EPOLLIN)) return;
  ++accepted_;
  auto connection = std::make_unique<Connection>();
  // The key is read before fd is moved into the connection.
  const int key = fd.get();
  connection->fd = std::move(fd);
  open_.emplace(key, std::move(connection));
}

int LoopbackServer::admitDueArrivals() {
  while (!arrivals_.empty() && arrivals_.front().due <= Clock::now()) {
    admit(std::move(arrivals_.front().fd));
    arrivals_.pop_front();
  }
  if (arrivals_.empty()) return -1;
  // Rounded up so that epoll_wait does not wake early and spin: 2.3 ms left gives 3; a time
  // already past gives 0.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(arrivals_.front().due - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void LoopbackServer::onReadable(Connection& connection) {
  // One buffer for each thread, reused by every call.
  thread_local std::array<char, kReadChunkBytes> chunk;
  const ssize_t received = ::recv(connection.fd.get(), chunk.data(), chunk.size(), 0);
  // A spurious wake-up or interruption is ignored; 0 bytes means the peer closed, and any other
  // error drops the connection.
  if (received < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (received <= 0) {
    drop(connection.fd.get());
    return;
  }
  connection.input.append(chunk.data(), static_cast<std::size_t>(received));
  answerCompleteRequests(connection);
}

// Answers each whole request waiting in the input, in order. Stops while an answer is still
// being written, and drops the connection on a request it does not take or a failed write.
void LoopbackServer::answerCompleteRequests(Connection& connection) {
  // Kept apart because drop destroys the connection; after each drop the code only returns.
  const int fd = connection.fd.get();
  while (!connection.output) {
    if (!connection.head) {
      const std::optional<std::size_t> headBytes = headLength(connection.input);
      if (!headBytes) {
        // A head still incomplete after 64 KiB drops the connection.
        if (connection.input.size() > kMaxHeadBytes) drop(fd);
        return;
      }
      connection.head = readHead(std::string_view(connection.input).substr(0, *headBytes));
      if (!connection.head) {
        drop(fd);
        return;
      }
    }
    const std::size_t requestBytes = connection.head->headBytes + connection.head->bodyBytes;
    const bool whole = connection.input.size() >= requestBytes;
    // An incomplete body waits for more input, except once, when the client asked for 100 Continue
    // and has not yet been sent it.
    if (!whole && (!connection.head->expectsContinue || connection.continueSent)) return;
    if (whole) {
      const bool headOnly = connection.head->headOnly;
      // Only this request's bytes are removed, so requests sent behind it stay for the next pass.
      connection.input.erase(0, requestBytes);
      connection.head.reset();
      connection.continueSent = false;
      connection.output = currentResponse(headOnly);
      connection.closeWhenSent = connections_ == Connections::closedAfterAnswer;
      // Counts full answers only, not 100 Continue replies.
      ++answered_;
    } else {
      connection.continueSent = true;
      connection.output = continueResponse();
      connection.closeWhenSent = false;
    }
    connection.sent = 0;
    // Tries to write at once; only a partial write needs the poller.
    if (!flush(connection)) {
      drop(fd);
      return;
    }
    // A partial write switches the connection to write events, and serve resumes it there.
    if (connection.output) {
      watch(connection, true);
      return;
    }
    if (connection.closeWhenSent) {
      drop(fd);
      return;
    }
    // After a 100 Continue, waits for the body to arrive.
    if (!whole) return;
  }
}

// Writes what the socket takes of the pending output; false when the connection failed.
bool LoopbackServer::flush(Connection& connection) {
  // On EAGAIN it returns true with output still set, which is how callers tell an unfinished write
  // from a finished one; MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
  const std::string& output = *connection.output;
  while (connection.sent < output.size()) {
    const ssize_t written = ::send(connection.fd.get(), output.data() + connection.sent,
                                   output.size() - connection.sent, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) return true;
    if (written < 0) return false;
    connection.sent += static_cast<std::size_t>(written);
  }
  connection.output.reset();
  return true;
}

void LoopbackServer::watch(Connection& connection, bool forWriting) {
  epoll_event event{};
  // Replaces the whole event mask, so a connection is watched for reading or for writing, not
  // both.
  event.events = forWriting ? EPOLLOUT : EPOLLIN;
  event.data.fd = connection.fd.get();
  ::epoll_ctl(poller_.get(), EPOLL_CTL_MOD, connection.fd.get(), &event);
}

// Erasing destroys the Connection, and its UniqueFd closes the socket, which also removes it from
// the epoll set; any reference to that connection is then invalid.
void LoopbackServer::drop(int fd) { open_.erase(fd); }

}  // namespace quillmere
