// SPDX-License-Identifier: MIT
// How the engine cuts its source: runs of Chinese, ASCII and other scripts; the words of an
// identifier; the forms an English word may have come from.
#include "dictionary/english_words.h"
#include "dictionary/text_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// Each run is written as a letter for its kind, with any kind other than Han or ASCII shown as F,
// followed by its text in brackets. Punctuation and spaces belong to no run, as "用户，名称。" giving
// two runs shows.
std::string describe(const std::vector<TextRun>& runs) {
  std::string text;
  for (const TextRun& run : runs) {
    const char kind = run.kind == RunKind::kHan ? 'H' : run.kind == RunKind::kAscii ? 'A' : 'F';
    text += std::string(1, kind) + "[" + std::string(run.text) + "]";
  }
  return text;
}

// A dot inside ASCII text stays ("README.md", "v1.2") but a trailing one goes ("user.").
// Full-width Latin letters count as another script, and 〇 counts as Han.
TEST(TextRuns, SeparatesChineseAsciiAndOtherScripts) {
  const struct {
    const char* source;
    const char* runs;
  } cases[] = {
      {"获取用户名", "H[获取用户名]"},
      {"获取ID列表", "H[获取]A[ID]H[列表]"},
      {"打开 README.md 文件", "H[打开]A[README.md]H[文件]"},
      {"用户，名称。", "H[用户]H[名称]"},
      {"（管理员）", "H[管理员]"},
      {"v1.2 版本", "A[v1.2]H[版本]"},
      {"C++编程", "A[C++]H[编程]"},
      {"C#, F#", "A[C#]A[F#]"},
      {"user.", "A[user]"},
      {"-- --", ""},
      {"", ""},
      {"こんにちは世界", "F[こんにちは]H[世界]"},
      {"ｕｓｅｒ名", "F[ｕｓｅｒ]H[名]"},
      // Accented Latin letters stay inside their word, wherever they stand in it.
      {"café", "F[café]"},
      {"获取café列表", "H[获取]F[café]H[列表]"},
      {"élan vital", "F[élan]A[vital]"},
      {"naïve-user", "F[naïve]A[user]"},
      {"cafe\xCC\x81s", "F[cafe\xCC\x81s]"},
      {"user😀", "A[user]F[😀]"},
      {"𠮷野家〇", "H[𠮷野家〇]"},
      // Bytes that are not UTF-8 stay, as text of no known script.
      {"a\xFF\xFE"
       "b",
       "A[a]F[\xFF\xFE]A[b]"},
      {"用\xE7\x94", "H[用]F[\xE7\x94]"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(SplitRuns(c.source)), c.runs) << c.source;
}

TEST(TextRuns, DecodesEveryByteOnce) {
  // The overlong pair C0 AF and the encoded surrogate ED A0 80 each decode as one U+FFFD per byte,
  // five in all. The loop can only advance because every length is at least 1.
  const std::string text = "a\xC3\xA9\xE4\xBD\xA0\xF0\xA0\xAE\xB7\xC0\xAF\xED\xA0\x80z";
  const std::vector<char32_t> expected = {'a',    0xE9,   0x4F60, 0x20BB7, 0xFFFD,
                                          0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,  'z'};
  std::vector<char32_t> decoded;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = DecodeAt(text, at);
    decoded.push_back(c.value);
    at += c.length;
  }
  EXPECT_EQ(decoded, expected);
}

// An uppercase run ends before the capital that starts a lowercase word ("HTTPServer" becomes
// HTTP, Server), digits stand alone, and case is kept. An apostrophe inside a word stays, while
// apostrophes around it are stripped.
TEST(EnglishWords, SplitsIdentifiersAndPhrases) {
  const struct {
    const char* text;
    std::vector<std::string_view> words;
  } cases[] = {
      {"get user name", {"get", "user", "name"}},
      {"getUserName", {"get", "User", "Name"}},
      {"GetUserName", {"Get", "User", "Name"}},
      {"get_user_name", {"get", "user", "name"}},
      {"GET-USER-NAME", {"GET", "USER", "NAME"}},
      {"HTTPServer", {"HTTP", "Server"}},
      {"getHTTPResponseCode", {"get", "HTTP", "Response", "Code"}},
      {"user2name", {"user", "2", "name"}},
      {"doesn't exist", {"doesn't", "exist"}},
      {"'quoted'", {"quoted"}},
      {"user's", {"user's"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitEnglishWords(c.text), c.words) << c.text;
}

// The forms come in the order shown. For example, "files" drops "s" for "file" and then "es" for
// "fil", and "running" yields "runne", "runn" and finally the undoubled "run".
TEST(EnglishWords, OffersTheFormsAWordMayComeFrom) {
  const struct {
    const char* word;
    std::vector<std::string> forms;
  } cases[] = {
      {"users", {"user"}},
      {"boxes", {"boxe", "box"}},
      {"files", {"file", "fil"}},
      {"queries", {"query"}},
      {"leaves", {"leaf", "leave"}},
      {"user's", {"user"}},
      {"loading", {"loade", "load"}},
      {"saving", {"save", "sav"}},
      {"running", {"runne", "runn", "run"}},
      {"saved", {"save", "sav"}},
      {"stopped", {"stoppe", "stopp", "stop"}},
      {"copied", {"copy"}},
      // Words that only look inflected keep to themselves.
      {"class", {}},
      {"status", {}},
      {"analysis", {}},
      {"bus", {}},
      {"thing", {}},
      {"need", {}},
      {"fill", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReducedForms(c.word), c.forms) << c.word;
}

}  // namespace
}  // namespace quillmere
