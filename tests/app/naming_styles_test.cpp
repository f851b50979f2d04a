// SPDX-License-Identifier: MIT
#include "app/naming_styles.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::test {
namespace {

// One row per translation: the translation and the identifier expected in each further style, all
// written as UTF-8.
struct StyleCase {
  const char* translation;  // UTF-8
  const char* constant;
  const char* kebab;
  const char* dot;
  const char* path;
  const char* title;
  const char* sentence;
};

// The further styles see words where people see them: between spaces and punctuation, where the
// case changes, where Chinese meets ASCII. Digits stay with their word; acronyms stay whole.
const StyleCase kStyleCases[] = {
    {"get user name", "GET_USER_NAME", "get-user-name", "get.user.name", "get/user/name",
     "Get User Name", "Get user name"},
    {"Get the user's name.", "GET_THE_USERS_NAME", "get-the-users-name", "get.the.users.name",
     "get/the/users/name", "Get The Users Name", "Get the users name"},
    {"parse HTTP response", "PARSE_HTTP_RESPONSE", "parse-http-response", "parse.http.response",
     "parse/http/response", "Parse HTTP Response", "Parse HTTP response"},
    {"getHTTPResponse", "GET_HTTP_RESPONSE", "get-http-response", "get.http.response",
     "get/http/response", "Get HTTP Response", "Get HTTP response"},
    {"XMLHttpRequest", "XML_HTTP_REQUEST", "xml-http-request", "xml.http.request",
     "xml/http/request", "XML Http Request", "XML http request"},
    {"base64Encode utf8 text", "BASE64_ENCODE_UTF8_TEXT", "base64-encode-utf8-text",
     "base64.encode.utf8.text", "base64/encode/utf8/text", "Base64 Encode Utf8 Text",
     "Base64 encode utf8 text"},
    {"top 10 users in 2024", "TOP_10_USERS_IN_2024", "top-10-users-in-2024", "top.10.users.in.2024",
     "top/10/users/in/2024", "Top 10 Users In 2024", "Top 10 users in 2024"},
    {"render 3D model, H264 and IPv6", "RENDER_3D_MODEL_H264_AND_IPV6",
     "render-3d-model-h264-and-ipv6", "render.3d.model.h264.and.ipv6",
     "render/3d/model/h264/and/ipv6", "Render 3D Model H264 And IPv6",
     "Render 3D model H264 and IPv6"},
    {"user_id--list  of\titems", "USER_ID_LIST_OF_ITEMS", "user-id-list-of-items",
     "user.id.list.of.items", "user/id/list/of/items", "User Id List Of Items",
     "User id list of items"},
    {"获取ID用户名，再试", "获取_ID_用户名_再试", "获取-id-用户名-再试", "获取.id.用户名.再试",
     "获取/id/用户名/再试", "获取 ID 用户名 再试", "获取 ID 用户名 再试"},
    {"  ...  ", "", "", "", "", "", ""},
};

// In title case each word's first letter goes up and the rest is kept ("utf8" gives "Utf8", "XML"
// stays "XML"). Sentence case lowers every later word written with a capital only at its start
// ("Http" gives "http") but keeps "HTTP", "H264" and "IPv6". The whitespace-and-dots row gives
// empty identifiers in every style.
TEST(FurtherNamingStyles, MakeIdentifiersFromTheTranslationsWords) {
  for (const StyleCase& c : kStyleCases) {
    SCOPED_TRACE(c.translation);
    // The styles work on text in the service's code page. The UTF-8 row is converted in, and each
    // result converted back to compare with the UTF-8 expectations.
    const Text translation = Utf8ToGbk(c.translation);
    const auto in = [&](NamingStyle style) {
      return GbkToUtf8(IdentifierInStyle(translation, style));
    };
    EXPECT_EQ(in(NamingStyle::kConstant), c.constant);
    EXPECT_EQ(in(NamingStyle::kKebab), c.kebab);
    EXPECT_EQ(in(NamingStyle::kDot), c.dot);
    EXPECT_EQ(in(NamingStyle::kPath), c.path);
    EXPECT_EQ(in(NamingStyle::kTitle), c.title);
    EXPECT_EQ(in(NamingStyle::kSentence), c.sentence);
  }
}

TEST(FurtherNamingStyles, StepOverDoubleByteCharactersWhoseSecondByteIsAscii) {
  // 0x81 0x41 is one character whose second byte is the code of "A": no word starts inside it.
  const Text word = "ab\x81\x41";
  // The double-byte character becomes a word of its own between the two ASCII runs, as the Chinese
  // words in the table do.
  EXPECT_EQ(IdentifierWords(word + "cd"), (TextList{"ab", "\x81\x41", "cd"}));
  // Only the ASCII letters are raised to capitals. The two bytes of the character are copied
  // unchanged after the separator.
  EXPECT_EQ(IdentifierInStyle(word, NamingStyle::kConstant), "AB_\x81\x41");
  // A lead byte at the very end is kept as it came.
  EXPECT_EQ(IdentifierWords("ab\x81"), (TextList{"ab", "\x81"}));
}

// The button styles split only on single spaces, keep punctuation and leave the case inside words
// alone. That is why "HTTP" survives in camel and Pascal case, and why the double space in "user's
// name." gives an empty word and so two underscores in snake case.
TEST(ButtonNamingStyles, KeepTheButtonsRules) {
  struct Case {
    const char* translation;
    NamingStyle style;
    const char* identifier;
  } cases[] = {
      {"get HTTP response", NamingStyle::kCamel, "getHTTPResponse"},
      {"get HTTP response", NamingStyle::kPascal, "GetHTTPResponse"},
      {"get HTTP response", NamingStyle::kSnake, "get_HTTP_response"},
      {"get HTTP response", NamingStyle::kLower, "gethttpresponse"},
      {"get HTTP response", NamingStyle::kUpper, "GETHTTPRESPONSE"},
      // Words are what single spaces separate; punctuation stays.
      {"user's  name.", NamingStyle::kCamel, "user'sName."},
      {"user's  name.", NamingStyle::kSnake, "user's__name."},
      {"top 10 users", NamingStyle::kPascal, "Top10Users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    // These translations are plain ASCII, so they are passed without code page conversion.
    EXPECT_EQ(IdentifierInStyle(c.translation, c.style), c.identifier);
  }
}

// NamingStyles() must hold exactly the eleven styles listed here. Each name must lead back to
// itself through NamingStyleNamed and NamingStyleOf.
TEST(NamingStyleNames, NameEveryStyleOnce) {
  const char* const names[] = {"camel", "pascal", "snake", "lower", "upper",   "constant",
                               "kebab", "dot",    "path",  "title", "sentence"};
  ASSERT_EQ(NamingStyles().size(), std::size(names));
  for (const char* name : names) {
    const std::optional<NamingStyle> style = NamingStyleNamed(name);
    ASSERT_TRUE(style) << name;
    EXPECT_EQ(NamingStyleOf(*style).name, name);
  }
  // The lookup is case-sensitive, and an empty name matches no style.
  EXPECT_FALSE(NamingStyleNamed("Camel"));
  EXPECT_FALSE(NamingStyleNamed(""));
}

}  // namespace
}  // namespace quillmere::test
