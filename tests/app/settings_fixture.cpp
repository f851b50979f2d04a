// SPDX-License-Identifier: MIT
#include "settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillmere::test {

// ASSERT macros return from this void function on failure, so a folder that cannot be made stops
// before the open, and the size check catches a short write.
void WriteFile(const QString& path, const QByteArray& contents) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(contents), contents.size());
}

// Gives -1 when stat fails, for instance on a missing path; otherwise the low twelve mode bits, so
// a result compares directly with octal modes such as 0600.
int FileMode(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return -1;
  return static_cast<int>(status.st_mode & 07777);
}

// The old value is kept only when the variable was set, so the destructor can tell "was unset"
// from "was set to empty".
ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
  if (value != nullptr) {
    qputenv(name, value);
  } else {
    qunsetenv(name);
  }
}

// Puts back the saved value, or unsets the variable if it had none before.
ScopedVariable::~ScopedVariable() {
  if (previous_) {
    qputenv(name_, *previous_);
  } else {
    qunsetenv(name_);
  }
}

}  // namespace quillmere::test
