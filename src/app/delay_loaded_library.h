// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace quillmere {

// A shared library that the program opens the first time one of its functions is called instead
// of when the program starts, so that the window shows without waiting for it. The library is
// looked up by `soname` as the dynamic linker would, and stays loaded for the life of the
// process. Not a handle when it cannot be opened; problem() then says why.
class DelayLoadedLibrary {
 public:
  explicit DelayLoadedLibrary(const char* soname);
  DelayLoadedLibrary(const DelayLoadedLibrary&) = delete;
  DelayLoadedLibrary& operator=(const DelayLoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The dynamic linker's reason (dlerror()) when the library could not be opened, else empty.
  const std::string& problem() const { return problem_; }

  // Sets `function` to the library's function `name`, declared by the library's own header as
  // `function`'s type; false, with `function` null, when it is missing.
  template <typename Function>
  bool find(const char* name, Function*& function) const {
    function = reinterpret_cast<Function*>(address(name));
    return function != nullptr;
  }

 private:
  void* address(const char* name) const;

  void* handle_;
  std::string problem_;
};

}  // namespace quillmere
