// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// POSIX requires the program to declare the environment array itself; mergedEnvironment walks it
// up to its null entry.
extern char** environ;

namespace quillmere {
namespace {

// How many of the child's latest standard-error lines lastErrorLines can show; older ones drop
// from the front.
constexpr std::size_t kKeptLines = 20;
// Sleep between samples in waitUntilIdle, which also limits how finely the quiet period is
// measured.
constexpr std::chrono::milliseconds kIdlePollInterval{10};

// "PATH=/bin" gives "PATH"; an entry with no '=' is all name, because find returns npos and substr
// takes the whole string.
std::string_view variableName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with `changes` ("NAME=value") added or replacing variables.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = variableName(*entry);
    bool replaced = false;
    // An inherited variable is dropped when any change names it, so the change appended below
    // replaces it rather than sitting beside it.
    for (const std::string& change : changes) replaced = replaced || variableName(change) == name;
    if (!replaced) merged.emplace_back(*entry);
  }
  // The changes go last, in the order given.
  merged.insert(merged.end(), changes.begin(), changes.end());
  return merged;
}

// Builds the null-terminated char* array posix_spawn needs; the pointers point into `strings`,
// which must outlive it unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Nanoseconds that every thread of `pid` has spent on a processor so far (the first field of
// each thread's schedstat); nullopt once the process is gone.
std::optional<std::uint64_t> processorNanoseconds(pid_t pid) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::uint64_t total = 0;
  // With the error-code form, a task folder that cannot be opened (the process is gone) makes the
  // loop run zero times and sets `error`. A thread whose schedstat cannot be read adds nothing.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    std::uint64_t onProcessor = 0;
    if (schedstat >> onProcessor) total += onProcessor;
  }
  if (error) return std::nullopt;
  return total;
}

// True when the child has ended (or cannot be waited for), leaving it to be reaped.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  // WNOHANG returns at once, with si_pid left 0 while the child runs, and WNOWAIT leaves an ended
  // child waitable, so reap() can still collect its status and rusage. A failing waitid counts as
  // ended.
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return true;
  }
  return info.si_pid == pid;
}

}  // namespace

std::string ReadToEnd(int fd) {
  std::string text;
  char chunk[4096];
  // Reads until read returns 0 at end of file, retrying on EINTR; any other error stops with what
  // was read so far. It blocks while any writer still holds the other end.
  for (ssize_t received; (received = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (received < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(chunk, static_cast<std::size_t>(received));
  }
  return text;
}

std::optional<double> statusMiB(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The key must be followed directly by ':'. For example, "VmHWM:   20480 kB" gives stod("
    // 20480 kB"), which skips the blanks and stops at the space, so 20480 / 1024 = 20 MiB.
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      return std::stod(line.substr(key.size() + 1)) / 1024;
    }
  }
  return std::nullopt;
}

std::optional<ChildProcess> ChildProcess::start(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& environment) {
  int errorPipe[2];
  // Close-on-exec keeps both ends out of the child; its only copy is the standard error that the
  // dup2 action gives it.
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd readEnd(errorPipe[0]);
  const UniqueFd writeEnd(errorPipe[1]);
  // Non-blocking, so readErrorLines can drain whatever is waiting and return as soon as the pipe
  // is empty.
  if (::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0) return std::nullopt;

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);

  // argv[0] is the program path as given.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = mergedEnvironment(environment);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> envpPointers = pointersTo(envp);
  pid_t pid = -1;
  // posix_spawn takes `program` as a path and does not search PATH for it.
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                                   envpPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  // writeEnd closes as this returns, so the child is left as the only writer and the read end
  // reports hang-up once the child's copy is closed.
  return ChildProcess(pid, std::move(readEnd));
}

// Leaves the source's pid_ at -1, so its destructor neither kills nor waits.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      errors_(std::move(other.errors_)),
      partialLine_(std::move(other.partialLine_)),
      lastLines_(std::move(other.lastLines_)),
      allLines_(std::move(other.allLines_)) {}

// A child that is still unreaped is killed and waited for, so no zombie is left. pid_ is -1 after
// reap() or a move.
ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // Retries waitpid only when a signal interrupted it.
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Drains the pipe until read reports no data (EAGAIN) or end of file. It then splits off whole
// lines and leaves a trailing fragment for the next call: "a\nb\nc" yields "a" and "b" and keeps
// "c".
std::vector<std::string> ChildProcess::readErrorLines() {
  std::vector<std::string> lines;
  char chunk[4096];
  for (;;) {
    const ssize_t received = ::read(errors_.get(), chunk, sizeof chunk);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) break;
    partialLine_.append(chunk, static_cast<std::size_t>(received));
  }
  std::size_t start = 0;
  for (std::size_t end; (end = partialLine_.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(partialLine_.substr(start, end - start));
    lastLines_.push_back(lines.back());
    allLines_.push_back(lines.back());
    // lastLines_ is capped at kKeptLines, while allLines_ keeps every line.
    if (lastLines_.size() > kKeptLines) lastLines_.pop_front();
  }
  partialLine_.erase(0, start);
  return lines;
}

std::string ChildProcess::lastErrorLines() const {
  std::string text;
  // Each line is indented four spaces and ends in a newline, so the block can follow a one-line
  // message on standard error.
  for (const std::string& line : lastLines_) text += "    " + line + "\n";
  return text;
}

// Samples the child's processor time every kIdlePollInterval, and any change restarts the quiet
// clock. With a 500 ms quiet period, about fifty unchanged samples in a row are needed.
bool ChildProcess::waitUntilIdle(std::chrono::milliseconds quiet,
                                 std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::optional<std::uint64_t> last = processorNanoseconds(pid_);
  Clock::time_point lastChange = Clock::now();
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(kIdlePollInterval);
    // Draining standard error each round keeps a chatty child from stalling on a full pipe.
    readErrorLines();
    // A child that has ended never counts as idle.
    if (hasEnded(pid_)) return false;
    const std::optional<std::uint64_t> now = processorNanoseconds(pid_);
    if (!now) return false;
    if (now != last) {
      last = now;
      lastChange = Clock::now();
    } else if (Clock::now() - lastChange >= quiet) {
      return true;
    }
  }
  return false;
}

std::optional<std::chrono::nanoseconds> ChildProcess::processorTime() const {
  const std::optional<std::uint64_t> nanoseconds = processorNanoseconds(pid_);
  if (!nanoseconds) return std::nullopt;
  return std::chrono::nanoseconds(*nanoseconds);
}

// Polls the pipe with the time left, rounded up so that a remainder under a millisecond still
// waits 1 ms rather than 0. The loop ends at the deadline (after SIGKILL), on a poll error, or on
// hang-up once all data has been read.
std::optional<ChildProcess::Exit> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  // The child's end closes the pipe; until then its messages are read as they come.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd errors{errors_.get(), POLLIN, 0};
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid_, SIGKILL);
      break;
    }
    if (::poll(&errors, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    readErrorLines();
    // POLLHUP without POLLIN means every writer has closed and nothing is left to read; with
    // POLLIN, data remains and the loop goes round again.
    if ((errors.revents & POLLHUP) && !(errors.revents & POLLIN)) break;
  }
  const std::optional<Reaped> reaped = reap();
  // A child ended by a signal, including the SIGKILL sent at the deadline, gives nullopt.
  if (!reaped || !WIFEXITED(reaped->waitStatus)) return std::nullopt;
  return Exit{WEXITSTATUS(reaped->waitStatus), reaped->peakKiB};
}

std::optional<long> ChildProcess::terminate() {
  if (pid_ <= 0) return std::nullopt;
  // Checking first separates a child that died on its own from one that SIGTERM ends here.
  const bool endedOnItsOwn = hasEnded(pid_);
  if (!endedOnItsOwn) ::kill(pid_, SIGTERM);
  const std::optional<Reaped> reaped = reap();
  // The child is reaped in both cases, but its peak is returned only when SIGTERM ended it.
  if (!reaped || endedOnItsOwn) return std::nullopt;
  return reaped->peakKiB;
}

// Blocks until the child ends. pid_ becomes -1 even when wait4 fails, so the destructor never
// kills or waits again.
std::optional<ChildProcess::Reaped> ChildProcess::reap() {
  int status = 0;
  rusage usage{};
  pid_t reaped;
  while ((reaped = ::wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // This last read picks up what the child wrote just before it ended.
  readErrorLines();
  if (reaped <= 0) return std::nullopt;
  // On Linux, ru_maxrss is in kilobytes.
  return Reaped{status, usage.ru_maxrss};
}

}  // namespace quillmere
