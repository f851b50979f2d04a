// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// The cause of a service error for a person to read (UTF-8): "<code>: <what it means>" for the
// codes the service documents, "<code>: <the service's own message>" for any other. Both parts
// come from the answer, which may be hostile: the result is one line of bounded length.
std::string ServiceErrorCause(std::string_view code, std::string_view message);

}  // namespace quillmere
