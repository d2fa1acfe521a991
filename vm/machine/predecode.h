// The execution copy of the code: the program's code bytes with the opcode
// of every instruction that starts a frequent sequence replaced by the
// number of a fused instruction that runs the whole sequence as one step.
//
// Only opcodes at instruction starts change; operands, lengths and offsets
// stay what they are, so a code offset means the same byte in both copies
// and the interpreter can run from the execution copy while every offset it
// shows (code offset, return addresses, trace, error reports, resume state)
// stays an offset of the program's code.  An instruction inside a sequence
// keeps its own opcode (or the fused number of the sequence starting there),
// so a jump into the middle of a sequence runs exactly what the program says.
//
// A fused instruction behaves exactly like its sequence run back to back:
// when the fast form does not apply (a slot out of range, another page,
// too few words) it runs the sequence's first instruction on its own and
// the rest follows one by one.  Whenever a hook can observe single
// instructions (pause, single step, trace, bounded runs), the interpreter
// runs every fused number as the plain instruction it replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/machine/opcodes.h"

namespace qeb43vm {

// A fused sequence: its instructions by opcode.  Its byte layout (where
// each instruction and operand lies, how long the whole is) follows from the
// instruction sizes of the opcode table, so no offset is written by hand.
template <EOpcode... Ops>
struct SSequence {
  static constexpr int kCount = int(sizeof...(Ops));
  // Byte offset of instruction i from the sequence's start.
  static constexpr int Start(int i) {
    const EOpcode ops[] = {Ops...};
    int offset = 0;
    for (int k = 0; k < i; ++k)
      offset += InstructionSize(ops[k]);
    return offset;
  }
  // Byte offset of operand k of instruction i from the sequence's start.
  static constexpr int Operand(int i, int k = 0) { return Start(i) + kOpcodeBytes + kOperandBytes * k; }
  static constexpr int kLength = Start(kCount);
  // The same offsets as constants, for the interpreter's handlers: a call
  // of Start or Operand outside a constant expression may be left to run
  // time (a look-up of every instruction size on each step).
  template <int I>
  static constexpr int kStart = Start(I);
  template <int I, int K>
  static constexpr int kOperand = Operand(I, K);
};

// The sequences.  "L[k]" is slot k of the running call's local page; every
// branch form is written with IntLess and JumpIfZero and stands for all six
// comparisons (they have one size) and for JumpIfNotZero (stored with the
// opposite comparison, so that every fused branch jumps when its comparison
// is false).
namespace seq {
// PushLocalPage; Push k; Ref 1                                -> L[k]
using LocalRef = SSequence<PushLocalPage, Push, Ref>;
// PushLocalPage; Push k                                       -> page k
using LocalAddress = SSequence<PushLocalPage, Push>;
// PushLocalPage; Push k; VariableInc / VariableDec
using LocalStep = SSequence<PushLocalPage, Push, VariableInc>;
// PushLocalPage; Push k; VariableInc / VariableDec; Jump t     (a loop's step)
using LocalStepJump = SSequence<PushLocalPage, Push, VariableInc, Jump>;
// PushLocalPage; Push a; Ref 1; PushLocalPage; Push i; Ref 1; Ref 1
//                                                             -> L[a][L[i]]
using LocalElementRef = SSequence<PushLocalPage, Push, Ref, PushLocalPage, Push, Ref, Ref>;
// PushLocalPage; Push a; Ref 1; PushLocalPage; Push i; Ref 1;
// PushLocalPage; Push v; Ref 1; Assign 1; Pop                 -> L[a][L[i]] = L[v]
using LocalElementAssignLocal =
    SSequence<PushLocalPage, Push, Ref, PushLocalPage, Push, Ref, PushLocalPage, Push, Ref, Assign, Pop>;
// PushLocalPage; Push s; PushLocalPage; Push a; Ref 1; PushLocalPage;
// Push i; Ref 1; Ref 1; IntPlusAssign; Pop                    -> L[s] += L[a][L[i]]
using LocalPlusAssignElement =
    SSequence<PushLocalPage, Push, PushLocalPage, Push, Ref, PushLocalPage, Push, Ref, Ref, IntPlusAssign, Pop>;
// PushLocalPage; Push k; Ref 1; Push c; IntPlus / IntMinus    -> L[k] +- c
using LocalPlusConst = SSequence<PushLocalPage, Push, Ref, Push, IntPlus>;
// PushLocalPage; Push a; Push c; IntPlusAssign; Pop           -> L[a] += c
using LocalPlusAssignConst = SSequence<PushLocalPage, Push, Push, IntPlusAssign, Pop>;
// PushLocalPage; Push a; PushLocalPage; Push b; Ref 1;
// IntPlusAssign / IntMinusAssign; Pop                         -> L[a] +-= L[b]
using LocalPlusAssignLocal = SSequence<PushLocalPage, Push, PushLocalPage, Push, Ref, IntPlusAssign, Pop>;
// cmp; jz
using Branch = SSequence<IntLess, JumpIfZero>;
// PushLocalPage; Push k; Ref 1; Push c; cmp; jz
using LocalConstBranch = SSequence<PushLocalPage, Push, Ref, Push, IntLess, JumpIfZero>;
// PushLocalPage; Push k; Ref 1; Push c; cmp; jz t; PushLocalPage; Push j;
// Ref 1; Return                              -> if (L[k] cmp c) return L[j]
using LocalConstBranchReturnLocal =
    SSequence<PushLocalPage, Push, Ref, Push, IntLess, JumpIfZero, PushLocalPage, Push, Ref, Return>;
// PushLocalPage; Push a; Ref 1; PushLocalPage; Push b; Ref 1; cmp; jz
using LocalLocalBranch = SSequence<PushLocalPage, Push, Ref, PushLocalPage, Push, Ref, IntLess, JumpIfZero>;
// PushLocalPage; Push k; Ref 1; Return                       -> return L[k]
using LocalRefReturn = SSequence<PushLocalPage, Push, Ref, Return>;
// IntPlus; Return
using IntPlusReturn = SSequence<IntPlus, Return>;
// PushLocalPage; Push k; Ref 1; Push c; IntPlus / IntMinus; CallFunc f
//                                                             -> f(L[k] +- c)
using LocalPlusConstCall = SSequence<PushLocalPage, Push, Ref, Push, IntPlus, CallFunc>;
// Assign 1; Pop
using AssignPop = SSequence<Assign, Pop>;
// NewString k; StringPlusAssign; PageDec: a string variable += constant k
// as a statement, whose result copy is dropped at once
using StringAppendDrop = SSequence<NewString, StringPlusAssign, PageDec>;
}  // namespace seq

// Fused instruction numbers follow the defined opcode numbers; each names
// the sequence it runs.
#define TAZRE_FUSED_OPCODES(X)                                                \
  X(FusedLocalRef, seq::LocalRef)                                             \
  X(FusedLocalAddress, seq::LocalAddress)                                     \
  X(FusedLocalInc, seq::LocalStep)                                            \
  X(FusedLocalDec, seq::LocalStep)                                            \
  X(FusedLocalPlusConst, seq::LocalPlusConst)                                 \
  X(FusedLocalMinusConst, seq::LocalPlusConst)                                \
  X(FusedLocalPlusAssignConst, seq::LocalPlusAssignConst)                     \
  X(FusedLocalPlusAssignLocal, seq::LocalPlusAssignLocal)                     \
  X(FusedLocalMinusAssignLocal, seq::LocalPlusAssignLocal)                    \
  X(FusedLessJump, seq::Branch)                                               \
  X(FusedGreaterJump, seq::Branch)                                            \
  X(FusedLessEqualJump, seq::Branch)                                          \
  X(FusedGreaterEqualJump, seq::Branch)                                       \
  X(FusedNotEqualJump, seq::Branch)                                           \
  X(FusedEqualJump, seq::Branch)                                              \
  X(FusedLocalConstLessJump, seq::LocalConstBranch)                           \
  X(FusedLocalConstGreaterJump, seq::LocalConstBranch)                        \
  X(FusedLocalConstLessEqualJump, seq::LocalConstBranch)                      \
  X(FusedLocalConstGreaterEqualJump, seq::LocalConstBranch)                   \
  X(FusedLocalConstNotEqualJump, seq::LocalConstBranch)                       \
  X(FusedLocalConstEqualJump, seq::LocalConstBranch)                          \
  X(FusedLocalLocalLessJump, seq::LocalLocalBranch)                           \
  X(FusedLocalLocalGreaterJump, seq::LocalLocalBranch)                        \
  X(FusedLocalLocalLessEqualJump, seq::LocalLocalBranch)                      \
  X(FusedLocalLocalGreaterEqualJump, seq::LocalLocalBranch)                   \
  X(FusedLocalLocalNotEqualJump, seq::LocalLocalBranch)                       \
  X(FusedLocalLocalEqualJump, seq::LocalLocalBranch)                          \
  X(FusedLocalRefReturn, seq::LocalRefReturn)                                 \
  X(FusedIntPlusReturn, seq::IntPlusReturn)                                   \
  X(FusedLocalPlusConstCall, seq::LocalPlusConstCall)                         \
  X(FusedLocalMinusConstCall, seq::LocalPlusConstCall)                        \
  X(FusedAssignPop, seq::AssignPop)                                           \
  X(FusedStringAppendDrop, seq::StringAppendDrop)                             \
  X(FusedLocalIncJump, seq::LocalStepJump)                                    \
  X(FusedLocalDecJump, seq::LocalStepJump)                                    \
  X(FusedLocalElementRef, seq::LocalElementRef)                               \
  X(FusedLocalElementAssignLocal, seq::LocalElementAssignLocal)               \
  X(FusedLocalPlusAssignElement, seq::LocalPlusAssignElement)                 \
  X(FusedLocalConstLessReturnLocal, seq::LocalConstBranchReturnLocal)         \
  X(FusedLocalConstGreaterReturnLocal, seq::LocalConstBranchReturnLocal)      \
  X(FusedLocalConstLessEqualReturnLocal, seq::LocalConstBranchReturnLocal)    \
  X(FusedLocalConstGreaterEqualReturnLocal, seq::LocalConstBranchReturnLocal) \
  X(FusedLocalConstNotEqualReturnLocal, seq::LocalConstBranchReturnLocal)     \
  X(FusedLocalConstEqualReturnLocal, seq::LocalConstBranchReturnLocal)

#define TAZRE_FUSED_ENUM(name, sequence) name,
enum EFusedOpcode : uint16_t { kFusedBefore = kOpcodeLimit - 1, TAZRE_FUSED_OPCODES(TAZRE_FUSED_ENUM) kFusedLimit };
#undef TAZRE_FUSED_ENUM

// The six fused branches of each form, in the order of the int comparisons
// (TAZRE_INT_COMPARISONS).
static_assert(FusedGreaterJump == FusedLessJump + 1 && FusedEqualJump == FusedLessJump + 5);
static_assert(FusedLocalConstEqualJump == FusedLocalConstLessJump + 5);
static_assert(FusedLocalLocalEqualJump == FusedLocalLocalLessJump + 5);
static_assert(FusedLocalConstEqualReturnLocal == FusedLocalConstLessReturnLocal + 5);

// Every number the execution copy can hold at an instruction start.
constexpr int kExecOpcodeLimit = kFusedLimit;

// Byte lengths of the fused sequences; 0 for any other number.
constexpr int FusedLength(int number) {
  switch (number) {
#define TAZRE_FUSED_LENGTH(name, sequence) \
  case name:                               \
    return sequence::kLength;
    TAZRE_FUSED_OPCODES(TAZRE_FUSED_LENGTH)
#undef TAZRE_FUSED_LENGTH
    default:
      return 0;
  }
}

// The execution copy of `size` code bytes.  The code must have passed the
// verifier (it decodes from its start into defined instructions); a copy
// that cannot be decoded is returned unchanged.  `starts`, when given,
// receives one flag per byte, set where an instruction starts (all clear
// for a code that cannot be decoded).
std::vector<uint8_t> BuildExecutionCode(const uint8_t* code, size_t size, std::vector<bool>* starts = nullptr);

}  // namespace qeb43vm
