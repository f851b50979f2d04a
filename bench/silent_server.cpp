// SPDX-License-Identifier: MIT
#include "silent_server.h"

#include "loopback_server.h"

#include <array>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <vector>

namespace quillmere {

std::unique_ptr<SilentServer> SilentServer::start() {
  std::uint16_t port = 0;
  UniqueFd listener = listenOnLoopback(port);
  // The eventfd lets the destructor wake the serving thread out of its blocking poll; both
  // descriptors must be valid before the thread is started.
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
  if (!listener.valid() || !wake.valid()) return nullptr;
  return std::unique_ptr<SilentServer>(
      new SilentServer(std::move(listener), std::move(wake), port));
}

// thread_ is declared last, so it starts only after listener_, wake_ and port_, which serve reads,
// are set.
SilentServer::SilentServer(UniqueFd listener, UniqueFd wake, std::uint16_t port)
    : listener_(std::move(listener)),
      wake_(std::move(wake)),
      port_(port),
      thread_([this] { serve(); }) {}

SilentServer::~SilentServer() {
  const std::uint64_t one = 1;
  // Writing 1 makes the eventfd readable, so serve's poll returns with watched[0] set and the
  // thread leaves; join waits for that before the members it uses are destroyed.
  [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
  thread_.join();
}

std::string SilentServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/api/trans/vip/translate";
}

// Every connection stays open until its client closes it or the server goes; a connection counts
// once, on its first bytes, and later bytes are read and dropped.
void SilentServer::serve() {
  struct Connection {
    UniqueFd fd;
    bool counted = false;
  };
  std::vector<Connection> connections;
  std::array<char, 4096> buffer;
  for (;;) {
    // Rebuilt on each pass: entries 0 and 1 are the wake descriptor and the listener, and entry i
    // + 2 is connections[i].
    std::vector<pollfd> watched = {{wake_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
    for (const Connection& connection : connections) {
      watched.push_back({connection.fd.get(), POLLIN, 0});
    }
    // A failed poll, e.g. one interrupted by a signal, just polls again.
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents != 0) return;
    std::vector<Connection> open;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      Connection& connection = connections[i];
      if (watched[i + 2].revents != 0) {
        // A read of 0 (the client closed) or an error leaves the connection out of open, dropping
        // it from the list.
        if (::read(connection.fd.get(), buffer.data(), buffer.size()) <= 0) continue;
        if (!connection.counted) ++requests_;
        connection.counted = true;
      }
      open.push_back(std::move(connection));
    }
    connections = std::move(open);
    // Accepting after the sweep keeps the new connection out of this pass's index mapping; it is
    // polled from the next pass on.
    if (watched[1].revents != 0) {
      UniqueFd accepted(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (accepted.valid()) connections.push_back({std::move(accepted)});
    }
  }
}

}  // namespace quillmere
