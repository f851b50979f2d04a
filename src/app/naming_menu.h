// SPDX-License-Identifier: MIT
#pragma once

#include "app/naming_styles.h"

#include <QString>

#include <functional>

class QPlainTextEdit;

namespace quillmere {

// The title of the submenu that offers the styles beyond the five buttons.
QString MoreNamingStylesTitle();

// Gives `box` its standard context menu with the submenu "更多命名方式" added: one entry per
// further naming style, which calls `apply` with it.
void AddMoreNamingStyles(QPlainTextEdit* box, std::function<void(NamingStyle)> apply);

}  // namespace quillmere
