// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text.h"
#include "translate/engine.h"
#include "translate/source_text.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillmere {

// How many requests the service is sent, and how a refusal for the rate is retried.
struct LinePacing {
  std::chrono::milliseconds interval{1000};  // between the starts of two requests
  int retries = 5;  // of a request answered "54003", each after twice the wait before it
};

// What became of one line.
struct LineOutcome {
  bool translated = false;
  Text translation{};   // code page 936, one line: a line break the engine gave becomes a space
  std::string error{};  // UTF-8, when it failed
};

// Translates many phrases, one a line, with the settings' engine. The online service gets as
// many lines of one direction in a request as its query takes (an entry a line comes back),
// no faster than the pacing allows; the offline dictionary translates line by line. Under
// `auto` the dictionary stands in, line by line, for what the service did not translate, and
// after failing to reach the service it leaves it alone for 30 seconds.
class LineTranslator {
 public:
  explicit LineTranslator(TranslationSettings settings, LinePacing pacing = {});
  ~LineTranslator();
  LineTranslator(const LineTranslator&) = delete;
  LineTranslator& operator=(const LineTranslator&) = delete;

  // One outcome per line (without line breaks), in their order. A blank line is translated
  // into the empty text without asking anyone.
  std::vector<LineOutcome> translate(const std::vector<SourceText>& lines);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillmere
