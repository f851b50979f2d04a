// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace quillmere::test {

struct ProgramOutcome {
  int status = -1;  // -1: it crashed or did not end within a minute
  std::string out;
  std::string err;
};

// The built program with `arguments`, in `environment`, fed `input` on standard input. The event
// loop keeps running meanwhile, for a test that serves the program over D-Bus.
ProgramOutcome RunProgram(const QStringList& arguments, const QProcessEnvironment& environment,
                          const QByteArray& input = {});

// The test's environment without the settings, display and bus variables, with a settings folder
// `configHome`.
QProcessEnvironment PlainEnvironment(const QString& configHome);

}  // namespace quillmere::test
