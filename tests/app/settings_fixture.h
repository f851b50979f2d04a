// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillmere::test {

// A secret key that no message may ever hold.
inline constexpr char kSecretMarker[] = "Sk9-marker-never-shown-7Qz";

// Writes `contents` to `path`, creating its folder.
void WriteFile(const QString& path, const QByteArray& contents);
// The file's permission bits.
int FileMode(const QString& path);

// Sets an environment variable (unsets it for nullptr) for the life of this object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> previous_;
};

}  // namespace quillmere::test
