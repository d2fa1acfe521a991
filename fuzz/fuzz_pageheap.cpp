// Loads arbitrary bytes as the page heap block of a resume state, then saves
// and drops what loaded.
#include <cstddef>
#include <cstdint>

#include "fuzz/pageheapfixture.h"
#include "vm/pages/pagetable.h"
#include "vm/save/memorystream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pageheapfixture::CHost& host = *new pageheapfixture::CHost();
  if (size > (1u << 20))
    return 0;
  qeb43vm::CPageTable table(&host);
  memory::CMemoryStream stream;
  stream.Assign(data, static_cast<int32_t>(size));
  if (table.Load(stream)) {
    memory::CMemoryStream out;
    table.Save(out);
  }
  table.Clear();
  return 0;
}
