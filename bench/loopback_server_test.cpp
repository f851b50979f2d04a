// SPDX-License-Identifier: MIT
#include "loopback_server.h"

#include "curl_poster.h"
#include "raw_client.h"
#include "service_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>

namespace quillmere {
namespace {

// The source text of every posted form in these tests; the server's default answer, which they
// compare against, is translationAnswer(1).
constexpr std::string_view kSource = "get user name";

// A bounded wait, so that a server that never answers fails the test instead of hanging it.
void limitWaits(int fd) {
  // Five seconds of SO_RCVTIMEO make a recv that gets no data fail with -1 instead of blocking; a
  // failed ASSERT here ends only this helper, not the calling test.
  timeval limit{};
  limit.tv_sec = 5;
  ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit), 0);
}

// What one read brings: the empty text when the server closed the connection, nullopt when the
// wait ran out or failed.
std::optional<std::string> receiveSome(int fd) {
  std::array<char, 4096> chunk;
  // recv gives 0 when the server closed the connection in order, which becomes the empty text, and
  // a negative value on the timeout or an error, which becomes nullopt; one call returns at most
  // 4096 bytes, so a longer answer would arrive cut short.
  const ssize_t received = ::recv(fd, chunk.data(), chunk.size(), 0);
  if (received < 0) return std::nullopt;
  return std::string(chunk.data(), static_cast<std::size_t>(received));
}

// A connection policy and the number of connections the server must have accepted once twenty
// posts have been answered.
struct ReuseCase {
  LoopbackServer::Connections connections;
  std::size_t expectedConnections;
};

class CurlReuse : public testing::TestWithParam<ReuseCase> {};

// With keptAlive the one reused handle carries all twenty posts over one connection; with
// closedAfterAnswer each post needs a new one, so 20; both count 20 answered requests.
TEST_P(CurlReuse, TwentyPostsAreAnsweredOverTheExpectedConnections) {
  const auto server = LoopbackServer::start(GetParam().connections);
  ASSERT_TRUE(server);
  CurlFormPoster poster(server->url(), translationForm(kSource));
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(poster.post()) << "post " << i;
    EXPECT_EQ(poster.body(), translationAnswer(1));
  }
  EXPECT_EQ(server->answeredRequests(), 20u);
  EXPECT_EQ(server->acceptedConnections(), GetParam().expectedConnections);
}

// The name generator turns each case into the test name KeptAlive or ClosedAfterAnswer.
INSTANTIATE_TEST_SUITE_P(LoopbackServer, CurlReuse,
                         testing::Values(ReuseCase{LoopbackServer::Connections::keptAlive, 1},
                                         ReuseCase{LoopbackServer::Connections::closedAfterAnswer,
                                                   20}),
                         [](const testing::TestParamInfo<ReuseCase>& info) {
                           return info.param.connections == LoopbackServer::Connections::keptAlive
                                      ? "KeptAlive"
                                      : "ClosedAfterAnswer";
                         });

// A 64 KiB form cannot come in one read, so the server must gather the body by its Content-Length
// over several reads; posting twice and counting one accepted connection shows the connection
// survives a large exchange.
TEST(LoopbackServer, LargeFormAndLargeAnswerArriveWhole) {
  const auto server = LoopbackServer::start();
  ASSERT_TRUE(server);
  const std::string answer = translationAnswer(10000);
  // Set before the first post, because an answer takes effect from the next request on.
  server->setAnswer(answer);
  CurlFormPoster poster(server->url(), translationForm(std::string(64 * 1024, 'w')));
  ASSERT_TRUE(poster.post());
  EXPECT_EQ(poster.body(), answer);
  ASSERT_TRUE(poster.post());
  EXPECT_EQ(poster.body(), answer);
  EXPECT_EQ(server->acceptedConnections(), 1u);
}

TEST(LoopbackServer, RawExchangesShareOneConnection) {
  const auto server = LoopbackServer::start();
  ASSERT_TRUE(server);
  const UniqueFd connection = connectLoopback(server->port());
  ASSERT_TRUE(connection.valid());
  const std::string request = translationPostMessage(server->port(), translationForm(kSource));
  std::string response;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(rawExchange(connection.get(), request, response)) << "exchange " << i;
    // Ending in the blank line and then the answer means the body follows the head with nothing
    // after it.
    EXPECT_TRUE(response.ends_with("\r\n\r\n" + translationAnswer(1)));
  }
  EXPECT_EQ(server->acceptedConnections(), 1u);
}

TEST(LoopbackServer, ClosingServerClosesAfterItsAnswer) {
  const auto server = LoopbackServer::start(LoopbackServer::Connections::closedAfterAnswer);
  ASSERT_TRUE(server);
  const UniqueFd connection = connectLoopback(server->port());
  ASSERT_TRUE(connection.valid());
  limitWaits(connection.get());
  std::string response;
  ASSERT_TRUE(rawExchange(connection.get(),
                          translationPostMessage(server->port(), translationForm(kSource)),
                          response));
  // After its answer the server closes, so the next read returns the empty text; a server that
  // kept the connection open would make it time out and return nullopt.
  EXPECT_EQ(receiveSome(connection.get()), "");
}

TEST(LoopbackServer, AnswersExpectContinueBeforeTheBodyIsSent) {
  const auto server = LoopbackServer::start();
  ASSERT_TRUE(server);
  const UniqueFd connection = connectLoopback(server->port());
  ASSERT_TRUE(connection.valid());
  limitWaits(connection.get());
  const std::string head =
      "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n";
  ASSERT_EQ(::send(connection.get(), head.data(), head.size(), 0),
            static_cast<ssize_t>(head.size()));
  // The interim answer must come after the head alone, before any body is sent; without limitWaits
  // a server waiting for the body would hang the test here.
  EXPECT_EQ(receiveSome(connection.get()), "HTTP/1.1 100 Continue\r\n\r\n");
  std::string response;
  // The five bytes of "hello" match Content-Length: 5 and complete the request, which then gets
  // the ordinary answer.
  ASSERT_TRUE(rawExchange(connection.get(), "hello", response));
  EXPECT_TRUE(response.ends_with(translationAnswer(1)));
}

TEST(LoopbackServer, ClosesAConnectionWhoseBodyLengthIsUnreadable) {
  const auto server = LoopbackServer::start();
  ASSERT_TRUE(server);
  const UniqueFd connection = connectLoopback(server->port());
  ASSERT_TRUE(connection.valid());
  limitWaits(connection.get());
  // "12x" is not a whole number, so the server cannot tell where the body ends.
  const std::string head = "POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n";
  ASSERT_EQ(::send(connection.get(), head.data(), head.size(), 0),
            static_cast<ssize_t>(head.size()));
  // The server drops the connection without any answer, so the read sees an orderly close and no
  // request is counted as answered.
  EXPECT_EQ(receiveSome(connection.get()), "");
  EXPECT_EQ(server->answeredRequests(), 0u);
}

// A HEAD request gets the answer's head alone, and the connection goes on carrying exchanges.
TEST(LoopbackServer, AnswersHeadWithoutTheBody) {
  const auto server = LoopbackServer::start();
  ASSERT_TRUE(server);
  const UniqueFd connection = connectLoopback(server->port());
  ASSERT_TRUE(connection.valid());
  limitWaits(connection.get());
  const std::string head = "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::send(connection.get(), head.data(), head.size(), 0),
            static_cast<ssize_t>(head.size()));
  const std::optional<std::string> answer = receiveSome(connection.get());
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 200 OK\r\n"));
  // The head ends with its blank line and nothing follows it, since a HEAD request gets no body.
  EXPECT_TRUE(answer->ends_with("\r\n\r\n")) << *answer;
  std::string response;
  ASSERT_TRUE(rawExchange(connection.get(),
                          translationPostMessage(server->port(), translationForm(kSource)),
                          response));
  EXPECT_TRUE(response.ends_with("\r\n\r\n" + translationAnswer(1)));
  // The HEAD request counts as answered like the POST, making two.
  EXPECT_EQ(server->answeredRequests(), 2u);
}

// A connection is served no sooner than the connect delay after it arrived.
TEST(LoopbackServer, ConnectDelayHoldsEachNewConnection) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kDelay = std::chrono::milliseconds(30);
  const auto server = LoopbackServer::start(LoopbackServer::Connections::keptAlive, kDelay);
  ASSERT_TRUE(server);
  const std::string request = translationPostMessage(server->port(), translationForm(kSource));
  const Clock::time_point start = Clock::now();
  // Both connections are made before any exchange, so their delays run at the same time, and three
  // exchanges take at least 30 ms, not 60.
  const UniqueFd first = connectLoopback(server->port());
  const UniqueFd second = connectLoopback(server->port());
  ASSERT_TRUE(first.valid() && second.valid());
  limitWaits(first.get());
  limitWaits(second.get());
  std::string response;
  // The third exchange reuses the first connection, whose delay is already over, so it is not held
  // again; hence two accepted connections and three answered requests.
  for (int fd : {first.get(), second.get(), first.get()}) {
    ASSERT_TRUE(rawExchange(fd, request, response));
  }
  EXPECT_GE(Clock::now() - start, kDelay);
  EXPECT_EQ(server->acceptedConnections(), 2u);
  EXPECT_EQ(server->answeredRequests(), 3u);
}

}  // namespace
}  // namespace quillmere
