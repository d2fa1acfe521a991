// The instruction set: one table of every defined opcode, read by the
// interpreter's dispatcher, the load-time verifier, the assembler and the
// debugger alike.
//
// Encoding (little-endian, nothing aligned; an instruction starts at any byte):
//
//   +--------+--------+--------+--------+--------+--------+-- ...
//   | opcode (16 bit) | operand 1 (32 bit)                | operand 2 ...
//   +--------+--------+--------+--------+--------+--------+-- ...
//     byte 0   byte 1   byte 2   byte 3   byte 4   byte 5
//
// An instruction is a 16-bit opcode followed by 0 to 3 operands of 32 bits
// each (signed unless the kind says otherwise).  A code offset counts bytes
// from the start of the code; jumps set the instruction pointer to code start
// plus offset.  Opcode numbers run from 0 to 272; 110 of them are defined and
// every other number is undefined.
//
// Stack notation: bottom to top, the rightmost word is the top.
//   p page number, i slot or character index, v value word, s string page,
//   o struct page, d delegate page, a array page, f function number.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qeb43vm {

// What an operand word names; the verifier checks each kind against the
// program image before anything runs.
enum class EOperand : uint8_t {
  Imm,   // int32 value
  Off,   // code offset: must be the start of an instruction
  Fn,    // function number
  St,    // struct number
  Str,   // string-constant number
  Msg,   // message number
  Tab,   // switch-table number
  Dt,    // delegate-type number
  Lib,   // native library number
  Hfn,   // function number within the preceding Lib operand's library
  N,     // count
  Type,  // type code
  Kind,  // kind word of a native call's generic arguments
  Mode,  // mode word
};

constexpr int kMaxOperands = 3;
constexpr int kOpcodeLimit = 273;  // numbers 0 .. 272
constexpr int kDefinedOpcodeCount = 110;
constexpr int kOpcodeBytes = 2;
constexpr int kOperandBytes = 4;

struct SOpcodeInfo {
  uint16_t number;
  const char* name;  // the name the instruction is known and reported by
  uint8_t operandCount;
  EOperand operands[kMaxOperands];
  const char* stack;    // stack effect, e.g. "a b -> r"
  const char* meaning;  // one line

  int Size() const { return kOpcodeBytes + kOperandBytes * operandCount; }
};

// Opcode numbers of the defined instructions.
enum EOpcode : uint16_t {
  Push = 0,
  Pop = 1,
  PushGlobalPage = 4,
  PushLocalPage = 5,
  IntNegate = 6,
  IntNot = 7,
  IntBitNot = 8,
  IntPlus = 9,
  IntMinus = 10,
  IntMultiplies = 11,
  IntDivides = 12,
  IntModulus = 13,
  IntBitAnd = 14,
  IntBitOr = 15,
  IntBitXor = 16,
  IntLeftShift = 17,
  IntRightShift = 18,
  IntLess = 19,
  IntGreater = 20,
  IntLessEqual = 21,
  IntGreaterEqual = 22,
  IntNotEqual = 23,
  IntEqual = 24,
  IntPlusAssign = 26,
  IntMinusAssign = 27,
  IntMultipliesAssign = 28,
  IntDividesAssign = 29,
  IntModulusAssign = 30,
  IntBitAndAssign = 31,
  IntBitOrAssign = 32,
  IntBitXorAssign = 33,
  IntLeftShiftAssign = 34,
  IntRightShiftAssign = 35,
  FloatPlusAssign = 37,
  FloatMinusAssign = 38,
  FloatMultipliesAssign = 39,
  FloatDividesAssign = 40,
  Jump = 44,
  JumpIfZero = 45,
  JumpIfNotZero = 46,
  Return = 47,
  CallFunc = 48,
  VariableInc = 49,
  VariableDec = 50,
  FloatToInt = 51,
  IntToFloat = 52,
  FloatNegate = 53,
  FloatPlus = 54,
  FloatMinus = 55,
  FloatMultiplies = 56,
  FloatDivides = 57,
  FloatLess = 58,
  FloatGreater = 59,
  FloatLessEqual = 60,
  FloatGreaterEqual = 61,
  FloatNotEqual = 62,
  FloatEqual = 63,
  NewString = 65,
  StringPlus = 67,
  StringAssign = 68,
  StringNotEqual = 72,
  StringEqual = 73,
  StructAssign = 78,
  CharRef = 87,
  CharAssign = 88,
  Message = 89,
  CallHll = 90,
  PushStructPage = 91,
  CallMethod = 92,
  Switch = 95,
  StringSwitch = 96,
  FunctionBegin = 97,
  FileEnd = 98,
  Assert = 111,
  StringLess = 112,
  StringGreater = 113,
  StringLessEqual = 114,
  StringGreaterEqual = 115,
  NewStruct = 118,
  PageDec = 119,
  PageCopy = 121,
  PageInc = 124,
  FunctionEnd = 126,
  PairEqual = 127,
  PairNotEqual = 128,
  IntToBool = 141,
  StringModulus = 148,
  StringPlusAssign = 149,
  VariableSwap = 150,
  CallDelegate = 244,
  DelegateAssign = 250,
  DelegatePlusAssign = 251,
  NewDelegateFromMethod = 253,
  DelegateMinusAssign = 254,
  PrepareCallDelegate = 255,
  NewDelegate = 256,
  StringToMethod = 257,
  PushParentPage = 259,
  ArrayAssign = 260,
  As = 261,
  OptionalAssign = 262,
  DelegatePlus = 264,
  DelegateMinus = 265,
  Duplicate = 266,
  Rotate = 267,
  Ref = 268,
  Assign = 269,
  ArrayAlloc = 270,
  ArrayNumof = 271,
  ToString = 272,
};

// All defined opcodes in number order.
std::span<const SOpcodeInfo> GetOpcodeTable();

// Null for a number that is not a defined opcode (including any >= 273).
const SOpcodeInfo* FindOpcode(int number);

// Exact, case-sensitive name lookup; null when no opcode has the name.
const SOpcodeInfo* FindOpcodeByName(std::string_view name);

// Lower-case operand kind word ("imm", "off", "fn", ...).
const char* GetOperandKindName(EOperand kind);

}  // namespace qeb43vm
