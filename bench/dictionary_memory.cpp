// SPDX-License-Identifier: MIT
// The offline engine's memory: how far this process's peak resident memory rises when the
// compiled index is opened, when it has translated what a session might type, and when it has
// then translated every phrase of the glossary in both directions, far more different words than
// a session types. The index is memory-mapped and
// read only where lookups land, so the growth stays well below the index's size. Also prints the
// index's size on disk. A process of its own, so that nothing else is counted.

#include "child_process.h"
#include "dictionary/dictionary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {
namespace {

constexpr double kGrowthGoalMiB = 8;
constexpr double kSizeGoalMiB = 30;

// What a user might type in a session, in both languages.
constexpr std::string_view kSession[] = {
    "获取用户名", "删除订单",    "文件路径",   "是否可见",     "最大重试次数",
    "当前页码",   "发送邮件",    "上传图片",   "数据库连接池", "错误信息",
    "user name",  "get orders",  "is enabled", "file path",    "max length",
    "send email", "load config", "page size",  "thread pool",  "error code",
};

// Each side of every glossary line, read before measuring starts.
std::vector<std::string> glossaryPhrases() {
  std::vector<std::string> phrases;
  std::ifstream glossary(QUILLMERE_GLOSSARY);
  std::string line;
  while (std::getline(glossary, line)) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    phrases.push_back(line.substr(0, tab));
    phrases.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
  }
  return phrases;
}

void printFigure(const char* label, double value, const char* unit, double goal) {
  std::printf("  %-52s %6.2f %s   goal <= %.0f %s  %s\n", label, value, unit, goal, unit,
              value <= goal ? "met" : "NOT MET");
}

int run() {
  const std::vector<std::string> phrases = glossaryPhrases();
  const auto before = statusMiB("VmHWM");
  std::string error;
  const auto dictionary = Dictionary::Open(QUILLMERE_DICTIONARY_INDEX, error);
  if (!dictionary) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto opened = statusMiB("VmHWM");
  std::size_t output = 0;
  for (const std::string_view phrase : kSession) {
    output += dictionary->ChineseToEnglish(phrase).text.size();
    output += dictionary->EnglishToChinese(phrase).text.size();
  }
  const auto session = statusMiB("VmHWM");
  for (const std::string& phrase : phrases) {
    output += dictionary->ChineseToEnglish(phrase).text.size();
    output += dictionary->EnglishToChinese(phrase).text.size();
  }
  const auto used = statusMiB("VmHWM");
  if (!before || !opened || !session || !used || output == 0) {
    std::fprintf(stderr, "cannot read this process's resident memory\n");
    return 1;
  }
  const double size = static_cast<double>(std::filesystem::file_size(QUILLMERE_DICTIONARY_INDEX)) /
                      (1024.0 * 1024.0);
  std::printf("\nOffline dictionary: memory (VmHWM growth) and size\n");
  printFigure("peak growth: index opened", *opened - *before, "MiB", kGrowthGoalMiB);
  printFigure("peak growth: a session's 20 phrases", *session - *before, "MiB", kGrowthGoalMiB);
  char label[96];
  std::snprintf(label, sizeof label, "peak growth: %zu translations of glossary phrases",
                phrases.size() * 2);
  printFigure(label, *used - *before, "MiB", kGrowthGoalMiB);
  printFigure("index on disk", size, "MiB", kSizeGoalMiB);
  return 0;
}

}  // namespace
}  // namespace quillmere

int main() { return quillmere::run(); }
