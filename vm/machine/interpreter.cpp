// The interpreter loop: fetch a 16-bit opcode, dispatch it to its handler,
// run the hooks around it.  The whole loop is this one function.
//
// Handlers sit between three dispatch macros (VM_DISPATCH, VM_CASE,
// VM_DEFAULT).  With GCC or Clang they expand to labels-as-values and a jump
// table built from the opcode table; otherwise to a plain switch.  No handler
// changes between the two.
//
// Cached state: the instruction pointer `ip`, the stack base `S` and the
// stack top `top` live in locals.  SAVE() writes them back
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
#include <new>
#include <vector>

#include "base/format/format.h"
#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "platform/process.h"
#include "vm/machine/jaffavm.h"
#include "vm/machine/opcodes.h"
#include "vm/machine/predecode.h"
#include "vm/machine/valuerules.h"
#include "vm/pages/memoryreserve.h"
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

// Appends string constant `number` to the page.  Kept out of the handlers:
// no object with a destructor may live in a handler's scope, which every
// dispatch leaves by an indirect jump.
bool AppendStringConstant(const CAinFile& image, int32_t number, CStringPage& page) {
  const std::string text = image.GetStringConstant(number);
  int32_t length = 0;
  return page.AppendText(text.data(), int32_t(text.size()), length);
}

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
//
// Every handler keeps its own indirect jump only if the compiler does not
// merge the dispatch code the handlers end with into one shared copy.
// Clang sinks identical instructions that end the predecessors of a common
// block into that block, and all computed gotos of a function lead to one
// such block: the whole fetch and dispatch became a single indirect jump for
// every handler, mispredicted on most steps.  An empty asm statement that
// takes the target is never sunk, which keeps each copy where it is.
#if defined(__clang__)
#define VM_KEEP_JUMP(target) __asm__("" : "+r"(target))
#else
#define VM_KEEP_JUMP(target) (void)0
#endif
#if TAZRE_VM_COMPUTED_GOTO
#define VM_DISPATCH(op)                                                            \
  do {                                                                             \
    void* target_ = jumpTable[std::min(unsigned(op), unsigned(kExecOpcodeLimit))]; \
    VM_KEEP_JUMP(target_);                                                         \
    goto* target_;                                                                 \
  } while (0);
#define VM_CASE(name) L_##name:
#define VM_FUSED_CASE(name) L_##name:
#define VM_DEFAULT \
  vm_undefined:
#define VM_NEXT                        \
  do {                                 \
    if (ptrdiff_t(top) > m_loop.limit) \
      goto vm_after;                   \
    opcode = ReadOpcode(ip);           \
    ip += 2;                           \
    VM_DISPATCH(opcode)                \
  } while (0)
#else
#define VM_DISPATCH(op) switch (op)
#define VM_CASE(name) \
  case EOpcode::name: \
    L_##name:
#define VM_FUSED_CASE(name) \
  case EFusedOpcode::name:  \
    L_##name:
#define VM_DEFAULT default:
#define VM_NEXT goto vm_after
#endif
// Ends a fused handler that pushed nothing.  Fused handlers run only while
// no hook is on, and the stack did not grow, so the next instruction needs
// no stop in the shared path: it is dispatched at once.
#if TAZRE_VM_COMPUTED_GOTO
#define VM_NEXT_FUSED        \
  do {                       \
    opcode = ReadOpcode(ip); \
    ip += kOpcodeBytes;      \
    VM_DISPATCH(opcode)      \
  } while (0)
#else
#define VM_NEXT_FUSED VM_NEXT
#endif
// Continues with the handler of a plain instruction whose opcode was read.
#define VM_CONTINUE_AT(name) \
  do {                       \
    opcode = name;           \
    goto L_##name;           \
  } while (0)
// Fused handlers read their operands and find their end through the
// sequence's layout (predecode.h); `ip` lies behind the first opcode.
#define SEQ_WORD(Seq, i, k) ReadWord(ip - kOpcodeBytes + Seq::kOperand<i, k>)
#define SEQ_END(Seq) (ip - kOpcodeBytes + Seq::kLength)
// Behind the opcode of the sequence's instruction i.
#define SEQ_AT(Seq, i) (ip + Seq::kStart<i>)
#define VM_PLAIN                                              \
  do {                                                        \
    opcode = ReadOpcode(m_code + (ip - kOpcodeBytes - code)); \
    goto vm_dispatch;                                         \
  } while (0)

int64_t CJaffaVM::Execute(EExecMode mode, int64_t budget) {
  const int64_t outerBound = m_budget;
  try {
    return ExecuteInstructions(mode, budget);
  } catch (const std::bad_alloc&) {
    // Nothing of the engine's own throws: this is memory that ran out.  The
    // reserve makes room for the report and the end of the run.
    m_budget = outerBound;
    ReleaseMemoryReserve();
  }
  try {
    ReportError(SJIS("メモリが不足しました"));
  } catch (const std::bad_alloc&) {
    // Not even the report could be made: the script stops all the same.
  }
  m_running = 0;
  if (m_state == kStateFast)
    m_state = kStateSlow;
  UpdateHooks();
  return 0;
}

int64_t CJaffaVM::ExecuteInstructions(EExecMode mode, int64_t budget) {
#if TAZRE_VM_COMPUTED_GOTO
  // Built once from the instruction list and the fused list: every other
  // number leads to the undefined-opcode handler, the numbers from
  // kExecOpcodeLimit up through its last entry (the dispatch takes the
  // smaller of the two, which needs no branch).
  static void* jumpTable[kExecOpcodeLimit + 1];
  static bool jumpTableBuilt = false;
  if (!jumpTableBuilt) {
    for (void*& slot : jumpTable)
      slot = &&vm_undefined;
#define VM_JUMP_ENTRY(number, id, ...) jumpTable[EOpcode::id] = &&L_##id;
#define VM_FUSED_JUMP_ENTRY(name, sequence) jumpTable[EFusedOpcode::name] = &&L_##name;
    TAZRE_OPCODES(VM_JUMP_ENTRY)
    TAZRE_FUSED_OPCODES(VM_FUSED_JUMP_ENTRY)
#undef VM_FUSED_JUMP_ENTRY
#undef VM_JUMP_ENTRY
    jumpTableBuilt = true;
  }
#endif

  // The interpreter runs from the execution copy of the code; m_ip stays a
  // pointer into the program's code, and offsets are the same in both.
  const uint8_t* const code = m_execCode.empty() ? m_code : m_execCode.data();
  const uint8_t* ip = code + (m_ip - m_code);
  int32_t* S = m_stack.Data();
  size_t top = m_top;
  int opcode = 0;
  // The running call: its page number and its slots (the top frame's
  // SFrameSlots), kept in locals like the stack; `Lcount` is 0 when its
  // page is gone.  What ran outside the loop may have moved its page.
  RefreshLocals();
  int32_t frame = m_calls.TopSlots().page;
  int32_t* L = m_calls.TopSlots().words;
  uint32_t Lcount = uint32_t(m_calls.TopSlots().count);

  const int64_t outerBound = m_budget;
  m_budget = mode == kExecBounded ? budget : -1;
  UpdateHooks();
  // The stack limit for the hooks now on; calls and returns take their
  // fast forms only while nothing profiles (the profiler starts and stops
  // only in calls out of the loop); no page was looked up yet (m_loop).
  ResetLoopState(kSlack);

#define SAVE() (m_ip = m_code + (ip - code), m_top = top)
#define LOAD()                                                                                    \
  (ip = code + (m_ip - m_code), top = m_top, S = m_stack.Data(), frame = m_calls.TopSlots().page, \
   L = m_calls.TopSlots().words, Lcount = uint32_t(m_calls.TopSlots().count), ResetLoopState(kSlack))
#define VM_NEXT_CHECKED goto vm_after_checked
#define NEED(n, name)       \
  if (top < size_t(n)) {    \
    SAVE();                 \
    OpStackUnderflow(name); \
    LOAD();                 \
    VM_NEXT_CHECKED;        \
  }
// A call out may release any page, the running call's own included (a
// script can PageDec any number): the running call's slots are found again.
#define CALL_OUT(expr) \
  do {                 \
    SAVE();            \
    expr;              \
    RefreshLocals();   \
    LOAD();            \
  } while (0)
// The slots of variable-list page `p` and their number (0 when it is no
// such page).  The running call's own number is never looked up: its slots
// may live in the frame area, and a lookup would make its page.  The last
// page looked up is kept until the next call out, the only place where
// pages are made, released or resized.
#define VARLIST_WORDS(p, words, count)                             \
  if (p == frame && Lcount != 0) {                                 \
    words = L;                                                     \
    count = Lcount;                                                \
  } else if (p == m_loop.lastPage) {                               \
    words = m_loop.lastWords;                                      \
    count = m_loop.lastCount;                                      \
  } else if (CVarListPage* page_ = m_pages->GetVarListPage(p)) {   \
    words = m_loop.lastWords = page_->Words();                     \
    count = m_loop.lastCount = uint32_t(page_->GetWordCapacity()); \
    m_loop.lastPage = p;                                           \
  } else {                                                         \
    words = nullptr;                                               \
    count = 0;                                                     \
  }
#define TOP S[top - 1]
// Binary operators and comparisons on ints and float words: the rule of
// valuerules.h applied to the two top words.
#define WORD_BINARY(name, rule) \
  VM_CASE(name) {               \
    NEED(2, #name);             \
    const int32_t b = S[--top]; \
    const int32_t a = TOP;      \
    TOP = rules::rule(a, b);    \
    VM_NEXT;                    \
  }
#define INT_COMPARE(name, rule, op)  \
  VM_CASE(name) {                    \
    NEED(2, #name);                  \
    const int32_t b = S[--top];      \
    const int32_t a = TOP;           \
    TOP = rules::rule(a, b) ? 1 : 0; \
    VM_NEXT;                         \
  }
// The fused local forms work on the running call's own page.
#define LOCAL_SLOT_OK(k) VM_LIKELY(uint32_t(k) < Lcount)
// The three fused branch forms of each int comparison; each jumps when its
// comparison is false.
#define FUSED_BRANCHES(X)                                                                                            \
  X(FusedLessJump, FusedLocalConstLessJump, FusedLocalLocalLessJump, FusedLocalConstLessReturnLocal, Less)           \
  X(FusedGreaterJump, FusedLocalConstGreaterJump, FusedLocalLocalGreaterJump, FusedLocalConstGreaterReturnLocal,     \
    Greater)                                                                                                         \
  X(FusedLessEqualJump, FusedLocalConstLessEqualJump, FusedLocalLocalLessEqualJump,                                  \
    FusedLocalConstLessEqualReturnLocal, LessEqual)                                                                  \
  X(FusedGreaterEqualJump, FusedLocalConstGreaterEqualJump, FusedLocalLocalGreaterEqualJump,                         \
    FusedLocalConstGreaterEqualReturnLocal, GreaterEqual)                                                            \
  X(FusedNotEqualJump, FusedLocalConstNotEqualJump, FusedLocalLocalNotEqualJump, FusedLocalConstNotEqualReturnLocal, \
    NotEqual)                                                                                                        \
  X(FusedEqualJump, FusedLocalConstEqualJump, FusedLocalLocalEqualJump, FusedLocalConstEqualReturnLocal, Equal)
// cmp; jz
#define FUSED_BRANCH(name, localConst, localLocal, constReturn, rule)                   \
  VM_FUSED_CASE(name) {                                                                 \
    if (top < 2)                                                                        \
      VM_PLAIN;                                                                         \
    const int32_t b = S[top - 1];                                                       \
    const int32_t a = S[top - 2];                                                       \
    top -= 2;                                                                           \
    ip = rules::rule(a, b) ? SEQ_END(seq::Branch) : code + SEQ_WORD(seq::Branch, 1, 0); \
    VM_NEXT_FUSED;                                                                      \
  }
// PushLocalPage; Push k; Ref 1; Push c; cmp; jz
#define FUSED_LOCAL_CONST_BRANCH(pair, name, localLocal, constReturn, rule)                  \
  VM_FUSED_CASE(name) {                                                                      \
    using Seq = seq::LocalConstBranch;                                                       \
    const int32_t k = SEQ_WORD(Seq, 1, 0);                                                   \
    if (!LOCAL_SLOT_OK(k))                                                                   \
      VM_PLAIN;                                                                              \
    ip = rules::rule(L[k], SEQ_WORD(Seq, 3, 0)) ? SEQ_END(Seq) : code + SEQ_WORD(Seq, 5, 0); \
    VM_NEXT_FUSED;                                                                           \
  }
// PushLocalPage; Push k; Ref 1; Push c; cmp; jz t; PushLocalPage; Push j;
// Ref 1; Return.  Where the branch falls through, the return follows in
// the same step; a slot out of range there leaves it to the fused return
// that starts behind the branch.
#define FUSED_LOCAL_CONST_RETURN(pair, localConst, localLocal, name, rule) \
  VM_FUSED_CASE(name) {                                                    \
    using Seq = seq::LocalConstBranchReturnLocal;                          \
    const int32_t k = SEQ_WORD(Seq, 1, 0);                                 \
    if (!LOCAL_SLOT_OK(k))                                                 \
      VM_PLAIN;                                                            \
    if (!rules::rule(L[k], SEQ_WORD(Seq, 3, 0))) {                         \
      ip = code + SEQ_WORD(Seq, 5, 0);                                     \
      VM_NEXT_FUSED;                                                       \
    }                                                                      \
    const int32_t j = SEQ_WORD(Seq, 7, 0);                                 \
    if (!LOCAL_SLOT_OK(j)) {                                               \
      ip = SEQ_AT(Seq, 6) - kOpcodeBytes;                                  \
      VM_NEXT_FUSED;                                                       \
    }                                                                      \
    S[top++] = L[j];                                                       \
    ip = SEQ_AT(Seq, 9);                                                   \
    VM_CONTINUE_AT(Return);                                                \
  }
// PushLocalPage; Push a; Ref 1; PushLocalPage; Push b; Ref 1; cmp; jz
#define FUSED_LOCAL_LOCAL_BRANCH(pair, localConst, name, constReturn, rule)           \
  VM_FUSED_CASE(name) {                                                               \
    using Seq = seq::LocalLocalBranch;                                                \
    const int32_t a = SEQ_WORD(Seq, 1, 0);                                            \
    const int32_t b = SEQ_WORD(Seq, 4, 0);                                            \
    if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(b))                                       \
      VM_PLAIN;                                                                       \
    const int32_t* const words = L;                                                   \
    ip = rules::rule(words[a], words[b]) ? SEQ_END(Seq) : code + SEQ_WORD(Seq, 7, 0); \
    VM_NEXT_FUSED;                                                                    \
  }

// The fused forms that come as a plus and a minus (or an increment and a
// decrement) have one handler each, so that none tests its opcode.
// PushLocalPage; Push k; VariableInc / VariableDec
#define FUSED_LOCAL_STEP(name, rule)                  \
  VM_FUSED_CASE(name) {                               \
    const int32_t k = SEQ_WORD(seq::LocalStep, 1, 0); \
    if (!LOCAL_SLOT_OK(k))                            \
      VM_PLAIN;                                       \
    L[k] = rules::rule(L[k], 1);                      \
    ip = SEQ_END(seq::LocalStep);                     \
    VM_NEXT_FUSED;                                    \
  }
// PushLocalPage; Push k; VariableInc / VariableDec; Jump t
#define FUSED_LOCAL_STEP_JUMP(name, rule)  \
  VM_FUSED_CASE(name) {                    \
    using Seq = seq::LocalStepJump;        \
    const int32_t k = SEQ_WORD(Seq, 1, 0); \
    if (!LOCAL_SLOT_OK(k))                 \
      VM_PLAIN;                            \
    L[k] = rules::rule(L[k], 1);           \
    ip = code + SEQ_WORD(Seq, 3, 0);       \
    VM_NEXT_FUSED;                         \
  }
// PushLocalPage; Push k; Ref 1; Push c; IntPlus / IntMinus
#define FUSED_LOCAL_PLUS_CONST(name, rule)             \
  VM_FUSED_CASE(name) {                                \
    using Seq = seq::LocalPlusConst;                   \
    const int32_t k = SEQ_WORD(Seq, 1, 0);             \
    if (!LOCAL_SLOT_OK(k))                             \
      VM_PLAIN;                                        \
    S[top++] = rules::rule(L[k], SEQ_WORD(Seq, 3, 0)); \
    ip = SEQ_END(Seq);                                 \
    VM_NEXT;                                           \
  }
// PushLocalPage; Push a; PushLocalPage; Push b; Ref 1;
// IntPlusAssign / IntMinusAssign; Pop
#define FUSED_LOCAL_PLUS_ASSIGN_LOCAL(name, assign)          \
  VM_FUSED_CASE(name) {                                      \
    using Seq = seq::LocalPlusAssignLocal;                   \
    const int32_t a = SEQ_WORD(Seq, 1, 0);                   \
    const int32_t b = SEQ_WORD(Seq, 3, 0);                   \
    if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(b))              \
      VM_PLAIN;                                              \
    int32_t* const words = L;                                \
    words[a] = rules::IntAssign(assign, words[a], words[b]); \
    ip = SEQ_END(Seq);                                       \
    VM_NEXT_FUSED;                                           \
  }
// PushLocalPage; Push k; Ref 1; Push c; IntPlus / IntMinus; CallFunc f.
// A callee of one argument word takes the value straight into its frame,
// as CallFunc would move it there from the stack.  Only a plain-value
// function has its argument count in its fast-call record (it is 0 for
// every other), so the count tells both.
#define FUSED_LOCAL_CONST_CALL(name, rule)                                                             \
  VM_FUSED_CASE(name) {                                                                                \
    using Seq = seq::LocalPlusConstCall;                                                               \
    const int32_t k = SEQ_WORD(Seq, 1, 0);                                                             \
    if (!LOCAL_SLOT_OK(k))                                                                             \
      VM_PLAIN;                                                                                        \
    const int32_t value = rules::rule(L[k], SEQ_WORD(Seq, 3, 0));                                      \
    const int32_t fn = SEQ_WORD(Seq, 5, 0);                                                            \
    if (VM_LIKELY(uint32_t(fn) < m_loop.fastCallCount && m_fastCalls[size_t(fn)].argumentCount == 1 && \
                  m_calls.HasRoom())) {                                                                \
      const SFastCall& call = m_fastCalls[size_t(fn)];                                                 \
      int32_t* const words = m_calls.AreaRoom(call.wordCount);                                         \
      const int32_t number = words ? m_pages->ReserveFrameNumber() : -1;                               \
      if (VM_LIKELY(number >= 0)) {                                                                    \
        words[0] = value;                                                                              \
        const int32_t* const fresh = m_fastInitialWords.data() + call.initialIndex;                    \
        for (size_t i = 1; i < size_t(call.wordCount); ++i)                                            \
          words[i] = fresh[i];                                                                         \
        m_calls.PushAreaFrame(number, int32_t(SEQ_END(Seq) - code), words, call.wordCount, fn);        \
        L = words;                                                                                     \
        Lcount = uint32_t(call.wordCount);                                                             \
        frame = number;                                                                                \
        ip = code + call.codeOffset;                                                                   \
        VM_NEXT_FUSED;                                                                                 \
      }                                                                                                \
    }                                                                                                  \
    S[top++] = value;                                                                                  \
    ip = SEQ_AT(Seq, 5);                                                                               \
    VM_CONTINUE_AT(CallFunc);                                                                          \
  }

  // A termination request nobody took stops the instructions where the
  // machine looks (behind calls, returns and library calls); Run then
  // answers it.  The clock is read only once a request is there.
  auto shouldStop = [&]() {
    return !m_running || m_state == kStateStopped || (mode == kExecFast && m_state != kStateFast) ||
           (platform::TerminationRequested() && platform::TerminationOverdue());
  };

  if (shouldStop())
    goto vm_exit;

vm_before:
  if (m_hooks && !m_go) {
    // Paused: keep the window alive and run nothing until a debugger sets
    // the go flag or the window quits.  What the debugger did meanwhile may
    // have made or released the running call's page.
    SAVE();
    while (!m_go) {
      if (!m_winMsg || !m_winMsg->PumpMessages()) {
        m_state = kStateStopped;
        goto vm_exit;
      }
    }
    RefreshLocals();
    LOAD();
  }

vm_fetch:
  if (m_stack.Size() - top < kSlack) {
    SAVE();
    if (!GrowStack(kSlack)) {
      ReportError(SJIS("値スタックを確保できませんでした"));
      LOAD();
      goto vm_exit;
    }
    LOAD();
  }
  opcode = ReadOpcode(m_code + (ip - code));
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
      S[top++] = frame;
      VM_NEXT;
    }
    VM_CASE(PushStructPage) {
      if (m_calls.Objects().Empty()) {
        CALL_OUT(InstructionError("PushStructPage", SJIS("メソッドの外で構造体ページが参照されました")));
        S[top++] = -1;
        VM_NEXT_CHECKED;
      }
      S[top++] = m_calls.Objects().Top();
      VM_NEXT;
    }
    VM_CASE(IntNegate) {
      NEED(1, "IntNegate");
      TOP = rules::Negate(TOP);
      VM_NEXT;
    }
    VM_CASE(IntNot) {
      NEED(1, "IntNot");
      TOP = rules::Not(TOP);
      VM_NEXT;
    }
    VM_CASE(IntBitNot) {
      NEED(1, "IntBitNot");
      TOP = rules::BitNot(TOP);
      VM_NEXT;
    }
    WORD_BINARY(IntPlus, Plus)
    WORD_BINARY(IntMinus, Minus)
    WORD_BINARY(IntMultiplies, Multiplies)
    VM_CASE(IntDivides)
    VM_CASE(IntModulus) {
      NEED(2, FindOpcode(opcode)->name);
      const int32_t b = S[--top];
      const int32_t a = TOP;
      TOP = opcode == IntDivides ? rules::Divides(a, b) : rules::Modulus(a, b);
      VM_NEXT;
    }
    WORD_BINARY(IntBitAnd, BitAnd)
    WORD_BINARY(IntBitOr, BitOr)
    WORD_BINARY(IntBitXor, BitXor)
    WORD_BINARY(IntLeftShift, ShiftLeft)
    WORD_BINARY(IntRightShift, ShiftRight)
    TAZRE_INT_COMPARISONS(INT_COMPARE)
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
      if (top >= 3 && S[top - 3] == frame) {
        const int32_t i = S[top - 2];
        if (uint32_t(i) < Lcount) {
          int32_t& slot = L[i];
          slot = rules::IntAssign(opcode, slot, S[top - 1]);
          top -= 2;
          TOP = slot;
          VM_NEXT;
        }
      }
      CALL_OUT(OpIntAssign(opcode));
      VM_NEXT_CHECKED;
    }
    VM_CASE(FloatPlusAssign)
    VM_CASE(FloatMinusAssign)
    VM_CASE(FloatMultipliesAssign)
    VM_CASE(FloatDividesAssign) {
      if (top >= 3 && S[top - 3] == frame) {
        const int32_t i = S[top - 2];
        if (uint32_t(i) < Lcount) {
          int32_t& slot = L[i];
          slot = rules::FloatAssign(opcode, slot, S[top - 1]);
          top -= 2;
          TOP = slot;
          VM_NEXT;
        }
      }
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
      // The return of a call whose slots live in the frame area: its number
      // goes back as the release of its page would give it back.  A frame
      // with a page, and every return while profiling, takes DoReturn.
      if (VM_LIKELY(!m_calls.TopSlots().inPage && m_loop.fastCallCount != 0)) {
        const int32_t address = m_calls.AreaFrameReturn();
        m_pages->ReleaseFrameNumber(frame);
        m_calls.PopAreaFrame();
        SFrameSlots& caller = m_calls.TopSlots();
        if (!VM_LIKELY(!caller.inPage))
          RefreshLocals();
        frame = caller.page;
        L = caller.words;
        Lcount = uint32_t(caller.count);
        ip = code + address;
        VM_NEXT;
      }
      CALL_OUT(DoReturn());
      VM_NEXT_CHECKED;
    }
    VM_CASE(CallFunc) {
      const int32_t fn = ReadWord(ip);
      ip += 4;
      // A function with plain-value slots: its frame takes a reserved page
      // number and slots in the frame area, starting from the fresh words a
      // new page of it would hold, with the arguments copied in as
      // EnterFunction would copy them.
      if (VM_LIKELY(uint32_t(fn) < m_loop.fastCallCount && m_fastCalls[size_t(fn)].plain && m_calls.HasRoom())) {
        const SFastCall& call = m_fastCalls[size_t(fn)];
        const size_t arguments = size_t(call.argumentCount);
        int32_t* const words = m_calls.AreaRoom(call.wordCount);
        if (VM_LIKELY(words && top >= arguments)) {
          const int32_t number = m_pages->ReserveFrameNumber();
          if (VM_LIKELY(number >= 0)) {
            top -= arguments;
            for (size_t i = 0; i < arguments; ++i)
              words[i] = S[top + i];
            const int32_t* const fresh = m_fastInitialWords.data() + call.initialIndex;
            for (size_t i = arguments; i < size_t(call.wordCount); ++i)
              words[i] = fresh[i];
            m_calls.PushAreaFrame(number, int32_t(ip - code), words, call.wordCount, fn);
            L = words;
            Lcount = uint32_t(call.wordCount);
            frame = number;
            ip = code + call.codeOffset;
            VM_NEXT;
          }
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
      if (top >= 2 && S[top - 2] == frame) {
        const int32_t i = S[top - 1];
        if (uint32_t(i) < Lcount) {
          int32_t& slot = L[i];
          slot = rules::Plus(slot, opcode == VariableInc ? 1 : -1);
          top -= 2;
          VM_NEXT;
        }
      }
      CALL_OUT(OpVariableStep(opcode == VariableInc ? 1 : -1));
      VM_NEXT_CHECKED;
    }
    VM_CASE(FloatToInt) {
      NEED(1, "FloatToInt");
      TOP = rules::FloatToInt(TOP);
      VM_NEXT;
    }
    VM_CASE(IntToFloat) {
      NEED(1, "IntToFloat");
      TOP = rules::IntToFloat(TOP);
      VM_NEXT;
    }
    VM_CASE(FloatNegate) {
      NEED(1, "FloatNegate");
      TOP = rules::FloatNegate(TOP);
      VM_NEXT;
    }
    WORD_BINARY(FloatPlus, FloatPlus)
    WORD_BINARY(FloatMinus, FloatMinus)
    WORD_BINARY(FloatMultiplies, FloatMultiplies)
    WORD_BINARY(FloatDivides, FloatDivides)
    WORD_BINARY(FloatLess, FloatLess)
    WORD_BINARY(FloatGreater, FloatGreater)
    WORD_BINARY(FloatLessEqual, FloatLessEqual)
    WORD_BINARY(FloatGreaterEqual, FloatGreaterEqual)
    WORD_BINARY(FloatNotEqual, FloatNotEqual)
    WORD_BINARY(FloatEqual, FloatEqual)
    VM_CASE(IntToBool) {
      NEED(1, "IntToBool");
      TOP = rules::ToBool(TOP);
      VM_NEXT;
    }
    VM_CASE(PairEqual)
    VM_CASE(PairNotEqual) {
      NEED(4, FindOpcode(opcode)->name);
      const int32_t b2 = S[top - 1], b1 = S[top - 2], a2 = S[top - 3], a1 = S[top - 4];
      top -= 3;
      TOP = opcode == PairEqual ? rules::PairEqual(a1, a2, b1, b2) : rules::PairNotEqual(a1, a2, b1, b2);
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
      if (m_stack.Size() - top < size_t(n) + kSlack) {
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
        int32_t* pageWords;
        uint32_t pageCount;
        VARLIST_WORDS(p, pageWords, pageCount);
        if (i >= 0 && int64_t(i) + n <= int64_t(pageCount)) {
          top -= 2;
          const int32_t* words = pageWords + i;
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
        int32_t* pageWords;
        uint32_t pageCount;
        VARLIST_WORDS(p, pageWords, pageCount);
        if (i >= 0 && int64_t(i) + n <= int64_t(pageCount)) {
          int32_t* slots = pageWords + i;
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
      const int32_t k = SEQ_WORD(seq::LocalRef, 1, 0);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = L[k];
      ip = SEQ_END(seq::LocalRef);
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalAddress) {
      S[top] = frame;
      S[top + 1] = SEQ_WORD(seq::LocalAddress, 1, 0);
      top += 2;
      ip = SEQ_END(seq::LocalAddress);
      VM_NEXT;
    }
    FUSED_LOCAL_STEP(FusedLocalInc, Plus)
    FUSED_LOCAL_STEP(FusedLocalDec, Minus)
    FUSED_LOCAL_PLUS_CONST(FusedLocalPlusConst, Plus)
    FUSED_LOCAL_PLUS_CONST(FusedLocalMinusConst, Minus)
    VM_FUSED_CASE(FusedLocalPlusAssignConst) {
      using Seq = seq::LocalPlusAssignConst;
      const int32_t k = SEQ_WORD(Seq, 1, 0);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      int32_t& slot = L[k];
      slot = rules::IntAssign(IntPlusAssign, slot, SEQ_WORD(Seq, 2, 0));
      ip = SEQ_END(Seq);
      VM_NEXT_FUSED;
    }
    FUSED_LOCAL_PLUS_ASSIGN_LOCAL(FusedLocalPlusAssignLocal, IntPlusAssign)
    FUSED_LOCAL_PLUS_ASSIGN_LOCAL(FusedLocalMinusAssignLocal, IntMinusAssign)
    FUSED_BRANCHES(FUSED_BRANCH)
    FUSED_BRANCHES(FUSED_LOCAL_CONST_BRANCH)
    FUSED_BRANCHES(FUSED_LOCAL_LOCAL_BRANCH)
    FUSED_BRANCHES(FUSED_LOCAL_CONST_RETURN)
    VM_FUSED_CASE(FusedAssignPop) {
      if (top < 3)
        VM_PLAIN;
      const int32_t p = S[top - 3];
      const int32_t i = S[top - 2];
      int32_t* pageWords;
      uint32_t pageCount;
      VARLIST_WORDS(p, pageWords, pageCount);
      if (uint32_t(i) >= pageCount)
        VM_PLAIN;
      pageWords[i] = S[top - 1];
      top -= 3;
      ip = SEQ_END(seq::AssignPop);
      VM_NEXT_FUSED;
    }
    // Sequences ending in a call or a return run their last instruction as
    // its own handler, with the instruction pointer behind its opcode.
    VM_FUSED_CASE(FusedLocalRefReturn) {
      using Seq = seq::LocalRefReturn;
      const int32_t k = SEQ_WORD(Seq, 1, 0);
      if (!LOCAL_SLOT_OK(k))
        VM_PLAIN;
      S[top++] = L[k];
      ip = SEQ_AT(Seq, 3);
      VM_CONTINUE_AT(Return);
    }
    VM_FUSED_CASE(FusedIntPlusReturn) {
      if (top < 2)
        VM_PLAIN;
      --top;
      TOP = rules::Plus(TOP, S[top]);
      ip = SEQ_AT(seq::IntPlusReturn, 1);
      VM_CONTINUE_AT(Return);
    }
    FUSED_LOCAL_CONST_CALL(FusedLocalPlusConstCall, Plus)
    FUSED_LOCAL_CONST_CALL(FusedLocalMinusConstCall, Minus)
    FUSED_LOCAL_STEP_JUMP(FusedLocalIncJump, Plus)
    FUSED_LOCAL_STEP_JUMP(FusedLocalDecJump, Minus)
    VM_FUSED_CASE(FusedLocalElementRef) {
      using Seq = seq::LocalElementRef;
      const int32_t a = SEQ_WORD(Seq, 1, 0);
      const int32_t i = SEQ_WORD(Seq, 4, 0);
      if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(i))
        VM_PLAIN;
      const int32_t p = L[a];
      const int32_t index = L[i];
      int32_t* pageWords;
      uint32_t pageCount;
      VARLIST_WORDS(p, pageWords, pageCount);
      if (uint32_t(index) >= pageCount)
        VM_PLAIN;
      S[top++] = pageWords[index];
      ip = SEQ_END(Seq);
      VM_NEXT;
    }
    VM_FUSED_CASE(FusedLocalElementAssignLocal) {
      using Seq = seq::LocalElementAssignLocal;
      const int32_t a = SEQ_WORD(Seq, 1, 0);
      const int32_t i = SEQ_WORD(Seq, 4, 0);
      const int32_t v = SEQ_WORD(Seq, 7, 0);
      if (!LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(i) || !LOCAL_SLOT_OK(v))
        VM_PLAIN;
      const int32_t p = L[a];
      const int32_t index = L[i];
      int32_t* pageWords;
      uint32_t pageCount;
      VARLIST_WORDS(p, pageWords, pageCount);
      if (uint32_t(index) >= pageCount)
        VM_PLAIN;
      pageWords[index] = L[v];
      ip = SEQ_END(Seq);
      VM_NEXT_FUSED;
    }
    VM_FUSED_CASE(FusedLocalPlusAssignElement) {
      using Seq = seq::LocalPlusAssignElement;
      const int32_t s = SEQ_WORD(Seq, 1, 0);
      const int32_t a = SEQ_WORD(Seq, 3, 0);
      const int32_t i = SEQ_WORD(Seq, 6, 0);
      if (!LOCAL_SLOT_OK(s) || !LOCAL_SLOT_OK(a) || !LOCAL_SLOT_OK(i))
        VM_PLAIN;
      const int32_t p = L[a];
      const int32_t index = L[i];
      int32_t* pageWords;
      uint32_t pageCount;
      VARLIST_WORDS(p, pageWords, pageCount);
      if (uint32_t(index) >= pageCount)
        VM_PLAIN;
      L[s] = rules::IntAssign(IntPlusAssign, L[s], pageWords[index]);
      ip = SEQ_END(Seq);
      VM_NEXT_FUSED;
    }
    VM_FUSED_CASE(FusedStringAppendDrop) {
      // The constant is appended to the variable's string in place.  The
      // plain sequence also made the constant's page and the result's copy
      // and released both at once: the page heap is left as they leave it.
      const int32_t str = SEQ_WORD(seq::StringAppendDrop, 0, 0);
      if (top < 2 || str < 0 || str >= m_image->GetStringCount())
        VM_PLAIN;
      const int32_t p = S[top - 2];
      const int32_t i = S[top - 1];
      int32_t* pageWords;
      uint32_t pageCount;
      VARLIST_WORDS(p, pageWords, pageCount);
      if (uint32_t(i) >= pageCount)
        VM_PLAIN;
      CStringPage* const target = m_pages->GetStringPage(pageWords[i]);
      if (!target || !m_pages->CycleTemporaryPage(kStringPage))
        VM_PLAIN;
      if (!AppendStringConstant(*m_image, str, *target))
        VM_PLAIN;
      top -= 2;
      ip = SEQ_END(seq::StringAppendDrop);
      VM_NEXT_FUSED;
    }
    VM_DEFAULT {
      // No operand is read: the pointer stays behind the opcode.
      CALL_OUT(OpUndefined(opcode));
      VM_NEXT_CHECKED;
    }
  }

#if !TAZRE_VM_COMPUTED_GOTO
  // The jump table checks that every listed instruction has its handler;
  // the switch form checks it here (a missing label does not compile).
  if (false) {
#define VM_REQUIRE_HANDLER(number, id, ...) goto L_##id;
#define VM_REQUIRE_FUSED_HANDLER(name, sequence) goto L_##name;
    TAZRE_OPCODES(VM_REQUIRE_HANDLER)
    TAZRE_FUSED_OPCODES(VM_REQUIRE_FUSED_HANDLER)
#undef VM_REQUIRE_FUSED_HANDLER
#undef VM_REQUIRE_HANDLER
  }
#endif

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
    RefreshLocals();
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
#undef VM_NEXT_FUSED
#undef NEED
#undef CALL_OUT
#undef TOP
#undef WORD_BINARY
#undef INT_COMPARE
#undef SEQ_WORD
#undef SEQ_END
#undef SEQ_AT
#undef LOCAL_SLOT_OK
#undef VARLIST_WORDS
#undef FUSED_BRANCHES
#undef FUSED_LOCAL_CONST_RETURN
#undef FUSED_BRANCH
#undef FUSED_LOCAL_CONST_BRANCH
#undef FUSED_LOCAL_LOCAL_BRANCH
#undef FUSED_LOCAL_STEP
#undef FUSED_LOCAL_STEP_JUMP
#undef FUSED_LOCAL_PLUS_CONST
#undef FUSED_LOCAL_PLUS_ASSIGN_LOCAL
#undef FUSED_LOCAL_CONST_CALL
}

}  // namespace qeb43vm
