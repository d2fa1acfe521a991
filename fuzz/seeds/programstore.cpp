// Seeds for fuzz_programstore: program files from the store's writer.
#include "fuzz/seeds/registry.h"
#include "graphics/shaders/programstore.h"

TAZRE_FUZZ_SEEDS(programstore) {
  using graphengined3d11::SProgramBinary;
  const auto identity = graphengined3d11::ProgramIdentity({'v', 's'}, {'p', 's'}, "renderer\nversion");
  // Two whole files that differ in the first field and in the binary's size: 5 bytes against 3000.
  Add("small", graphengined3d11::WriteProgramFile(identity, SProgramBinary{0x8740, {1, 2, 3, 4, 5}}));
  Add("larger", graphengined3d11::WriteProgramFile(identity, SProgramBinary{1, std::vector<uint8_t>(3000, 0x5A)}));
  std::vector<uint8_t> cut = graphengined3d11::WriteProgramFile(identity, SProgramBinary{2, {9, 9, 9}});
  // Dropping the last byte makes the file end one byte early.
  cut.pop_back();
  Add("cut_short", cut);
}
