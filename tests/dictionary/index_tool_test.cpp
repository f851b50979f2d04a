// SPDX-License-Identifier: MIT
// The index compiler's command line, as the build runs it, and its mode that translates with an
// index.
#include "fixture_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace quillmere {
namespace {

using test::FixtureSources;
using test::LearnedFixtureSources;
using test::TemporaryFile;

// A status of -1 means popen failed or the tool did not exit normally.
struct ToolRun {
  int status;
  std::string output;  // standard output and error
};

ToolRun runTool(const std::string& arguments) {
  // The arguments reach the shell exactly as written, and 2>&1 merges standard error into the
  // captured output.
  const std::string command = std::string(QUILLMERE_INDEX_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Each test gets fresh files named with the process id. SetUp writes the plain sources, while
// index_ is left for compile to create.
class IndexTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const IndexSources sources = FixtureSources();
    cedict_.write(sources.cedict);
    glossary_.write(sources.glossary);
    frequencies_.write(sources.frequencies);
  }

  std::string compileArguments() const {
    return "compile --cedict " + cedict_.path() + " --glossary " + glossary_.path() +
           " --frequencies " + frequencies_.path() + " --output " + index_.path();
  }

  TemporaryFile cedict_{"cedict.u8"};
  TemporaryFile glossary_{"glossary.tsv"};
  TemporaryFile frequencies_{"dict.txt"};
  TemporaryFile index_{"tool.index"};
};

TEST_F(IndexTool, CompilesAnIndexThatTranslates) {
  const ToolRun compile = runTool(compileArguments());
  ASSERT_EQ(compile.status, 0) << compile.output;
  EXPECT_NE(compile.output.find("glossary line 13"), std::string::npos) << compile.output;
  EXPECT_EQ(runTool("translate " + index_.path() + " 获取用户名").output, "get user name\n");
  EXPECT_EQ(runTool("translate " + index_.path() + " get user name").output, "获取用户名\n");
}

// Only the CC-CEDICT file is rewritten, so the glossary and word-list lines added to the learned
// sources are not part of this compile.
TEST_F(IndexTool, CompilesTheLearnedTablesIn) {
  const IndexSources sources = LearnedFixtureSources();
  cedict_.write(sources.cedict);
  const TemporaryFile chinese("zh_en.tsv");
  const TemporaryFile english("en_zh.tsv");
  const TemporaryFile words("words.tsv");
  chinese.write(sources.learnedChinese);
  english.write(sources.learnedEnglish);
  words.write(sources.wordCounts);
  const ToolRun compile =
      runTool(compileArguments() + " --learned-chinese " + chinese.path() + " --learned-english " +
              english.path() + " --word-counts " + words.path());
  ASSERT_EQ(compile.status, 0) << compile.output;
  // The word-counts table has exactly 44 lines, and every one of them is counted, including "^"
  // and the "$" pairs.
  EXPECT_NE(compile.output.find("44 identifier words and pairs"), std::string::npos)
      << compile.output;
  // The word counts list "is enabled" 60 times against "is enable" once.
  EXPECT_EQ(runTool("translate " + index_.path() + " 是否启用").output, "is enabled\n");
  EXPECT_EQ(runTool("translate " + index_.path() + " free").output, "释放\n");
}

// Status 2 marks a usage error and status 1 a source or index that cannot be read; the output is
// only searched for the given text.
TEST_F(IndexTool, ReportsUnreadableSourcesAndUsageErrors) {
  const struct {
    std::string arguments;
    int status;
    const char* output;
  } cases[] = {
      {"", 2, "usage:"},
      {"compile --cedict " + cedict_.path(), 2, "usage:"},
      {compileArguments() + " --extra x", 2, "usage:"},
      {"compile --cedict /nonexistent --glossary " + glossary_.path() + " --output " +
           index_.path(),
       1, "cannot read /nonexistent"},
      {"translate " + index_.path(), 2, "usage:"},
      {"translate /nonexistent/quillmere.index 用户", 1, "/nonexistent/quillmere.index is missing"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << ": " << run.output;
  }
}

}  // namespace
}  // namespace quillmere
