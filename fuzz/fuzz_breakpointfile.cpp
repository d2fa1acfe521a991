// "BreakPointFile.txt" on arbitrary bytes: the tolerant reader never fails,
// makes at most one point per five lines, and plain ASCII text it read
// writes back to a text that reads the same points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "devtools/debugger/breakpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto points = qvanalysis::ReadBreakPointText(text);
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (points.size() > lines / 5 + 1)
    __builtin_trap();
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; }))
    return 0;
  if (qvanalysis::ReadBreakPointText(qvanalysis::WriteBreakPointText(points)) != points)
    __builtin_trap();
  return 0;
}
