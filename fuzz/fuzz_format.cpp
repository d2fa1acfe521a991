// The formatter with an arbitrary format and fixed arguments of every kind:
// whatever the format says, no argument may be misread and no buffer overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/format/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string format(reinterpret_cast<const char*>(data), size);
  const std::string text = "text";

  (void)common::FormatString(format, 7, "abc", 2.5f, -3, 4294967295u, static_cast<uint8_t>(200));
  (void)common::FormatString(format, "x", 1.0, int64_t{-5000000000}, size_t{12}, true, text);
  (void)common::FormatString(format, 3, 9, 12, 3.14159f, 5, "tail");
  (void)common::FormatString(format, 1);
  (void)common::FormatString(format, "only");

  char buffer[64];
  (void)common::SprintfFloat(buffer, sizeof buffer, format.c_str(), 1.5f);
  return 0;
}
