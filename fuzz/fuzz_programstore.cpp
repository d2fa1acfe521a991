// Fuzzes the program store's reader: the input is one program file.  It is
// read under the identity it names (so the reader gets past that check) and
// through a store whose folder holds it.  A file that reads back whole must
// be what the writer makes of its binary, and the store must answer alike
// and keep it; a file that does not read must be gone from the store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/shaders/programstore.h"
#include "tests/support/tempfolder.h"

namespace {

using graphengined3d11::SProgramBinary;
using graphengined3d11::SProgramIdentity;

uint64_t U64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = value << 8 | p[i];
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::CTempFolder folder("tazre-fuzzstore");
  SProgramIdentity identity;
  if (size >= 24)
    identity = {U64(data + 8), U64(data + 16)};
  SProgramBinary binary;
  const bool read = graphengined3d11::ReadProgramFile(data, size, identity, binary);
  if (read && graphengined3d11::WriteProgramFile(identity, binary) != std::vector<uint8_t>(data, data + size))
    __builtin_trap();
  if (!read && (binary.format != 0 || !binary.bytes.empty()))
    __builtin_trap();

  graphengined3d11::CProgramStore store(folder.HostPath());
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(identity.a));
  folder.Put(name, std::vector<uint8_t>(data, data + size));
  SProgramBinary found;
  if (store.Find(identity, found) != read || (read && (found.bytes != binary.bytes || found.format != binary.format)))
    __builtin_trap();
  if (folder.Exists(name) != read)
    __builtin_trap();
  store.Drop(identity);
  return 0;
}
