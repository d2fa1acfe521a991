// Seeds for fuzz_vm: byte strings that choose short programs (the first
// byte is the instruction count; each instruction takes an opcode byte and
// its operand bytes).
#include "fuzz/seeds/registry.h"

TAZRE_FUZZ_SEEDS(vm) {
  // Opcode bytes index the opcode table in number order: 0 Push, 1 Pop,
  // 2 PushGlobalPage, 3 PushLocalPage ...
  Add("push_pop", {2, 0, 105, 1});
  Add("arithmetic", {4, 0, 107, 0, 110, 7, 0, 0});
  Add("globals", {4, 2, 0, 120, 0, 130, 88, 0});
  Add("strings", {3, 50, 1, 50, 0, 51});
  Add("loop_back", {2, 0, 100, 36, 0});
  Add("objects", {3, 80, 0, 0, 81, 89});
  Add("delegates", {4, 103, 102, 2, 0, 2, 1});
  Add("long", fuzzseeds::Bytes(200, 7));
  Add("everything", [] {
    fuzzseeds::Bytes b{63};
    for (int i = 0; i < 110; ++i) {
      b.push_back(uint8_t(i));
      b.push_back(uint8_t(i * 7));
      b.push_back(uint8_t(i * 13));
      b.push_back(uint8_t(i * 3));
    }
    return b;
  }());
}
