// SPDX-License-Identifier: MIT
#include "http/request_object.h"

namespace quillmere {

// handle_ is null when newEasyHandle fails; isEmpty then reports true and handle() gives nullptr.
RequestObject::RequestObject() : handle_(newEasyHandle()) {}

bool RequestObject::isEmpty() const { return handle_ == nullptr; }

void RequestObject::release() { handle_.reset(); }

CURL* RequestObject::handle() const { return handle_.get(); }

}  // namespace quillmere
