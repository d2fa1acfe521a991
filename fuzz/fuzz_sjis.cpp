// Both conversions over arbitrary bytes.  Neither may crash, and a Shift-JIS
// text that converts without replacement must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Conversion ends at the first zero byte.
  const std::string_view text = input.substr(0, input.find('\0'));

  std::string utf8;
  if (common::SJISToUTF8(utf8, input)) {
    std::string back;
    if (!common::UTF8ToSJIS(back, utf8) || back != text)
      std::abort();
  }
  if (utf8.find('\0') != std::string::npos)
    std::abort();

  std::string sjis;
  if (common::UTF8ToSJIS(sjis, input)) {
    // Accepted UTF-8 is exactly what Shift-JIS gives back.
    std::string again;
    if (!common::SJISToUTF8(again, sjis) || again != text)
      std::abort();
  }
  return 0;
}
