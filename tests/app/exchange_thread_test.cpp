// SPDX-License-Identifier: MIT
#include "app/exchange_thread.h"

#include "http/http_request.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::test {
namespace {

TEST(ExchangeThread, RunsEveryTaskInTurnOnOneThreadOfItsOwnWhoeverAsks) {
  ExchangeThread exchanges;
  std::vector<std::thread::id> ranOn;
  std::vector<int> order;
  exchanges.post([&] { order.push_back(1); });
  exchanges.run([&] {
    order.push_back(2);
    ranOn.push_back(std::this_thread::get_id());
  });  // on the GUI thread, through its local event loop
  std::thread other([&] {
    exchanges.run([&] {
      order.push_back(3);
      ranOn.push_back(std::this_thread::get_id());
    });
  });
  other.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(ranOn.size(), 2u);
  EXPECT_EQ(ranOn[0], ranOn[1]);
  EXPECT_NE(ranOn[0], std::this_thread::get_id());
}

// Ending the thread while it runs a task ends every exchange of the process, so it must never
// count a task as running once its caller has gone on. In a process of its own, as that end is
// for good.
[[noreturn]] void endRightAfterEachExchange() {
  ScriptedServer server([](const RecordedRequest&) { return httpReply(200, {}, "ok"); });
  for (int i = 0; i < 1000; ++i) {
    ExchangeThread exchanges;
    exchanges.run([&server] { HttpRequest({.url = server.url()}); });
  }
  const bool later = HttpRequest({.url = server.url()}) == Bytes{'o', 'k'};
  // Without the exit handlers, which the test program's application object is not ready for.
  std::_Exit(later ? 0 : 1);
}

TEST(ExchangeThreadDeathTest, EndingItRightAfterAnExchangeLeavesLaterExchangesAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endRightAfterEachExchange(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillmere::test
