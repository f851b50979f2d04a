// SPDX-License-Identifier: MIT
#pragma once

#include "translate/translation_report.h"

#include <QString>

#include <string>

namespace quillmere {

// What the result box's tooltip says about the translation it shows: the engine that gave it
// and, when the service failed, why (the offline dictionary may have stood in). A cause that
// holds nothing readable gives the engine alone.
QString ReportToolTip(const TranslationReport& report);

// The line written to standard error for a translation that had something go wrong, ended by a
// line break; empty when nothing did.
std::string ReportLogLine(const TranslationReport& report);

}  // namespace quillmere
