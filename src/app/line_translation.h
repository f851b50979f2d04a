// SPDX-License-Identifier: MIT
#pragma once

#include "app/command_line.h"

namespace quillmere {

// translate --lines: reads standard input (UTF-8) a line at a time and writes one line of
// standard output for each, in order, as soon as the lines read so far are translated. A line
// that fails leaves an empty line and is reported on standard error with its number. Returns
// 0, or 1 when a line failed or the output could not be written.
int TranslateLines(const CommandLine& commandLine);

}  // namespace quillmere
