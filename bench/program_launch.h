// SPDX-License-Identifier: MIT
#pragma once

#include "window_watch.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmere {

struct Launch {
  double seconds;           // from launch until the window shows
  double processorSeconds;  // spent on a processor by the program's threads until then
  double peakMiB;           // the peak resident memory of the whole run
};

// Starts `program` with the variables `environment` added, times it until `watch` sees its window
// on the screen, lets it finish what it does after showing (until it stays off the processor for
// a while) and ends it. nullopt, with the reason and the program's last messages on standard error
// under `label`, when it fails to start, to show or to settle, or ends on its own.
std::optional<Launch> launchUntilShown(const std::string& program, const char* label,
                                       WindowWatch& watch,
                                       const std::vector<std::string>& environment);

}  // namespace quillmere
