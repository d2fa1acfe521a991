// Runs each program made from the input bytes twice: once as the machine
// runs it (fused sequences, fast calls and returns) and once under a trace
// callback, which makes the machine run every instruction on its own.  The
// two runs must end alike: result, reports, code offset, call depth, value
// stack and the page table's numbering.  Jumps go forward only, so every run
// ends without a step budget.
#include <cstdio>
#include <cstdlib>

#include "fuzz/vmprogram.h"
#include "vm/pages/pagetable.h"

namespace {

constexpr int kMaxInstructions = 64;

// Instruction sequences the machine runs as one step, to meet often.
// "@NEXT" stands for the label of the instruction that follows.
const char* const kSequences[] = {
    "PushLocalPage\n  Push 0\n  Ref 1",
    "PushLocalPage\n  Push 0",
    "Push 2\n  IntLess",
    "PushLocalPage\n  Push 0\n  VariableInc",
    "Assign 1\n  Pop",
    "NewString \"a\"\n  StringPlusAssign\n  PageDec",
    "PushLocalPage\n  Push 1",
    "IntPlus\n  Return",
    "PushLocalPage\n  Push 0\n  VariableDec\n  Jump @NEXT",
    "PushLocalPage\n  Push 2\n  Push 3\n  ArrayAlloc 1\n  Pop",
    "PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  Ref 1",
    "PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n"
    "  Assign 1\n  Pop",
    "PushLocalPage\n  Push 0\n  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  Ref 1\n"
    "  IntPlusAssign\n  Pop",
    "PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntLess\n  JumpIfZero @NEXT\n  PushLocalPage\n  Push 0\n"
    "  Ref 1\n  Return",
    "PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntMinus\n  CallFunc Helper"};

std::string BuildBody(vmfuzz::CReader& in) {
  const auto table = qeb43vm::GetOpcodeTable();
  const int count = 1 + in.Byte() % kMaxInstructions;
  std::string body = "func Body int\n  local int a\n  local string s\n  local array<int> xs\n";
  for (int i = 0; i < count; ++i) {
    const qeb43vm::SOpcodeInfo* op = &table[in.Byte() % table.size()];
    // Function extent markers stay where the assembler puts them; switches
    // could jump back.
    if (op->number == qeb43vm::FunctionBegin || op->number == qeb43vm::FunctionEnd || op->number == qeb43vm::Switch ||
        op->number == qeb43vm::StringSwitch)
      op = &table[0];
    const uint8_t bias = in.Byte();
    if (bias < 40) {
      std::string sequence = kSequences[bias % std::size(kSequences)];
      const size_t next = sequence.find("@NEXT");
      if (next != std::string::npos)
        sequence.replace(next, 5, "I" + std::to_string(i + 1));
      body += "I" + std::to_string(i) + ":\n  " + sequence + "\n";
      continue;
    }
    body += "I" + std::to_string(i) + ":\n  " + op->name;
    for (int k = 0; k < op->operandCount; ++k) {
      if (op->operands[k] == qeb43vm::EOperand::Fn) {
        // Main would start a loop of its own.
        static const char* const kCallable[] = {"Helper", "Act", "Obj@0", "Obj@1", "message"};
        body += std::string(" ") + kCallable[in.Byte() % std::size(kCallable)];
      } else if (op->operands[k] == qeb43vm::EOperand::Off) {
        body += " I" + std::to_string(i + 1 + in.Byte() % (count - i));
      } else {
        body += " " + vmfuzz::Operand(op->operands[k], in, count);
      }
    }
    body += "\n";
  }
  body += "I" + std::to_string(count) + ":\n  Push 0\n  Return\nend\n";
  body += "func Main void\nDone:\n  Jump Done\nend\nmain Main\n";
  return body;
}

struct SOutcome {
  bool ok = false;
  std::vector<int32_t> words;
  int32_t reports = 0;
  std::string lastReport;
  int32_t offset = 0;
  int32_t pages = 0;
  int32_t slots = 0;
  std::vector<int32_t> freeNumbers;
  size_t stack = 0;
  int32_t depth = 0;
  bool operator==(const SOutcome&) const = default;
};

class CNullTrace final : public qeb43vm::IVMTraceCallback {
public:
  bool OnTrace(int32_t) override { return true; }
};

bool RunOnce(const std::string& body, bool plain, SOutcome& out) {
  auto vm = vmfuzz::StartMachine(body);
  if (!vm)
    return false;
  const qeb43vm::SFunction* f = vm->Image().FindFunction("Body");
  if (!f)
    return false;
  CNullTrace trace;
  auto* hook = common::Query<qeb43vm::IVMSetTraceCallback>(vm.Get());
  if (plain && hook)
    hook->SetTraceCallback(&trace);
  const qeb43vm::SRunResult r = vm->RunSubroutine(f, -1, {});
  if (hook)
    hook->SetTraceCallback(nullptr);
  out = SOutcome{r.ok,
                 r.words,
                 vm->GetReportCount(),
                 vm->GetLastReport(),
                 vm->GetCodeOffset(),
                 vm->Pages().CountPages(),
                 vm->Pages().GetSlotCount(),
                 vm->Pages().GetFreeNumbers(),
                 vm->StackSize(),
                 vm->GetCallDepth()};
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vmfuzz::Prepare();
  vmfuzz::CReader in(data, size);
  const std::string body = BuildBody(in);
  SOutcome fast, plain;
  if (!RunOnce(body, false, fast) || !RunOnce(body, true, plain))
    return 0;
  if (!(fast == plain)) {
    std::fprintf(stderr,
                 "fast and plain runs differ\n%s\nfast: ok=%d reports=%d offset=%d pages=%d stack=%zu last=%s\n"
                 "plain: ok=%d reports=%d offset=%d pages=%d stack=%zu last=%s\n",
                 body.c_str(), fast.ok, fast.reports, fast.offset, fast.pages, fast.stack, fast.lastReport.c_str(),
                 plain.ok, plain.reports, plain.offset, plain.pages, plain.stack, plain.lastReport.c_str());
    std::abort();
  }
  return 0;
}
