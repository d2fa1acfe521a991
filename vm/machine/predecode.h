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

// Fused instruction numbers follow the defined opcode numbers.  "L[k]" is
// slot k of the running call's local page; "cmp" is one of the six integer
// comparisons; "jz" is JumpIfZero (JumpIfNotZero sequences are stored with
// the opposite comparison, so every fused branch jumps when the comparison
// is false).
//
// The list macro gives each fused number its name and the plain opcode its
// sequence starts with (a branch stored with the opposite comparison starts
// with that comparison's opposite).
#define TAZRE_FUSED_OPCODES(X)                                                 \
  /* PushLocalPage; Push k; Ref 1                          -> L[k]          */ \
  X(FusedLocalRef, PushLocalPage)                                              \
  /* PushLocalPage; Push k                                 -> page k        */ \
  X(FusedLocalAddress, PushLocalPage)                                          \
  /* PushLocalPage; Push k; VariableInc / VariableDec                       */ \
  X(FusedLocalInc, PushLocalPage)                                              \
  X(FusedLocalDec, PushLocalPage)                                              \
  /* PushLocalPage; Push k; Ref 1; Push c; IntPlus / IntMinus -> L[k] +- c  */ \
  X(FusedLocalPlusConst, PushLocalPage)                                        \
  X(FusedLocalMinusConst, PushLocalPage)                                       \
  /* PushLocalPage; Push a; Push c; IntPlusAssign; Pop     -> L[a] += c     */ \
  X(FusedLocalPlusAssignConst, PushLocalPage)                                  \
  /* PushLocalPage; Push a; PushLocalPage; Push b; Ref 1; IntPlusAssign /   */ \
  /* IntMinusAssign; Pop                                   -> L[a] +-= L[b] */ \
  X(FusedLocalPlusAssignLocal, PushLocalPage)                                  \
  X(FusedLocalMinusAssignLocal, PushLocalPage)                                 \
  /* cmp; jz                                                                */ \
  X(FusedLessJump, IntLess)                                                    \
  X(FusedGreaterJump, IntGreater)                                              \
  X(FusedLessEqualJump, IntLessEqual)                                          \
  X(FusedGreaterEqualJump, IntGreaterEqual)                                    \
  X(FusedNotEqualJump, IntNotEqual)                                            \
  X(FusedEqualJump, IntEqual)                                                  \
  /* PushLocalPage; Push k; Ref 1; Push c; cmp; jz                          */ \
  X(FusedLocalConstLessJump, PushLocalPage)                                    \
  X(FusedLocalConstGreaterJump, PushLocalPage)                                 \
  X(FusedLocalConstLessEqualJump, PushLocalPage)                               \
  X(FusedLocalConstGreaterEqualJump, PushLocalPage)                            \
  X(FusedLocalConstNotEqualJump, PushLocalPage)                                \
  X(FusedLocalConstEqualJump, PushLocalPage)                                   \
  /* PushLocalPage; Push a; Ref 1; PushLocalPage; Push b; Ref 1; cmp; jz    */ \
  X(FusedLocalLocalLessJump, PushLocalPage)                                    \
  X(FusedLocalLocalGreaterJump, PushLocalPage)                                 \
  X(FusedLocalLocalLessEqualJump, PushLocalPage)                               \
  X(FusedLocalLocalGreaterEqualJump, PushLocalPage)                            \
  X(FusedLocalLocalNotEqualJump, PushLocalPage)                                \
  X(FusedLocalLocalEqualJump, PushLocalPage)                                   \
  /* PushLocalPage; Push k; Ref 1; Return                 -> return L[k]   */  \
  X(FusedLocalRefReturn, PushLocalPage)                                        \
  /* IntPlus; Return                                                        */ \
  X(FusedIntPlusReturn, IntPlus)                                               \
  /* PushLocalPage; Push k; Ref 1; Push c; IntPlus / IntMinus; CallFunc f   */ \
  /*                                                      -> f(L[k] +- c)   */ \
  X(FusedLocalPlusConstCall, PushLocalPage)                                    \
  X(FusedLocalMinusConstCall, PushLocalPage)                                   \
  /* Assign 1; Pop                                                          */ \
  X(FusedAssignPop, Assign)                                                    \
  /* NewString k; StringPlusAssign; PageDec: a string variable += constant  */ \
  /* k as a statement, whose result copy is dropped at once                 */ \
  X(FusedStringAppendDrop, NewString)

#define TAZRE_FUSED_ENUM(name, first) name,
enum EFusedOpcode : uint16_t { kFusedBefore = kOpcodeLimit - 1, TAZRE_FUSED_OPCODES(TAZRE_FUSED_ENUM) kFusedLimit };
#undef TAZRE_FUSED_ENUM

// Every number the execution copy can hold at an instruction start.
constexpr int kExecOpcodeLimit = kFusedLimit;

// Byte lengths of the fused sequences.
int FusedLength(int number);

// The execution copy of `size` code bytes.  The code must have passed the
// verifier (it decodes from its start into defined instructions); a copy
// that cannot be decoded is returned unchanged.  `starts`, when given,
// receives one flag per byte, set where an instruction starts (all clear
// for a code that cannot be decoded).
std::vector<uint8_t> BuildExecutionCode(const uint8_t* code, size_t size, std::vector<bool>* starts = nullptr);

}  // namespace qeb43vm
