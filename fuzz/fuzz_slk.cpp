// Fuzzes the shader archive reader: the input is a whole archive.  It is
// loaded from memory and from a file in the game folder, and the entries its
// first records name are read from both.  Where both loads succeed, both
// must read every entry alike.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "graphics/shaders/shaderarchive.h"
#include "graphics/shaders/slkformat.h"

namespace {

namespace slk = graphengine::slk;

constexpr const char* kArchiveName = "fuzzShader.slk";
constexpr size_t kMaxKeys = 16;

struct SFixture {
  std::string hostFolder;

  SFixture() {
    char pattern[] = "/tmp/tazre_fuzz_slkXXXXXX";
    if (!mkdtemp(pattern))
      abort();
    hostFolder = pattern;
    std::string engineFolder;
    if (!filesystem::FromNativePath(hostFolder, engineFolder))
      abort();
    globals::GameFolder() = engineFolder;
    std::atexit(RemoveFolder);
  }
  static void RemoveFolder();
};

SFixture* g_fixture = nullptr;

void SFixture::RemoveFolder() {
  if (g_fixture)
    (void)std::system(("rm -rf '" + g_fixture->hostFolder + "'").c_str());
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    abort();
  if (size > 0)
    std::fwrite(data, 1, size, file);
  std::fclose(file);
}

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
  static SFixture* fixture = g_fixture = new SFixture;
  Write(fixture->hostFolder + "/" + kArchiveName, data, size);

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
