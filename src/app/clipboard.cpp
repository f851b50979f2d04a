// SPDX-License-Identifier: MIT
#include "app/clipboard.h"

#include "app/widget_text.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillmere {

void SetClipboardText(const Text& text) {
  // QGuiApplication::clipboard() needs a running application; without one the text is dropped.
  if (QGuiApplication::instance() == nullptr) return;
  // TextToWidget converts the program's text to the QString that the clipboard takes.
  QGuiApplication::clipboard()->setText(TextToWidget(text), QClipboard::Clipboard);
}

}  // namespace quillmere
