// SPDX-License-Identifier: MIT
#include "program_launch.h"

#include <chrono>
#include <cstdio>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// How long the child may take to show a window before the launch counts as failed.
constexpr auto kWindowTimeout = 10s;
// A program has finished starting once none of its threads has run for this long.
constexpr auto kQuiet = 150ms;
// The most time given for the quiet stretch of kQuiet to occur.
constexpr auto kIdleTimeout = 10s;

double seconds(std::chrono::nanoseconds duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

// The time to show is taken from just before the process starts until the watch sees its window; a
// process that then keeps working, ends, or ends on its own before it is terminated gives nullopt
// instead of figures.
std::optional<Launch> launchUntilShown(const std::string& program, const char* label,
                                       WindowWatch& watch,
                                       const std::vector<std::string>& environment) {
  const auto started = std::chrono::steady_clock::now();
  std::optional<ChildProcess> child = ChildProcess::start(program, {}, environment);
  if (!child) {
    std::fprintf(stderr, "%s: cannot start %s\n", label, program.c_str());
    return std::nullopt;
  }
  if (!watch.waitForWindow(*child, kWindowTimeout)) {
    std::fprintf(stderr, "%s: no window within %lld s\n%s", label,
                 static_cast<long long>(kWindowTimeout.count()), child->lastErrorLines().c_str());
    return std::nullopt;
  }
  const auto shown = std::chrono::steady_clock::now() - started;
  // Processor time is read when the window shows, not after the quiet stretch, and counts as 0
  // when it cannot be read.
  const std::optional<std::chrono::nanoseconds> processor = child->processorTime();
  if (!child->waitUntilIdle(kQuiet, kIdleTimeout)) {
    const std::optional<ChildProcess::Exit> exit = child->waitForExit(std::chrono::seconds(0));
    std::fprintf(stderr, "%s: %s after showing its window\n%s", label,
                 exit ? "ended" : "still busy or killed", child->lastErrorLines().c_str());
    return std::nullopt;
  }
  const std::optional<long> peakKiB = child->terminate();
  if (!peakKiB) {
    std::fprintf(stderr, "%s: ended on its own\n%s", label, child->lastErrorLines().c_str());
    return std::nullopt;
  }
  // The peak comes in KiB and is turned into MiB, such as 36864 KiB into 36 MiB.
  return Launch{seconds(shown), processor ? seconds(*processor) : 0,
                static_cast<double>(*peakKiB) / 1024};
}

}  // namespace quillmere
