// SPDX-License-Identifier: MIT
#include "app/naming_menu.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <utility>

namespace quillmere {
namespace {

// Builds an entry as the Chinese name, two spaces, then the known form, for example "常量
// CONSTANT_CASE". Each part is converted from UTF-8 with its explicit length.
QString entryText(const NamingStyleInfo& info) {
  return QString::fromUtf8(info.chinese.data(), static_cast<qsizetype>(info.chinese.size())) +
         QStringLiteral("  ") +
         QString::fromUtf8(info.known.data(), static_cast<qsizetype>(info.known.size()));
}

}  // namespace

QString MoreNamingStylesTitle() { return QStringLiteral("更多命名方式"); }

void AddMoreNamingStyles(QPlainTextEdit* box, std::function<void(NamingStyle)> apply) {
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  // The standard menu is rebuilt on every request, and each menu deletes itself when closed.
  QObject::connect(box, &QWidget::customContextMenuRequested, box,
                   [box, apply = std::move(apply)](const QPoint& position) {
                     QMenu* menu = box->createStandardContextMenu(position);
                     menu->setAttribute(Qt::WA_DeleteOnClose);
                     menu->addSeparator();
                     QMenu* more = menu->addMenu(MoreNamingStylesTitle());
                     for (const NamingStyleInfo& info : NamingStyles()) {
                       // Only styles after kUpper are listed, since the buttons already offer the
                       // others.
                       if (IsButtonStyle(info.style)) continue;
                       const NamingStyle style = info.style;
                       more->addAction(entryText(info), box, [apply, style] { apply(style); });
                     }
                     // For a scroll area like this box, the requested position is in the
                     // viewport's coordinates, so it is mapped from the viewport.
                     menu->popup(box->viewport()->mapToGlobal(position));
                   });
}

}  // namespace quillmere
