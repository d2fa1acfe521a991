// Fuzzes the compiled scenario reader: the "SF  " header, the exact-size
// inflation, the define and character-table streams and every line kind,
// then every query of what was read.
#include <cstddef>
#include <cstdint>

#include "fuzz/scenariofuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  advengine::CFunctionSyntax function;
  (void)function.LoadCompiled(data, size);
  scenariofuzz::WalkFunction(function);
  return 0;
}
