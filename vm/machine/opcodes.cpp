// The opcode table and its lookups.
#include "vm/machine/opcodes.h"

#include <array>
#include <string>
#include <unordered_map>

namespace qeb43vm {
namespace {

using K = EOperand;

#define OP0(num, name, stack, meaning) \
  { num, name, 0, {}, stack, meaning }
#define OP1(num, name, a, stack, meaning) \
  { num, name, 1, {K::a}, stack, meaning }
#define OP2(num, name, a, b, stack, meaning) \
  { num, name, 2, {K::a, K::b}, stack, meaning }
#define OP3(num, name, a, b, c, stack, meaning) \
  { num, name, 3, {K::a, K::b, K::c}, stack, meaning }

constexpr SOpcodeInfo kTable[] = {
    OP1(0, "Push", Imm, "-> v", "push the operand"),
    OP0(1, "Pop", "v ->", "drop the top word"),
    OP0(4, "PushGlobalPage", "-> p", "push the global page number"),
    OP0(5, "PushLocalPage", "-> p", "push the current function's page"),
    OP0(6, "IntNegate", "v -> v", "-v"),
    OP0(7, "IntNot", "v -> v", "!v"),
    OP0(8, "IntBitNot", "v -> v", "~v"),
    OP0(9, "IntPlus", "a b -> r", "a + b"),
    OP0(10, "IntMinus", "a b -> r", "a - b"),
    OP0(11, "IntMultiplies", "a b -> r", "a * b"),
    OP0(12, "IntDivides", "a b -> r", "a / b"),
    OP0(13, "IntModulus", "a b -> r", "a % b"),
    OP0(14, "IntBitAnd", "a b -> r", "a & b"),
    OP0(15, "IntBitOr", "a b -> r", "a | b"),
    OP0(16, "IntBitXor", "a b -> r", "a ^ b"),
    OP0(17, "IntLeftShift", "a b -> r", "a << b"),
    OP0(18, "IntRightShift", "a b -> r", "a >> b"),
    OP0(19, "IntLess", "a b -> r", "a < b"),
    OP0(20, "IntGreater", "a b -> r", "a > b"),
    OP0(21, "IntLessEqual", "a b -> r", "a <= b"),
    OP0(22, "IntGreaterEqual", "a b -> r", "a >= b"),
    OP0(23, "IntNotEqual", "a b -> r", "a != b"),
    OP0(24, "IntEqual", "a b -> r", "a == b"),
    OP0(26, "IntPlusAssign", "p i b -> r", "p[i] += b; push p[i]"),
    OP0(27, "IntMinusAssign", "p i b -> r", "p[i] -= b; push p[i]"),
    OP0(28, "IntMultipliesAssign", "p i b -> r", "p[i] *= b; push p[i]"),
    OP0(29, "IntDividesAssign", "p i b -> r", "p[i] /= b; push p[i]"),
    OP0(30, "IntModulusAssign", "p i b -> r", "p[i] %= b; push p[i]"),
    OP0(31, "IntBitAndAssign", "p i b -> r", "p[i] &= b; push p[i]"),
    OP0(32, "IntBitOrAssign", "p i b -> r", "p[i] |= b; push p[i]"),
    OP0(33, "IntBitXorAssign", "p i b -> r", "p[i] ^= b; push p[i]"),
    OP0(34, "IntLeftShiftAssign", "p i b -> r", "p[i] <<= b; push p[i]"),
    OP0(35, "IntRightShiftAssign", "p i b -> r", "p[i] >>= b; push p[i]"),
    OP0(37, "F_PLUSA", "p i b -> r", "float p[i] += b; push p[i]"),
    OP0(38, "F_MINUSA", "p i b -> r", "float p[i] -= b; push p[i]"),
    OP0(39, "F_MULA", "p i b -> r", "float p[i] *= b; push p[i]"),
    OP0(40, "F_DIVA", "p i b -> r", "float p[i] /= b; push p[i]"),
    OP1(44, "Jump", Off, "", "continue at the offset"),
    OP1(45, "JumpIfZero", Off, "v ->", "jump when v == 0"),
    OP1(46, "JumpIfNotZero", Off, "v ->", "jump when v != 0"),
    OP0(47, "Return", "(see calls)", "return from the current function"),
    OP1(48, "CallFunc", Fn, "args -> (callee frame)", "call script function fn"),
    OP0(49, "VariableInc", "p i ->", "p[i] += 1"),
    OP0(50, "VariableDec", "p i ->", "p[i] -= 1"),
    OP0(51, "FloatToInt", "v -> v", "float to int, truncating toward zero"),
    OP0(52, "IntToFloat", "v -> v", "int to float"),
    OP0(53, "FloatNegate", "v -> v", "-v (float)"),
    OP0(54, "FloatPlus", "a b -> r", "a + b (float)"),
    OP0(55, "FloatMinus", "a b -> r", "a - b (float)"),
    OP0(56, "FloatMultiplies", "a b -> r", "a * b (float)"),
    OP0(57, "FloatDivides", "a b -> r", "a / b (float)"),
    OP0(58, "FloatLess", "a b -> r", "a < b (float; int result)"),
    OP0(59, "FloatGreater", "a b -> r", "a > b (float; int result)"),
    OP0(60, "FloatLessEqual", "a b -> r", "a <= b (float; int result)"),
    OP0(61, "FloatGreaterEqual", "a b -> r", "a >= b (float; int result)"),
    OP0(62, "FloatNotEqual", "a b -> r", "a != b (float; int result)"),
    OP0(63, "FloatEqual", "a b -> r", "a == b (float; int result)"),
    OP1(65, "NewString", Str, "-> s", "new string page holding string constant str"),
    OP0(67, "StringPlus", "s1 s2 -> s1", "append s2 to s1 in place; release s2"),
    OP0(68, "StringAssign", "p i s -> s", "copy s's text into the string in p[i]"),
    OP0(72, "StringNotEqual", "s1 s2 -> r", "s1 != s2; release both"),
    OP0(73, "StringEqual", "s1 s2 -> r", "s1 == s2; release both"),
    OP0(78, "StructAssign", "p i o -> o", "copy struct o into the struct in p[i]"),
    OP0(87, "CharRef", "s i -> v", "character code at character index i of s"),
    OP0(88, "CharAssign", "s i v -> v", "set character i of s to v"),
    OP1(89, "Message", Msg, "", "call the script's message function with message msg"),
    OP3(90, "CallHll", Lib, Hfn, Kind, "args -> result", "native library call lib.hfn"),
    OP0(91, "PushStructPage", "-> o", "push the current method's object"),
    OP1(92, "CallMethod", N, "o f args -> (callee frame)", "call method f on o with n argument words"),
    OP1(95, "Switch", Tab, "v ->", "jump through integer switch table tab"),
    OP1(96, "StringSwitch", Tab, "s ->", "jump through string switch table tab; release s"),
    OP1(97, "FunctionBegin", Fn, "", "start of function fn; executing it is an error"),
    OP0(98, "FileEnd", "", "end of a source file; executing it is an error"),
    OP0(111, "Assert", "c m f l ->", "assertion: condition, message, file, line"),
    OP0(112, "StringLess", "s1 s2 -> r", "s1 < s2; release both"),
    OP0(113, "StringGreater", "s1 s2 -> r", "s1 > s2; release both"),
    OP0(114, "StringLessEqual", "s1 s2 -> r", "s1 <= s2; release both"),
    OP0(115, "StringGreaterEqual", "s1 s2 -> r", "s1 >= s2; release both"),
    OP2(118, "NewStruct", St, Fn, "args -> o", "new struct page of st; constructor fn when fn >= 0"),
    OP0(119, "PageDec", "p ->", "release one reference of p unless p == -1"),
    OP0(121, "PageCopy", "p -> p2", "copy of page p under a new number (-1 stays -1)"),
    OP0(124, "PageInc", "p ->", "add one reference to p unless p == -1"),
    OP1(126, "FunctionEnd", Fn, "", "end of function fn; executing it is an error"),
    OP0(127, "PairEqual", "a1 a2 b1 b2 -> r", "(a1,a2) == (b1,b2)"),
    OP0(128, "PairNotEqual", "a1 a2 b1 b2 -> r", "(a1,a2) != (b1,b2)"),
    OP0(141, "IntToBool", "v -> v", "v != 0 ? 1 : 0"),
    OP1(148, "StringModulus", Type, "s v -> s2", "format value v of type into string s"),
    OP0(149, "StringPlusAssign", "p i s -> s2", "append s to the string in p[i]; push a copy"),
    OP1(150, "VariableSwap", Type, "p1 i1 p2 i2 ->", "swap two variables of type"),
    OP2(244, "CallDelegate", Dt, Off, "args d r -> (see delegate loop)",
        "call the delegate's next function; off ends the loop"),
    OP0(250, "DelegateAssign", "p i d -> d", "replace the delegate in p[i] by a copy of d"),
    OP0(251, "DelegatePlusAssign", "p i d -> d", "append d's entries to the delegate in p[i]"),
    OP0(253, "NewDelegateFromMethod", "o f -> d", "new delegate page holding one entry"),
    OP0(254, "DelegateMinusAssign", "p i d -> d", "remove d's entries from the delegate in p[i]"),
    OP1(255, "PrepareCallDelegate", Dt, "args d -> args d r", "start a delegate call loop"),
    OP0(256, "NewDelegate", "-> d", "new empty delegate page"),
    OP1(257, "StringToMethod", Dt, "s -> f", "function number of the method named by s, or 0"),
    OP0(259, "PushParentPage", "p -> p2", "parent function page recorded in function page p"),
    OP0(260, "ArrayAssign", "p i a -> a", "copy array a into the array in p[i]"),
    OP1(261, "As", St, "o -> o2 k e", "convert an object to struct or interface type st"),
    OP1(262, "OptionalAssign", Mode, "(see mode)", "assignment of an optional value"),
    OP0(264, "DelegatePlus", "d1 d2 -> d1", "append d2's entries to d1 in place; release d2"),
    OP0(265, "DelegateMinus", "d1 d2 -> d1", "remove d2's entries from d1 in place; release d2"),
    OP1(266, "Duplicate", N, "w1..wn -> w1..wn w1..wn", "duplicate the top n words"),
    OP2(267, "Rotate", N, N, "w1..wn -> wn-k+1..wn w1..wn-k", "move the top k of the top n words beneath the others"),
    OP1(268, "Ref", N, "p i -> v1..vn", "push n consecutive slots of p from slot i"),
    OP1(269, "Assign", N, "p i v1..vn -> v1..vn", "store n words into p from slot i"),
    OP1(270, "ArrayAlloc", Mode, "p i n -> a", "create and allocate the array variable in p[i]"),
    OP0(271, "ArrayNumof", "a -> n", "number of elements of a"),
    OP1(272, "ToString", Type, "v -> s", "string form of a value of type"),
};

#undef OP0
#undef OP1
#undef OP2
#undef OP3

static_assert(std::size(kTable) == kDefinedOpcodeCount);

// Number -> table entry; built once, read-only afterwards.
const std::array<const SOpcodeInfo*, kOpcodeLimit>& ByNumber() {
  static const auto table = [] {
    std::array<const SOpcodeInfo*, kOpcodeLimit> t{};
    for (const SOpcodeInfo& info : kTable)
      t[info.number] = &info;
    return t;
  }();
  return table;
}

const std::unordered_map<std::string_view, const SOpcodeInfo*>& ByName() {
  static const auto table = [] {
    std::unordered_map<std::string_view, const SOpcodeInfo*> t;
    for (const SOpcodeInfo& info : kTable)
      t.emplace(info.name, &info);
    return t;
  }();
  return table;
}

}  // namespace

std::span<const SOpcodeInfo> GetOpcodeTable() { return kTable; }

const SOpcodeInfo* FindOpcode(int number) {
  if (number < 0 || number >= kOpcodeLimit)
    return nullptr;
  return ByNumber()[number];
}

const SOpcodeInfo* FindOpcodeByName(std::string_view name) {
  const auto& map = ByName();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

const char* GetOperandKindName(EOperand kind) {
  switch (kind) {
    case EOperand::Imm:
      return "imm";
    case EOperand::Off:
      return "off";
    case EOperand::Fn:
      return "fn";
    case EOperand::St:
      return "st";
    case EOperand::Str:
      return "str";
    case EOperand::Msg:
      return "msg";
    case EOperand::Tab:
      return "tab";
    case EOperand::Dt:
      return "dt";
    case EOperand::Lib:
      return "lib";
    case EOperand::Hfn:
      return "hfn";
    case EOperand::N:
      return "n";
    case EOperand::Type:
      return "type";
    case EOperand::Kind:
      return "kind";
    case EOperand::Mode:
      return "mode";
  }
  return "?";
}

}  // namespace qeb43vm
