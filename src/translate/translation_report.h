// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace quillmere {

// Which engine gave a translation.
enum class AnsweredBy { kNone, kService, kOffline, kCache };

// What a translation tells the window beyond its result: which engine answered and, when
// something went wrong, why, in plain words (UTF-8) for a tooltip and standard error. The cause
// is kept when the offline engine answers in place of a failing service. Never holds the
// secret key.
struct TranslationReport {
  AnsweredBy answeredBy = AnsweredBy::kNone;
  std::string cause;
};

}  // namespace quillmere
