// Writes the seed corpus of every fuzz target: tazre_fuzz_seeds <out-folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fuzz/seeds/registry.h"
#include "parts/scriptlib/partskinds.h"

namespace fuzzseeds {
namespace {
// A function-local static is built on first use, so Register calls made from other files' static
// initializers find the map ready whatever their order. Because the map is keyed by target name, a
// second writer for the same name replaces the first.
std::map<std::string, Writer>& Writers() {
  static std::map<std::string, Writer> writers;
  return writers;
}
}  // namespace

bool Register(const char* target, Writer writer) {
  Writers()[target] = writer;
  // The return value exists so the macro can call Register in a static bool's initializer.
  return true;
}

}  // namespace fuzzseeds

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tazre_fuzz_seeds <out-folder>\n");
    return 2;
  }
  // The seed writers make parts, as the engine's start would.
  partsengine::StartPartsKinds();
  namespace fs = std::filesystem;
  // std::map visits targets in name order.
  for (const auto& [target, writer] : fuzzseeds::Writers()) {
    const fs::path folder = fs::path(argv[1]) / target;
    fs::create_directories(folder);
    int count = 0;
    writer([&](const std::string& label, const fuzzseeds::Bytes& bytes) {
      // Files are named by a running index, then the label, such as 0_default or 1_placed. The
      // index keeps the files apart when two labels are equal.
      std::ofstream out(folder / (std::to_string(count++) + "_" + label), std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    std::printf("%s: %d seeds\n", target.c_str(), count);
  }
  return 0;
}
