// SPDX-License-Identifier: MIT
#pragma once

#include "app/command_line.h"

namespace quillmere {

// quillmere pick: translates the text selected in any program (or the clipboard's), puts the
// translation, or its identifier in the chosen style, on the clipboard, prints it and shows it
// in a desktop notification, then ends the process with status 0. Returns 1 when nothing was
// selected, the selection could not be read, the translation failed or the clipboard could not
// be taken; each is said on standard error and in a notification.
int Pick(const CommandLine& commandLine);

}  // namespace quillmere
