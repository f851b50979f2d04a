// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The middle value, or the mean of the two middle ones; 0 for none.
double median(std::vector<double> values);

// `value` printed with a printf `pattern` such as "%.1f ms".
std::string formatted(const char* pattern, double value);

// "goal <= <goal>  met", or "... NOT MET".
std::string verdict(std::string_view goal, bool met);

// One line of a report: the label, the value right-aligned, and a note such as a verdict.
void printRow(std::string_view label, std::string_view value, std::string_view note = {});

}  // namespace quillmere
