// SPDX-License-Identifier: MIT
#pragma once

// The naming commands are the window's handlers (main_window.h); the styles they apply live
// apart from the window, for the command line too.
#include "app/naming_styles.h"
