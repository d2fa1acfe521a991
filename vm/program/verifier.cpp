// Load-time verification of a program image.
#include "vm/program/verifier.h"

#include <vector>

#include "vm/machine/opcodes.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {
namespace {

// Reads an operand as a little-endian 32-bit word. It stays inside the code because DecodeCode has
// already checked that every instruction's full size fits before the end.
int32_t ReadOperand(const uint8_t* code, size_t at) {
  return static_cast<int32_t>(uint32_t(code[at]) | uint32_t(code[at + 1]) << 8 | uint32_t(code[at + 2]) << 16 |
                              uint32_t(code[at + 3]) << 24);
}

// Runs the checks in sequence and stops at the first failure. The reason for that failure goes to
// the caller's string through Fail.
class CVerifier {
public:
  CVerifier(const CAinFile& image, std::string* reason) : m_image(image), m_reason(reason) {}

  bool Run() {
    // DecodeCode must run first, because it fills m_starts and m_instructions, which the operand,
    // function and switch checks read. Since && stops early, the reason always describes the first
    // fault found.
    return DecodeCode() && CheckOperands() && CheckFunctions() && CheckStructs() && CheckGlobals() &&
           CheckLibraries() && CheckSwitches() && CheckMain();
  }

private:
  bool Fail(const std::string& why) {
    // The reason string is optional; with null the verifier only answers false.
    if (m_reason)
      *m_reason = why;
    return false;
  }

  // A failure at a code offset names the function whose code holds it (the
  // one starting last at or before it) and the offset.
  bool FailAt(size_t offset, const std::string& why) {
    // Example: with functions starting at offsets 0 and 100, offset 150 is reported under the one
    // at 100. An offset below every start is reported as code outside every function.
    const SFunction* owner = nullptr;
    for (const SFunction& f : m_image.GetFunctions()) {
      if (static_cast<size_t>(f.codeOffset) > offset)
        continue;
      if (!owner || f.codeOffset > owner->codeOffset)
        owner = &f;
    }
    const std::string where = owner ? "function " + owner->name : std::string("code outside every function");
    return Fail(where + ", code offset " + std::to_string(offset) + ": " + why);
  }

  // Only counts below INT32_MAX can be compared safely this way, since `n` is widened only after
  // the sign check.
  static bool InRange(int32_t n, size_t count) { return n >= 0 && static_cast<size_t>(n) < count; }

  // The offset arrives as a signed 64-bit value, so negative numbers and offsets past the code are
  // both refused. Only bytes that DecodeCode marked as instruction starts pass.
  bool IsInstructionStart(int64_t offset) const {
    return offset >= 0 && static_cast<size_t>(offset) < m_starts.size() && m_starts[offset];
  }

  // Walks the code once from its start; every byte belongs to exactly one
  // defined instruction, and the last one cannot fall through past the end.
  bool DecodeCode() {
    const uint8_t* code = m_image.GetCodeData();
    const size_t size = m_image.GetCodeSize();
    // There is one flag per code byte, and it is set only where a decoded instruction begins. An
    // offset into the middle of an operand therefore never counts as a target.
    m_starts.assign(size, false);
    size_t pos = 0;
    const SOpcodeInfo* last = nullptr;
    while (pos < size) {
      if (size - pos < kOpcodeBytes)
        return FailAt(pos, "truncated opcode");
      // The opcode number is the first two bytes, read little-endian.
      const int number = code[pos] | code[pos + 1] << 8;
      const SOpcodeInfo* info = FindOpcode(number);
      if (!info)
        return FailAt(pos, "undefined opcode " + std::to_string(number));
      // Size() covers the opcode and all its operands, so a partly present last instruction is
      // refused here.
      if (size - pos < static_cast<size_t>(info->Size()))
        return FailAt(pos, "truncated " + std::string(info->name));
      m_starts[pos] = true;
      m_instructions.push_back({pos, info});
      pos += info->Size();
      last = info;
    }
    // Only code that ends with a jump, return, function end or file end is accepted, so the
    // interpreter cannot fall off the end. Empty code has no last instruction and passes.
    if (last && last->number != Jump && last->number != Return && last->number != FunctionEnd &&
        last->number != FileEnd)
      return FailAt(m_instructions.back().pos, "code ends with " + std::string(last->name));
    return true;
  }

  bool CheckOperands() {
    const uint8_t* code = m_image.GetCodeData();
    for (const SInstruction& ins : m_instructions) {
      // A Lib operand records its library number here, so that an Hfn operand later in the same
      // instruction is checked against that library's functions.
      int32_t library = -1;
      for (int k = 0; k < ins.info->operandCount; ++k) {
        // Operand k starts after the opcode bytes and k whole operands.
        const int32_t v = ReadOperand(code, ins.pos + kOpcodeBytes + kOperandBytes * k);
        const EOperand kind = ins.info->operands[k];
        bool ok = true;
        switch (kind) {
          case EOperand::Off:
            // A code offset operand must land exactly on the start of a decoded instruction.
            ok = IsInstructionStart(v);
            break;
          case EOperand::Fn:
            // NewStruct names no constructor with a negative number.
            ok = InRange(v, m_image.GetFunctions().size()) || (ins.info->number == NewStruct && v < 0);
            break;
          case EOperand::St:
            ok = InRange(v, m_image.GetStructs().size());
            break;
          case EOperand::Str:
            ok = InRange(v, static_cast<size_t>(m_image.GetStringCount()));
            break;
          case EOperand::Msg:
            ok = InRange(v, m_image.GetMessages().size());
            break;
          case EOperand::Tab:
            ok = InRange(v, m_image.GetSwitchTables().size());
            break;
          case EOperand::Dt:
            ok = InRange(v, m_image.GetDelegateTypes().size());
            break;
          case EOperand::Lib:
            ok = InRange(v, m_image.GetLibraries().size());
            library = v;
            break;
          case EOperand::Hfn:
            ok = m_image.GetHLLFunction(library, v) != nullptr;
            break;
          // Operand kinds not listed carry plain values and are not checked.
          default:
            break;
        }
        if (!ok)
          return FailAt(ins.pos, std::string(ins.info->name) + ": " + GetOperandKindName(kind) + " operand " +
                                     std::to_string(v) + " out of range");
      }
    }
    return true;
  }

  // Struct, delegate-type and enum numbers inside a descriptor exist (or are
  // -1), and every code that needs a sub-type has one.
  bool CheckType(const CObjType& type, const std::string& where) {
    // Only the listed codes carry an index into structs, delegate types or enums, and -1 means
    // none. Sub-types are checked recursively with the same `where` label.
    const int32_t index = type.GetIndex();
    size_t limit = 0;
    bool indexed = true;
    switch (type.GetCode()) {
      case 13:
      case 21:
      case 89:
      case 100:
        limit = m_image.GetStructs().size();
        break;
      case 63:
      case 67:
        limit = m_image.GetDelegateTypes().size();
        break;
      case 92:
      case 93:
        limit = m_image.GetEnumNames().size();
        break;
      default:
        indexed = false;
        break;
    }
    if (indexed && index != -1 && !InRange(index, limit))
      return Fail(where + ": type index " + std::to_string(index) + " out of range");
    if (NeedsSubType(type.GetCode()) && type.GetSubTypes().empty())
      return Fail(where + ": type without sub-type");
    for (const CObjType& sub : type.GetSubTypes())
      if (!CheckType(sub, where))
        return false;
    return true;
  }

  bool CheckVariables(const std::vector<SVariable>& variables, const std::string& where) {
    for (const SVariable& v : variables)
      if (!CheckType(v.type, where + " variable " + v.name))
        return false;
    return true;
  }

  bool CheckSignature(const SFunction& f, const std::string& where) {
    // The variable count must equal the actual list size. The argument words must fit inside the
    // variables, which is what required-function registration later relies on.
    if (f.variableCount < 0 || static_cast<size_t>(f.variableCount) != f.variables.size())
      return Fail(where + ": variable count");
    if (f.argumentCount < 0 || f.argumentCount > f.variableCount)
      return Fail(where + ": argument count");
    return CheckType(f.returnType, where) && CheckVariables(f.variables, where);
  }

  bool CheckFunctions() {
    for (const SFunction& f : m_image.GetFunctions()) {
      const std::string where = "function " + f.name;
      // Each function's entry must be a decoded instruction start, so a call never enters
      // mid-instruction.
      if (!IsInstructionStart(f.codeOffset))
        return Fail(where + ": code offset " + std::to_string(f.codeOffset));
      if (!CheckSignature(f, where))
        return false;
    }
    // Delegate types use the function layout but own no code, so only their signatures are
    // checked.
    for (const SFunction& d : m_image.GetDelegateTypes())
      if (!CheckSignature(d, "delegate " + d.name))
        return false;
    return true;
  }

  bool CheckStructs() {
    const size_t functions = m_image.GetFunctions().size();
    for (const SStruct& s : m_image.GetStructs()) {
      const std::string where = "struct " + s.name;
      // -1 means no constructor or destructor. Any other value must number an existing function.
      if (s.constructor != -1 && !InRange(s.constructor, functions))
        return Fail(where + ": constructor");
      if (s.destructor != -1 && !InRange(s.destructor, functions))
        return Fail(where + ": destructor");
      // Only the interface's struct number is checked; its paired offset is not.
      for (const auto& [number, offset] : s.interfaces)
        if (!InRange(number, m_image.GetStructs().size()))
          return Fail(where + ": interface");
      if (!CheckVariables(s.members, where))
        return false;
    }
    return true;
  }

  bool CheckGlobals() {
    for (const SVariable& g : m_image.GetGlobals()) {
      // A group of -1 means the global belongs to no group.
      if (g.group != -1 && !InRange(g.group, m_image.GetGroupNames().size()))
        return Fail("global " + g.name + ": group");
      if (!CheckType(g.type, "global " + g.name))
        return false;
    }
    return true;
  }

  bool CheckLibraries() {
    for (const SHLLLibrary& lib : m_image.GetLibraries())
      for (const SHLLFunction& f : lib.functions) {
        const std::string where = "library function " + lib.name + "." + f.name;
        if (!CheckType(f.returnType, where))
          return false;
        for (const CObjType& t : f.argumentTypes)
          if (!CheckType(t, where))
            return false;
      }
    return true;
  }

  bool CheckSwitches() {
    for (size_t i = 0; i < m_image.GetSwitchTables().size(); ++i) {
      const SSwitchTable& s = m_image.GetSwitchTables()[i];
      const std::string where = "switch " + std::to_string(i);
      // A default of -1 means the switch has none. Every case target must be an instruction start.
      if (s.defaultOffset != -1 && !IsInstructionStart(s.defaultOffset))
        return Fail(where + ": default");
      for (const auto& [value, offset] : s.cases)
        if (!IsInstructionStart(offset))
          return Fail(where + ": case " + std::to_string(value));
    }
    return true;
  }

  bool CheckMain() {
    const int32_t main = m_image.GetMainFunction();
    // -1 means the program declares no main function.
    if (main != -1 && !InRange(main, m_image.GetFunctions().size()))
      return Fail("main function");
    return true;
  }

  struct SInstruction {
    size_t pos;
    const SOpcodeInfo* info;
  };

  const CAinFile& m_image;
  std::string* m_reason;
  // Filled by DecodeCode and read through IsInstructionStart; it holds one flag per code byte.
  std::vector<bool> m_starts;
  // Holds the decoded instructions in code order, for the operand pass.
  std::vector<SInstruction> m_instructions;
};

}  // namespace

bool VerifyProgram(const CAinFile& image, std::string* reason) { return CVerifier(image, reason).Run(); }

}  // namespace qeb43vm
