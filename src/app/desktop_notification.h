// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace quillmere {

// Shows `summary` and `body` in a desktop notification (org.freedesktop.Notifications on the
// session bus), waiting a second at most for the service. Without a session bus or a service
// nothing is shown and nothing is said: the notification is a courtesy.
void ShowNotification(const QString& summary, const QString& body);

}  // namespace quillmere
