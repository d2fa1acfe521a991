// Fuzzes the compiled scenario reader: the "SF  " header and the exact-size
// inflation on the input as an entry, then the define and character-table
// streams and every line kind on the input as an unpacked body (packed
// under a sound header by the writer), and every query of what was read.
#include <cstddef>
#include <cstdint>

#include "fuzz/scenariofuzz.h"
#include "tests/support/sfwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  advengine::CFunctionSyntax entry;
  (void)entry.LoadCompiled(data, size);
  scenariofuzz::WalkFunction(entry);

  const sfwriter::Bytes packed = sfwriter::CSFWriter().Pack(sfwriter::Bytes(data, data + size));
  advengine::CFunctionSyntax body;
  (void)body.LoadCompiled(packed.data(), packed.size());
  scenariofuzz::WalkFunction(body);
  return 0;
}
