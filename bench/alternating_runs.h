// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere {

// A command-line option that names a program to run: "--tool PROGRAM", say.
struct ProgramOption {
  std::string_view name;
  std::string* program;
};

// Reads "--runs N" (at least 1), "--verbose" and each of `programs` from the command line into
// the variables given; false on any other argument.
bool parseRunOptions(int argc, char* argv[], int& runs, bool& verbose,
                     std::initializer_list<ProgramOption> programs);

// Measures two subjects in turn: one round of a run of each first, untimed, so that both find
// their files in the page cache, then `runs` rounds, each starting with the subject that went
// second in the round before. `measure(subject, timed)` makes one run and says whether it
// worked; the first that does not ends them all, and makes this false.
template <typename Subject, typename Measure>
bool alternateRuns(Subject& first, Subject& second, int runs, Measure measure) {
  for (int round = -1; round < runs; ++round) {
    Subject* order[2] = {&first, &second};
    if (round % 2 != 0) std::swap(order[0], order[1]);
    for (Subject* subject : order) {
      if (!measure(*subject, round >= 0)) return false;
    }
  }
  return true;
}

}  // namespace quillmere
