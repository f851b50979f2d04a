// SPDX-License-Identifier: MIT
#include "fuzz_input.h"
#include "translate/codecs.h"

// Checks the conversion between UTF-8 and the program's text in both directions on any input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  // The input is read as UTF-8, converted, then converted back to UTF-8 on the next line.
  const Text text = Utf8BytesToAnsi(Bytes(data, data + size));
  AnsiToUtf8(text);
  // With one part, SplitInput returns the whole input, NULs included, so the raw bytes are also
  // converted as they are.
  AnsiToUtf8(fuzz::SplitInput(data, size, 1)[0]);
  return 0;
}
