// The interpreter loop: fetch a 16-bit opcode, dispatch it to its handler,
// run the hooks around it.  The whole loop is this one function.
//
// Handlers sit between three dispatch macros (VM_DISPATCH, VM_CASE,
// VM_DEFAULT).  With GCC or Clang they expand to labels-as-values and a jump
// table built from the opcode table; otherwise to a plain switch.  No handler
// changes between the two.
//
// Cached state: the instruction pointer `ip`, the stack base `S`, the stack
// top `top` and the capacity `cap` live in locals.  SAVE() writes them back
// to the machine before anything that may read them, report an error or call
// out; LOAD() reads them again afterwards.  Before every instruction at
// least kSlack words of room are free, so handlers that push no more than
// kSlack words need no room test of their own.
//
// Handlers that only compute end with VM_NEXT.  Handlers that call out end
// with VM_NEXT_CHECKED: the call may have stopped the machine (error report,
// end of a nested run, the window quitting), which the loop then obeys.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "base/format/format.h"
#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "vm/machine/jaffavm.h"
#include "vm/machine/opcodes.h"
#include "vm/machine/predecode.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"

#if defined(__GNUC__) || defined(__clang__)
#define VM_LIKELY(x) __builtin_expect(!!(x), 1)
#else
#define VM_LIKELY(x) (x)
#endif

#if (defined(__GNUC__) || defined(__clang__)) && !defined(TAZRE_VM_SWITCH_DISPATCH)
#define TAZRE_VM_COMPUTED_GOTO 1
#else
#define TAZRE_VM_COMPUTED_GOTO 0
#endif

namespace qeb43vm {
namespace {

constexpr size_t kSlack = 8;

inline int32_t ReadWord(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline int ReadOpcode(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline float AsFloat(int32_t w) { return std::bit_cast<float>(w); }
inline int32_t AsWord(float f) { return std::bit_cast<int32_t>(f); }

inline int32_t IntDivide(int32_t a, int32_t b) {
  if (b == 0)
    return 0;
  if (a == INT32_MIN && b == -1)
    return INT32_MIN;
  return a / b;
}

inline int32_t IntRemainder(int32_t a, int32_t b) {
  if (b == 0 || (a == INT32_MIN && b == -1))
    return 0;
  return a % b;
}

inline int32_t FloatToIntWord(float f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f))  // NaN and outside the int range
    return INT32_MIN;
  return int32_t(f);
}

// Appends string constant `number` to the page.  Kept out of the handlers:
// no object with a destructor may live in a handler's scope, which every
// dispatch leaves by an indirect jump.
bool AppendStringConstant(const CAinFile& image, int32_t number, CStringPage& page) {
  const std::string text = image.GetStringConstant(number);
  int32_t length = 0;
  return page.AppendText(text.data(), int32_t(text.size()), length);
}

inline int32_t ShiftLeft(int32_t a, int32_t b) { return int32_t(uint32_t(a) << (uint32_t(b) & 31u)); }
inline int32_t ShiftRight(int32_t a, int32_t b) { return a >> (uint32_t(b) & 31u); }

}  // namespace

// VM_NEXT ends a handler.  With labels-as-values every handler fetches and
// dispatches the next instruction itself (one indirect jump per handler, which
// predicts far better than one shared jump); the switch form goes back to the
// shared fetch.
//
// Fused instructions (vm/machine/predecode.h) only run from VM_NEXT, that is
// while no hook is active; the shared fetch, which every hooked instruction
// passes, maps them to the plain instruction they stand for.  A fused
// handler whose fast form does not apply runs the plain instruction the
// program has at its place (VM_PLAIN), with the instruction pointer still
// behind the opcode; the rest of the sequence then follows one by one.
#if TAZRE_VM_COMPUTED_GOTO
#define VM_DISPATCH(op) goto*(op < kExecOpcodeLimit ? jumpTable[op] : &&vm_undefined);
#define VM_CASE(name) L_##name:
#define VM_FUSED_CASE(name) L_##name:
// Continues with the handler of a plain instruction whose opcode was read.
#define VM_CONTINUE_AT(name) goto L_##name
#define VM_DEFAULT \
  vm_undefined:
#define VM_NEXT                 \
  do {                          \
    if (ptrdiff_t(top) > limit) \
      goto vm_after;            \
    opcode = ReadOpcode(ip);    \
    ip += 2;                    \
    VM_DISPATCH(opcode)         \
  } while (0)
#else
#define VM_DISPATCH(op) switch (op)
#define VM_CASE(name) case EOpcode::name:
#define VM_FUSED_CASE(name) case EFusedOpcode::name:
#define VM_CONTINUE_AT(name) \
  do {                       \
    opcode = name;           \
    goto vm_dispatch;        \
  } while (0)
#define VM_DEFAULT default:
#define VM_NEXT goto vm_after
#endif
#define VM_PLAIN                                      \
  do {                                                \
    opcode = ReadOpcode(plainCode + (ip - 2 - code)); \
    goto vm_dispatch;                                 \
  } while (0)

// Every defined instruction; the jump table is built from this list and the
// opcode table together.
#define VM_HANDLERS(X)                                                                                                 \
  X(Push)                                                                                                              \
  X(Pop) X(PushGlobalPage) X(PushLocalPage) X(IntNegate) X(IntNot) X(IntBitNot) X(IntPlus) X(IntMinus)                 \
      X(IntMultiplies) X(IntDivides) X(IntModulus) X(IntBitAnd) X(IntBitOr) X(IntBitXor) X(IntLeftShift)               \
          X(IntRightShift) X(IntLess) X(IntGreater) X(IntLessEqual) X(IntGreaterEqual) X(IntNotEqual) X(IntEqual)      \
              X(IntPlusAssign) X(IntMinusAssign) X(IntMultipliesAssign) X(IntDividesAssign) X(IntModulusAssign) X(     \
                  IntBitAndAssign) X(IntBitOrAssign) X(IntBitXorAssign) X(IntLeftShiftAssign) X(IntRightShiftAssign)   \
                  X(FloatPlusAssign) X(FloatMinusAssign) X(FloatMultipliesAssign) X(FloatDividesAssign) X(Jump)        \
                      X(JumpIfZero) X(JumpIfNotZero) X(Return) X(CallFunc) X(VariableInc) X(VariableDec) X(FloatToInt) \
                          X(IntToFloat) X(FloatNegate) X(FloatPlus) X(FloatMinus) X(FloatMultiplies) X(FloatDivides)   \
                              X(FloatLess) X(FloatGreater) X(FloatLessEqual) X(FloatGreaterEqual) X(FloatNotEqual)     \
                                  X(FloatEqual) X(NewString) X(StringPlus) X(StringAssign) X(StringNotEqual)           \
                                      X(StringEqual) X(StructAssign) X(CharRef) X(CharAssign) X(Message) X(CallHll)    \
                                          X(PushStructPage) X(CallMethod) X(Switch) X(StringSwitch) X(FunctionBegin)   \
                                              X(FileEnd) X(Assert) X(StringLess) X(StringGreater) X(StringLessEqual)   \
                                                  X(StringGreaterEqual) X(NewStruct) X(PageDec) X(PageCopy) X(PageInc) \
                                                      X(FunctionEnd) X(PairEqual) X(PairNotEqual) X(IntToBool)         \
                                                          X(StringModulus) X(StringPlusAssign) X(VariableSwap)         \
                                                              X(CallDelegate) X(DelegateAssign) X(DelegatePlusAssign)  \
                                                                  X(NewDelegateFromMethod) X(DelegateMinusAssign)      \
                                                                      X(PrepareCallDelegate) X(NewDelegate)            \
                                                                          X(StringToMethod) X(PushParentPage)          \
                                                                              X(ArrayAssign) X(As) X(OptionalAssign)   \
                                                                                  X(DelegatePlus) X(DelegateMinus)     \
                                                                                      X(Duplicate) X(Rotate) X(Ref)    \
                                                                                          X(Assign) X(ArrayAlloc)      \
                                                                                              X(ArrayNumof)            \
                                                                                                  X(ToString)

#define VM_COUNT_ONE(name) +1
static_assert(0 VM_HANDLERS(VM_COUNT_ONE) == kDefinedOpcodeCount, "every defined opcode has a handler");

int64_t CJaffaVM::Execute(EExecMode mode, int64_t budget) {
#if TAZRE_VM_COMPUTED_GOTO
  static void* jumpTable[kExecOpcodeLimit];
  static bool jumpTableBuilt = false;
  if (!jumpTableBuilt) {
    struct SEntry {
      int number;
      void* label;
    };
#define VM_ENTRY(name) {EOpcode::name, &&L_##name},
#define VM_FUSED_ENTRY(name, first) {EFusedOpcode::name, &&L_##name},
    const SEntry handlers[] = {VM_HANDLERS(VM_ENTRY) TAZRE_FUSED_OPCODES(VM_FUSED_ENTRY)};
#undef VM_FUSED_ENTRY
#undef VM_ENTRY
    for (void*& slot : jumpTable)
      slot = &&vm_undefined;
    for (const SOpcodeInfo& info : GetOpcodeTable())
      for (const SEntry& entry : handlers)
        if (entry.number == info.number)
          jumpTable[info.number] = entry.label;
    for (const SEntry& entry : handlers)
      if (entry.number >= kOpcodeLimit)
        jumpTable[entry.number] = entry.label;
    jumpTableBuilt = true;
  }
#endif

  // The interpreter runs from the execution copy of the code; m_ip stays a
  // pointer into the program's code, and offsets are the same in both.
  const uint8_t* const plainCode = m_code;
  const uint8_t* const code = m_execCode.empty() ? m_code : m_execCode.data();
  const uint8_t* ip = code + (m_ip - m_code);
  int32_t* S = m_stack.Data();
  size_t top = m_top;
  size_t cap = m_stack.Size();
  int opcode = 0;
  // The highest stack top at which the next instruction may run without a
  // stop in the shared path: kSlack words below the capacity, or -1 while a
  // hook is active.  Hooks change only while code outside the loop runs
  // (native calls, the trace callback, the window poll), after which LOAD()
  // computes it again.
  ptrdiff_t limit = -1;
  const SFastCall* const fastCalls = m_fastCalls.data();
  const size_t fastCallCount = m_fastCalls.size();

  const int64_t outerBound = m_budget;
  m_budget = mode == kExecBounded ? budget : -1;
  UpdateHooks();
  limit = m_hooks ? -1 : ptrdiff_t(cap) - ptrdiff_t(kSlack);

#define SAVE() (m_ip = m_code + (ip - code), m_top = top)
#define LOAD()                                                                         \
  (ip = code + (m_ip - m_code), top = m_top, S = m_stack.Data(), cap = m_stack.Size(), \
   limit = m_hooks ? -1 : ptrdiff_t(cap) - ptrdiff_t(kSlack))
#define VM_NEXT_CHECKED goto vm_after_checked
#define NEED(n, name)       \
  if (top < size_t(n)) {    \
    SAVE();                 \
    OpStackUnderflow(name); \
    LOAD();                 \
    VM_NEXT_CHECKED;        \
  }
// A call out may release any page, the running call's own included (a
// script can PageDec any number): the cached current page is looked up again.
#define CALL_OUT(expr)                                         \
  do {                                                         \
    SAVE();                                                    \
    expr;                                                      \
    m_currentLocal = m_pages->GetFuncPage(m_localStack.Top()); \
    LOAD();                                                    \
  } while (0)
#define TOP S[top - 1]
#define INT_BINARY(name, expr)  \
  VM_CASE(name) {               \
    NEED(2, #name);             \
    const int32_t b = S[--top]; \
    const int32_t a = TOP;      \
    TOP = (expr);               \
    VM_NEXT;                    \
  }
#define INT_COMPARE(name, expr) \
  VM_CASE(name) {               \
    NEED(2, #name);             \
    const int32_t b = S[--top]; \
    const int32_t a = TOP;      \
    TOP = (expr) ? 1 : 0;       \
    VM_NEXT;                    \
  }
// The fused local forms work on the running call's own page.
#define LOCAL_SLOT_OK(k) VM_LIKELY(m_currentLocal&& uint32_t(k) < uint32_t(m_currentLocal->GetWordCapacity()))
// The six fused branches of each form; each jumps when its comparison is false.
#define FUSED_BRANCHES(X)                                                                        \
  X(FusedLessJump, FusedLocalConstLessJump, FusedLocalLocalLessJump, <)                          \
  X(FusedGreaterJump, FusedLocalConstGreaterJump, FusedLocalLocalGreaterJump, >)                 \
  X(FusedLessEqualJump, FusedLocalConstLessEqualJump, FusedLocalLocalLessEqualJump, <=)          \
  X(FusedGreaterEqualJump, FusedLocalConstGreaterEqualJump, FusedLocalLocalGreaterEqualJump, >=) \
  X(FusedNotEqualJump, FusedLocalConstNotEqualJump, FusedLocalLocalNotEqualJump, !=)             \
  X(FusedEqualJump, FusedLocalConstEqualJump, FusedLocalLocalEqualJump, ==)
// cmp; jz
#define FUSED_BRANCH(name, localConst, localLocal, op) \
  VM_FUSED_CASE(name) {                                \
    if (top < 2)                                       \
      VM_PLAIN;                                        \
    const int32_t b = S[top - 1];                      \
    const int32_t a = S[top - 2];                      \
    top -= 2;                                          \
    ip = (a op b) ? ip + 6 : code + ReadWord(ip + 2);  \
    VM_NEXT;                                           \
  }
// PushLocalPage; Push k; Ref 1; Push c; cmp; jz
#define FUSED_LOCAL_CONST_BRANCH(pair, name, localLocal, op)                                     \
  VM_FUSED_CASE(name) {                                                                          \
    const int32_t k = ReadWord(ip + 2);                                                          \
    if (!LOCAL_SLOT_OK(k))                                                                       \
      VM_PLAIN;                                                                                  \
    ip = (m_currentLocal->Words()[k] op ReadWord(ip + 14)) ? ip + 26 : code + ReadWord(ip + 22); \
    VM_NEXT;                                                                                     \
  }
// PushLocalPage; Push a; Ref 1; PushLocalPage; Push b; Ref 1; cmp; jz
#define FUSED_LOCAL_LOCAL_BRANCH(pair, localConst, name, op)          \
  VM_FUSED_CASE(name) {                                               \
    const int32_t a = ReadWord(ip + 2);                               \
    const int32_t b = ReadWord(ip + 16);                              \
    if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(b))                       \
      VM_PLAIN;                                                       \
    const int32_t* const words = m_currentLocal->Words();             \
    ip = (words[a] op words[b]) ? ip + 34 : code + ReadWord(ip + 30); \
    VM_NEXT;                                                          \
  }
#define FLOAT_BINARY(name, expr)       \
  VM_CASE(name) {                      \
    NEED(2, #name);                    \
    const float b = AsFloat(S[--top]); \
    const float a = AsFloat(TOP);      \
    TOP = (expr);                      \
    VM_NEXT;                           \
  }

  auto shouldStop = [&]() {
    return !m_running || m_state == kStateStopped || (mode == kExecFast && m_state != kStateFast);
  };

  if (shouldStop())
    goto vm_exit;

vm_before:
  if (m_hooks) {
    // Paused: keep the window alive and run nothing until a debugger sets
    // the go flag or the window quits.
    while (!m_go) {
      if (!m_winMsg || !m_winMsg->PumpMessages()) {
        m_state = kStateStopped;
        goto vm_exit;
      }
    }
  }

vm_fetch:
  if (cap - top < kSlack) {
    SAVE();
    if (!GrowStack(kSlack)) {
      ReportError(SJIS("値スタックを確保できませんでした"));
      LOAD();
      goto vm_exit;
    }
    LOAD();
  }
  opcode = ReadOpcode(plainCode + (ip - code));
  ip += 2;

vm_dispatch:
  VM_DISPATCH(opcode) {
    VM_CASE(Push) {
      S[top++] = ReadWord(ip);
      ip += 4;
      VM_NEXT;
    }
    VM_CASE(Pop) {
      NEED(1, "Pop");
      --top;
      VM_NEXT;
    }
    VM_CASE(PushGlobalPage) {
      S[top++] = m_pages->GetGlobalPageNumber();
      VM_NEXT;
    }
    VM_CASE(PushLocalPage) {
      S[top++] = m_localStack.Top();
      VM_NEXT;
    }
    VM_CASE(PushStructPage) {
      if (m_structStack.Empty()) {
        CALL_OUT(InstructionError("PushStructPage", SJIS("メソッドの外で構造体ページが参照されました")));
        S[top++] = -1;
        VM_NEXT_CHECKED;
      }
      S[top++] = m_structStack.Top();
      VM_NEXT;
    }
    VM_CASE(IntNegate) {
      NEED(1, "IntNegate");
      TOP = int32_t(0u - uint32_t(TOP));
      VM_NEXT;
    }
    VM_CASE(IntNot) {
      NEED(1, "IntNot");
      TOP = TOP == 0 ? 1 : 0;
      VM_NEXT;
    }
    VM_CASE(IntBitNot) {
      NEED(1, "IntBitNot");
      TOP = ~TOP;
      VM_NEXT;
    }
    INT_BINARY(IntPlus, int32_t(uint32_t(a) + uint32_t(b)))
    INT_BINARY(IntMinus, int32_t(uint32_t(a) - uint32_t(b)))
    INT_BINARY(IntMultiplies, int32_t(uint32_t(a) * uint32_t(b)))
    VM_CASE(IntDivides)
    VM_CASE(IntModulus) {
      NEED(2, FindOpcode(opcode)->name);
      const int32_t b = S[--top];
      const int32_t a = TOP;
      TOP = opcode == IntDivides ? IntDivide(a, b) : IntRemainder(a, b);
      if (a == INT32_MIN && b == -1) {
        CALL_OUT(
            InstructionError(FindOpcode(opcode)->name, SJIS("整数の除算で桁あふれが発生しました\n(-2147483648 / -1)")));
        VM_NEXT_CHECKED;
      }
      VM_NEXT;
    }
    INT_BINARY(IntBitAnd, a & b)
    INT_BINARY(IntBitOr, a | b)
    INT_BINARY(IntBitXor, a ^ b)
    INT_BINARY(IntLeftShift, ShiftLeft(a, b))
    INT_BINARY(IntRightShift, ShiftRight(a, b))
    INT_COMPARE(IntLess, a < b)
    INT_COMPARE(IntGreater, a > b)
    INT_COMPARE(IntLessEqual, a <= b)
    INT_COMPARE(IntGreaterEqual, a >= b)
    INT_COMPARE(IntNotEqual, a != b)
    INT_COMPARE(IntEqual, a == b)
    VM_CASE(IntPlusAssign)
    VM_CASE(IntMinusAssign)
    VM_CASE(IntMultipliesAssign)
    VM_CASE(IntDividesAssign)
    VM_CASE(IntModulusAssign)
    VM_CASE(IntBitAndAssign)
    VM_CASE(IntBitOrAssign)
    VM_CASE(IntBitXorAssign)
    VM_CASE(IntLeftShiftAssign)
    VM_CASE(IntRightShiftAssign) {
      // The common case, a slot of the running call's own page, stays here;
      // everything else (other pages, errors) goes through OpIntAssign.
      if (top >= 3 && m_currentLocal && S[top - 3] == m_localStack.Top()) {
        const int32_t i = S[top - 2];
        if (i >= 0 && i < m_currentLocal->GetWordCapacity()) {
          int32_t& slot = m_currentLocal->Words()[i];
          const int32_t b = S[top - 1];
          switch (opcode) {
            case IntPlusAssign:
              slot = int32_t(uint32_t(slot) + uint32_t(b));
              break;
            case IntMinusAssign:
              slot = int32_t(uint32_t(slot) - uint32_t(b));
              break;
            case IntMultipliesAssign:
              slot = int32_t(uint32_t(slot) * uint32_t(b));
              break;
            case IntBitAndAssign:
              slot &= b;
              break;
            case IntBitOrAssign:
              slot |= b;
              break;
            case IntBitXorAssign:
              slot ^= b;
              break;
            case IntLeftShiftAssign:
              slot = ShiftLeft(slot, b);
              break;
            case IntRightShiftAssign:
              slot = ShiftRight(slot, b);
              break;
            default:
              goto int_assign_slow;
          }
          top -= 2;
          TOP = slot;
          VM_NEXT;
        }
      }
    int_assign_slow:
      CALL_OUT(OpIntAssign(opcode));
      VM_NEXT_CHECKED;
    }
    VM_CASE(FloatPlusAssign)
    VM_CASE(FloatMinusAssign)
    VM_CASE(FloatMultipliesAssign)
    VM_CASE(FloatDividesAssign) {
      CALL_OUT(OpFloatAssign(opcode));
      VM_NEXT_CHECKED;
    }
    VM_CASE(Jump) {
      ip = code + ReadWord(ip);
      VM_NEXT;
    }
    VM_CASE(JumpIfZero) {
      NEED(1, "JumpIfZero");
      if (S[--top] == 0)
        ip = code + ReadWord(ip);
      else
        ip += 4;
      VM_NEXT;
    }
    VM_CASE(JumpIfNotZero) {
      NEED(1, "JumpIfNotZero");
      if (S[--top] != 0)
        ip = code + ReadWord(ip);
      else
        ip += 4;
      VM_NEXT;
    }
    VM_CASE(Return) {
      // The return from a plain-value function to a script caller: its page
      // goes straight back to the heap's pool, as DoReturn would release it.
      if (VM_LIKELY(m_frameStack.Top() == kFrameFunction && m_currentLocal && !m_profiler.IsProfiling())) {
        CFuncPage* const page = m_currentLocal;
        const int32_t fn = page->GetFunction();
        const int32_t address = m_returnStack.Top();
        if (VM_LIKELY(uint32_t(fn) < fastCallCount && fastCalls[fn].plain && page->GetParentPage() < 0 &&
                      address >= 0)) {
          const int32_t number = m_localStack.Top();
          const int32_t callerNumber = m_localStack.FromTop(1);
          CFuncPage* const caller = m_pages->GetFuncPage(callerNumber);
          if (VM_LIKELY(caller && m_pages->ReleasePlainFuncPage(number, page))) {
            int32_t dropped = 0;
            m_frameStack.Pop(dropped);
            m_localStack.Pop(dropped);
            m_returnStack.Pop(dropped);
            // A damaged program may have released its own page, whose
            // number the returning call then took over: that page is gone.
            m_currentLocal = callerNumber == number ? nullptr : caller;
            ip = code + address;
            VM_NEXT;
          }
        }
      }
      CALL_OUT(DoReturn());
      VM_NEXT_CHECKED;
    }
    VM_CASE(CallFunc) {
      const int32_t fn = ReadWord(ip);
      ip += 4;
      // A function with plain-value slots: the page is made from its fresh
      // words and the arguments are copied in, as EnterFunction would.
      if (VM_LIKELY(uint32_t(fn) < fastCallCount && fastCalls[fn].plain &&
                    m_localStack.Count() < CFixedStack::kCapacity && !m_profiler.IsProfiling())) {
        const SFastCall& call = fastCalls[fn];
        const size_t count = size_t(call.argumentCount);
        CFuncPage* page = nullptr;
        const int32_t number =
            top >= count
                ? m_pages->CreateFuncPageFrom(fn, m_fastInitialWords.data() + call.initialIndex, call.wordCount, page)
                : -1;
        if (VM_LIKELY(number >= 0)) {
          top -= count;
          int32_t* const words = page->Words();
          for (size_t i = 0; i < count; ++i)
            words[i] = S[top + i];
          m_localStack.Push(number);
          m_currentLocal = page;
          m_frameStack.Push(kFrameFunction);
          m_returnStack.Push(int32_t(ip - code));
          ip = code + call.codeOffset;
          VM_NEXT;
        }
      }
      CALL_OUT(OpCallFunc(fn));
      VM_NEXT_CHECKED;
    }
    VM_CASE(CallMethod) {
      const int32_t n = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpCallMethod(n));
      VM_NEXT_CHECKED;
    }
    VM_CASE(VariableInc)
    VM_CASE(VariableDec) {
      if (top >= 2 && m_currentLocal && S[top - 2] == m_localStack.Top()) {
        const int32_t i = S[top - 1];
        if (i >= 0 && i < m_currentLocal->GetWordCapacity()) {
          int32_t& slot = m_currentLocal->Words()[i];
          slot = int32_t(uint32_t(slot) + (opcode == VariableInc ? 1u : ~0u));
          top -= 2;
          VM_NEXT;
        }
      }
      CALL_OUT(OpVariableStep(opcode == VariableInc ? 1 : -1));
      VM_NEXT_CHECKED;
    }
    VM_CASE(FloatToInt) {
      NEED(1, "FloatToInt");
      TOP = FloatToIntWord(AsFloat(TOP));
      VM_NEXT;
    }
    VM_CASE(IntToFloat) {
      NEED(1, "IntToFloat");
      TOP = AsWord(float(TOP));
      VM_NEXT;
    }
    VM_CASE(FloatNegate) {
      NEED(1, "FloatNegate");
      TOP = int32_t(uint32_t(TOP) ^ 0x80000000u);
      VM_NEXT;
    }
    FLOAT_BINARY(FloatPlus, AsWord(a + b))
    FLOAT_BINARY(FloatMinus, AsWord(a - b))
    FLOAT_BINARY(FloatMultiplies, AsWord(a * b))
    FLOAT_BINARY(FloatDivides, b == 0.0f ? AsWord(0.0f) : AsWord(a / b))
    FLOAT_BINARY(FloatLess, a < b ? 1 : 0)
    FLOAT_BINARY(FloatGreater, a > b ? 1 : 0)
    FLOAT_BINARY(FloatLessEqual, a <= b ? 1 : 0)
    FLOAT_BINARY(FloatGreaterEqual, a >= b ? 1 : 0)
    FLOAT_BINARY(FloatNotEqual, a != b ? 1 : 0)
    FLOAT_BINARY(FloatEqual, a == b ? 1 : 0)
    VM_CASE(IntToBool) {
      NEED(1, "IntToBool");
      TOP = TOP != 0 ? 1 : 0;
      VM_NEXT;
    }
    VM_CASE(PairEqual)
    VM_CASE(PairNotEqual) {
      NEED(4, FindOpcode(opcode)->name);
      const int32_t b2 = S[top - 1], b1 = S[top - 2], a2 = S[top - 3], a1 = S[top - 4];
      top -= 3;
      if (opcode == PairEqual)
        TOP = (a1 == b1 && a2 == b2) ? 1 : 0;
      else
        TOP = (a1 != b1 || (a1 != -1 && a2 != b2)) ? 1 : 0;
      VM_NEXT;
    }
    VM_CASE(Duplicate) {
      const int32_t n = ReadWord(ip);
      ip += 4;
      if (n < 0) {
        CALL_OUT(InstructionError("Duplicate", common::FormatString(SJIS("語数が不正です\n語数 = %d"), n)));
        VM_NEXT_CHECKED;
      }
      NEED(n, "Duplicate");
      if (cap - top < size_t(n) + kSlack) {
        SAVE();
        const bool grown = GrowStack(size_t(n) + kSlack);
        LOAD();
        if (!grown) {
          CALL_OUT(ReportError(SJIS("値スタックを確保できませんでした")));
          VM_NEXT_CHECKED;
        }
      }
      std::memcpy(S + top, S + top - n, size_t(n) * 4);
      top += size_t(n);
      VM_NEXT;
    }
    VM_CASE(Rotate) {
      const int32_t n = ReadWord(ip);
      const int32_t k = ReadWord(ip + 4);
      ip += 8;
      if (n < 0 || k < 0 || k > n) {
        CALL_OUT(InstructionError("Rotate", common::FormatString(SJIS("語数が不正です\n語数 = %d, %d"), n, k)));
        VM_NEXT_CHECKED;
      }
      NEED(n, "Rotate");
      int32_t* first = S + top - n;
      std::rotate(first, first + (n - k), S + top);
      VM_NEXT;
    }
    VM_CASE(Ref) {
      const int32_t n = ReadWord(ip);
      ip += 4;
      if (n >= 0 && size_t(n) <= kSlack && top >= 2) {
        const int32_t p = S[top - 2];
        const int32_t i = S[top - 1];
        CVarListPage* page = (m_currentLocal && p == m_localStack.Top()) ? m_currentLocal : m_pages->GetVarListPage(p);
        if (page && i >= 0 && int64_t(i) + n <= page->GetWordCapacity()) {
          top -= 2;
          const int32_t* words = page->Words() + i;
          for (int32_t j = 0; j < n; ++j)
            S[top++] = words[j];
          VM_NEXT;
        }
      }
      CALL_OUT(OpRef(n));
      VM_NEXT_CHECKED;
    }
    VM_CASE(Assign) {
      const int32_t n = ReadWord(ip);
      ip += 4;
      if (n >= 0 && top >= size_t(n) + 2) {
        const int32_t p = S[top - n - 2];
        const int32_t i = S[top - n - 1];
        CVarListPage* page = (m_currentLocal && p == m_localStack.Top()) ? m_currentLocal : m_pages->GetVarListPage(p);
        if (page && i >= 0 && int64_t(i) + n <= page->GetWordCapacity()) {
          int32_t* slots = page->Words() + i;
          int32_t* values = S + top - n;
          for (int32_t j = 0; j < n; ++j)
            slots[j] = values[j];
          std::memmove(S + top - n - 2, values, size_t(n) * 4);
          top -= 2;
          VM_NEXT;
        }
      }
      CALL_OUT(OpAssign(n));
      VM_NEXT_CHECKED;
    }
    VM_CASE(NewString) {
      const int32_t str = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpNewString(str));
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringPlus) {
      CALL_OUT(OpStringPlus());
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringPlusAssign) {
      CALL_OUT(OpStringPlusAssign());
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringAssign) {
      CALL_OUT(OpStringAssign());
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringLess)
    VM_CASE(StringGreater)
    VM_CASE(StringLessEqual)
    VM_CASE(StringGreaterEqual)
    VM_CASE(StringNotEqual)
    VM_CASE(StringEqual) {
      CALL_OUT(OpStringCompare(opcode));
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringModulus) {
      const int32_t type = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpStringModulus(type));
      VM_NEXT_CHECKED;
    }
    VM_CASE(CharRef) {
      CALL_OUT(OpCharRef());
      VM_NEXT_CHECKED;
    }
    VM_CASE(CharAssign) {
      CALL_OUT(OpCharAssign());
      VM_NEXT_CHECKED;
    }
    VM_CASE(ToString) {
      const int32_t type = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpToString(type));
      VM_NEXT_CHECKED;
    }
    VM_CASE(Message) {
      const int32_t msg = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpMessage(msg));
      VM_NEXT_CHECKED;
    }
    VM_CASE(CallHll) {
      const int32_t lib = ReadWord(ip);
      const int32_t fn = ReadWord(ip + 4);
      const int32_t kind = ReadWord(ip + 8);
      ip += 12;
      CALL_OUT(OpCallHll(lib, fn, kind));
      VM_NEXT_CHECKED;
    }
    VM_CASE(Switch) {
      const int32_t tab = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpSwitch(tab));
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringSwitch) {
      const int32_t tab = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpStringSwitch(tab));
      VM_NEXT_CHECKED;
    }
    VM_CASE(FunctionBegin)
    VM_CASE(FunctionEnd) {
      const int32_t fn = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpMarker(opcode, fn));
      VM_NEXT_CHECKED;
    }
    VM_CASE(FileEnd) {
      CALL_OUT(OpMarker(opcode, -1));
      VM_NEXT_CHECKED;
    }
    VM_CASE(Assert) {
      CALL_OUT(OpAssert());
      VM_NEXT_CHECKED;
    }
    VM_CASE(NewStruct) {
      const int32_t st = ReadWord(ip);
      const int32_t fn = ReadWord(ip + 4);
      ip += 8;
      CALL_OUT(OpNewStruct(st, fn));
      VM_NEXT_CHECKED;
    }
    VM_CASE(PageDec) {
      CALL_OUT(OpPageDec());
      VM_NEXT_CHECKED;
    }
    VM_CASE(PageInc) {
      CALL_OUT(OpPageInc());
      VM_NEXT_CHECKED;
    }
    VM_CASE(PageCopy) {
      CALL_OUT(OpPageCopy());
      VM_NEXT_CHECKED;
    }
    VM_CASE(VariableSwap) {
      const int32_t type = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpVariableSwap(type));
      VM_NEXT_CHECKED;
    }
    VM_CASE(OptionalAssign) {
      const int32_t kind = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpOptionalAssign(kind));
      VM_NEXT_CHECKED;
    }
    VM_CASE(StructAssign) {
      CALL_OUT(OpStructAssign());
      VM_NEXT_CHECKED;
    }
    VM_CASE(As) {
      const int32_t st = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpAs(st));
      VM_NEXT_CHECKED;
    }
    VM_CASE(ArrayAlloc) {
      const int32_t modeWord = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpArrayAlloc(modeWord));
      VM_NEXT_CHECKED;
    }
    VM_CASE(ArrayNumof) {
      CALL_OUT(OpArrayNumof());
      VM_NEXT_CHECKED;
    }
    VM_CASE(ArrayAssign) {
      CALL_OUT(OpArrayAssign());
      VM_NEXT_CHECKED;
    }
    VM_CASE(NewDelegate) {
      CALL_OUT(OpNewDelegate());
      VM_NEXT_CHECKED;
    }
    VM_CASE(NewDelegateFromMethod) {
      CALL_OUT(OpNewDelegateFromMethod());
      VM_NEXT_CHECKED;
    }
    VM_CASE(DelegateAssign)
    VM_CASE(DelegatePlusAssign)
    VM_CASE(DelegateMinusAssign) {
      CALL_OUT(OpDelegateAssign(opcode));
      VM_NEXT_CHECKED;
    }
    VM_CASE(DelegatePlus)
    VM_CASE(DelegateMinus) {
      CALL_OUT(OpDelegatePlus(opcode));
      VM_NEXT_CHECKED;
    }
    VM_CASE(StringToMethod) {
      const int32_t dt = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpStringToMethod(dt));
      VM_NEXT_CHECKED;
    }
    VM_CASE(PrepareCallDelegate) {
      const int32_t dt = ReadWord(ip);
      ip += 4;
      CALL_OUT(OpPrepareCallDelegate(dt));
      VM_NEXT_CHECKED;
    }
    VM_CASE(CallDelegate) {
      const int32_t dt = ReadWord(ip);
      const int32_t end = ReadWord(ip + 4);
      ip += 8;
      CALL_OUT(OpCallDelegate(dt, end));
      VM_NEXT_CHECKED;
    }
    VM_CASE(PushParentPage) {
      CALL_OUT(OpPushParentPage());
      VM_NEXT_CHECKED;
    }
    // --- fused instructions (vm/machine/predecode.h) -------------------------
    VM_FUSED_CASE(FusedLocalRef) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = m_currentLocal->Words()[k];
      ip += 12;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalAddress) {
      S[top] = m_localStack.Top();
      S[top + 1] = ReadWord(ip + 2);
      top += 2;
      ip += 6;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalInc) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      int32_t& slot = m_currentLocal->Words()[k];
      slot = int32_t(uint32_t(slot) + 1u);
      ip += 8;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalDec) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      int32_t& slot = m_currentLocal->Words()[k];
      slot = int32_t(uint32_t(slot) - 1u);
      ip += 8;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalPlusConst) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = int32_t(uint32_t(m_currentLocal->Words()[k]) + uint32_t(ReadWord(ip + 14)));
      ip += 20;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalMinusConst) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = int32_t(uint32_t(m_currentLocal->Words()[k]) - uint32_t(ReadWord(ip + 14)));
      ip += 20;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalPlusAssignConst) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      int32_t& slot = m_currentLocal->Words()[k];
      slot = int32_t(uint32_t(slot) + uint32_t(ReadWord(ip + 8)));
      ip += 16;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalPlusAssignLocal) {
      const int32_t a = ReadWord(ip + 2);
      const int32_t b = ReadWord(ip + 10);
      if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(b))
        VM_PLAIN;
      int32_t* const words = m_currentLocal->Words();
      words[a] = int32_t(uint32_t(words[a]) + uint32_t(words[b]));
      ip += 24;
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalMinusAssignLocal) {
      const int32_t a = ReadWord(ip + 2);
      const int32_t b = ReadWord(ip + 10);
      if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(b))
        VM_PLAIN;
      int32_t* const words = m_currentLocal->Words();
      words[a] = int32_t(uint32_t(words[a]) - uint32_t(words[b]));
      ip += 24;
      VM_NEXT;
    }
    FUSED_BRANCHES(FUSED_BRANCH)
    FUSED_BRANCHES(FUSED_LOCAL_CONST_BRANCH)
    FUSED_BRANCHES(FUSED_LOCAL_LOCAL_BRANCH)
    VM_FUSED_CASE(FusedAssignPop) {
      if (top < 3)
        VM_PLAIN;
      const int32_t p = S[top - 3];
      const int32_t i = S[top - 2];
      CVarListPage* page = (m_currentLocal && p == m_localStack.Top()) ? m_currentLocal : m_pages->GetVarListPage(p);
      if (!page || i < 0 || i >= page->GetWordCapacity())
        VM_PLAIN;
      page->Words()[i] = S[top - 1];
      top -= 3;
      ip += 6;
      VM_NEXT;
    }
    // Sequences ending in a call or a return run their last instruction as
    // its own handler, with the instruction pointer behind its opcode.
    VM_FUSED_CASE(FusedLocalRefReturn) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = m_currentLocal->Words()[k];
      ip += 14;
      opcode = Return;
      VM_CONTINUE_AT(Return);
    }
    VM_FUSED_CASE(FusedIntPlusReturn) {
      if (top < 2)
        VM_PLAIN;
      --top;
      TOP = int32_t(uint32_t(TOP) + uint32_t(S[top]));
      ip += 2;
      opcode = Return;
      VM_CONTINUE_AT(Return);
    }
    VM_FUSED_CASE(FusedLocalPlusConstCall) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = int32_t(uint32_t(m_currentLocal->Words()[k]) + uint32_t(ReadWord(ip + 14)));
      ip += 22;
      opcode = CallFunc;
      VM_CONTINUE_AT(CallFunc);
    }
    VM_FUSED_CASE(FusedLocalMinusConstCall) {
      const int32_t k = ReadWord(ip + 2);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = int32_t(uint32_t(m_currentLocal->Words()[k]) - uint32_t(ReadWord(ip + 14)));
      ip += 22;
      opcode = CallFunc;
      VM_CONTINUE_AT(CallFunc);
    }
    VM_FUSED_CASE(FusedStringAppendDrop) {
      // The constant is appended to the variable's string in place.  The
      // plain sequence also made the constant's page and the result's copy
      // and released both at once: the page heap is left as they leave it.
      const int32_t str = ReadWord(ip);
      if (top < 2 || str < 0 || str >= m_image->GetStringCount())
        VM_PLAIN;
      CVarListPage* const variables = m_pages->GetVarListPage(S[top - 2]);
      const int32_t i = S[top - 1];
      if (!variables || i < 0 || i >= variables->GetWordCapacity())
        VM_PLAIN;
      CStringPage* const target = m_pages->GetStringPage(variables->Words()[i]);
      if (!target || !m_pages->CycleTemporaryPage(kStringPage))
        VM_PLAIN;
      if (!AppendStringConstant(*m_image, str, *target))
        VM_PLAIN;
      top -= 2;
      ip += 8;
      VM_NEXT;
    }
    VM_DEFAULT {
      // No operand is read: the pointer stays behind the opcode.
      CALL_OUT(OpUndefined(opcode));
      VM_NEXT_CHECKED;
    }
  }

vm_after:
  if (!m_hooks)
    goto vm_fetch;
  goto vm_hooks;

vm_after_checked:
  if (!m_hooks) {
    if (shouldStop())
      goto vm_exit;
    goto vm_fetch;
  }

vm_hooks:
  // After the instruction: trace, single step, bounded runs.
  SAVE();
  if (m_trace.HasCallback()) {
    m_trace.CallTrace(GetCodeOffset());
    m_currentLocal = m_pages->GetFuncPage(m_localStack.Top());
  }
  if (m_singleStep)
    m_go = 0;
  if (m_budget > 0 && --m_budget == 0) {
    LOAD();
    goto vm_exit;
  }
  LOAD();
  if (shouldStop())
    goto vm_exit;
  goto vm_before;

vm_exit:
  SAVE();
  // Bounded runs count their instructions down in the hook path.
  const int64_t executed = mode == kExecBounded ? budget - std::max<int64_t>(m_budget, 0) : 0;
  m_budget = outerBound;
  UpdateHooks();
  return executed;

#undef SAVE
#undef LOAD
#undef VM_NEXT_CHECKED
#undef NEED
#undef CALL_OUT
#undef TOP
#undef INT_BINARY
#undef INT_COMPARE
#undef FLOAT_BINARY
#undef LOCAL_SLOT_OK
#undef FUSED_BRANCHES
#undef FUSED_BRANCH
#undef FUSED_LOCAL_CONST_BRANCH
#undef FUSED_LOCAL_LOCAL_BRANCH
}

}  // namespace qeb43vm
