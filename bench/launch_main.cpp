// SPDX-License-Identifier: MIT
// Start-up as the user meets it: the real program and a bare Qt program with the same twelve
// widgets and fonts, each launched as a process of its own, alternately, timed from launch until
// its window is on the screen, then left to finish what it does after showing and ended. Prints
// the medians, their ratio and each one's peak resident memory beside the goals.
//
// The platform is the one the programs would use: QT_QPA_PLATFORM when set, else X when DISPLAY
// is set, else offscreen.
//
//   quillmere_launch [--runs N] [--verbose] [--tool PROGRAM] [--bare PROGRAM]
//
// --verbose prints every launch; --tool and --bare put other programs in the two places.

#include "alternating_runs.h"
#include "loopback_server.h"
#include "program_launch.h"
#include "report_row.h"
#include "window_watch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {
namespace {

constexpr int kDefaultRuns = 25;
constexpr double kGoalRatio = 1.15;
constexpr double kGoalExtraMiB = 4;

struct Program {
  const char* label;
  std::string path;
  std::vector<Launch> launches;

  double median(double Launch::*figure) const {
    std::vector<double> values;
    for (const Launch& launch : launches) values.push_back(launch.*figure);
    return quillmere::median(values);
  }
};

void printReport(const WindowWatch& watch, const Program& bare, const Program& tool, int runs) {
  const double bareSeconds = bare.median(&Launch::seconds);
  const double toolSeconds = tool.median(&Launch::seconds);
  const double bareMiB = bare.median(&Launch::peakMiB);
  const double toolMiB = tool.median(&Launch::peakMiB);
  const double ratio = toolSeconds / bareSeconds;
  std::printf("\nStart-up of whole processes: %s, median of %d alternating runs each\n",
              watch.moment().c_str(), runs);
  printRow("bare Qt program, launch until shown", formatted("%.1f ms", bareSeconds * 1e3));
  printRow("quillmere, launch until shown", formatted("%.1f ms", toolSeconds * 1e3));
  printRow("quillmere / bare program", formatted("%.3f", ratio),
           verdict(formatted("%.3f", kGoalRatio), ratio <= kGoalRatio));
  // Less sensitive than the time until shown to other work on the machine.
  printRow("bare Qt program, processor time until shown",
           formatted("%.1f ms", bare.median(&Launch::processorSeconds) * 1e3));
  printRow("quillmere, processor time until shown",
           formatted("%.1f ms", tool.median(&Launch::processorSeconds) * 1e3));
  printRow("bare Qt program, peak resident memory", formatted("%.1f MiB", bareMiB));
  printRow("quillmere, peak resident memory", formatted("%.1f MiB", toolMiB),
           verdict(formatted("%.1f MiB (bare + 4 MiB)", bareMiB + kGoalExtraMiB),
                   toolMiB <= bareMiB + kGoalExtraMiB));
}

struct Options {
  int runs = kDefaultRuns;
  bool verbose = false;
  std::string tool = QUILLMERE_TOOL_PROGRAM;
  std::string bare = QUILLMERE_BARE_PROGRAM;
};

std::optional<Options> parseOptions(int argc, char* argv[]) {
  Options options;
  if (!parseRunOptions(argc, argv, options.runs, options.verbose,
                       {{"--tool", &options.tool}, {"--bare", &options.bare}})) {
    return std::nullopt;
  }
  return options;
}

int run(const Options& options) {
  std::unique_ptr<WindowWatch> watch = WatchForPlatform();
  if (!watch) {
    std::fprintf(stderr, "cannot reach the X server at DISPLAY\n");
    return 1;
  }
  // The tool finds its settings in an empty configuration folder and its service on loopback,
  // so that whatever it does after showing its window stays on this machine.
  const auto server = LoopbackServer::start();
  char configTemplate[] = "/tmp/quillmere-launch-XXXXXX";
  if (!server || ::mkdtemp(configTemplate) == nullptr) {
    std::fprintf(stderr, "cannot set up the loopback server or the configuration folder\n");
    return 1;
  }
  const std::string configHome = configTemplate;
  std::vector<std::string> environment = watch->environment();
  environment.push_back("XDG_CONFIG_HOME=" + configHome);
  environment.push_back("QUILLMERE_ENDPOINT=" + server->url());

  Program bare{"bare Qt program", options.bare, {}};
  Program tool{"quillmere", options.tool, {}};
  const bool worked = alternateRuns(bare, tool, options.runs, [&](Program& program, bool timed) {
    const std::optional<Launch> launch =
        launchUntilShown(program.path, program.label, *watch, environment);
    if (!launch) return false;
    if (!timed) return true;
    program.launches.push_back(*launch);
    if (options.verbose) {
      std::printf("%-16s %6.1f ms  processor %6.1f ms  peak %5.1f MiB\n", program.label,
                  launch->seconds * 1e3, launch->processorSeconds * 1e3, launch->peakMiB);
    }
    return true;
  });
  std::error_code ignored;
  std::filesystem::remove_all(configHome, ignored);
  if (!worked) return 1;
  printReport(*watch, bare, tool, options.runs);
  return 0;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  const std::optional<quillmere::Options> options = quillmere::parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--runs N] [--verbose] [--tool PROGRAM] [--bare PROGRAM]\n",
                 argv[0]);
    return 2;
  }
  return quillmere::run(*options);
}
