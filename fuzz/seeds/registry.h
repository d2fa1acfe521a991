// Seed writers for the fuzz targets.  A seed file registers one writer per
// target with TAZRE_FUZZ_SEEDS(name) { ... Add("label", bytes) ... }; the
// tazre_fuzz_seeds program writes every registered seed to <out>/<name>/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzzseeds {

using Bytes = std::vector<uint8_t>;
using AddSeed = std::function<void(const std::string& label, const Bytes& bytes)>;
using Writer = void (*)(const AddSeed& add);

bool Register(const char* target, Writer writer);

}  // namespace fuzzseeds

#define TAZRE_FUZZ_SEEDS(target)                                                                        \
  static void FuzzSeeds_##target(const fuzzseeds::AddSeed& Add);                                        \
  static const bool g_fuzzSeedsRegistered_##target = fuzzseeds::Register(#target, &FuzzSeeds_##target); \
  static void FuzzSeeds_##target(const fuzzseeds::AddSeed& Add)
