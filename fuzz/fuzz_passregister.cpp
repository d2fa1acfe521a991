// The pass-register file reader: any bytes load or fail without a crash and
// without sizing memory from an unchecked size; sets that loaded write and
// load again to the same sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scriptlibs/stores/passregister.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  passregister::SRegisterSets sets;
  if (!passregister::ReadRegisterFile(data, size, sets))
    return 0;
  std::vector<uint8_t> file;
  passregister::SRegisterSets again;
  if (!passregister::WriteRegisterFile(sets, file) || !passregister::ReadRegisterFile(file.data(), file.size(), again))
    std::abort();
  if (again.numbers != sets.numbers || again.texts != sets.texts)
    std::abort();
  return 0;
}
