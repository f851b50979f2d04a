// SPDX-License-Identifier: MIT
// `quillmere translate --lines --engine offline` over a file of phrases as a whole process:
// phrases translated a second, from launch to exit, and its peak resident memory for a number of
// lines and for four times as many, which should be the same. Every run's output is checked to
// hold one line for each input line.
//
//   quillmere_lines_throughput [--runs N] [--verbose] [--program PROGRAM]

#include "alternating_runs.h"
#include "child_process.h"
#include "report_row.h"
#include "unique_fd.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

// Defaults to five timed runs for each of the two file sizes.
constexpr int kDefaultRuns = 5;
// The goal is checked against the larger file's median rate only.
constexpr double kGoalPerSecond = 100000;
// Line count of the smaller file; the larger one holds four times as many, 800000.
constexpr std::size_t kLines = 200000;
// Bounds how long waitForExit waits for the child once its output is drained.
constexpr std::chrono::seconds kTimeout{120};

// Phrases as programmers name things, Chinese and English; each line adds a number so that no
// two lines are the same text.
constexpr const char* kPhrases[] = {
    "获取用户名",     "用户列表",     "删除文件",    "保存配置",        "打开连接",
    "关闭窗口",       "读取数据",     "最大长度",    "默认值",          "错误信息",
    "发送请求",       "解析响应",     "更新缓存",    "当前页面",        "登录状态",
    "get user name",  "file path",    "open window", "read the config", "error message",
    "parse response", "current page", "cache size",  "send request",    "user list",
};

// One whole-process run: seconds from just before the launch until the child has exited, peak
// memory in MiB, and the number of newline bytes it wrote.
struct Run {
  double seconds;
  double peakMiB;
  std::size_t outputLines;
};

// The child inherits its standard input and output, so descriptors 0 and 1 are pointed at the
// input file and the pipe just for the launch, then restored.
std::optional<Run> translateFile(const std::string& program, const std::string& input,
                                 const std::vector<std::string>& environment) {
  const UniqueFd in(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
  int ends[2];
  if (!in.valid() || ::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  // Output still buffered in stdout would otherwise be written to descriptor 1 while it points at
  // the pipe and be counted as translated lines.
  std::fflush(stdout);
  // The saved copies are close-on-exec, so the child does not inherit them.
  const UniqueFd savedIn(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
  const UniqueFd savedOut(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  ::dup2(in.get(), STDIN_FILENO);
  ::dup2(writeEnd.get(), STDOUT_FILENO);
  const auto start = std::chrono::steady_clock::now();
  std::optional<ChildProcess> child = ChildProcess::start(
      program, {"translate", "--lines", "--engine", "offline", "--style", "snake"}, environment);
  ::dup2(savedIn.get(), STDIN_FILENO);
  ::dup2(savedOut.get(), STDOUT_FILENO);
  // With descriptor 1 restored, this is the parent's last hold on the pipe's write end; releasing
  // it lets read return 0 once the child closes its output, where keeping it would leave the loop
  // below blocked forever.
  writeEnd = UniqueFd();
  if (!child) return std::nullopt;
  std::size_t lines = 0;
  char chunk[65536];
  // The pipe is drained before waiting, so the child never stalls on a full pipe; a final line
  // without a newline is not counted.
  for (ssize_t got; (got = ::read(readEnd.get(), chunk, sizeof chunk)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) lines += chunk[i] == '\n';
  }
  // The clock stops only after the exit, so elapsed time covers launch, translation and shutdown.
  const std::optional<ChildProcess::Exit> exit = child->waitForExit(kTimeout);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!exit || exit->status != 0) {
    std::fprintf(stderr, "translate --lines failed\n%s", child->lastErrorLines().c_str());
    return std::nullopt;
  }
  // Converts KiB to MiB: 51200 KiB gives 50.0 MiB.
  return Run{elapsed.count(), static_cast<double>(exit->peakKiB) / 1024, lines};
}

bool writeInput(const std::string& path, std::size_t lines) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (std::size_t i = 0; i < lines; ++i) {
    std::fprintf(file, "%s%zu\n", kPhrases[i % std::size(kPhrases)], i / std::size(kPhrases));
  }
  // Only a successful fclose shows that the buffered lines reached the file.
  return std::fclose(file) == 0;
}

// One input file and its figures; the vectors grow only on timed runs.
struct Subject {
  std::string input;
  std::size_t lines;
  std::vector<double> seconds{};
  std::vector<double> peakMiB{};
};

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  using namespace quillmere;
  int runs = kDefaultRuns;
  bool verbose = false;
  std::string program = QUILLMERE_TOOL_PROGRAM;
  if (!parseRunOptions(argc, argv, runs, verbose, {{"--program", &program}})) {
    std::fprintf(stderr, "usage: %s [--runs N] [--verbose] [--program PROGRAM]\n", argv[0]);
    return 2;
  }
  // mkdtemp fills in the Xs in place; the folder holds both input files and is handed to the child
  // as XDG_CONFIG_HOME.
  char folderTemplate[] = "/tmp/quillmere-lines-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) return 1;
  const std::string folder = folderTemplate;
  const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + folder};
  Subject small{folder + "/small.txt", kLines};
  Subject large{folder + "/large.txt", 4 * kLines};
  if (!writeInput(small.input, small.lines) || !writeInput(large.input, large.lines)) return 1;

  // Every run, timed or not, must produce exactly one output line for each input line, or the
  // benchmark fails.
  const bool worked = alternateRuns(small, large, runs, [&](Subject& subject, bool timed) {
    const std::optional<Run> run = translateFile(program, subject.input, environment);
    if (!run || run->outputLines != subject.lines) return false;
    if (timed) {
      subject.seconds.push_back(run->seconds);
      subject.peakMiB.push_back(run->peakMiB);
    }
    if (verbose) {
      std::printf("%zu lines: %.1f ms, peak %.1f MiB\n", subject.lines, run->seconds * 1e3,
                  run->peakMiB);
    }
    return true;
  });
  // The folder is removed before the result is checked, so a failed run leaves nothing behind;
  // removal errors are ignored.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!worked) return 1;

  // For example, 800000 lines in a median of 4 s gives 200000 phrases a second, which meets the
  // goal.
  const double perSecond = static_cast<double>(large.lines) / median(large.seconds);
  std::printf(
      "\ntranslate --lines --engine offline --style snake as a whole process, launch to exit: "
      "median of %d runs each\n",
      runs);
  const std::string smallLines = std::to_string(small.lines) + " lines";
  const std::string largeLines = std::to_string(large.lines) + " lines";
  printRow(smallLines, formatted("%.1f ms", median(small.seconds) * 1e3));
  printRow(largeLines, formatted("%.1f ms", median(large.seconds) * 1e3));
  printRow("phrases a second (the larger file)", formatted("%.0f", perSecond),
           formatted("goal >= %.0f", kGoalPerSecond) +
               (perSecond >= kGoalPerSecond ? "  met" : "  NOT MET"));
  printRow("peak resident memory, " + smallLines, formatted("%.1f MiB", median(small.peakMiB)));
  printRow("peak resident memory, " + largeLines, formatted("%.1f MiB", median(large.peakMiB)));
  return 0;
}
