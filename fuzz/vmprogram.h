// The program shape both machine fuzz targets share: a fixed program
// (required functions, a struct with constructor and destructor, a helper
// function, a delegate type, switch tables, a native library, globals of
// every page kind) around a function whose instructions and operands the
// input bytes choose, and the steps from source text to a loaded image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "tests/support/fakevmhost.h"
#include "vm/machine/jaffavm.h"
#include "vm/machine/opcodes.h"
#include "vm/program/ainfile.h"
#include "vm/program/ainloader.h"
#include "vm/program/hllbinder.h"
#include "vm/program/noticesink.h"

namespace vmfuzz {

inline qeb43vm::CHLLValue* NoCall(qeb43vm::CHLLValue* result, int, std::vector<qeb43vm::CHLLArg>*) { return result; }

inline const char* const kFixed =
    "global int gi\nglobal float gf\nglobal string gs\nglobal array<int> ga\nglobal Obj go\nglobal Action gd\n"
    "global bool gb\n"
    "struct Obj\n  member int v\n  member string s\n  constructor Obj@0\n  destructor Obj@1\nend\n"
    "func Obj@0 void\n  PushStructPage\n  Push 0\n  Push 7\n  Assign 1\n  Pop\n  Return\nend\n"
    "func Obj@1 void\n  PushGlobalPage\n  Push 0\n  VariableInc\n  Return\nend\n"
    "func Helper int\n  arg int x\n  PushLocalPage\n  Push 0\n  Ref 1\n  Return\nend\n"
    "func Act void\n  PushGlobalPage\n  Push 0\n  VariableDec\n  Return\nend\n"
    "delegate Action void\nend\n"
    "library system\n  function Exit void int\nend\n"
    "switch Ints int default I0\n  case 1 I1\n  case 2 I2\nend\n"
    "switch Texts string\n  case \"a\" I1\nend\n"
    "message \"hello\"\n";

class CReader {
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  int32_t Small() { return int32_t(int8_t(Byte())); }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

inline std::string Operand(qeb43vm::EOperand kind, CReader& in, int labels) {
  using qeb43vm::EOperand;
  static const char* kFunctions[] = {"Helper", "Act", "Obj@0", "Obj@1", "Main", "message"};
  static const char* kTypes[] = {"1", "2", "3", "4", "48", "10", "11", "12", "13", "47", "63", "79", "92", "5", "-1"};
  static const int32_t kKinds[] = {1, 2, 3, 0x10001, 0x10002, 0x10003, 0x20002, 7};
  switch (kind) {
    case EOperand::Off:
      return "I" + std::to_string(in.Byte() % (labels + 1));
    case EOperand::Fn:
      return kFunctions[in.Byte() % 6];
    case EOperand::St:
      return "Obj";
    case EOperand::Str:
      return in.Byte() % 2 ? "\"a\"" : "\"%5D\"";
    case EOperand::Msg:
      return "0";
    case EOperand::Tab:
      return in.Byte() % 2 ? "Ints" : "Texts";
    case EOperand::Dt:
      return "Action";
    case EOperand::Lib:
      return "system";
    case EOperand::Hfn:
      return "Exit";
    case EOperand::Type:
      return kTypes[in.Byte() % 15];
    case EOperand::Kind:
    case EOperand::Mode:
      return std::to_string(kKinds[in.Byte() % 8]);
    case EOperand::N:
      return std::to_string(in.Byte() % 6);
    case EOperand::Imm:
    default: {
      const uint8_t pick = in.Byte();
      if (pick < 200)
        return std::to_string(int32_t(pick) - 100);
      const int32_t big[] = {INT32_MIN, INT32_MAX, -1, 0x7FC00000, 1 << 30};
      return std::to_string(big[pick % 5]);
    }
  }
}

// Console answers, no debug echo, and the program's native library bound to
// a probe (the machine reports every call of it as not served).
inline void Prepare() {
  globals::ConsoleMode() = true;
  globals::DebugToStdout() = false;
  static hllbinder::CScopedProbeLibrary system("system", &NoCall);
}

// Assembles the fixed program with `body` and loads it into a machine that
// has run its global constructor and entered Main; null when the assembler
// or the loader's verifier refuses it.
inline common::CInterfacePtr<qeb43vm::CJaffaVM> StartMachine(const std::string& body) {
  const std::string source = std::string(fakevmhost::RequiredFunctionsSource()) + kFixed + body;
  ainwriter::SProgram program;
  std::string error;
  if (!ainassembler::Assemble(source, program, error))
    return {};
  const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
  auto image = std::make_unique<qeb43vm::CAinFile>();
  qeb43vm::CNullNoticeSink sink;
  if (!qeb43vm::LoadProgramFromBytes(*image, bytes.data(), bytes.size(), "fuzz.ain", sink))
    return {};
  common::CInterfacePtr<qeb43vm::CJaffaVM> vm(new qeb43vm::CJaffaVM, common::AdoptRef);
  if (!vm->AttachProgram(std::move(image)) || !vm->StartProgram())
    return {};
  return vm;
}

}  // namespace vmfuzz
