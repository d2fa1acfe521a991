// The script virtual machine: the loaded program, the page heap, the value
// stack and the four fixed call stacks, the run state, and the operations
// the instructions, the error report and native code use.
//
// Run states: 0 fast (instructions run back to back), 1 slow (the window is
// polled every 32 rounds; a script error or a debugger puts the machine
// here), 2 stopped (final).  The running flag is 1 while instructions may be
// executed; every error report clears it and moves state 0 to 1, so a failing
// script stops behind the instruction that failed while the window lives on.
//
// Invariants:
//   - the local-page, frame-kind and return-address stacks move together:
//     every frame except the bottom kind-4 one owns one local page and one
//     return address; method frames (kind 2) also own one struct page;
//   - a frame's local page may exist only as a number the page table holds
//     for it while its slots live in the frame area (SFrameSlots); every
//     lookup of that number makes the page first, so no one outside the
//     interpreter's fast paths can tell the two apart;
//   - whenever code can report an error or call out (native libraries,
//     nested runs, page releases that run destructors), m_ip and the stack
//     top are current: the interpreter stores its cached copies first;
//   - numbers the code names (jump targets, functions, structs, strings,
//     switch tables, delegate types, libraries) were checked by the loader's
//     verifier; what only the run can show (stack underflow, call depth, an
//     empty struct stack, pages that are gone) is checked here and reported.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/fastmemory.h"
#include "base/interface.h"
#include "interfaces/imachineservices.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"
#include "vm/debug/debugviews.h"
#include "vm/debug/profiler.h"
#include "vm/pages/pageheaphost.h"
#include "vm/save/machinesaves.h"
#include "vm/save/resumecall.h"

class IWinMsg;
class IShutdown;

namespace qeb43vm {

class CAinFile;
class CPageTable;
class CFuncPage;
class CStructPage;
struct SFunction;

// Frame kinds on the frame-kind stack.
enum EFrameKind : int32_t {
  kFrameEntry = 0,     // main function or global constructor
  kFrameFunction = 1,  // CallFunc, delegate call of a function
  kFrameMethod = 2,    // CallMethod, constructor call, delegate call of a method
  kFrameNative = 3,    // a run started from native code
  kFrameBottom = 4,    // pushed with the global page; Return ignores it
};

enum ERunState : int32_t { kStateFast = 0, kStateSlow = 1, kStateStopped = 2 };

// The "system" library is library 0 of a compiled program; the machine
// serves its first two functions itself and stops RunUntilMessageCall at
// the third.
enum ESystemFunction : int32_t {
  kSystemLibrary = 0,
  kSystemResumeSave = 0,
  kSystemResumeLoad = 1,
  kSystemMessage = 2,
};

// The result of a run started from native code: the return value's words
// (page words carry the reference the script handed back), or nothing.
struct SRunResult {
  bool ok = false;
  int32_t type = -1;  // return type code; -1 none
  std::vector<int32_t> words;
};

// A fixed stack of 256 words; pushes beyond it are refused.
class CFixedStack {
public:
  static constexpr int32_t kCapacity = 256;
  [[nodiscard]] bool Push(int32_t value) {
    if (m_count >= kCapacity)
      return false;
    m_items[m_count++] = value;
    return true;
  }
  [[nodiscard]] bool Pop(int32_t& value) {
    if (m_count == 0)
      return false;
    value = m_items[--m_count];
    return true;
  }
  // For callers that checked the count themselves.
  void PushUnchecked(int32_t value) { m_items[m_count++] = value; }
  void DropUnchecked() { --m_count; }
  int32_t TopUnchecked() const { return m_items[m_count - 1]; }
  bool Empty() const { return m_count == 0; }
  bool Full() const { return m_count >= kCapacity; }
  int32_t Count() const { return m_count; }
  int32_t Top() const { return m_count ? m_items[m_count - 1] : -1; }
  // Entry i counted from the top (0 is the top); -1 outside.
  int32_t FromTop(int32_t i) const { return (i >= 0 && i < m_count) ? m_items[m_count - 1 - i] : -1; }
  void Clear() { m_count = 0; }
  // The entries from the bottom up, and their replacement (false, nothing
  // changed, when there are more than the capacity).
  std::vector<int32_t> ToVector() const { return std::vector<int32_t>(m_items, m_items + m_count); }
  [[nodiscard]] bool Assign(const std::vector<int32_t>& items) {
    if (items.size() > size_t(kCapacity))
      return false;
    std::copy(items.begin(), items.end(), m_items);
    m_count = int32_t(items.size());
    return true;
  }

private:
  int32_t m_items[kCapacity] = {};
  int32_t m_count = 0;
};

// Where a frame's slots live.  A call of a function whose slots all hold
// plain values keeps them in the frame area, a stack of words beside the
// call stack, under a page number the page table reserves for it; no page
// object is made unless something asks the table for that number.  Every
// other frame, and an area frame once its page was asked for, works on the
// words of its function page.
struct SFrameSlots {
  // The frame's slots and their number: its area words, or its page's
  // words (for a page frame kept current only while it runs; null when its
  // page is gone).
  int32_t* words = nullptr;
  int32_t count = 0;
  int32_t page = -1;      // its entry of the local-page stack
  int32_t function = -1;  // the function of an area frame
  bool inPage = true;     // the page holds the words (always for page frames)
  // An area frame's words in the frame area once its page holds them
  // (while it has no page, `words` are they); null for a page frame.
  int32_t* area = nullptr;
};

// The call stack: the machine's four fixed stacks, kept together.
//
//   local pages     -1 | main | f | g ...      one entry per frame, and the -1 beneath
//   frame kinds      4 |  0   | 1 | 2 ...      one entry per frame, and the bottom kind 4
//   return addresses     -1   | r | r ...      one entry per frame
//   struct pages               o ...           one entry per method frame
//
// A frame's local page, kind and return address go on together (PushFrame,
// all three or none) and come off together (DropFrame) when entering it
// fails; Return takes them off one by one, checking each stack as it goes.
// The struct-page stack moves with method frames but on its own, since
// Return gives its entry back only when the object's release succeeds.
// Beside each local-page entry lies where that frame's slots live (entry j
// at m_slots[j + 1]; m_slots[0] stands for the empty stack); the frame area
// is used last-in first-out like the stacks.
class CCallStack {
public:
  static constexpr int32_t kAreaWords = 65536;

  CCallStack() { Reset(); }

  // The empty machine: the bottom -1 of the local-page stack only.
  void Reset() {
    m_locals.Clear();
    m_kinds.Clear();
    m_returns.Clear();
    m_objects.Clear();
    (void)m_locals.Push(-1);
    m_slots[0] = SFrameSlots{};
    m_slots[1] = SFrameSlots{};
    m_areaTop = m_area.get();
  }
  // The bottom frame, pushed with the global page.
  [[nodiscard]] bool PushBottom() { return m_kinds.Push(kFrameBottom); }

  // Room for one more frame; the local-page stack's bottom -1 counts, so at
  // most 255 function pages are active.  (Counts run from 0 to 256, so
  // their union stays below 256 exactly when each does.)
  bool HasRoom() const { return (m_locals.Count() | m_kinds.Count() | m_returns.Count()) < CFixedStack::kCapacity; }
  [[nodiscard]] bool PushFrame(int32_t kind, int32_t page, int32_t returnAddress) {
    if (!HasRoom())
      return false;
    (void)m_locals.Push(page);
    (void)m_kinds.Push(kind);
    (void)m_returns.Push(returnAddress);
    SFrameSlots& slots = m_slots[m_locals.Count()];
    slots = SFrameSlots{};
    slots.page = page;
    return true;
  }
  // Room for `count` words in the frame area; null when there is none.
  // Every area frame takes at least one word, so that the area's top tells
  // whether any frame holds area words (AreaInUse).
  int32_t* AreaRoom(int32_t count) {
    return m_areaTop && count >= 0 && m_areaEnd - m_areaTop > count ? m_areaTop : nullptr;
  }
  // A function call's frame whose `count` words start at `words`, the room
  // AreaRoom gave; the caller checked HasRoom.
  void PushAreaFrame(int32_t page, int32_t returnAddress, int32_t* words, int32_t count, int32_t function) {
    m_locals.PushUnchecked(page);
    m_kinds.PushUnchecked(kFrameFunction);
    m_returns.PushUnchecked(returnAddress);
    SFrameSlots& slots = m_slots[m_locals.Count()];
    slots.words = words;
    slots.count = count;
    slots.page = page;
    slots.function = function;
    slots.inPage = false;
    m_areaTop = words + (count > 0 ? count : 1);
  }
  // The top frame's return address and its removal, when the top frame is
  // an area frame (TopSlots().inPage is false): its three entries went on
  // together and come off together.
  int32_t AreaFrameReturn() const { return m_returns.TopUnchecked(); }
  void PopAreaFrame() {
    m_areaTop = TopSlots().words;
    m_locals.DropUnchecked();
    m_kinds.DropUnchecked();
    m_returns.DropUnchecked();
  }
  // Takes the frame just pushed off again; false when the stacks hold no
  // whole frame.
  [[nodiscard]] bool DropFrame(int32_t& page) {
    if (m_locals.Count() < 2 || m_kinds.Empty() || m_returns.Empty())
      return false;
    int32_t ignored = 0;
    (void)m_kinds.Pop(ignored);
    (void)m_returns.Pop(ignored);
    return PopLocal(page);
  }

  // Return's steps, in its order.
  [[nodiscard]] bool PopKind(int32_t& kind) { return m_kinds.Pop(kind); }
  [[nodiscard]] bool PopLocal(int32_t& page) {
    const int32_t index = m_locals.Count();
    if (!m_locals.Pop(page))
      return false;
    if (m_slots[index].area)
      m_areaTop = m_slots[index].area;
    return true;
  }
  [[nodiscard]] bool PopReturn(int32_t& address) { return m_returns.Pop(address); }

  [[nodiscard]] bool PushObject(int32_t page) { return m_objects.Push(page); }
  [[nodiscard]] bool PopObject(int32_t& page) { return m_objects.Pop(page); }

  const CFixedStack& Locals() const { return m_locals; }
  const CFixedStack& Kinds() const { return m_kinds; }
  const CFixedStack& Returns() const { return m_returns; }
  const CFixedStack& Objects() const { return m_objects; }

  // Where the top frame's slots live (m_slots[0], a page frame of page -1,
  // for the empty stack).
  SFrameSlots& TopSlots() { return m_slots[m_locals.Count()]; }
  // The area frame that holds reserved number `page` without its page; null
  // when there is none.
  SFrameSlots* FindAreaFrame(int32_t page) {
    for (int32_t i = m_locals.Count(); i > 0; --i)
      if (!m_slots[i].inPage && m_slots[i].page == page)
        return &m_slots[i];
    return nullptr;
  }
  // The numbers of the area frames that have no page.
  void GetAreaFrameNumbers(std::vector<int32_t>& numbers) const {
    numbers.clear();
    for (int32_t i = 1; i <= m_locals.Count(); ++i)
      if (!m_slots[i].inPage)
        numbers.push_back(m_slots[i].page);
  }

  // Whether any frame holds area words (then some may lack their pages).
  bool AreaInUse() const { return m_areaTop != m_area.get(); }

  // The frame area, made once (its words are never read before written).
  void AllocateArea() {
    if (!m_area) {
      m_area.reset(new int32_t[size_t(kAreaWords)]);
      m_areaEnd = m_area.get() + kAreaWords;
      m_areaTop = m_area.get();
    }
  }

  // A resume state's stacks: all four or none (false, nothing changed, when
  // one holds more than the capacity).  Every frame of a state works on its
  // page.
  [[nodiscard]] bool Assign(const std::vector<int32_t>& locals, const std::vector<int32_t>& kinds,
                            const std::vector<int32_t>& returns, const std::vector<int32_t>& objects) {
    const size_t limit = size_t(CFixedStack::kCapacity);
    if (locals.size() > limit || kinds.size() > limit || returns.size() > limit || objects.size() > limit)
      return false;
    (void)m_locals.Assign(locals);
    (void)m_kinds.Assign(kinds);
    (void)m_returns.Assign(returns);
    (void)m_objects.Assign(objects);
    m_slots[0] = SFrameSlots{};
    for (size_t j = 0; j < locals.size(); ++j) {
      m_slots[j + 1] = SFrameSlots{};
      m_slots[j + 1].page = locals[j];
    }
    m_areaTop = m_area.get();
    return true;
  }

private:
  CFixedStack m_locals;
  CFixedStack m_kinds;
  CFixedStack m_returns;
  CFixedStack m_objects;
  SFrameSlots m_slots[CFixedStack::kCapacity + 1];
  std::unique_ptr<int32_t[]> m_area;
  int32_t* m_areaTop = nullptr;
  int32_t* m_areaEnd = nullptr;
};

class CJaffaVM;

class CVMSetTraceCallBack final : public IVMSetTraceCallback {
public:
  explicit CVMSetTraceCallBack(CJaffaVM* vm) : m_vm(vm) {}
  void SetTraceCallback(IVMTraceCallback* callback) override;
  // Calls the callback with the offset; false without a callback.
  bool CallTrace(int32_t codeOffset) { return m_callback ? (m_callback->OnTrace(codeOffset), true) : false; }
  bool HasCallback() const { return m_callback != nullptr; }

private:
  CJaffaVM* m_vm;
  IVMTraceCallback* m_callback = nullptr;
};

class CErrorMsgBox final : public IErrorMsgBox {
public:
  explicit CErrorMsgBox(CJaffaVM* vm) : m_vm(vm) {}
  bool ShowErrorMessage(const char* text) override;

private:
  CJaffaVM* m_vm;
};

class CJaffaVM final : public common::SuicideRefCounter<IVM>, private IPageHeapHost, private IResumeMachine {
public:
  static constexpr int32_t kInitialStackWords = 16384;
  // The value stack never holds more words than this (64 Mi words, 256 MiB).
  static constexpr int32_t kMaxStackWords = 1 << 26;
  static constexpr int32_t kPollInterval = 32;

  CJaffaVM();
  ~CJaffaVM() override;

  // --- IVM -------------------------------------------------------------------
  bool Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem) override;
  bool Run() override;
  bool RunUntilMessageCall() override;
  void* QueryInterface(const SInterfaceId* id) override;

  void SetInstanceHandle(uintptr_t handle) { m_instance = handle; }

  // --- runs from native code -------------------------------------------------
  // Arguments are the argument words in order (first word first); page
  // words of owned types move into the callee, reference words gain a count.
  SRunResult RunSubroutine(const SFunction* function, int32_t object, const std::vector<int32_t>& arguments);
  SRunResult RunFunction(int32_t id, const std::vector<int32_t>& arguments);
  SRunResult RunMethod(int32_t function, int32_t object, const std::vector<int32_t>& arguments);
  // Runs function 0 of the required functions ("message") with the message.
  bool CallMessageFunction(int32_t number, int32_t count, const std::string& text);
  // Releases the page references a result holds (by its type).
  void ReleaseResult(const SRunResult& result);

  // --- error reports (all return false) ------------------------------------
  bool ReportError(const std::string& text);
  bool InstructionError(const char* name, const std::string& text);
  bool RangeError(const char* name, int32_t page, int32_t index);
  // The question form: true means "go on".
  bool ShowErrorQuestion(const std::string& text);
  // Reports shown so far and the text of the latest (for tools and tests).
  int32_t GetReportCount() const { return m_reportCount; }
  const std::string& GetLastReport() const { return m_lastReport; }

  // --- the message operation and the required functions ---------------------
  bool MessageOperation();
  bool RegisterRequiredFunctions();
  int32_t GetRequiredFunctionCount() const { return int32_t(m_functionIds.size()); }

  // A lower limit of the value stack than kMaxStackWords (tests).
  void SetStackLimit(int32_t words) { m_stackLimit = std::clamp(words, kInitialStackWords, kMaxStackWords); }

  // --- state ---------------------------------------------------------------
  int32_t GetState() const { return m_state; }
  void SetState(int32_t state) { m_state = state; }
  bool IsRunning() const { return m_running != 0; }
  void SetRunning(bool running) { m_running = running ? 1 : 0; }
  bool GetGo() const { return m_go != 0; }
  void SetGo(bool go);
  bool GetSingleStep() const { return m_singleStep != 0; }
  void SetSingleStep(bool step);
  bool IsDebugMode() const;
  // Called by the trace hook holder when the callback changes.
  void OnTraceCallbackChanged(bool set);

  // Executes at most `maxInstructions` instructions while the running flag
  // holds and the state stays what it was; the number executed.  For
  // bounded runs (fuzzing, tests); Run is the engine's loop.
  int64_t Step(int64_t maxInstructions);

  CPageTable& Pages() { return *m_pages; }
  // The save files, the resume store and its memory files of this machine.
  CMachineSaves& Saves() { return m_saves; }
  const CAinFile& Image() const { return *m_image; }
  int32_t GetCodeOffset() const;
  // True when an instruction of the program starts at the code offset; the
  // machine only ever runs from such offsets.
  bool IsInstructionStart(int32_t offset) const;
  int32_t GetLocalPage() const { return m_calls.Locals().Top(); }
  int32_t GetStructPage() const { return m_calls.Objects().Top(); }
  int32_t GetCallDepth() const { return m_calls.Locals().Count(); }
  const CFixedStack& LocalStack() const { return m_calls.Locals(); }
  const CProfiler& GetProfiler() const { return m_profiler; }

  // --- value stack -----------------------------------------------------------
  size_t StackSize() const { return m_top; }
  const int32_t* StackData() const { return m_stack.Data(); }
  bool PushWord(int32_t value);
  // False (nothing popped) when the stack is empty.
  bool PopWord(int32_t& value);
  // Pushes source[count-1] first, so that source[0] ends on top.
  bool PushWordsReversed(const int32_t* source, int32_t count);
  // destination[0] receives the top word; false (nothing popped) when fewer
  // than count words are on the stack.
  bool PopWords(int32_t* destination, int32_t count);

  // The display form of a function name in call-stack lines
  // ("Foo@Draw" -> "Foo::Draw", "Foo@0" -> "Foo::Foo", "Foo@1" -> "Foo::~Foo").
  static std::string DisplayFunctionName(const std::string& name);
  std::vector<std::string> CollectCallStackLines();

  // For tests: load a program image already built, as step 4 of Initialize
  // does after reading the file.  The image must have passed the verifier.
  bool AttachProgram(std::unique_ptr<CAinFile> image);
  // Steps 7 to 9 of Initialize: globals, global constructor, main function.
  bool StartProgram();

private:
  friend class CVMSetTraceCallBack;
  friend class CErrorMsgBox;

  // --- IPageHeapHost -------------------------------------------------------
  int32_t GetStructCount() override;
  const SHeapStruct* GetStruct(int32_t index) override;
  const SHeapFunction* GetFunction(int32_t number) override;
  int32_t FindFunctionBySignature(const std::string& signature) override;
  const HeapVariables* GetGlobals() override;
  bool GetTableName(EHeapNameTable table, int32_t index, std::string& name) override;
  int32_t FindTableName(EHeapNameTable table, const std::string& name) override;
  bool RunMethod(int32_t function, int32_t structPage) override;
  int32_t GetCurrentLocalPage() override { return m_calls.Locals().Top(); }
  void ReportError(const char* utf8Text) override;
  bool GetFrameWords(int32_t number, int32_t& function, const int32_t*& words, int32_t& count) override;
  void OnFrameMaterialized(int32_t number, CFuncPage* page) override;
  void GetFrameNumbers(std::vector<int32_t>& numbers) override;
  bool HoldsFrameNumbers() override { return m_calls.AreaInUse(); }

  // --- IResumeMachine --------------------------------------------------------
  const CAinFile& GetResumeImage() override { return *m_image; }
  CPageTable& GetResumePages() override { return *m_pages; }
  void CaptureResumeState(SResumeSnapshot& state) override;
  bool RestoreResumeState(const SResumeSnapshot& state) override;
  bool IsResumeDebugMode() override { return IsDebugMode(); }
  bool AskResumeQuestion(const std::string& text) override { return ShowErrorQuestion(text); }
  void ReportResumeError(const std::string& text) override { ReportError(text); }

  bool LoadProgram();
  void BuildHeapRecords();
  bool RunGlobalConstructor();
  bool CreateMainFunc();
  bool CreateGlobalConstructor();
  bool OpenDialog(const std::string& text, bool continueAllowed, bool& skip, int& answer);
  void StopAfterError();

  // --- calls ---------------------------------------------------------------
  // Opens a frame on function page `page` (its object `call` when known):
  // the depth limit, the parent page's extra reference, the three stacks,
  // the current local page and the profiler.  The page's reference passes
  // to the frame only when it succeeds.
  [[nodiscard]] bool EnterFrame(int32_t kind, int32_t page, int32_t returnAddress, CFuncPage* call = nullptr);
  // Closes the frame just opened again (entering it failed).
  bool LeaveFrame();
  // Points the running call's slots at the top frame's words; false when
  // the top frame's page is gone.
  bool RefreshLocals();
  // The function of the running call; -1 outside any call.
  int32_t CurrentFunction();
  // What popping a frame's local page gives back: the page's and its
  // parent's references; the current local page follows the new top.
  bool ReleasePoppedFrame(int32_t popped);
  // Return's second step: pops the local page and gives back what the frame
  // held of it and of its parent.
  [[nodiscard]] bool PopLocalPage();
  [[nodiscard]] bool PushStructPage(int32_t page);
  // Gives a method frame's object back when entering the frame failed.
  void DropStructPage();
  void RefreshStructPage();
  // `argumentsTopFirst` holds the argument words as popped: the last word
  // first.  Enters a method when object is not -1.
  bool EnterFunction(int32_t function, int32_t object, const int32_t* argumentsTopFirst, int32_t count, int32_t parent,
                     int32_t kind, const SFunction* record = nullptr);
  void DoReturn();

  // --- what the interpreter's fast paths use (vm/machine/exectables.cpp) ---
  // A script function whose slots all hold plain values (no page they own
  // or reference) and that reads no enclosing call: its calls and returns
  // need nothing of the page heap beyond a page and its number.
  struct SFastCall {
    uint32_t codeOffset = 0;
    int32_t argumentCount = 0;
    int32_t wordCount = 0;
    int32_t initialIndex = 0;  // its fresh slots in m_fastInitialWords
    bool plain = false;
  };
  // Built once a program is attached: the execution copy of the code and
  // the call records.
  void BuildExecutionTables();

  // --- the interpreter (vm/machine/interpreter.cpp) ------------------------
  enum EExecMode : uint8_t { kExecFast, kExecNested, kExecBounded };
  // Runs instructions; memory that runs out inside an instruction or a
  // library call stops the script with the error report (never an abort).
  int64_t Execute(EExecMode mode, int64_t budget);
  int64_t ExecuteInstructions(EExecMode mode, int64_t budget);
  // What the interpreter keeps between instructions but reads only on some
  // paths (calls and returns, pages looked up by number).  It lives here
  // rather than in the loop's locals, so that the registers go to the state
  // that every instruction uses.  A run starts it afresh, and so does the
  // loop after every call out (where a nested run may have used it).
  struct SLoopState {
    // The highest stack top at which the next instruction may run without
    // a stop in the loop's shared path: kSlack words below the capacity,
    // or -1 while a hook is on.  Hooks change only while code outside the
    // loop runs (native calls, the trace callback, the window poll).
    ptrdiff_t limit = -1;
    // How many entries of m_fastCalls the fast calls may use: 0 while the
    // profiler runs, which sees every call and return.
    size_t fastCallCount = 0;
    // The last variable-list page looked up by number, its words and their
    // number; -1 (which names no page) when there is none.
    int32_t lastPage = -1;
    int32_t* lastWords = nullptr;
    uint32_t lastCount = 0;
  };
  void ResetLoopState(size_t slack) {
    m_loop.limit = m_hooks ? -1 : ptrdiff_t(m_stack.Size()) - ptrdiff_t(slack);
    m_loop.fastCallCount = m_profiler.IsProfiling() ? 0 : m_fastCalls.size();
    m_loop.lastPage = -1;
    m_loop.lastWords = nullptr;
    m_loop.lastCount = 0;
  }
  // A termination signal (platform/process.h) ends the game once, as the
  // script's ExitGame does.
  void AnswerTerminationRequest();
  void UpdateHooks();
  bool GrowStack(size_t needed);

  // Instruction bodies that call out (vm/machine/instructions.cpp); they
  // work on m_ip and the member stack top.
  void OpCallFunc(int32_t fn);
  void OpCallMethod(int32_t n);
  void OpNewStruct(int32_t st, int32_t fn);
  void OpMessage(int32_t msg);
  void OpPageInc();
  void OpPageDec();
  void OpPageCopy();
  void OpIntAssign(int op);
  void OpFloatAssign(int op);
  void OpVariableStep(int delta);
  void OpRef(int32_t n);
  void OpAssign(int32_t n);
  void OpNewString(int32_t str);
  void OpStringPlus();
  void OpStringPlusAssign();
  void OpStringAssign();
  void OpStringCompare(int op);
  void OpStringModulus(int32_t type);
  void OpCharRef();
  void OpCharAssign();
  void OpToString(int32_t type);
  void OpSwitch(int32_t tab);
  void OpStringSwitch(int32_t tab);
  void OpVariableSwap(int32_t type);
  void OpOptionalAssign(int32_t kind);
  void OpStructAssign();
  void OpAs(int32_t st);
  void OpArrayAlloc(int32_t mode);
  void OpArrayNumof();
  void OpArrayAssign();
  void OpNewDelegate();
  void OpNewDelegateFromMethod();
  void OpDelegateAssign(int op);
  void OpDelegatePlus(int op);
  void OpStringToMethod(int32_t dt);
  void OpPrepareCallDelegate(int32_t dt);
  void OpCallDelegate(int32_t dt, int32_t end);
  void OpAssert();
  void OpPushParentPage();
  void OpMarker(int opcode, int32_t fn);
  void OpUndefined(int opcode);
  void OpStackUnderflow(const char* name);
  // Native library call: vm/machine/callhll.cpp, its own seam.
  void OpCallHll(int32_t lib, int32_t fn, int32_t kind);
  // "system" functions 0 and 1, which save and load the machine itself.
  void OpResumeSave();
  void OpResumeLoad();

  // Pops a string page, takes its text and releases it (names the
  // instruction in the messages).  False on underflow.
  bool TakeString(const char* name, std::string& text);
  bool CheckVariable(const char* name, int32_t page, int32_t index);
  // The compound assignments' operands: pops the value, the index and the
  // page and gives the slot.  Null after the report (the value pushed back
  // when the page or the index is wrong).
  int32_t* PopAssignSlot(const char* name, int32_t& value);
  bool PushDummyValue(const CObjType& type, const char* name);
  bool ReleaseArgumentWords(const SFunction& signature, const int32_t* wordsTopFirst, int32_t count);

  // --- members -----------------------------------------------------------
  uintptr_t m_instance = 0;
  CErrorMsgBox m_errorBox;
  IMainSystem* m_mainSystem = nullptr;
  IWinMsg* m_winMsg = nullptr;
  IShutdown* m_shutdown = nullptr;
  IQeb4xPath* m_path = nullptr;
  IQeb40Ini2* m_ini = nullptr;
  IDebugMode* m_debugMode = nullptr;
  IDebugFile* m_debugFile = nullptr;

  std::unique_ptr<CAinFile> m_image;
  std::unique_ptr<CPageTable> m_pages;
  CVMSetTraceCallBack m_trace;

  // Page-heap records built once from the image.
  std::vector<SHeapStruct> m_heapStructs;
  std::vector<SHeapFunction> m_heapFunctions;
  HeapVariables m_heapGlobals;

  std::vector<uint8_t> m_execCode;     // the code with fused instructions
  std::vector<SFastCall> m_fastCalls;  // by function number
  std::vector<bool> m_codeStarts;      // per code byte: an instruction starts here
  std::vector<int32_t> m_fastInitialWords;
  SLoopState m_loop;

  const uint8_t* m_ip = nullptr;
  const uint8_t* m_code = nullptr;
  const uint8_t* m_codeEnd = nullptr;
  std::vector<const SFunction*> m_functionIds;

  uint8_t m_running = 0;
  int32_t m_state = kStateFast;
  uint8_t m_go = 1;
  uint8_t m_singleStep = 0;
  // Nonzero when the interpreter must take its slow path around an
  // instruction: paused, single step, trace callback or a bounded run.
  uint8_t m_hooks = 0;
  int64_t m_budget = -1;

  memory::CFastIntVector m_stack;  // its size is the capacity; m_top the count
  int32_t m_stackLimit = kMaxStackWords;
  bool m_terminationAnswered = false;
  size_t m_top = 0;
  CCallStack m_calls;
  CStructPage* m_currentStruct = nullptr;

  std::set<int32_t> m_assertOffsets;
  std::map<int32_t, std::set<std::string>> m_assertTexts;

  CMachineSaves m_saves;

  int32_t m_reportCount = 0;
  std::string m_lastReport;

  // Fed only while it profiles (debug mode; its tables are built when the
  // program is loaded).
  CProfiler m_profiler;

  // What the debugger views see of the machine.
  class CDebugTarget final : public IVMDebugTarget {
  public:
    explicit CDebugTarget(CJaffaVM* vm) : m_vm(vm) {}
    int32_t GetCodeOffset() override { return m_vm->GetCodeOffset(); }
    bool GetGo() override { return m_vm->GetGo(); }
    void SetGo(bool go) override { m_vm->SetGo(go); }
    void SetSingleStep(bool step) override { m_vm->SetSingleStep(step); }
    int32_t GetRunState() override { return m_vm->GetState(); }
    void SetRunState(int32_t state) override { m_vm->SetState(state); }
    bool IsDebugMode() override { return m_vm->IsDebugMode(); }
    int32_t GetStackDepth(EVMStack stack) override { return Stack(stack).Count(); }
    int32_t GetStackEntry(EVMStack stack, int32_t index) override {
      const CFixedStack& s = Stack(stack);
      return s.FromTop(s.Count() - 1 - index);
    }

  private:
    const CFixedStack& Stack(EVMStack stack) const {
      switch (stack) {
        case EVMStack::kStructPage:
          return m_vm->m_calls.Objects();
        case EVMStack::kReturnAddress:
          return m_vm->m_calls.Returns();
        default:
          return m_vm->m_calls.Locals();
      }
    }
    CJaffaVM* m_vm;
  };
  CDebugTarget m_debugTarget{this};
  CVMDebugViews m_views{&m_debugTarget};
};

}  // namespace qeb43vm
