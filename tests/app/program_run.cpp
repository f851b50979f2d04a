// SPDX-License-Identifier: MIT
#include "program_run.h"

#include <QProcess>
#include <QTest>

namespace quillmere::test {

// QUILLMERE_EXECUTABLE is the built program. If it cannot start, the default outcome is returned:
// status -1 and no output.
ProgramOutcome RunProgram(const QStringList& arguments, const QProcessEnvironment& environment,
                          const QByteArray& input) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QUILLMERE_EXECUTABLE, arguments);
  if (!process.waitForStarted()) return {};
  process.write(input);
  process.closeWriteChannel();
  // qWaitFor keeps processing events while it waits, unlike waitForFinished. After sixty seconds
  // the program is killed and the default outcome returned.
  if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  // A crash gives -1, matching the status field's meaning.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

QProcessEnvironment PlainEnvironment(const QString& configHome) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removes the settings, display and bus variables so the caller's own setup cannot reach the
  // program.
  for (const char* name :
       {"QUILLMERE_ENGINE", "QUILLMERE_ENDPOINT", "QUILLMERE_APP_ID", "QUILLMERE_SECRET_KEY",
        "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
    environment.remove(name);
  }
  // The settings folder the program reads and writes becomes `configHome`.
  environment.insert("XDG_CONFIG_HOME", configHome);
  return environment;
}

}  // namespace quillmere::test
