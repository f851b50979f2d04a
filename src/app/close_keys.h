// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>

namespace quillmere {

// The keys that close the window from any of its controls: Esc and Ctrl+Q. They close it even
// while a translation waits for the service.
QList<QKeySequence> CloseKeys();

}  // namespace quillmere
