// Fuzzes the version-2 archive reader: the header, the packed entry table
// and its records, then lookups, reads and searches of what it yields.
#include "fuzz/afafuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  afafuzz::ReadArchive(afafactory::kVersion2, data, size);
  return 0;
}
