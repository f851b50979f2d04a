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

#include "child_process.h"
#include "loopback_server.h"
#include "window_watch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

constexpr int kDefaultRuns = 15;
constexpr double kGoalRatio = 1.15;
constexpr double kGoalExtraMiB = 4;
constexpr auto kWindowTimeout = 10s;
// The programs have finished starting once none of their threads has run for this long.
constexpr auto kQuiet = 150ms;
constexpr auto kIdleTimeout = 10s;

struct Launch {
  double seconds;           // from launch until the window shows
  double processorSeconds;  // spent on a processor by the program's threads until then
  double peakMiB;
};

struct Program {
  const char* label;
  std::string path;
  std::vector<Launch> launches;

  std::vector<double> figures(double Launch::*figure) const {
    std::vector<double> values;
    for (const Launch& launch : launches) values.push_back(launch.*figure);
    return values;
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::unique_ptr<WindowWatch> watchForPlatform() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool onX = platform != nullptr ? std::string_view(platform).starts_with("xcb")
                                       : std::getenv("DISPLAY") != nullptr;
  return onX ? WatchMappedOnX() : WatchFirstFrameOffscreen();
}

std::optional<Launch> launchOnce(const Program& program, WindowWatch& watch,
                                 const std::vector<std::string>& environment) {
  const auto started = std::chrono::steady_clock::now();
  std::optional<ChildProcess> child = ChildProcess::start(program.path, {}, environment);
  if (!child) {
    std::fprintf(stderr, "%s: cannot start %s\n", program.label, program.path.c_str());
    return std::nullopt;
  }
  if (!watch.waitForWindow(*child, kWindowTimeout)) {
    std::fprintf(stderr, "%s: no window within %lld s\n%s", program.label,
                 static_cast<long long>(kWindowTimeout.count()), child->lastErrorLines().c_str());
    return std::nullopt;
  }
  const std::chrono::duration<double> shown = std::chrono::steady_clock::now() - started;
  const std::optional<std::chrono::nanoseconds> processor = child->processorTime();
  if (!child->waitUntilIdle(kQuiet, kIdleTimeout)) {
    std::fprintf(stderr, "%s: did not settle after showing its window\n%s", program.label,
                 child->lastErrorLines().c_str());
    return std::nullopt;
  }
  const std::optional<long> peakKiB = child->terminate();
  if (!peakKiB) {
    std::fprintf(stderr, "%s: ended on its own\n%s", program.label,
                 child->lastErrorLines().c_str());
    return std::nullopt;
  }
  return Launch{shown.count(), processor ? std::chrono::duration<double>(*processor).count() : 0,
                static_cast<double>(*peakKiB) / 1024};
}

void printRow(std::string_view label, std::string_view value, std::string_view note = {}) {
  std::printf("  %-44s %10s%s%s\n", std::string(label).c_str(), std::string(value).c_str(),
              note.empty() ? "" : "   ", std::string(note).c_str());
}

std::string format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string verdict(std::string_view goal, bool met) {
  return "goal <= " + std::string(goal) + (met ? "  met" : "  NOT MET");
}

void printReport(const WindowWatch& watch, const Program& bare, const Program& tool, int runs) {
  const double bareSeconds = median(bare.figures(&Launch::seconds));
  const double toolSeconds = median(tool.figures(&Launch::seconds));
  const double bareMiB = median(bare.figures(&Launch::peakMiB));
  const double toolMiB = median(tool.figures(&Launch::peakMiB));
  const double ratio = toolSeconds / bareSeconds;
  std::printf("\nStart-up of whole processes: %s, median of %d alternating runs each\n",
              watch.moment().c_str(), runs);
  printRow("bare Qt program, launch until shown", format("%.1f ms", bareSeconds * 1e3));
  printRow("quillmere, launch until shown", format("%.1f ms", toolSeconds * 1e3));
  printRow("quillmere / bare program", format("%.3f", ratio),
           verdict(format("%.3f", kGoalRatio), ratio <= kGoalRatio));
  // Less sensitive to other load on the machine than the time until shown.
  printRow("bare Qt program, processor time until shown",
           format("%.1f ms", median(bare.figures(&Launch::processorSeconds)) * 1e3));
  printRow("quillmere, processor time until shown",
           format("%.1f ms", median(tool.figures(&Launch::processorSeconds)) * 1e3));
  printRow("bare Qt program, peak resident memory", format("%.1f MiB", bareMiB));
  printRow("quillmere, peak resident memory", format("%.1f MiB", toolMiB),
           verdict(format("%.1f MiB (bare + 4 MiB)", bareMiB + kGoalExtraMiB),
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
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--runs" && i + 1 < argc) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--tool" && i + 1 < argc) {
      options.tool = argv[++i];
    } else if (option == "--bare" && i + 1 < argc) {
      options.bare = argv[++i];
    } else {
      return std::nullopt;
    }
  }
  return options;
}

int run(const Options& options) {
  std::unique_ptr<WindowWatch> watch = watchForPlatform();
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
  bool failed = false;
  // One launch of each first, untimed, so that both find their files in the page cache.
  for (int round = -1; round < options.runs && !failed; ++round) {
    // Each round starts with the program that went second in the round before.
    Program* order[2] = {&bare, &tool};
    if (round % 2 != 0) std::swap(order[0], order[1]);
    for (Program* program : order) {
      const std::optional<Launch> launch = launchOnce(*program, *watch, environment);
      if (!launch) {
        failed = true;
        break;
      }
      if (round < 0) continue;
      program->launches.push_back(*launch);
      if (options.verbose) {
        std::printf("%-16s %6.1f ms  processor %6.1f ms  peak %5.1f MiB\n", program->label,
                    launch->seconds * 1e3, launch->processorSeconds * 1e3, launch->peakMiB);
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(configHome, ignored);
  if (failed) return 1;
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
