// SPDX-License-Identifier: MIT
#include "app/close_keys.h"

namespace quillmere {

QList<QKeySequence> CloseKeys() {
  return {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Q)};
}

}  // namespace quillmere
