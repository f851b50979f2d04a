// SPDX-License-Identifier: MIT
// The command line as scripts and editors meet it: `quillmere translate --engine offline` of a
// phrase and `quillmere --version`, each run as a whole process, alternately, timed from launch
// to exit. Prints the medians and their ratio beside the goal, and each one's peak resident
// memory. Every run's output and exit status are checked, so that a translation that failed
// fast (no index, say) is never timed as one that worked.
//
//   quillmere_command_launch [--runs N] [--verbose] [--program PROGRAM]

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

constexpr int kDefaultRuns = 25;
constexpr double kGoalRatio = 1.2;
constexpr char kPhrase[] = "获取用户名";
constexpr std::chrono::seconds kTimeout{10};

struct Command {
  const char* label;
  std::vector<std::string> arguments;
  std::string expectedOutput;
  std::vector<double> seconds{};
  std::vector<double> peakMiB{};
};

struct Run {
  double seconds;
  double peakMiB;
};

// Starts the child with its standard output on `output`: the child inherits this process's
// standard output, which points there only while it starts.
std::optional<ChildProcess> startWithOutput(int output, const std::string& program,
                                            const Command& command,
                                            const std::vector<std::string>& environment) {
  std::fflush(stdout);
  const UniqueFd saved(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!saved.valid() || ::dup2(output, STDOUT_FILENO) < 0) return std::nullopt;
  std::optional<ChildProcess> child = ChildProcess::start(program, command.arguments, environment);
  ::dup2(saved.get(), STDOUT_FILENO);
  return child;
}

// One run from launch to exit; nullopt, with the reason on standard error, when it did not end
// with status 0 and the expected output.
std::optional<Run> runOnce(const std::string& program, const Command& command,
                           const std::vector<std::string>& environment) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  const UniqueFd readEnd(pipeEnds[0]);
  UniqueFd writeEnd(pipeEnds[1]);

  const auto start = std::chrono::steady_clock::now();
  std::optional<ChildProcess> child =
      startWithOutput(writeEnd.get(), program, command, environment);
  writeEnd = UniqueFd();
  if (!child) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return std::nullopt;
  }
  const std::optional<ChildProcess::Exit> exit = child->waitForExit(kTimeout);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const std::string output = ReadToEnd(readEnd.get());
  if (!exit || exit->status != 0 || output != command.expectedOutput) {
    std::fprintf(stderr, "%s: exit %d, output \"%s\", expected \"%s\"\n%s", command.label,
                 exit ? exit->status : -1, output.c_str(), command.expectedOutput.c_str(),
                 child->lastErrorLines().c_str());
    return std::nullopt;
  }
  return Run{elapsed.count(), static_cast<double>(exit->peakKiB) / 1024};
}

void printReport(const Command& version, const Command& translate, int runs) {
  const double versionSeconds = median(version.seconds);
  const double translateSeconds = median(translate.seconds);
  const double ratio = translateSeconds / versionSeconds;
  std::printf(
      "\nThe command line as whole processes (PHRASE = %s): median of %d alternating runs "
      "each\n",
      kPhrase, runs);
  printRow("quillmere --version, launch to exit", formatted("%.2f ms", versionSeconds * 1e3));
  printRow("quillmere translate --engine offline PHRASE",
           formatted("%.2f ms", translateSeconds * 1e3));
  printRow("translate offline / --version", formatted("%.3f", ratio),
           verdict(formatted("%.3f", kGoalRatio), ratio <= kGoalRatio));
  printRow("quillmere --version, peak resident memory",
           formatted("%.1f MiB", median(version.peakMiB)));
  printRow("quillmere translate, peak resident memory",
           formatted("%.1f MiB", median(translate.peakMiB)));
}

struct Options {
  int runs = kDefaultRuns;
  bool verbose = false;
  std::string program = QUILLMERE_TOOL_PROGRAM;
};

std::optional<Options> parseOptions(int argc, char* argv[]) {
  Options options;
  if (!parseRunOptions(argc, argv, options.runs, options.verbose,
                       {{"--program", &options.program}})) {
    return std::nullopt;
  }
  return options;
}

int run(const Options& options) {
  // An empty configuration folder: the user's settings file plays no part.
  char configTemplate[] = "/tmp/quillmere-command-XXXXXX";
  if (::mkdtemp(configTemplate) == nullptr) {
    std::fprintf(stderr, "cannot make the configuration folder\n");
    return 1;
  }
  const std::string configHome = configTemplate;
  const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + configHome};

  Command version{"quillmere --version", {"--version"}, "quillmere " QUILLMERE_VERSION "\n"};
  Command translate{"quillmere translate --engine offline",
                    {"translate", "--engine", "offline", kPhrase},
                    "get user name\n"};
  const bool worked =
      alternateRuns(version, translate, options.runs, [&](Command& command, bool timed) {
        const std::optional<Run> run = runOnce(options.program, command, environment);
        if (!run) return false;
        if (!timed) return true;
        command.seconds.push_back(run->seconds);
        command.peakMiB.push_back(run->peakMiB);
        if (options.verbose) {
          std::printf("%-38s %7.2f ms  peak %5.1f MiB\n", command.label, run->seconds * 1e3,
                      run->peakMiB);
        }
        return true;
      });
  std::error_code ignored;
  std::filesystem::remove_all(configHome, ignored);
  if (!worked) return 1;
  printReport(version, translate, options.runs);
  return 0;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  const std::optional<quillmere::Options> options = quillmere::parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--runs N] [--verbose] [--program PROGRAM]\n", argv[0]);
    return 2;
  }
  return quillmere::run(*options);
}
