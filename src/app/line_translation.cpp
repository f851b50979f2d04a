// SPDX-License-Identifier: MIT
#include "app/line_translation.h"

#include "platform/code_page.h"
#include "translate/line_batch.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace quillmere {
namespace {

// A longer line is not translated: it fails, and memory stays bounded whatever comes in.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
// Each read takes at most this many bytes into a stack buffer, so one read can hold several lines
// or only part of one; a longer line is built up across reads in pending_.
constexpr std::size_t kReadBytes = 64 * 1024;

// Writes exactly one output line per input line, whether the line succeeded, failed or was
// skipped, so output line N always answers input line N.
class LineWriter {
 public:
  explicit LineWriter(const CommandLine& commandLine) : style_(commandLine.style) {}

  void write(const LineOutcome& outcome) {
    ++number_;
    if (!outcome.translated) {
      fail(outcome.error);
      std::fputc('\n', stdout);
      return;
    }
    const Text shown = style_ && !outcome.translation.empty()
                           ? IdentifierInStyle(outcome.translation, *style_)
                           : outcome.translation;
    // The reader turned the UTF-8 input into GBK; the result is turned back into UTF-8 for output.
    std::string line = GbkToUtf8(shown);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }

  void fail(const std::string& error) {
    anyFailed_ = true;
    std::fprintf(stderr, "quillmere: line %zu: %s\n", number_, error.c_str());
  }

  void skip(const std::string& error) {
    ++number_;
    fail(error);
    std::fputc('\n', stdout);
  }

  bool anyFailed() const { return anyFailed_; }

 private:
  std::optional<NamingStyle> style_;
  std::size_t number_ = 0;
  bool anyFailed_ = false;
};

// Splits what standard input gives into lines, keeping an unfinished last line for the next
// read and dropping the bytes of a line that is too long.
class LineReader {
 public:
  // False at the end of the input; `lines` then holds an unterminated last line, if any.
  bool read(std::vector<SourceText>& lines, std::vector<bool>& tooLong) {
    char buffer[kReadBytes];
    ssize_t got;
    // A read cut short by a signal is retried instead of being taken as the end of the input.
    do {
      got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    // End of input (0) and a read error (<0) both stop reading. A last line without a newline, or
    // one that overflowed, is still handed on.
    if (got <= 0) {
      if (!pending_.empty() || overflowed_) add(lines, tooLong);
      return false;
    }
    std::string_view data(buffer, static_cast<std::size_t>(got));
    while (!data.empty()) {
      const std::size_t end = data.find('\n');
      const std::string_view piece = data.substr(0, end);
      // The limit is checked on the line gathered so far. For example, 70,000 bytes arriving as
      // 65,536 then 4,464 fit exactly at first, then overflow. From then on, bytes are dropped
      // until the newline.
      if (!overflowed_ && pending_.size() + piece.size() <= kMaxLineBytes) {
        pending_.append(piece);
      } else {
        overflowed_ = true;
        pending_.clear();
      }
      if (end == std::string_view::npos) break;
      add(lines, tooLong);
      data.remove_prefix(end + 1);
    }
    return true;
  }

 private:
  void add(std::vector<SourceText>& lines, std::vector<bool>& tooLong) {
    // Removes the carriage return of CRLF input. This happens after the length check, so the '\r'
    // counts towards the limit.
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    if (overflowed_) {
      // A placeholder keeps lines and tooLong index-aligned with the translator's outcomes.
      lines.emplace_back(Text());
    } else {
      lines.emplace_back(Utf8ToGbk(pending_), pending_);
    }
    tooLong.push_back(overflowed_);
    pending_.clear();
    overflowed_ = false;
  }

  std::string pending_;
  bool overflowed_ = false;
};

// Translates the whole batch from one read together, then writes it in order. The outcome for a
// too-long line is ignored. Flushing each batch makes its lines appear before the next read
// blocks.
void translateRead(LineTranslator& translator, const std::vector<SourceText>& lines,
                   const std::vector<bool>& tooLong, LineWriter& writer) {
  const std::vector<LineOutcome> outcomes = translator.translate(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (tooLong[i]) {
      writer.skip("the line is longer than 64 KiB");
    } else {
      writer.write(outcomes[i]);
    }
  }
  std::fflush(stdout);
}

}  // namespace

int TranslateLines(const CommandLine& commandLine) {
  const ResolvedSettings resolved = ResolveSettings(SettingsSources{
      commandLine.options, SettingsFromEnvironment(), SettingsFilePath(), CompiledInSettings()});
  ReportSettingsProblems(resolved);
  LineTranslator translator(
      resolved.settings,
      LinePacing{.interval = std::chrono::milliseconds(1000 / std::max(commandLine.rate, 1))});
  LineWriter writer(commandLine);
  LineReader reader;
  bool more = true;
  while (more) {
    std::vector<SourceText> lines;
    std::vector<bool> tooLong;
    // The final read returns false but may still carry a last line, so lines are translated before
    // the loop tests `more`.
    more = reader.read(lines, tooLong);
    if (!lines.empty()) translateRead(translator, lines, tooLong, writer);
  }
  const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  return writer.anyFailed() || !written ? 1 : 0;
}

}  // namespace quillmere
