// SPDX-License-Identifier: MIT
#pragma once

#include "unique_fd.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace quillmere {

// A non-blocking socket listening on 127.0.0.1 at a free port, which is written to `port`; an
// invalid one when it cannot be set up.
UniqueFd listenOnLoopback(std::uint16_t& port);

// A minimal HTTP/1.1 server on 127.0.0.1 for measuring clients against: one thread, epoll,
// TCP_NODELAY. It reads each request whole (head and Content-Length body, answering
// "Expect: 100-continue") and answers every request, whatever its method or path, with one
// prebuilt 200 response written in one call (without its body to a HEAD request). Its own work per
// exchange is kept to the least so that what a benchmark measures is the client.
class LoopbackServer {
 public:
  enum class Connections { keptAlive, closedAfterAnswer };

  // Listens on a free port and starts serving the default translation answer; nullptr when the
  // socket cannot be set up. With a connect delay, each new connection is served only that long
  // after it arrived, as if connecting to a distant service had taken that long: its client's
  // first exchange waits for it, later exchanges on the connection do not.
  static std::unique_ptr<LoopbackServer> start(
      Connections connections = Connections::keptAlive,
      std::chrono::milliseconds connectDelay = std::chrono::milliseconds(0));
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  // The translation endpoint on this server.
  std::string url() const;

  // Serves `body` as the JSON answer to every request from the next one on.
  void setAnswer(std::string_view body);

  std::size_t acceptedConnections() const { return accepted_.load(); }
  std::size_t answeredRequests() const { return answered_.load(); }

 private:
  struct Connection;

  using Clock = std::chrono::steady_clock;
  struct Arrival {
    Clock::time_point due;
    UniqueFd fd;
  };

  LoopbackServer(Connections connections, std::chrono::milliseconds connectDelay, UniqueFd listener,
                 UniqueFd poller, UniqueFd wake, std::uint16_t port);
  void serve();
  void acceptPending();
  void admit(UniqueFd fd);
  // Admits the arrivals that are due; the milliseconds until the next one is, or -1.
  int admitDueArrivals();
  void onReadable(Connection& connection);
  void answerCompleteRequests(Connection& connection);
  bool flush(Connection& connection);
  void watch(Connection& connection, bool forWriting);
  void drop(int fd);
  std::shared_ptr<const std::string> currentResponse(bool headOnly);

  const Connections connections_;
  const std::chrono::milliseconds connectDelay_;
  const UniqueFd listener_;
  const UniqueFd poller_;
  const UniqueFd wake_;
  const std::uint16_t port_;

  std::mutex responseMutex_;
  std::shared_ptr<const std::string> response_;
  std::shared_ptr<const std::string> responseHead_;

  std::unordered_map<int, std::unique_ptr<Connection>> open_;
  std::deque<Arrival> arrivals_;  // in the order they arrived, so in the order they are due
  std::atomic<std::size_t> accepted_ = 0;
  std::atomic<std::size_t> answered_ = 0;
  std::thread thread_;
};

}  // namespace quillmere
