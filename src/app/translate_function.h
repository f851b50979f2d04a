// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"
#include "translate/source_text.h"
#include "translate/translation_report.h"

#include <functional>

namespace quillmere {

// The translation routine the window calls, with the source box's text in code page 936 and in
// UTF-8. True on success with `translation` set (or, for an answer the service gives without a
// result, left as the caller had it); false with `errorText` set. `report` receives which engine
// answered and the cause of a failure.
using TranslateFunction = std::function<bool(const SourceText& source, Text& translation,
                                             Text& errorText, TranslationReport& report)>;

}  // namespace quillmere
