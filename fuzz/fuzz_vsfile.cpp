// The value-file reader: any bytes open or fail, and every read of any kind
// ends without a crash at the end of the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scriptlibs/files/vsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vsfile::CVSFile file;
  if (!file.OpenBytes(std::vector<uint8_t>(data, data + size), "fuzz.vsf"))
    return 0;
  // Each read takes at least one byte while any is left; the kind asked for
  // rotates so that every payload reader meets every tag.
  for (size_t i = 0; i <= size; ++i) {
    int32_t value = 0;
    float real = 0;
    std::string text;
    switch (i % 4) {
      case 0:
        file.ReadSmallInt(value);
        break;
      case 1:
        file.ReadInt(value);
        break;
      case 2:
        file.ReadFloat(real);
        break;
      default:
        file.ReadString(text);
        break;
    }
  }
  return 0;
}
