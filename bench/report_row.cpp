// SPDX-License-Identifier: MIT
#include "report_row.h"

#include <algorithm>
#include <cstdio>

namespace quillmere {

// Takes the values by copy, so sorting leaves the caller's vector as it was; {3,1,2} gives 2,
// {4,1,3,2} gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string formatted(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string verdict(std::string_view goal, bool met) {
  return "goal <= " + std::string(goal) + (met ? "  met" : "  NOT MET");
}

void printRow(std::string_view label, std::string_view value, std::string_view note) {
  // %-44s pads the label to 44 columns and %10s right-aligns the value in 10; longer texts push
  // the row wider.
  std::printf("  %-44s %10s%s%s\n", std::string(label).c_str(), std::string(value).c_str(),
              note.empty() ? "" : "   ", std::string(note).c_str());
}

}  // namespace quillmere
