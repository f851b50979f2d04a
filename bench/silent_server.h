// SPDX-License-Identifier: MIT
#pragma once

#include "unique_fd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace quillmere {

// A server on 127.0.0.1 that accepts every connection and reads what comes, but never answers:
// a client's exchange with it lasts until the client gives up.
class SilentServer {
 public:
  // Listens on a free port; nullptr when the socket cannot be set up.
  static std::unique_ptr<SilentServer> start();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // The translation endpoint on this server.
  std::string url() const;
  // How many connections have sent something: a request is waiting on each.
  std::size_t requestsWaiting() const { return requests_.load(); }

 private:
  SilentServer(UniqueFd listener, UniqueFd wake, std::uint16_t port);
  void serve();

  const UniqueFd listener_;
  const UniqueFd wake_;
  const std::uint16_t port_;
  std::atomic<std::size_t> requests_ = 0;
  std::thread thread_;
};

}  // namespace quillmere
