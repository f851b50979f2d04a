// SPDX-License-Identifier: MIT
#include "translate/service_errors.h"

#include <array>
#include <utility>

namespace quillmere {
namespace {

// The error codes the service documents, with what each means for whoever runs this tool.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kKnownCodes = {{
    {"52001", "request timed out"},
    {"52002", "system error"},
    {"52003", "unauthorised user: the app id is wrong or not enabled"},
    {"54000", "a required field is empty"},
    {"54001", "the app id or secret key is wrong"},
    {"54003", "access frequency limited"},
    {"54004", "account balance insufficient"},
    {"54005", "long queries sent too often"},
    {"58000", "client IP not allowed"},
    {"58001", "language not supported"},
    {"58002", "service closed"},
    {"90107", "authentication failed"},
}};

constexpr std::size_t kMaxPartBytes = 200;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One line (control characters become spaces), cut to the bound at a character's start.
std::string oneBoundedLine(std::string_view text) {
  if (text.size() > kMaxPartBytes) {
    std::size_t end = kMaxPartBytes;
    while (end > 0 && isContinuationByte(text[end])) --end;
    text = text.substr(0, end);
  }
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

}  // namespace

std::string ServiceErrorCause(std::string_view code, std::string_view message) {
  for (const auto& [known, meaning] : kKnownCodes) {
    if (code == known) return std::string(known) + ": " + std::string(meaning);
  }
  return oneBoundedLine(code) + ": " + oneBoundedLine(message);
}

}  // namespace quillmere
