// SPDX-License-Identifier: MIT
// `quillmere pick` as the user meets it from a key binding: a phrase selected in another
// program on an X server of this benchmark's own (Xvfb), `pick --engine offline --style snake`
// run as a whole process from launch until it exits, which is when its background process owns
// the clipboard, alternately with `quillmere --version` on the same display. After every run of
// pick the clipboard is read back as a third program would and checked. Prints the medians and
// their ratio beside the goal.
//
//   quillmere_pick_launch [--runs N] [--verbose] [--program PROGRAM]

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
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

constexpr int kDefaultRuns = 25;
constexpr double kGoalRatio = 1.3;
constexpr char kPhrase[] = "获取用户名";
constexpr char kIdentifier[] = "get_user_name";
constexpr std::chrono::seconds kTimeout{10};

struct Command {
  const char* label;
  std::vector<std::string> arguments;
  std::string expectedOutput;
  std::vector<double> seconds{};
};

struct Finished {
  int status;
  std::string output;
  double seconds;
};
// Runs `program` to its end with its standard input from `input` (or this process's) and its
// standard output read back; nullopt when it could not start or did not end in time.
std::optional<Finished> runToEnd(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment,
                                 const std::string* input = nullptr, bool readOutput = true) {
  int outputEnds[2];
  int inputEnds[2];
  if (::pipe2(outputEnds, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(inputEnds, O_CLOEXEC) != 0) return std::nullopt;
  const UniqueFd readEnd(outputEnds[0]);
  UniqueFd writeEnd(outputEnds[1]);
  UniqueFd inputRead(inputEnds[0]);
  UniqueFd inputWrite(inputEnds[1]);

  std::fflush(stdout);
  const UniqueFd savedOut(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  const UniqueFd savedIn(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
  ::dup2(writeEnd.get(), STDOUT_FILENO);
  if (input != nullptr) ::dup2(inputRead.get(), STDIN_FILENO);
  const auto start = std::chrono::steady_clock::now();
  std::optional<ChildProcess> child = ChildProcess::start(program, arguments, environment);
  ::dup2(savedOut.get(), STDOUT_FILENO);
  ::dup2(savedIn.get(), STDIN_FILENO);
  writeEnd = UniqueFd();
  inputRead = UniqueFd();
  if (!child) return std::nullopt;
  if (input != nullptr) {
    for (std::size_t sent = 0; sent < input->size();) {
      const ssize_t written = ::write(inputWrite.get(), input->data() + sent, input->size() - sent);
      if (written <= 0) break;
      sent += static_cast<std::size_t>(written);
    }
  }
  inputWrite = UniqueFd();
  const std::optional<ChildProcess::Exit> exit = child->waitForExit(kTimeout);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!exit) {
    std::fprintf(stderr, "%s did not end\n%s", program.c_str(), child->lastErrorLines().c_str());
    return std::nullopt;
  }
  // A program that stays in the background keeps the output open: its output is not read.
  return Finished{exit->status, readOutput ? ReadToEnd(readEnd.get()) : std::string(),
                  elapsed.count()};
}

std::string findTool(const char* name) {
  for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    const std::string path = std::string(folder) + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// The display's number, from Xvfb's -displayfd.
std::optional<ChildProcess> startXvfb(std::string& display) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  std::fflush(stdout);
  const UniqueFd saved(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  ::dup2(writeEnd.get(), STDOUT_FILENO);
  std::optional<ChildProcess> server = ChildProcess::start(
      findTool("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, {});
  ::dup2(saved.get(), STDOUT_FILENO);
  writeEnd = UniqueFd();
  if (!server) return std::nullopt;
  std::string number;
  char c;
  while (::read(readEnd.get(), &c, 1) == 1 && c != '\n') number += c;
  if (number.empty()) return std::nullopt;
  display = ":" + number;
  return server;
}

struct Options {
  int runs = kDefaultRuns;
  bool verbose = false;
  std::string program = QUILLMERE_TOOL_PROGRAM;
};

int run(const Options& options) {
  if (findTool("Xvfb").empty() || findTool("xclip").empty()) {
    std::fprintf(stderr, "Xvfb and xclip are needed (scripts/install-deps.sh test)\n");
    return 1;
  }
  std::string display;
  std::optional<ChildProcess> server = startXvfb(display);
  if (!server) {
    std::fprintf(stderr, "cannot start Xvfb\n");
    return 1;
  }
  char configTemplate[] = "/tmp/quillmere-pick-XXXXXX";
  if (::mkdtemp(configTemplate) == nullptr) return 1;
  const std::string configHome = configTemplate;
  // No session bus: the notification is not part of what is timed.
  const std::vector<std::string> environment{
      "XDG_CONFIG_HOME=" + configHome, "DISPLAY=" + display,
      "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR="};
  // The selection: xclip, in the background, owns it for the whole benchmark.
  const std::string phrase = kPhrase;
  const std::string xclip = findTool("xclip");

  Command version{"quillmere --version", {"--version"}, "quillmere " QUILLMERE_VERSION "\n"};
  Command pick{"quillmere pick --engine offline --style snake",
               {"pick", "--engine", "offline", "--style", "snake"},
               std::string(kIdentifier) + "\n"};
  bool selected = false;
  const bool worked = alternateRuns(version, pick, options.runs, [&](Command& command, bool timed) {
    if (!selected) {
      // xclip owns the selection once it has read its standard input.
      selected = runToEnd(xclip, {"-selection", "primary", "-i"}, environment, &phrase,
                          /*readOutput=*/false)
                     .has_value();
    }
    const std::optional<Finished> finished =
        runToEnd(options.program, command.arguments, environment);
    if (!finished || finished->status != 0 || finished->output != command.expectedOutput) {
      std::fprintf(stderr, "%s: exit %d, output \"%s\"\n", command.label,
                   finished ? finished->status : -1, finished ? finished->output.c_str() : "");
      return false;
    }
    if (&command == &pick) {
      const std::optional<Finished> pasted =
          runToEnd(xclip, {"-o", "-selection", "clipboard"}, environment);
      if (!pasted || pasted->output != kIdentifier) {
        std::fprintf(stderr, "the clipboard holds \"%s\", not %s\n",
                     pasted ? pasted->output.c_str() : "", kIdentifier);
        return false;
      }
    }
    if (timed) command.seconds.push_back(finished->seconds);
    if (options.verbose) std::printf("%-46s %7.2f ms\n", command.label, finished->seconds * 1e3);
    return true;
  });
  std::error_code ignored;
  std::filesystem::remove_all(configHome, ignored);
  if (!worked) return 1;

  const double versionSeconds = median(version.seconds);
  const double pickSeconds = median(pick.seconds);
  const double ratio = pickSeconds / versionSeconds;
  std::printf(
      "\npick as a whole process, from launch until the clipboard is owned (Xvfb, PHRASE = %s "
      "selected in xclip): median of %d alternating runs each\n",
      kPhrase, options.runs);
  printRow("quillmere --version, launch to exit", formatted("%.2f ms", versionSeconds * 1e3));
  printRow("quillmere pick --engine offline --style snake",
           formatted("%.2f ms", pickSeconds * 1e3));
  printRow("pick offline / --version", formatted("%.3f", ratio),
           verdict(formatted("%.3f", kGoalRatio), ratio <= kGoalRatio));
  return 0;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  quillmere::Options options;
  if (!quillmere::parseRunOptions(argc, argv, options.runs, options.verbose,
                                  {{"--program", &options.program}})) {
    std::fprintf(stderr, "usage: %s [--runs N] [--verbose] [--program PROGRAM]\n", argv[0]);
    return 2;
  }
  return quillmere::run(options);
}
