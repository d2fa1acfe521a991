// Fuzzes the shader archive reader: the input is a whole archive.  It is
// loaded from memory and from a file in the game folder, and the entries its
// first records name are read from both.  Where both loads succeed, both
// must read every entry alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/shaders/shaderarchive.h"
#include "graphics/shaders/slkformat.h"
#include "tests/support/tempfolder.h"

namespace {

namespace slk = graphengine::slk;

constexpr const char* kArchiveName = "fuzzShader.slk";
constexpr size_t kMaxKeys = 16;

// The game folder the input is written to: a temporary folder, removed
// when the run ends.
struct SFixture {
  testsupport::CTempSaveFolder folder;
};

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

// The keys of the first records, as far as the input holds them, and a key
// no record is likely to have.
std::vector<uint32_t> KeysOf(const uint8_t* data, size_t size) {
  std::vector<uint32_t> keys{0xDEADBEEF};
  for (size_t i = 0; i < kMaxKeys; ++i) {
    const size_t at = slk::kTableOffset + 4 + i * slk::kEntryBytes + 16;
    if (at + 4 > size)
      break;
    keys.push_back(U32(data + at));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SFixture fixture;
  fixture.folder.Put(kArchiveName, std::vector<uint8_t>(data, data + size));

  graphengine::CShaderArchive fromMemory;
  graphengine::CShaderArchive fromFile;
  const bool memoryLoaded = fromMemory.ReadFromMemory(std::vector<uint8_t>(data, data + size));
  const bool fileLoaded = fromFile.ReadFromFile(kArchiveName);
  // Both loads read the same records when both succeed.
  const bool compare = memoryLoaded && fileLoaded;
  if (compare && fromMemory.GetEntryCount() != fromFile.GetEntryCount())
    __builtin_trap();
  std::vector<uint8_t> a;
  std::vector<uint8_t> b;
  for (uint32_t key : KeysOf(data, size)) {
    const bool readA = fromMemory.ReadEntry(key, a);
    const bool readB = fromFile.ReadEntry(key, b);
    if ((!readA && !a.empty()) || (!readB && !b.empty()))
      __builtin_trap();
    if (compare && (readA != readB || a != b))
      __builtin_trap();
  }
  return 0;
}
