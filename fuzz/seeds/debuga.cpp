// Seeds for fuzz_debuga: sound files and bodies of every version the reader
// knows, in both of the target's forms (see fuzz/fuzz_debuga.cpp).
#include "fuzz/seeds/registry.h"
#include "tests/support/debugawriter.h"

namespace {

fuzzseeds::Bytes Prefixed(uint8_t first, const fuzzseeds::Bytes& rest) {
  fuzzseeds::Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

TAZRE_FUZZ_SEEDS(debuga) {
  const int32_t versions[] = {3, 4, 5, 6, 7};
  for (uint8_t i = 0; i < 5; ++i) {
    const int32_t version = versions[i];
    const debugawriter::SDebugInfo info = debugawriter::SampleInfo(version);
    const std::string label = "v" + std::to_string(version);
    Add(label + "_file", Prefixed(1, debugawriter::WriteFile(info)));
    Add(label + "_body", Prefixed(static_cast<uint8_t>(i << 1), debugawriter::WriteBody(info)));
  }
  Add("empty_v7_body", Prefixed(8, debugawriter::WriteBody(debugawriter::SDebugInfo{})));
}
