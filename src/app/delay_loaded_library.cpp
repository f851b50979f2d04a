// SPDX-License-Identifier: MIT
#include "app/delay_loaded_library.h"

#include <dlfcn.h>

namespace quillmere {

// Every symbol is bound at once, so that no later call pays for it; the library's own symbols
// stay out of the global scope, where they could stand in for another library's.
DelayLoadedLibrary::DelayLoadedLibrary(const char* soname)
    : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    problem_ = reason != nullptr ? reason : std::string(soname) + " cannot be opened";
  }
}

void* DelayLoadedLibrary::address(const char* name) const {
  return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace quillmere
