// SPDX-License-Identifier: MIT
#include "bench_server.h"

namespace quillmere {

// Returns whatever LoopbackServer::start gives; a null result also marks the benchmark skipped
// with an error, so a caller only needs to return.
std::unique_ptr<LoopbackServer> startServer(benchmark::State& state,
                                            LoopbackServer::Connections connections) {
  auto server = LoopbackServer::start(connections);
  if (!server) state.SkipWithError("cannot start the loopback server");
  return server;
}

void countConnections(benchmark::State& state, const LoopbackServer& server) {
  const std::size_t accepted = server.acceptedConnections();
  // With no accepted connection the ratio would divide by zero, so no counter is set. For example,
  // 100 answered requests over 4 connections give 25.
  if (accepted == 0) return;
  state.counters["exchanges_per_connection"] =
      static_cast<double>(server.answeredRequests()) / static_cast<double>(accepted);
}

}  // namespace quillmere
