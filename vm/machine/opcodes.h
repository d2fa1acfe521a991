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
constexpr int kOpcodeLimit = 273;         // numbers 0 .. 272
constexpr int kDefinedOpcodeCount = 110;  // checked against the list
constexpr int kOpcodeBytes = 2;
constexpr int kOperandBytes = 4;

// The instruction list: every defined opcode once, in number order, as
//   X(number, identifier, reported name, stack effect, meaning, operand kinds...)
// The opcode enum, the opcode table, the interpreter's handler list and its
// jump table are all expanded from it, so they cannot disagree.
#define TAZRE_OPCODES(X)                                                                                               \
  X(0, Push, "Push", "-> v", "push the operand", Imm)                                                                  \
  X(1, Pop, "Pop", "v ->", "drop the top word")                                                                        \
  X(4, PushGlobalPage, "PushGlobalPage", "-> p", "push the global page number")                                        \
  X(5, PushLocalPage, "PushLocalPage", "-> p", "push the current function's page")                                     \
  X(6, IntNegate, "IntNegate", "v -> v", "-v")                                                                         \
  X(7, IntNot, "IntNot", "v -> v", "!v")                                                                               \
  X(8, IntBitNot, "IntBitNot", "v -> v", "~v")                                                                         \
  X(9, IntPlus, "IntPlus", "a b -> r", "a + b")                                                                        \
  X(10, IntMinus, "IntMinus", "a b -> r", "a - b")                                                                     \
  X(11, IntMultiplies, "IntMultiplies", "a b -> r", "a * b")                                                           \
  X(12, IntDivides, "IntDivides", "a b -> r", "a / b")                                                                 \
  X(13, IntModulus, "IntModulus", "a b -> r", "a % b")                                                                 \
  X(14, IntBitAnd, "IntBitAnd", "a b -> r", "a & b")                                                                   \
  X(15, IntBitOr, "IntBitOr", "a b -> r", "a | b")                                                                     \
  X(16, IntBitXor, "IntBitXor", "a b -> r", "a ^ b")                                                                   \
  X(17, IntLeftShift, "IntLeftShift", "a b -> r", "a << b")                                                            \
  X(18, IntRightShift, "IntRightShift", "a b -> r", "a >> b")                                                          \
  X(19, IntLess, "IntLess", "a b -> r", "a < b")                                                                       \
  X(20, IntGreater, "IntGreater", "a b -> r", "a > b")                                                                 \
  X(21, IntLessEqual, "IntLessEqual", "a b -> r", "a <= b")                                                            \
  X(22, IntGreaterEqual, "IntGreaterEqual", "a b -> r", "a >= b")                                                      \
  X(23, IntNotEqual, "IntNotEqual", "a b -> r", "a != b")                                                              \
  X(24, IntEqual, "IntEqual", "a b -> r", "a == b")                                                                    \
  X(26, IntPlusAssign, "IntPlusAssign", "p i b -> r", "p[i] += b; push p[i]")                                          \
  X(27, IntMinusAssign, "IntMinusAssign", "p i b -> r", "p[i] -= b; push p[i]")                                        \
  X(28, IntMultipliesAssign, "IntMultipliesAssign", "p i b -> r", "p[i] *= b; push p[i]")                              \
  X(29, IntDividesAssign, "IntDividesAssign", "p i b -> r", "p[i] /= b; push p[i]")                                    \
  X(30, IntModulusAssign, "IntModulusAssign", "p i b -> r", "p[i] %= b; push p[i]")                                    \
  X(31, IntBitAndAssign, "IntBitAndAssign", "p i b -> r", "p[i] &= b; push p[i]")                                      \
  X(32, IntBitOrAssign, "IntBitOrAssign", "p i b -> r", "p[i] |= b; push p[i]")                                        \
  X(33, IntBitXorAssign, "IntBitXorAssign", "p i b -> r", "p[i] ^= b; push p[i]")                                      \
  X(34, IntLeftShiftAssign, "IntLeftShiftAssign", "p i b -> r", "p[i] <<= b; push p[i]")                               \
  X(35, IntRightShiftAssign, "IntRightShiftAssign", "p i b -> r", "p[i] >>= b; push p[i]")                             \
  X(37, FloatPlusAssign, "F_PLUSA", "p i b -> r", "float p[i] += b; push p[i]")                                        \
  X(38, FloatMinusAssign, "F_MINUSA", "p i b -> r", "float p[i] -= b; push p[i]")                                      \
  X(39, FloatMultipliesAssign, "F_MULA", "p i b -> r", "float p[i] *= b; push p[i]")                                   \
  X(40, FloatDividesAssign, "F_DIVA", "p i b -> r", "float p[i] /= b; push p[i]")                                      \
  X(44, Jump, "Jump", "", "continue at the offset", Off)                                                               \
  X(45, JumpIfZero, "JumpIfZero", "v ->", "jump when v == 0", Off)                                                     \
  X(46, JumpIfNotZero, "JumpIfNotZero", "v ->", "jump when v != 0", Off)                                               \
  X(47, Return, "Return", "(see calls)", "return from the current function")                                           \
  X(48, CallFunc, "CallFunc", "args -> (callee frame)", "call script function fn", Fn)                                 \
  X(49, VariableInc, "VariableInc", "p i ->", "p[i] += 1")                                                             \
  X(50, VariableDec, "VariableDec", "p i ->", "p[i] -= 1")                                                             \
  X(51, FloatToInt, "FloatToInt", "v -> v", "float to int, truncating toward zero")                                    \
  X(52, IntToFloat, "IntToFloat", "v -> v", "int to float")                                                            \
  X(53, FloatNegate, "FloatNegate", "v -> v", "-v (float)")                                                            \
  X(54, FloatPlus, "FloatPlus", "a b -> r", "a + b (float)")                                                           \
  X(55, FloatMinus, "FloatMinus", "a b -> r", "a - b (float)")                                                         \
  X(56, FloatMultiplies, "FloatMultiplies", "a b -> r", "a * b (float)")                                               \
  X(57, FloatDivides, "FloatDivides", "a b -> r", "a / b (float)")                                                     \
  X(58, FloatLess, "FloatLess", "a b -> r", "a < b (float; int result)")                                               \
  X(59, FloatGreater, "FloatGreater", "a b -> r", "a > b (float; int result)")                                         \
  X(60, FloatLessEqual, "FloatLessEqual", "a b -> r", "a <= b (float; int result)")                                    \
  X(61, FloatGreaterEqual, "FloatGreaterEqual", "a b -> r", "a >= b (float; int result)")                              \
  X(62, FloatNotEqual, "FloatNotEqual", "a b -> r", "a != b (float; int result)")                                      \
  X(63, FloatEqual, "FloatEqual", "a b -> r", "a == b (float; int result)")                                            \
  X(65, NewString, "NewString", "-> s", "new string page holding string constant str", Str)                            \
  X(67, StringPlus, "StringPlus", "s1 s2 -> s1", "append s2 to s1 in place; release s2")                               \
  X(68, StringAssign, "StringAssign", "p i s -> s", "copy s's text into the string in p[i]")                           \
  X(72, StringNotEqual, "StringNotEqual", "s1 s2 -> r", "s1 != s2; release both")                                      \
  X(73, StringEqual, "StringEqual", "s1 s2 -> r", "s1 == s2; release both")                                            \
  X(78, StructAssign, "StructAssign", "p i o -> o", "copy struct o into the struct in p[i]")                           \
  X(87, CharRef, "CharRef", "s i -> v", "character code at character index i of s")                                    \
  X(88, CharAssign, "CharAssign", "s i v -> v", "set character i of s to v")                                           \
  X(89, Message, "Message", "", "call the script's message function with message msg", Msg)                            \
  X(90, CallHll, "CallHll", "args -> result", "native library call lib.hfn", Lib, Hfn, Kind)                           \
  X(91, PushStructPage, "PushStructPage", "-> o", "push the current method's object")                                  \
  X(92, CallMethod, "CallMethod", "o f args -> (callee frame)", "call method f on o with n argument words", N)         \
  X(95, Switch, "Switch", "v ->", "jump through integer switch table tab", Tab)                                        \
  X(96, StringSwitch, "StringSwitch", "s ->", "jump through string switch table tab; release s", Tab)                  \
  X(97, FunctionBegin, "FunctionBegin", "", "start of function fn; executing it is an error", Fn)                      \
  X(98, FileEnd, "FileEnd", "", "end of a source file; executing it is an error")                                      \
  X(111, Assert, "Assert", "c m f l ->", "assertion: condition, message, file, line")                                  \
  X(112, StringLess, "StringLess", "s1 s2 -> r", "s1 < s2; release both")                                              \
  X(113, StringGreater, "StringGreater", "s1 s2 -> r", "s1 > s2; release both")                                        \
  X(114, StringLessEqual, "StringLessEqual", "s1 s2 -> r", "s1 <= s2; release both")                                   \
  X(115, StringGreaterEqual, "StringGreaterEqual", "s1 s2 -> r", "s1 >= s2; release both")                             \
  X(118, NewStruct, "NewStruct", "args -> o", "new struct page of st; constructor fn when fn >= 0", St, Fn)            \
  X(119, PageDec, "PageDec", "p ->", "release one reference of p unless p == -1")                                      \
  X(121, PageCopy, "PageCopy", "p -> p2", "copy of page p under a new number (-1 stays -1)")                           \
  X(124, PageInc, "PageInc", "p ->", "add one reference to p unless p == -1")                                          \
  X(126, FunctionEnd, "FunctionEnd", "", "end of function fn; executing it is an error", Fn)                           \
  X(127, PairEqual, "PairEqual", "a1 a2 b1 b2 -> r", "(a1,a2) == (b1,b2)")                                             \
  X(128, PairNotEqual, "PairNotEqual", "a1 a2 b1 b2 -> r", "(a1,a2) != (b1,b2)")                                       \
  X(141, IntToBool, "IntToBool", "v -> v", "v != 0 ? 1 : 0")                                                           \
  X(148, StringModulus, "StringModulus", "s v -> s2", "format value v of type into string s", Type)                    \
  X(149, StringPlusAssign, "StringPlusAssign", "p i s -> s2", "append s to the string in p[i]; push a copy")           \
  X(150, VariableSwap, "VariableSwap", "p1 i1 p2 i2 ->", "swap two variables of type", Type)                           \
  X(244, CallDelegate, "CallDelegate", "args d r -> (see delegate loop)",                                              \
    "call the delegate's next function; off ends the loop", Dt, Off)                                                   \
  X(250, DelegateAssign, "DelegateAssign", "p i d -> d", "replace the delegate in p[i] by a copy of d")                \
  X(251, DelegatePlusAssign, "DelegatePlusAssign", "p i d -> d", "append d's entries to the delegate in p[i]")         \
  X(253, NewDelegateFromMethod, "NewDelegateFromMethod", "o f -> d", "new delegate page holding one entry")            \
  X(254, DelegateMinusAssign, "DelegateMinusAssign", "p i d -> d", "remove d's entries from the delegate in p[i]")     \
  X(255, PrepareCallDelegate, "PrepareCallDelegate", "d args -> args d r", "start a delegate call loop", Dt)           \
  X(256, NewDelegate, "NewDelegate", "-> d", "new empty delegate page")                                                \
  X(257, StringToMethod, "StringToMethod", "s -> f", "function number of the method named by s, or 0", Dt)             \
  X(259, PushParentPage, "PushParentPage", "p -> p2", "parent function page recorded in function page p")              \
  X(260, ArrayAssign, "ArrayAssign", "p i a -> a", "copy array a into the array in p[i]")                              \
  X(261, As, "As", "o -> o2 k e", "convert an object to struct or interface type st", St)                              \
  X(262, OptionalAssign, "OptionalAssign", "(see mode)", "assignment of an optional value", Mode)                      \
  X(264, DelegatePlus, "DelegatePlus", "d1 d2 -> d1", "append d2's entries to d1 in place; release d2")                \
  X(265, DelegateMinus, "DelegateMinus", "d1 d2 -> d1", "remove d2's entries from d1 in place; release d2")            \
  X(266, Duplicate, "Duplicate", "w1..wn -> w1..wn w1..wn", "duplicate the top n words", N)                            \
  X(267, Rotate, "Rotate", "w1..wn -> wn-k+1..wn w1..wn-k", "move the top k of the top n words beneath the others", N, \
    N)                                                                                                                 \
  X(268, Ref, "Ref", "p i -> v1..vn", "push n consecutive slots of p from slot i", N)                                  \
  X(269, Assign, "Assign", "p i v1..vn -> v1..vn", "store n words into p from slot i", N)                              \
  X(270, ArrayAlloc, "ArrayAlloc", "p i n -> a", "create and allocate the array variable in p[i]", Mode)               \
  X(271, ArrayNumof, "ArrayNumof", "a -> n", "number of elements of a")                                                \
  X(272, ToString, "ToString", "v -> s", "string form of a value of type", Type)

// Opcode numbers of the defined instructions.
enum EOpcode : uint16_t {
#define TAZRE_OPCODE_ENUM(number, id, ...) id = number,
  TAZRE_OPCODES(TAZRE_OPCODE_ENUM)
#undef TAZRE_OPCODE_ENUM
};

namespace opcodedetail {
template <class... Kinds>
constexpr int CountOperands(Kinds...) {
  return int(sizeof...(Kinds));
}
}  // namespace opcodedetail

// Operand count and byte size of each defined instruction, at compile time.
constexpr int OperandCount(EOpcode op) {
  using enum EOperand;
  switch (op) {
#define TAZRE_OPCODE_COUNT(number, id, name, stack, meaning, ...) \
  case id:                                                        \
    return opcodedetail::CountOperands(__VA_ARGS__);
    TAZRE_OPCODES(TAZRE_OPCODE_COUNT)
#undef TAZRE_OPCODE_COUNT
  }
  return 0;
}
constexpr int InstructionSize(EOpcode op) { return kOpcodeBytes + kOperandBytes * OperandCount(op); }

struct SOpcodeInfo {
  uint16_t number;
  const char* name;  // the name the instruction is known and reported by
  uint8_t operandCount;
  EOperand operands[kMaxOperands];
  const char* stack;    // stack effect, e.g. "a b -> r"
  const char* meaning;  // one line

  int Size() const { return kOpcodeBytes + kOperandBytes * operandCount; }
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
