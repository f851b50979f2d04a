// SPDX-License-Identifier: MIT
#include "http/cookies.h"

#include "http/item_list.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// The result, and the first argument afterwards, hold the new items first in their own order, then
// the old items whose names no new item has. In the worked example, b and c of the old list give
// way to new items, "c=deleted" removes c altogether, and d is added, which leaves "b=9; d=4;
// a=1".
TEST(MergeCookies, NewCookiesReplaceOldOnesOfTheSameName) {
  const struct {
    const char* name;
    Text cookies, newCookies, want;
  } cases[] = {
      {"worked example", "a=1; b=2; c=3", "b=9; c=deleted; d=4", "b=9; d=4; a=1"},
      {"both empty", "", "", ""},
      {"repeated new item", "", "x=1; x=1", "x=1"},
      {"nothing new", "a=1", "", "a=1"},
      {"deleted cookie goes", "a=1", "a=deleted", ""},
      {"value holding deleted stays", "a=1", "n=deletedness", "n=deletedness; a=1"},
      {"names respect case", "A=1", "a=2", "a=2; A=1"},
      {"blanks inside values go", "s=a b", "", "s=ab"},
      {"full-width blank goes",
       "s=a\xA1\xA1"
       "b",
       "", "s=ab"},
      {"first of repeated old names stays", "a=1; a=2", "b=3", "b=3; a=1"},
      {"new repeats of one name all stay", "", "a=1; a=2", "a=1; a=2"},
      {"item without a value", "flag; a=1", "a=2", "a=2; flag"},
      {"trailing separator", "a=1;", "b=2;", "b=2; a=1"},
  };
  // Each case uses copies, because MergeCookies writes its result back into the first argument and
  // rewrites the second.
  for (const auto& c : cases) {
    Text cookies = c.cookies;
    Text newCookies = c.newCookies;
    EXPECT_EQ(MergeCookies(cookies, newCookies), c.want) << c.name;
    EXPECT_EQ(cookies, c.want) << c.name;
  }
}

TEST(MergeCookies, LeavesBothArgumentsWithoutBlanks) {
  Text cookies = "a=1; b=2; c=3";
  Text newCookies = "b=9; c=deleted; d=4";
  MergeCookies(cookies, newCookies);
  // The new list keeps its items and their order, but the blank after each separator is gone.
  EXPECT_EQ(newCookies, "b=9;c=deleted;d=4");
}

// All 40000 names differ, so nothing is replaced and only the order is checked: every new item,
// then every old one. The resize drops the final "; ", just as the trailing separators of both
// inputs are dropped.
TEST(MergeCookies, KeepsOrderOnManyCookies) {
  constexpr int kCount = 20000;
  Text cookies, newCookies, want;
  for (int i = 0; i < kCount; ++i) {
    cookies += "old" + std::to_string(i) + "=1; ";
    newCookies += "new" + std::to_string(i) + "=2; ";
  }
  for (int i = 0; i < kCount; ++i) want += "new" + std::to_string(i) + "=2; ";
  for (int i = 0; i < kCount; ++i) want += "old" + std::to_string(i) + "=1; ";
  want.resize(want.size() - 2);
  EXPECT_EQ(MergeCookies(cookies, newCookies), want);
}

// The name is cut at the first "=" and then trimmed, so " a =1=2" gives "a". An item without "="
// gives the whole trimmed item, and "=v" gives an empty name.
TEST(CookieName, IsTheTrimmedTextBeforeTheFirstEquals) {
  const struct {
    Text item, want;
  } cases[] = {
      {"a=1", "a"}, {" a =1=2", "a"}, {"flag", "flag"}, {"  flag ", "flag"}, {"=v", ""}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CookieName(c.item), c.want) << c.item;
}

// Items are trimmed before comparing, so " B =2" matches "B", but case still counts.
TEST(HasCookieName, ComparesNamesWithCase) {
  const TextList list = {"a=1", " B =2", "flag"};
  EXPECT_TRUE(HasCookieName(list, "a"));
  EXPECT_TRUE(HasCookieName(list, "B"));
  EXPECT_TRUE(HasCookieName(list, "flag"));
  EXPECT_FALSE(HasCookieName(list, "A"));
  EXPECT_FALSE(HasCookieName(list, "b"));
  EXPECT_FALSE(HasCookieName({}, "a"));
}

// The separator must match exactly. In "a,b,,a," the items are a, b, empty, a and empty; the first
// empty item stays and the later duplicates go, which gives "a,b,".
TEST(RemoveDuplicateItems, KeepsTheFirstOfEqualItems) {
  const struct {
    Text text, separator, want;
  } cases[] = {
      {"a=1; a=2; a=1", "; ", "a=1; a=2"},
      {"x; x; x", "; ", "x"},
      {"", "; ", ""},
      {"a,b,,a,", ",", "a,b,"},
      {"A, a", ", ", "A, a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveDuplicateItems(c.text, c.separator), c.want) << c.text;
  }
}

// Positions count from 1, and -1 means not found. An empty item can be found like any other.
TEST(FindItem, GivesTheOneBasedIndexOfTheFirstEqualItem) {
  const TextList list = {"a", "b", "a", ""};
  EXPECT_EQ(FindItem(list, "a"), 1);
  EXPECT_EQ(FindItem(list, "b"), 2);
  EXPECT_EQ(FindItem(list, ""), 4);
  EXPECT_EQ(FindItem(list, "A"), -1);
  EXPECT_EQ(FindItem({}, "a"), -1);
}

}  // namespace
}  // namespace quillmere
