// Runs programs made from arbitrary bytes: the bytes choose the
// instructions and operands of Main inside the fixed program of
// vmprogram.h.  What the loader's verifier accepts runs for a bounded number
// of instructions; no program may crash the machine, overrun memory or hang
// it.
#include "fuzz/vmprogram.h"

namespace {

constexpr int kMaxInstructions = 64;
constexpr int64_t kStepBudget = 4000;

std::string BuildMain(vmfuzz::CReader& in) {
  const auto table = qeb43vm::GetOpcodeTable();
  const int count = 1 + in.Byte() % kMaxInstructions;
  std::string body = "func Main void\n  local int a\n  local string s\n  local array<int> xs\n";
  for (int i = 0; i < count; ++i) {
    const qeb43vm::SOpcodeInfo* op = &table[in.Byte() % table.size()];
    // The markers of a function's extent stay where the assembler puts them.
    if (op->number == qeb43vm::FunctionBegin || op->number == qeb43vm::FunctionEnd)
      op = &table[0];
    body += "I" + std::to_string(i) + ":\n  " + op->name;
    for (int k = 0; k < op->operandCount; ++k)
      body += " " + vmfuzz::Operand(op->operands[k], in, count);
    body += "\n";
  }
  body += "I" + std::to_string(count) + ":\n  Jump I0\nend\nmain Main\n";
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vmfuzz::Prepare();
  vmfuzz::CReader in(data, size);
  if (auto vm = vmfuzz::StartMachine(BuildMain(in)))
    vm->Step(kStepBudget);
  return 0;
}
