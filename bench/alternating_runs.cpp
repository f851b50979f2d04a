// SPDX-License-Identifier: MIT
#include "alternating_runs.h"

#include <algorithm>
#include <cstdlib>

namespace quillmere {

// Walks argv from index 1, and an option that takes a value also consumes the next argument, so
// "--runs 5 --verbose" sets runs to 5 and verbose to true.
bool parseRunOptions(int argc, char* argv[], int& runs, bool& verbose,
                     std::initializer_list<ProgramOption> programs) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool valueFollows = i + 1 < argc;
    const auto named = std::find_if(programs.begin(), programs.end(),
                                    [option](const ProgramOption& p) { return p.name == option; });
    if (option == "--verbose") {
      verbose = true;
    } else if (option == "--runs" && valueFollows) {
      // atoi gives 0 for text that is not a number, so both "--runs abc" and "--runs 0" leave runs
      // at 1.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (named != programs.end() && valueFollows) {
      *named->program = argv[++i];
    } else {
      // An unknown argument, or a known option with nothing after it, stops parsing here, and
      // options read before it stay set.
      return false;
    }
  }
  return true;
}

}  // namespace quillmere
