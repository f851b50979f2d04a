// SPDX-License-Identifier: MIT
// The index compiler, run when building:
//
//   quillmere_index compile --cedict FILE[.gz] --glossary FILE [--frequencies FILE]
//                           [--learned-chinese FILE] [--learned-english FILE] [--word-counts FILE]
//                           --output FILE
//   quillmere_index translate INDEX TEXT...
//
// `translate` prints what the offline engine makes of TEXT with that index, for trying out the
// data without the rest of the program.

#include "compiler/index_compiler.h"
#include "dictionary/dictionary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <zlib.h>

namespace {

constexpr char kUsage[] =
    "usage: quillmere_index compile --cedict FILE[.gz] --glossary FILE [--frequencies FILE]\n"
    "           [--learned-chinese FILE] [--learned-english FILE] [--word-counts FILE] "
    "--output FILE\n"
    "       quillmere_index translate INDEX TEXT...\n";

// The whole of a file, gzip-compressed or not.
std::optional<std::string> readFile(const std::string& path) {
  // gzopen also reads a file that is not gzip-compressed, passing its bytes through unchanged, so
  // one reader serves both plain and .gz inputs; the 64 KiB buffer only sets how much each gzread
  // call takes.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string contents;
  char buffer[1 << 16];
  int read = 0;
  while ((read = gzread(file, buffer, sizeof buffer)) > 0) contents.append(buffer, read);
  // gzread returns 0 at the end and a negative number on an error, so the loop stops either way;
  // the outcome is kept so the handle is closed before an error is reported.
  const bool failed = read < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return contents;
}

// Writes beside the target and renames, so an interrupted build never leaves half an index.
bool writeFile(const std::string& path, const std::string& bytes) {
  // The temporary file sits beside the target, so the rename stays within one directory and the
  // target is replaced only after every byte has been written.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A write failure shows up in the stream's state, which flush reports; the block closes the
    // stream before the rename.
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int compile(int argc, char* argv[]) {
  std::map<std::string, std::string> options;
  // Arguments are taken as name/value pairs from argv[2] on, and a repeated name keeps its last
  // value. An odd trailing argument is dropped here, but the parity test below rejects it.
  for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  quillmere::IndexSources sources;
  const std::pair<const char*, std::string*> inputs[] = {
      {"--cedict", &sources.cedict},
      {"--glossary", &sources.glossary},
      {"--frequencies", &sources.frequencies},
      {"--learned-chinese", &sources.learnedChinese},
      {"--learned-english", &sources.learnedEnglish},
      {"--word-counts", &sources.wordCounts}};
  // This counts the names given that this command knows. With "--cedict a --glossary b --output c
  // --bogus d", options holds 4 names and known is 3, so the mismatch turns up an unknown option.
  const std::size_t known = options.count("--output") +
                            static_cast<std::size_t>(std::count_if(
                                std::begin(inputs), std::end(inputs),
                                [&](const auto& input) { return options.contains(input.first); }));
  // Exit status 2 means a usage error; 1 means a file could not be read or written.
  if ((argc - 2) % 2 != 0 || !options.contains("--cedict") || !options.contains("--glossary") ||
      !options.contains("--output") || options.size() != known) {
    std::cerr << kUsage;
    return 2;
  }
  // Only the inputs that were given are read; an absent optional input leaves its field in sources
  // as it was.
  for (const auto& [option, text] : inputs) {
    if (!options.contains(option)) continue;
    std::optional<std::string> contents = readFile(options[option]);
    if (!contents) {
      std::cerr << "quillmere_index: cannot read " << options[option] << '\n';
      return 1;
    }
    *text = std::move(*contents);
  }
  // Warnings are printed, but they do not stop the index from being written.
  const quillmere::CompiledIndex compiled = quillmere::CompileIndex(sources);
  for (const std::string& warning : compiled.warnings)
    std::cerr << "quillmere_index: " << warning << '\n';
  if (!writeFile(options["--output"], compiled.bytes)) {
    std::cerr << "quillmere_index: cannot write " << options["--output"] << '\n';
    return 1;
  }
  std::cout << "quillmere_index: " << compiled.chineseEntries << " Chinese and "
            << compiled.englishEntries << " English entries, " << compiled.wordCounts
            << " identifier words and pairs, " << compiled.bytes.size() << " bytes\n";
  return 0;
}

int translate(int argc, char* argv[]) {
  // At least one TEXT word is needed: argv holds the program, "translate", INDEX and then the
  // text.
  if (argc < 4) {
    std::cerr << kUsage;
    return 2;
  }
  std::string error;
  const auto dictionary = quillmere::Dictionary::Open(argv[2], error);
  if (!dictionary) {
    std::cerr << "quillmere_index: " << error << '\n';
    return 1;
  }
  std::string source;
  // The text words are joined with single spaces, so quoting the text as one argument and
  // splitting it into several give the same source.
  for (int i = 3; i < argc; ++i) source += (i > 3 ? " " : "") + std::string(argv[i]);
  // Any byte of 0x80 or above means non-ASCII UTF-8, and the whole text is then read as Chinese:
  // "获取 user" goes to ChineseToEnglish, while "get user" goes to EnglishToChinese.
  const bool nonAscii = std::any_of(source.begin(), source.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const quillmere::DictionaryTranslation translation =
      nonAscii ? dictionary->ChineseToEnglish(source) : dictionary->EnglishToChinese(source);
  std::cout << translation.text << '\n';
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // With no command, the empty string matches neither name and falls through to the usage text.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "compile") return compile(argc, argv);
  if (command == "translate") return translate(argc, argv);
  std::cerr << kUsage;
  return 2;
}
