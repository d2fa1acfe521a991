// Fuzzes the version-3 archive reader: the bit-stream information block,
// the character pool, the packed table with its scrambled names, then
// lookups, reads and searches of what it yields.
#include "fuzz/afafuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  afafuzz::ReadArchive(afafactory::kVersion3, data, size);
  return 0;
}
