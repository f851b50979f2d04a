// SPDX-License-Identifier: MIT
#include "ratio_report.h"

#include <algorithm>
#include <cstdio>

namespace quillmere {
namespace {

// Joins the function name and its arguments with '/', so BM_TranslateText with entries:100 gives
// BM_TranslateText/entries:100, the key that FigureRow and RatioRow look up; a benchmark without
// arguments keeps its bare function name.
std::string benchmarkName(const benchmark::BenchmarkReporter::Run& run) {
  const benchmark::BenchmarkName& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

std::string formatSeconds(double seconds) {
  struct Unit {
    double scale;
    const char* symbol;
  };
  static constexpr Unit kUnits[] = {{1e9, "ns"}, {1e6, "us"}, {1e3, "ms"}, {1, "s"}};
  // The largest unit that keeps the number at 1 or above.
  const Unit* unit = &kUnits[0];
  // Walks from nanoseconds up to seconds and keeps the last unit that still reaches 1, e.g. 0.0025
  // s: 2.5e6 ns, 2500 us and 2.5 ms reach 1 but 0.0025 s does not, so it prints 2.5 ms; below 1 ns
  // the nanosecond unit stays.
  for (const Unit& candidate : kUnits) {
    if (seconds * candidate.scale >= 1) unit = &candidate;
  }
  char text[32];
  // %.4g keeps four significant digits, so 1234.56 us prints as 1235 us.
  std::snprintf(text, sizeof text, "%.4g %s", seconds * unit->scale, unit->symbol);
  return text;
}

std::string formatRatio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ratio);
  return text;
}

std::string verdict(std::string_view goalText, bool met) {
  return "goal <= " + std::string(goalText) + (met ? "  met" : "  NOT MET");
}

// The longest label among the rows, so every value starts in one column; 0 for no rows.
template <typename Row>
std::size_t labelWidth(std::span<const Row> rows) {
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.label.size());
  return width;
}

void printRow(std::ostream& out, std::size_t width, std::string_view label, std::string_view value,
              std::string_view note) {
  // Pads to the width plus two spaces, e.g. width 10 and a 7-character label give 5 spaces; width
  // must be at least the label's size, which labelWidth over the same rows ensures.
  out << "  " << label << std::string(width - label.size() + 2, ' ') << value;
  if (!note.empty()) out << "   " << note;
  out << '\n';
}

std::string missing(std::string_view benchmark) {
  return "n/a (" + std::string(benchmark) + " did not run)";
}

}  // namespace

// Prints as the console reporter does, then records seconds per iteration for each run that
// counts; failed runs and runs without iterations are left out, so they show as n/a rather than as
// zero.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  benchmark::ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations <= 0) continue;
    // Repetitions of a repeated benchmark also arrive as RT_Iteration runs; requiring repetitions
    // <= 1 keeps them out, so only the median aggregate of time is stored for those.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                        run.aggregate_unit == benchmark::kTime;
    if (single || median) {
      // Accumulated real time divided by iterations, e.g. 0.5 s over 1000 iterations is 0.5 ms; a
      // later run under the same name overwrites the earlier value.
      medians_[benchmarkName(run)] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }
}

std::optional<double> RatioReporter::medianSeconds(std::string_view benchmark) const {
  // medians_ compares with std::less<>, so find takes the string_view without building a
  // std::string.
  const auto found = medians_.find(benchmark);
  if (found == medians_.end()) return std::nullopt;
  return found->second;
}

void RatioReporter::printFigures(std::span<const FigureRow> rows) const {
  std::ostream& out = GetOutputStream();
  const std::size_t width = labelWidth(rows);
  out << "\nFigures (median real time per iteration)\n";
  for (const FigureRow& row : rows) {
    const std::optional<double> seconds = medianSeconds(row.benchmark);
    if (!seconds) {
      printRow(out, width, row.label, missing(row.benchmark), "");
      continue;
    }
    // The verdict uses <=, so a figure equal to its goal counts as met; rows without a goal get no
    // note.
    const std::string note =
        row.goalSeconds ? verdict(formatSeconds(*row.goalSeconds), *seconds <= *row.goalSeconds)
                        : "";
    printRow(out, width, row.label, formatSeconds(*seconds), note);
  }
}

void RatioReporter::printRatios(std::span<const RatioRow> rows) const {
  std::ostream& out = GetOutputStream();
  const std::size_t width = labelWidth(rows);
  out << "\nRatios (of the medians above, same run)\n";
  for (const RatioRow& row : rows) {
    const std::optional<double> numerator = medianSeconds(row.numerator);
    const std::optional<double> denominator = medianSeconds(row.denominator);
    // A zero or negative denominator is reported like a missing benchmark; the denominator is
    // named only when the numerator was found, so with both missing the numerator is named.
    if (!numerator || !denominator || *denominator <= 0) {
      printRow(out, width, row.label, missing(numerator ? row.denominator : row.numerator), "");
      continue;
    }
    // e.g. 3 ms over 2 ms prints 1.500.
    const double ratio = *numerator / *denominator;
    const std::string note = row.goal ? verdict(formatRatio(*row.goal), ratio <= *row.goal) : "";
    printRow(out, width, row.label, formatRatio(ratio), note);
  }
  // printRow ends lines with '\n' without flushing, so the buffered rows of the tables are pushed
  // out here.
  out << std::flush;
}

}  // namespace quillmere
