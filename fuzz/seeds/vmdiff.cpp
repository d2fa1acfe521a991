// Seeds for fuzz_vmdiff: the first byte is the instruction count; each
// instruction takes an opcode byte, a byte that below 40 picks one of the
// fused sequences instead, and its operand bytes.
#include "fuzz/seeds/registry.h"

TAZRE_FUZZ_SEEDS(vmdiff) {
  // Every fused sequence once, then a return of the sum.
  Add("sequences", {9, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8});
  // Plain instructions (bias 200): Push, Push, IntPlus, Return.
  Add("plain", {4, 0, 200, 105, 0, 200, 103, 7, 200, 3});
  Add("calls", [] {
    fuzzseeds::Bytes b{32};
    for (int i = 0; i < 32; ++i) {
      b.push_back(uint8_t(i * 11));
      b.push_back(uint8_t(i % 3 == 0 ? i : 100 + i));
      b.push_back(uint8_t(i * 5));
      b.push_back(uint8_t(i * 3));
    }
    return b;
  }());
  Add("long", fuzzseeds::Bytes(200, 3));
}
