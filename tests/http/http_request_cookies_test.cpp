// SPDX-License-Identifier: MIT
// Cookies HttpRequest sends, reads from Set-Cookie lines and merges into the caller's string.
#include "http/http_request.h"
#include "request_outcome.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmere {
namespace {

using test::RecordedRequest;
using test::runRequest;
using test::ScriptedServer;

// The lines are extra header lines placed before the body "ok". The script keeps its own copy of
// them.
ScriptedServer settingCookies(std::string lines) {
  return ScriptedServer(
      [lines](const RecordedRequest&) { return test::httpReply(200, lines, "ok"); });
}

// Every case receives both cookies with their attributes cut off. An absent cookiesAfter means the
// caller's string is not checked, and cookieSent is the Cookie header expected on the request.
TEST(HttpRequestCookies, ReadsAndMergesSetCookieLines) {
  ScriptedServer server = settingCookies("Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n");
  const struct {
    const char* name;
    std::optional<Text> cookies;  // absent: not supplied
    std::optional<bool> autoMerge;
    Text received;
    std::optional<Text> cookiesAfter;
    std::string cookieSent;
  } cases[] = {
      {"supplied empty", Text{}, std::nullopt, "a=1; b=2", "a=1; b=2", ""},
      {"absent", std::nullopt, std::nullopt, "a=1; b=2", std::nullopt, ""},
      {"merge switched off", "z=0", false, "a=1; b=2", "z=0", "z=0"},
      {"merged with old", "b=0; z=9", true, "a=1; b=2; z=9", "a=1; b=2; z=9", "b=0; z=9"},
  };
  for (const auto& c : cases) {
    Text cookies = c.cookies.value_or("");
    // The cookies pointer is null when the case supplies none. With autoMerge left unset, a
    // supplied string is still merged, as the "supplied empty" case shows.
    const auto outcome = runRequest({.url = server.url("/c"),
                                     .cookies = c.cookies ? &cookies : nullptr,
                                     .autoMergeCookies = c.autoMerge});
    EXPECT_EQ(outcome.receivedCookies, c.received) << c.name;
    if (c.cookiesAfter) {
      EXPECT_EQ(cookies, *c.cookiesAfter) << c.name;
    }
    // Each pass makes exactly one request, so the last one recorded belongs to this case. The
    // Cookie header carries the caller's string as it was before the merge, and none is sent when
    // that string is empty.
    const RecordedRequest sent = server.requests().back();
    EXPECT_EQ(sent.header("Cookie"), c.cookieSent) << c.name;
    EXPECT_EQ(sent.headerCount("Cookie"), c.cookieSent.empty() ? 0 : 1) << c.name;
  }
}

// The lower-case "set-cookie" line is rewritten with the usual capitals, and the lines keep their
// order.
TEST(HttpRequestCookies, NormalisesTheSetCookieNameInResponseHeaders) {
  ScriptedServer server = settingCookies("Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n");
  const auto outcome = runRequest({.url = server.url("/c")});
  EXPECT_EQ(outcome.responseHeaders,
            "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nContent-Length: 2\r\n");
}

// A cookie is the value up to its first ";", trimmed. The header name is matched without regard to
// case but only as a whole name, and an empty Set-Cookie still counts as an item, which is why the
// fourth case gives "; k=v".
TEST(HttpRequestCookies, CutsEachCookieOutOfItsLine) {
  const struct {
    const char* name;
    std::string lines;
    Text received;
  } cases[] = {
      {"no cookies", "X-Other: 1\r\n", ""},
      {"attributes dropped", "Set-Cookie:  sid=abc ; HttpOnly; path=/\r\n", "sid=abc"},
      {"upper-case name", "SET-COOKIE: u=1\r\n", "u=1"},
      {"empty cookie still counted", "Set-Cookie:\r\nSet-Cookie: k=v\r\n", "; k=v"},
      {"other header names holding Set-Cookie", "X-Set-Cookie-Note: n=1\r\n", ""},
      {"other header values naming it", "Cache-Control: no-cache=\"set-cookie\"\r\n", ""},
  };
  for (const auto& c : cases) {
    ScriptedServer server = settingCookies(c.lines);
    EXPECT_EQ(runRequest({.url = server.url("/")}).receivedCookies, c.received) << c.name;
  }
}

// The second reply deletes t and adds u, so the merge gives "u=2; sid=1". The first request sends
// no Cookie header because the string is still empty, and the second sends the string as the first
// call left it.
TEST(HttpRequestCookies, CarriesCookiesFromOneCallToTheNext) {
  int call = 0;
  ScriptedServer server([&call](const RecordedRequest&) {
    return ++call == 1
               ? test::httpReply(200, "Set-Cookie: sid=1; path=/\r\nSet-Cookie: t=a\r\n", "1")
               : test::httpReply(200, "Set-Cookie: t=deleted\r\nSet-Cookie: u=2\r\n", "2");
  });
  Text cookies;
  runRequest({.url = server.url("/one"), .cookies = &cookies});
  EXPECT_EQ(cookies, "sid=1; t=a");
  runRequest({.url = server.url("/two"), .cookies = &cookies});
  EXPECT_EQ(cookies, "u=2; sid=1");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].headerCount("Cookie"), 0);
  EXPECT_EQ(requests[1].header("Cookie"), "sid=1; t=a");
}

}  // namespace
}  // namespace quillmere
