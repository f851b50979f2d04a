// SPDX-License-Identifier: MIT
#include "app/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace quillmere {
namespace {

// Longest wait for the service's reply, in milliseconds; the call blocks until then.
constexpr int kTimeoutMs = 1000;
constexpr int kShownForMs = 4000;

// Connecting to a session bus that is not there would make the bus library try to start one.
bool sessionBusAddressKnown() {
  // An explicit bus address, or else the per-user socket "bus" in a non-empty XDG_RUNTIME_DIR,
  // counts as a known bus.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

}  // namespace

void ShowNotification(const QString& summary, const QString& body) {
  if (!sessionBusAddressKnown()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // Notify's arguments in order: application name, replaces-id 0u (unsigned, so it a new
  // notification), icon name, summary, body, no actions, hints and the expiry in milliseconds.
  notify << QStringLiteral("Quillmere") << 0u << QStringLiteral("io.github.quillmere.Quillmere")
         << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"),
                         QStringLiteral("io.github.quillmere.Quillmere")}}
         << kShownForMs;
  // The reply, error or timeout is discarded, so a failure stays silent.
  bus.call(notify, QDBus::Block, kTimeoutMs);
}

}  // namespace quillmere
