// SPDX-License-Identifier: MIT
// Ending every exchange at once, and opening a connection ahead of the first request.
#include "http/http_request.h"
#include "request_outcome.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::RecordedRequest;
using test::runRequest;
using test::ScriptedServer;

// The failure text starts as "(unset)", so an exchange that never writes its reason cannot pass
// the "cancelled" checks.
struct Exchange {
  test::RequestOutcome outcome;
  std::string failure = "(unset)";
};

// The abort order holds for the rest of the process, so each case runs in a child process of
// its own; the child's exit code tells which expectation failed.
void expectInChildProcess(const std::function<void()>& body) {
  // Under the "threadsafe" style the death-test child runs the test binary again instead of
  // forking a process that already has threads, such as those of the scripted servers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child passes only by reaching exit code 0. The empty pattern accepts whatever it writes to
  // stderr.
  EXPECT_EXIT(
      {
        body();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each check has its own exit code, and its message goes to stderr, so the death-test report shows
// which expectation failed in the child.
void checkOrExit(bool holds, int code, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(code);
}

// Runs the exchange on a thread of its own and gives the abort order from this one once the
// exchange is under way.
void abortDuring(HttpRequestArguments arguments) {
  Exchange exchange;
  arguments.failure = &exchange.failure;
  std::thread worker([&] { exchange.outcome = runRequest(arguments); });
  // The 300 ms let the request reach the server before the order. An order given earlier would
  // only test the path that aLaterExchangeFailsAtOnce covers.
  std::this_thread::sleep_for(300ms);
  const auto ordered = std::chrono::steady_clock::now();
  AbortExchanges();
  worker.join();
  const auto ended =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - ordered);
  std::fprintf(stderr, "the exchange ended %lld ms after the order\n",
               static_cast<long long>(ended.count()));
  // The 2 s are counted from the order, not from the start of the exchange.
  checkOrExit(ended < 2s, 2, "the exchange ran on after the order");
  checkOrExit(exchange.outcome.failed(), 3, "an aborted exchange did not fail");
  checkOrExit(exchange.failure == "cancelled", 4, "failure: " + exchange.failure);
}

void aLaterExchangeFailsAtOnce() {
  ScriptedServer server([](const RecordedRequest&) { return test::httpReply(200, "", "ok"); });
  // A first exchange answered "ok" shows that the server works, so the failure after the order can
  // only come from the order.
  checkOrExit(runRequest({.url = server.url("/before")}).bodyText == "ok", 2, "no answer before");
  AbortExchanges();
  Exchange later;
  later.outcome = runRequest({.url = server.url("/after"), .failure = &later.failure});
  checkOrExit(later.outcome.failed(), 3, "an exchange after the order did not fail");
  checkOrExit(later.failure == "cancelled", 4, "failure: " + later.failure);
  // Only the /before request may reach the server. The later exchange must fail before it sends
  // anything.
  checkOrExit(server.requests().size() == 1, 5, "a request reached the server after the order");
  // The abort order stops warming too, not just requests.
  checkOrExit(!WarmConnection(server.url("/")), 6, "a connection was warmed after the order");
}

TEST(AbortExchanges, EndsAnExchangeWaitingForItsAnswer) {
  expectInChildProcess([] {
    ScriptedServer silent(
        [](const RecordedRequest&) { return test::ScriptedReply{.answer = false}; });
    abortDuring({.url = silent.url("/wait")});
  });
}

TEST(AbortExchanges, EndsAnExchangeSendingItsBody) {
  expectInChildProcess([] {
    test::SilentListener stalled;
    // The 64 MiB body goes to a listener that stalls, so the exchange is meant to be still sending
    // its body when the order comes.
    abortDuring({.url = stalled.url("/upload"), .method = 1, .body = Text(64 << 20, 'b')});
  });
}

TEST(AbortExchanges, MakesEveryLaterExchangeFailAtOnce) {
  expectInChildProcess(aLaterExchangeFailsAtOnce);
}

// Unlike the abort order, the cancel order leaves the process's later exchanges alone: it ends
// those in progress, and those a CancellableExchanges scope open at the time has yet to make.
TEST(CancelExchanges, EndsTheExchangesUnderWayAndThoseOfAnOpenScopeOnly) {
  // The count is atomic because the script runs on the server's thread. The first request gets no
  // reply, and every later one gets "ok".
  std::atomic<int> served{0};
  ScriptedServer server([&served](const RecordedRequest&) {
    return ++served == 1 ? test::ScriptedReply{.answer = false} : test::httpReply(200, "", "ok");
  });
  Exchange waiting;
  bool cancelledSeen = false;
  std::thread worker([&] {
    waiting.outcome = runRequest({.url = server.url("/wait"), .failure = &waiting.failure});
    cancelledSeen = LatestExchangeCancelled();
  });
  while (server.requests().empty()) std::this_thread::sleep_for(1ms);
  CancelExchanges();
  worker.join();
  EXPECT_TRUE(waiting.outcome.failed());
  EXPECT_EQ(waiting.failure, "cancelled");
  EXPECT_TRUE(cancelledSeen);

  // A cancel does not carry over to later exchanges: this one succeeds, and the cancelled flag is
  // clear again.
  EXPECT_EQ(runRequest({.url = server.url("/later")}).bodyText, "ok");
  EXPECT_FALSE(LatestExchangeCancelled());

  // The two promises fix the order: the scope opens, then CancelExchanges runs, and only then is
  // the request made. The cancel must therefore reach an exchange the scope had yet to start.
  std::promise<void> opened;
  std::promise<void> ordered;
  Exchange inScope;
  std::thread scoped([&] {
    const CancellableExchanges scope;
    opened.set_value();
    ordered.get_future().wait();
    inScope.outcome = runRequest({.url = server.url("/scoped"), .failure = &inScope.failure});
  });
  opened.get_future().wait();
  CancelExchanges();
  ordered.set_value();
  scoped.join();
  EXPECT_EQ(inScope.failure, "cancelled");
  // Only /wait and /later reached the server; the request in the cancelled scope was never sent.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(runRequest({.url = server.url("/after")}).bodyText, "ok");
}

// WarmConnection sends a HEAD to the path, and the POST that follows reuses that connection, so
// only one connection is accepted for both requests.
TEST(WarmConnection, LeavesAConnectionTheNextRequestReuses) {
  ScriptedServer server([](const RecordedRequest&) { return test::httpReply(200, "", "ok"); });
  ASSERT_TRUE(WarmConnection(server.url("/api/translate")));
  EXPECT_EQ(server.acceptedConnections(), 1);
  const auto outcome =
      runRequest({.url = server.url("/api/translate"), .method = 1, .body = "q=1"});
  EXPECT_EQ(outcome.bodyText, "ok");
  EXPECT_EQ(server.acceptedConnections(), 1);
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].requestLine, "HEAD /api/translate HTTP/1.1");
  EXPECT_EQ(server.requests()[1].requestLine, "POST /api/translate HTTP/1.1");
}

TEST(WarmConnection, FailsSilentlyWhereNoConnectionCanBeHad) {
  EXPECT_FALSE(WarmConnection("http://127.0.0.1:" + std::to_string(test::refusingPort()) + "/", 1));
  // Names under the reserved ".invalid" domain never resolve, so this covers a failed lookup as
  // well as a refused connection.
  EXPECT_FALSE(WarmConnection("http://no-such-host.quillmere.invalid/", 1));
}

}  // namespace
}  // namespace quillmere
