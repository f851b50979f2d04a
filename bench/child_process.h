// SPDX-License-Identifier: MIT
#pragma once

#include "unique_fd.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quillmere {

// A value of this process's /proc/self/status given in kB, such as "VmHWM", in MiB; nullopt when
// it is missing.
std::optional<double> statusMiB(std::string_view key);

// Everything that can still be read from `fd`, up to its end or its first error.
std::string ReadToEnd(int fd);

// A program started by a benchmark, with its standard error read through a pipe so that its
// messages neither clutter the report nor block it. Killed and reaped when dropped.
class ChildProcess {
 public:
  // Starts `program` with `arguments` (argv[1] on) in this process's environment, where each
  // "NAME=value" of `environment` is added or replaces the variable. nullopt when it cannot start.
  static std::optional<ChildProcess> start(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& environment);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The read end of the child's standard error, for poll().
  int errorFd() const { return errors_.get(); }

  // The whole lines the child wrote to standard error since the last call, without waiting;
  // every line read is also kept for allErrorLines().
  std::vector<std::string> readErrorLines();
  // Its last lines on standard error, to tell why it failed.
  std::string lastErrorLines() const;
  const std::vector<std::string>& allErrorLines() const { return allLines_; }

  // The time every thread of the child has spent on a processor so far; nullopt once it is gone.
  std::optional<std::chrono::nanoseconds> processorTime() const;

  // Waits until every thread of the child has stayed off the processor for `quiet`: its start-up
  // is over, including what it does after its window shows. False after `timeout`.
  bool waitUntilIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);

  struct Exit {
    int status;    // as exit() was given it
    long peakKiB;  // ru_maxrss
  };
  // Waits for the child to end on its own, reading its standard error meanwhile, and reaps it.
  // nullopt when it was ended by a signal, or when it does not end within `timeout`, when it is
  // killed.
  std::optional<Exit> waitForExit(std::chrono::milliseconds timeout);

  // Ends the child with SIGTERM and reaps it. Its peak resident memory in KiB (ru_maxrss, the
  // VmHWM it ended with), or nullopt when it had already died on its own.
  std::optional<long> terminate();

 private:
  ChildProcess(pid_t pid, UniqueFd errors) : pid_(pid), errors_(std::move(errors)) {}

  struct Reaped {
    int waitStatus;  // as wait4() reports it
    long peakKiB;    // ru_maxrss
  };
  // Waits for the child to end, reaps it and reads the last of its standard error. nullopt when
  // it could not be reaped.
  std::optional<Reaped> reap();

  pid_t pid_ = -1;
  UniqueFd errors_;
  std::string partialLine_;
  std::deque<std::string> lastLines_;
  std::vector<std::string> allLines_;
};

}  // namespace quillmere
