// The machine object: initialisation, the run loops, interface lookup, the
// error report, the call stack and the runs started from native code.
#include "vm/machine/jaffavm.h"

#include <cstring>

#include "base/file.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/dialogs.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/iwindowservices.h"
#include "platform/process.h"
#include "vm/machine/opcodes.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"
#include "vm/program/ainloader.h"
#include "vm/program/hllbinder.h"
#include "vm/program/noticesink.h"
#include "vm/program/requiredfunctions.h"
#include "vm/program/verifier.h"

namespace qeb43vm {
namespace {

// Interface id that QueryInterface compares against to hand out the machine's current global page
// as an IVMGlobal.
constexpr SInterfaceId kGlobalId = SInterfaceId::Parse("{10829C73-33E3-423B-BFBB-1592D483D9F4}");

// Thin wrapper over common::Query on the host's main system; every caller treats a null result as
// a missing interface.
template <class I>
I* Ask(IMainSystem* mainSystem) {
  return common::Query<I>(mainSystem);
}

// True for bytes in 0x81–0x9F and 0xE0–0xEF, which this code treats as the first byte of a
// two-byte Shift JIS character; DisplayFunctionName skips the following byte so that it is never
// read as a separator or bracket.
bool IsSJISLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// Sends the loader's and the required-function checks' messages to the
// machine's error report.
class CReportSink final : public INoticeSink {
public:
  // The sink holds a reference to the machine, so it must not outlive it; it is created only on
  // the stack inside RegisterRequiredFunctions.
  explicit CReportSink(CJaffaVM& vm) : m_vm(vm) {}
  // Each message opens the machine's error dialog and stops the run, unless the machine is already
  // in the stopped state, in which case it is dropped.
  void Error(const std::string& text) override { m_vm.ReportError(text); }

private:
  CJaffaVM& m_vm;
};

// Copies only the name and type of each variable, in the same order, so index i of the result
// describes variable i of the program record.
HeapVariables ToHeapVariables(const std::vector<SVariable>& variables) {
  HeapVariables out;
  out.reserve(variables.size());
  for (const SVariable& v : variables)
    out.push_back(SHeapVariable{v.name, v.type});
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Trace hook and error box

void CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback) {
  // The callback is stored before the machine is told, so that the machine's hook recomputation
  // already sees it through HasCallback.
  m_callback = callback;
  m_vm->OnTraceCallbackChanged(callback != nullptr);
}

// A null text is shown as an empty message; true means the user chose to go on, false means stop
// or a suppressed repeat, as ShowErrorQuestion decides.
bool CErrorMsgBox::ShowErrorMessage(const char* text) { return m_vm->ShowErrorQuestion(std::string(text ? text : "")); }

// ---------------------------------------------------------------------------
// Construction

CJaffaVM::CJaffaVM()
    : m_errorBox(this), m_pages(std::make_unique<CPageTable>(static_cast<IPageHeapHost*>(this))), m_trace(this) {
  // The value stack starts at kInitialStackWords words and later grows through GrowStack up to
  // m_stackLimit.
  m_stack.Resize(kInitialStackWords);
  m_pages->EnableFrameNumbers();
}

// Teardown order: save handling stops first, then the views let go of the image and page table
// they were attached to, then the pages are released, and only then the program image they were
// built from.
CJaffaVM::~CJaffaVM() {
  // Destructors the page release runs can no longer write save files.
  m_saves.Shutdown();
  m_views.Attach(nullptr, nullptr);
  m_pages.reset();
  m_image.reset();
}

// Both the host interface and its answer are needed, so this is false before Initialize has found
// IDebugMode.
bool CJaffaVM::IsDebugMode() const { return m_debugMode && m_debugMode->IsDebugMode(); }

// The flag is kept as 0 or 1, and the combined hook flag is recomputed at once so that it never
// lags behind it.
void CJaffaVM::SetGo(bool go) {
  m_go = go ? 1 : 0;
  UpdateHooks();
}

void CJaffaVM::SetSingleStep(bool step) {
  m_singleStep = step ? 1 : 0;
  UpdateHooks();
}

void CJaffaVM::UpdateHooks() {
  // m_hooks is 1 whenever any per-instruction check is wanted: paused (go is 0), single-stepping,
  // a trace callback set, or an instruction budget of 0 or more; with go 1, no stepping, no
  // callback and budget -1 it is 0.
  m_hooks = (m_go == 0 || m_singleStep != 0 || m_trace.HasCallback() || m_budget >= 0) ? 1 : 0;
}

void CJaffaVM::OnTraceCallbackChanged(bool set) {
  // Only setting a callback in debug mode moves a fast loop to the slow one; clearing the callback
  // leaves the state as it is and only recomputes the hooks.
  if (set && IsDebugMode() && m_state == kStateFast)
    m_state = kStateSlow;
  UpdateHooks();
}

// Byte offset of the instruction pointer from the start of the code; it is 0 while no program is
// attached, the same value as the code's first instruction.
int32_t CJaffaVM::GetCodeOffset() const { return m_ip && m_code ? int32_t(m_ip - m_code) : 0; }

// ---------------------------------------------------------------------------
// Initialisation

bool CJaffaVM::Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem) {
  // One message serves for every host interface that cannot be obtained.
  const std::string& hostFailure = SJIS("MainSystemからインターフェイスの取得に失敗しました");
  // The host interfaces are looked up one by one; the first missing one is reported and ends
  // initialisation with false, since ReportError always returns false.
  if (!mainSystem || !initMainSystem)
    return ReportError(hostFailure);
  m_mainSystem = mainSystem;
  m_winMsg = Ask<IWinMsg>(mainSystem);
  if (!m_winMsg)
    return ReportError(hostFailure);
  m_shutdown = Ask<IShutdown>(mainSystem);
  if (!m_shutdown)
    return ReportError(hostFailure);
  m_path = Ask<IQeb4xPath>(mainSystem);
  if (!m_path)
    return ReportError(hostFailure);
  m_ini = Ask<IQeb40Ini2>(mainSystem);
  if (!m_ini)
    return ReportError(hostFailure);
  m_debugMode = Ask<IDebugMode>(mainSystem);
  if (!m_debugMode)
    return ReportError(hostFailure);

  // The loader has already told the user what was wrong with the file; this adds the general
  // failure notice and returns its result.
  if (!LoadProgram())
    return usernotice::Error(SJIS("VMの初期化に失敗しました"));
  // The host's own initialisation runs only after the program is loaded and before any script code
  // runs.
  if (!initMainSystem->Init())
    return false;
  // No suspended state survives a start of the engine.
  m_saves.DeleteSuspendFile();
  // StartProgram runs the global constructor (when present) to completion and leaves the machine
  // at the first instruction of main.
  if (!StartProgram())
    return false;

  // "Break.Inf" in the game folder (a file, not a folder; its contents are
  // not read) starts the machine paused.
  if (filesystem::FileExistsInCurrentDirectory("Break.Inf")) {
    // The pause is set after the program has started, so the global constructor has already run by
    // then.
    SetGo(false);
    // In debug mode a fast state becomes slow so that the paused machine keeps pumping messages in
    // the slow loop.
    if (IsDebugMode() && m_state == kStateFast)
      m_state = kStateSlow;
  }
  return true;
}

bool CJaffaVM::LoadProgram() {
  // The code name comes from IQeb40Ini, a different interface from the IQeb40Ini2 kept in m_ini.
  IQeb40Ini* ini = Ask<IQeb40Ini>(m_mainSystem);
  if (!ini)
    return false;
  const char* codeName = ini->GetCodeName();
  auto image = std::make_unique<CAinFile>();
  // The loader verifies the program and tells the user what is wrong with
  // the file; libraries the engine does not serve bind to loaded plug-ins.
  IPluginExports* exports = Ask<IPluginExports>(m_mainSystem);
  // A null code name is passed on as an empty string; any failure is returned before the debug or
  // version interfaces are asked for.
  if (!qeb43vm::LoadProgram(*image, codeName ? codeName : "", GetUserNoticeSink(), exports))
    return false;
  // The debug-file interface is required even outside debug mode, because its function count is
  // handed to the match check.
  m_debugFile = Ask<IDebugFile>(m_mainSystem);
  if (!m_debugFile)
    return false;
  // Debug information that was read must describe this very program.
  if (!DebugInfoMatchesProgram(IsDebugMode() && m_debugFile->IsLoaded(), m_debugFile->GetFunctionCount(), *image))
    return false;
  IGameVersion* version = Ask<IGameVersion>(m_mainSystem);
  if (!version)
    return false;
  // The host learns the program's game version before the program is attached.
  version->SetVersion(image->GetGameVersion());
  return AttachProgram(std::move(image));
}

bool CJaffaVM::AttachProgram(std::unique_ptr<CAinFile> image) {
  // A missing image or one with no code is refused before anything is replaced.
  if (!image || image->GetCodeSize() == 0)
    return false;
  m_image = std::move(image);
  // The views are attached before the heap records exist; the code pointers are set only after
  // every step that can fail has passed, so m_code stays unset on failure.
  m_views.Attach(m_image.get(), m_pages.get());
  if (IsDebugMode())
    m_profiler.Init(*m_image);
  BuildHeapRecords();
  BuildExecutionTables();
  if (!RegisterRequiredFunctions())
    return false;
  m_code = m_image->GetCodeData();
  m_codeEnd = m_code + m_image->GetCodeSize();
  // Execution starts at the first byte of the code and the machine is marked running; StartProgram
  // later moves the pointer to the global constructor or main.
  m_ip = m_code;
  m_running = 1;
  return true;
}

// The records are rebuilt from scratch in the image's own order, so a struct index or function
// number indexes m_heapStructs and m_heapFunctions directly, as GetStruct and GetFunction below
// rely on.
void CJaffaVM::BuildHeapRecords() {
  m_heapStructs.clear();
  for (const SStruct& s : m_image->GetStructs())
    m_heapStructs.push_back(SHeapStruct{s.name, s.constructor, s.destructor, ToHeapVariables(s.members)});
  m_heapFunctions.clear();
  for (const SFunction& f : m_image->GetFunctions())
    m_heapFunctions.push_back(SHeapFunction{f.name, f.signature, f.lambda, ToHeapVariables(f.variables)});
  m_heapGlobals = ToHeapVariables(m_image->GetGlobals());
}

bool CJaffaVM::RegisterRequiredFunctions() {
  // The loader's checker keeps its own table; the machine keeps the records.
  CRequiredFunctions table;
  CReportSink sink(*this);
  m_functionIds.clear();
  struct SRequired {
    const char* name;
    int32_t returnType;
    std::vector<int32_t> parameters;
  };
  // The array order fixes the ids used by RunFunction: 0 is message, 1 GetMessageSpeedRate, 2
  // GetReadMessageTextColor; CallMessageFunction relies on id 0.
  const SRequired required[] = {
      {"message", kTypeVoid, {kTypeInt, kTypeInt, kTypeString}},
      {"message::detail::GetMessageSpeedRate", kTypeFloat, {}},
      {"message::detail::GetReadMessageTextColor", kTypeVoid, {kTypeRefInt, kTypeRefInt, kTypeRefInt}},
  };
  for (const SRequired& r : required) {
    // A missing or mismatched function is reported through the sink and ends registration with
    // false, leaving m_functionIds holding only the records registered so far.
    if (!table.Register(*m_image, r.name, r.returnType, r.parameters, sink))
      return false;
    // Count() - 1 takes the entry that Register has just added.
    m_functionIds.push_back(table.Get(table.Count() - 1));
  }
  return true;
}

bool CJaffaVM::StartProgram() {
  // A negative page number means the global page could not be created.
  const int32_t global = m_pages->CreateGlobalPage();
  if (global < 0)
    return ReportError(SJIS("グローバルページの作成に失敗しました"));
  m_pages->SetGlobalPageNumber(global);
  CGlobalPage* page = m_pages->GetGlobalPage(global);
  // The variable records are bound before the buffer is initialised, so the page can describe its
  // words by name and type.
  page->BindVariables(&m_heapGlobals);
  if (!InitLocals(m_heapGlobals, page->Buffer(), *m_pages))
    return ReportError(SJIS("グローバルページの作成に失敗しました"));
  // Every global starts as a fresh value of its type (empty string, struct
  // with its constructor run, empty delegate and array).
  for (size_t i = 0; i < m_heapGlobals.size(); ++i) {
    // Only these four kinds hold a page number that needs a value of its own; every other global
    // keeps what InitLocals wrote.
    const int32_t code = m_heapGlobals[i].type.GetCode();
    if (code != kTypeString && code != kTypeStruct && code != kTypeDelegate && code != kTypeArray)
      continue;
    // The word starts at -1 and InitValue writes the new value's page number into it.
    int32_t word = -1;
    if (!InitValue(&word, m_heapGlobals[i].type, *m_pages, true))
      return ReportError(SJIS("グローバルページの作成に失敗しました"));
    // The global page is looked up again on each pass rather than reusing the pointer fetched
    // before the loop.
    m_pages->GetGlobalPage(global)->SetDataWord(int32_t(i), word);
  }
  // The bottom frame is pushed before any function frame; DoReturn stops at a kFrameBottom kind
  // and never pops it.
  if (!m_calls.PushBottom())
    return ReportError(SJIS("関数呼び出しの深さ制限に到達しました"));
  // The global constructor must finish before main's frame is created, so that main finds every
  // global already set up.
  if (!RunGlobalConstructor())
    return false;
  return CreateMainFunc();
}

bool CJaffaVM::RunGlobalConstructor() {
  int32_t number = -1;
  // A program without a function of signature "0()" has no global constructor, which is not an
  // error.
  if (!m_image->FindFunctionBySignature("0()", number))
    return true;
  if (!CreateGlobalConstructor())
    return false;
  // The nested run ends when the constructor's return meets the -2 return address, which clears
  // m_running.
  Execute(kExecNested, -1);
  // The running flag is set again so that main can start after the constructor's return cleared
  // it.
  m_running = 1;
  return true;
}

bool CJaffaVM::CreateMainFunc() {
  const int32_t main = m_image->GetMainFunction();
  const SFunction* f = m_image->GetFunction(main);
  if (!f)
    return InstructionError("CreateMainFunc",
                            common::FormatString(SJIS("存在しない関数を取得しようとしました\n関数番号 = %d"), main));
  // The main function takes no arguments: a program that declares some is
  // refused rather than made to drop words from an empty stack.
  if (f->argumentCount > 0)
    return InstructionError("CreateMainFunc",
                            common::FormatString(SJIS("存在しない関数を取得しようとしました\n関数番号 = %d"), main));
  const int32_t page = m_pages->CreateFuncPage(main);
  if (page < 0)
    return InstructionError("CreateMainFunc", SJIS("関数ページの作成に失敗しました"));
  // Return address -1 marks main's frame; when main returns, DoReturn releases the globals and
  // reports the end of main.
  if (!EnterFrame(kFrameEntry, page, -1))
    return false;
  m_ip = m_code + f->codeOffset;
  return true;
}

bool CJaffaVM::CreateGlobalConstructor() {
  int32_t number = -1;
  // The result of the lookup is not checked here; a missing function shows up as a null record
  // below.
  m_image->FindFunctionBySignature("0()", number);
  const SFunction* f = m_image->GetFunction(number);
  if (!f)
    return InstructionError("CreateGlobalConstructor",
                            common::FormatString(SJIS("存在しない関数を取得しようとしました\n関数番号 = %d"), number));
  const int32_t page = m_pages->CreateFuncPage(number);
  if (page < 0)
    return InstructionError("CreateGlobalConstructor", SJIS("関数ページの作成に失敗しました"));
  // Return address -2 marks the global constructor's frame; DoReturn clears m_running when it
  // returns there, ending the nested run.
  if (!EnterFrame(kFrameEntry, page, -2))
    return false;
  m_ip = m_code + f->codeOffset;
  return true;
}

// ---------------------------------------------------------------------------
// Run loops

void CJaffaVM::AnswerTerminationRequest() {
  // The request is answered at most once per machine, and only when it has been made and is also
  // overdue.
  if (m_terminationAnswered || !platform::TerminationRequested() || !platform::TerminationOverdue())
    return;
  // A request the window system did not take (the script does not pump
  // messages) ends the run as the script's own ExitGame: the window closes (its settings are
  // saved), no further instruction runs, and the slow loop's polls see the
  // window's end.
  m_terminationAnswered = true;
  if (m_shutdown)
    m_shutdown->Shutdown();
  // With m_running cleared, neither loop executes further instructions; the fast state drops to
  // slow so the loop can see the window close.
  m_running = 0;
  if (m_state == kStateFast)
    m_state = kStateSlow;
}

bool CJaffaVM::Run() {
  // The state machine has three ends: fast runs Execute without a bound, slow runs one instruction
  // per pass and polls the window, and any other state ends the loop with true.
  for (;;) {
    AnswerTerminationRequest();
    if (m_state == kStateFast) {
      // Without a running program the fast state would return to Execute at once, so it drops to
      // slow.
      if (!m_running || !m_code) {
        // Nothing can run in the fast state; wait in the slow loop instead
        // of spinning.
        m_state = kStateSlow;
        continue;
      }
      Execute(kExecFast, -1);
      continue;
    }
    if (m_state == kStateSlow) {
      int counter = 0;
      while (m_state == kStateSlow) {
        // The window is pumped on every kPollInterval-th pass; when pumping reports the window
        // gone the state becomes stopped and the loop ends.
        if (++counter >= kPollInterval) {
          counter = 0;
          AnswerTerminationRequest();
          if (!m_winMsg || !m_winMsg->PumpMessages()) {
            m_state = kStateStopped;
            break;
          }
        }
        // A stopped program still loops here, pumping messages, until the state changes or the
        // window goes.
        if (m_running && m_code)
          Execute(kExecBounded, 1);
      }
      continue;
    }
    // Reached for any state other than fast or slow; the machine is left stopped and not running.
    m_running = 0;
    m_state = kStateStopped;
    return true;
  }
}

bool CJaffaVM::RunUntilMessageCall() {
  // Each pass peeks at the next opcode before running it, so a CallHll to the system message
  // function is caught before it executes.
  while (m_state == kStateFast && m_running && m_code) {
    uint16_t opcode = 0;
    std::memcpy(&opcode, m_ip, kOpcodeBytes);
    if (opcode == CallHll) {
      int32_t lib = 0, fn = 0;
      std::memcpy(&lib, m_ip + kOpcodeBytes, kOperandBytes);
      std::memcpy(&fn, m_ip + kOpcodeBytes + kOperandBytes, kOperandBytes);
      // The call is not executed: the pointer is left at the next instruction and the caller
      // handles the message itself; the return value is true in every case.
      if (lib == kSystemLibrary && fn == kSystemMessage) {
        // Left behind the library and function operands.
        m_ip += kOpcodeBytes + 2 * kOperandBytes;
        return true;
      }
    }
    // Every other instruction is run one at a time through the bounded path.
    Execute(kExecBounded, 1);
  }
  return true;
}

int64_t CJaffaVM::Step(int64_t maxInstructions) {
  // Returns the count that Execute reports; with no code or a budget of 0 or less nothing runs and
  // 0 is returned.
  if (!m_code || maxInstructions <= 0)
    return 0;
  return Execute(kExecBounded, maxInstructions);
}

bool CJaffaVM::MessageOperation() {
  // A window that no longer pumps stops the machine and makes the operation fail.
  if (!m_winMsg || !m_winMsg->PumpMessages()) {
    m_state = kStateStopped;
    return false;
  }
  if (!m_debugMode)
    return true;
  // With the debug interface present but debug mode off, the result is false although messages
  // were pumped.
  if (!m_debugMode->IsDebugMode())
    return false;
  // The profiler hot key counts only while the window's input services are
  // there and the window is active, as for the script's own key reads.
  IWindowActiveState* active =
      m_mainSystem && Ask<IInputDevice>(m_mainSystem) ? Ask<IWindowActiveState>(m_mainSystem) : nullptr;
  const bool held = active && active->IsActive() && IsProfilerHotKeyDown();
  return m_profiler.OnHotKey(held);
}

// ---------------------------------------------------------------------------
// Interface lookup

void* CJaffaVM::QueryInterface(const SInterfaceId* id) {
  // The order matters for ids served by more than one source: trace setter, then global page, then
  // views, then the error box.
  if (!id)
    return nullptr;
  if (*id == common::InterfaceIdOf<IVMSetTraceCallback>())
    return static_cast<IVMSetTraceCallback*>(&m_trace);
  if (*id == kGlobalId)
    return m_pages ? static_cast<IVMGlobal*>(m_pages->GetGlobalPage(m_pages->GetGlobalPageNumber())) : nullptr;
  // The game message view always; the debugger views only in debug mode.
  if (void* view = m_views.QueryInterface(*id, IsDebugMode()))
    return view;
  if (*id == common::InterfaceIdOf<IErrorMsgBox>())
    return static_cast<IErrorMsgBox*>(&m_errorBox);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Error report

void CJaffaVM::StopAfterError() {
  // An error never ends the loop by itself: a fast state becomes slow so the window keeps being
  // pumped, and a stopped state stays stopped.
  m_running = 0;
  if (m_state == kStateFast)
    m_state = kStateSlow;
}

bool CJaffaVM::OpenDialog(const std::string& text, bool continueAllowed, bool& skip, int& answer) {
  // Every dialog is counted and its text kept as the last report, whatever the user answers.
  ++m_reportCount;
  m_lastReport = text;
  usernotice::CVMErrorDialog dialog;
  dialog.SetMessage(text);
  dialog.SetContinueAllowed(continueAllowed);
  // The call-stack lines are empty outside debug mode, as CollectCallStackLines decides.
  std::vector<std::string> lines = CollectCallStackLines();
  answer = dialog.Open(std::move(lines));
  skip = dialog.IsSkipRequested();
  // The last state the script kept in memory goes to the save folder, for
  // whoever looks into the error.
  m_saves.WriteDump();
  // The result is always true; the answer and the skip request are passed back through the
  // reference arguments.
  return true;
}

bool CJaffaVM::ReportError(const std::string& text) {
  // Once stopped, errors are dropped without a dialog; the result is always false so callers can
  // return the report directly.
  if (m_state == kStateStopped)
    return false;
  bool skip = false;
  int answer = 0;
  OpenDialog(text, false, skip, answer);
  StopAfterError();
  return false;
}

void CJaffaVM::ReportError(const char* utf8Text) {
  std::string text;
  // A null text is converted as an empty string before the Shift JIS overload shows it.
  common::UTF8ToSJIS(text, utf8Text ? utf8Text : "");
  ReportError(text);
}

bool CJaffaVM::InstructionError(const char* name, const std::string& text) {
  // The instruction's name is put in a header line above the message.
  return ReportError(common::FormatString(SJIS("【 %s 】命令\n%s"), name, text.c_str()));
}

bool CJaffaVM::RangeError(const char* name, int32_t page, int32_t index) {
  // The element count is -1 when the number does not name a page at all; array pages get their own
  // wording of the message.
  const int32_t count = m_pages->IsPage(page) ? m_pages->GetVariableCount(page) : -1;
  if (m_pages->IsArrayPage(page))
    return InstructionError(
        name, common::FormatString(SJIS("配列への範囲外アクセスエラー\n(Page : %d, Index : %d)\n要素数 = %d"), page,
                                   index, count));
  return InstructionError(name, common::FormatString(SJIS("範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d"),
                                                     page, index, count));
}

bool CJaffaVM::ShowErrorQuestion(const std::string& text) {
  // Outside a run nothing is shown and false is returned.
  if (!m_running)
    return false;
  const int32_t offset = GetCodeOffset();
  // Suppression is keyed by both code offset and exact text: after the user asks to skip a message
  // at offset 120, the same text at 120 returns false without a dialog, while another text at 120
  // is still shown.
  if (m_assertOffsets.count(offset)) {
    auto it = m_assertTexts.find(offset);
    if (it != m_assertTexts.end() && it->second.count(text))
      return false;
  }
  bool skip = false;
  // The answer starts as kFailed, so a dialog that does not open counts as going on rather than
  // stopping.
  int answer = usernotice::CVMErrorDialog::kFailed;
  OpenDialog(text, true, skip, answer);
  if (answer == usernotice::CVMErrorDialog::kStop) {
    StopAfterError();
    return false;
  }
  // Skipping is recorded only when the user did not choose to stop.
  if (skip) {
    m_assertOffsets.insert(offset);
    m_assertTexts[offset].insert(text);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Resume states

void CJaffaVM::CaptureResumeState(SResumeSnapshot& state) {
  state.codeOffset = GetCodeOffset();
  // Only the m_top words in use are copied, not the whole stack capacity.
  state.valueStack.assign(m_stack.Data(), m_stack.Data() + m_top);
  state.localStack = m_calls.Locals().ToVector();
  state.frameStack = m_calls.Kinds().ToVector();
  state.structStack = m_calls.Objects().ToVector();
  state.returnStack = m_calls.Returns().ToVector();
}

bool CJaffaVM::RestoreResumeState(const SResumeSnapshot& state) {
  const size_t words = state.valueStack.size();
  // The machine runs only from instruction starts: a damaged state must not
  // send it into the middle of an instruction, now or at a return.
  bool offsetsValid = IsInstructionStart(state.codeOffset);
  for (const int32_t address : state.returnStack)
    offsetsValid = offsetsValid && (address == -1 || address == -2 || IsInstructionStart(address));
  // The call stacks are replaced only after the offsets pass, and any failure is reported as a
  // failed restore.
  if (state.codeOffset < 0 || uint32_t(state.codeOffset) >= m_image->GetCodeSize() || !offsetsValid ||
      !m_calls.Assign(state.localStack, state.frameStack, state.returnStack, state.structStack))
    return ReportError(SJIS("レジュームデータの復元に失敗しました"));
  // m_top is reset before growing so that GrowStack asks for room for all saved words, not for the
  // words still present.
  m_top = 0;
  if (!GrowStack(words))
    return ReportError(SJIS("値スタックを確保できませんでした"));
  std::copy(state.valueStack.begin(), state.valueStack.end(), m_stack.Data());
  m_top = words;
  m_ip = m_code + state.codeOffset;

  const int32_t top = m_calls.Locals().Top();
  // A failed refresh is reported only when there is a top frame whose page could not be found.
  if (!RefreshLocals() && top >= 0)
    return ReportError(common::FormatString(SJIS("ローカルページの取得に失敗しました\nページ番号 = %d"), top));
  RefreshStructPage();
  // True only if the machine is still running, so an error reported along the way makes the
  // restore fail.
  return m_running != 0;
}

// Builds a readable function name: componentStart tracks the component after the last "::" outside
// brackets, and an '@' suffix is rewritten; "A::B@0" gives "A::B::B", "A::B@1" gives "A::B::~B",
// "A@2" gives "A::!A", "A@f" gives "A::f", and a name without '@' comes back unchanged.
std::string CJaffaVM::DisplayFunctionName(const std::string& name) {
  size_t componentStart = 0;
  size_t i = 0;
  while (i < name.size()) {
    const uint8_t c = uint8_t(name[i]);
    // Both bytes of a two-byte character are skipped together.
    if (IsSJISLead(c)) {
      i += 2;
      continue;
    }
    if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      i += 2;
      componentStart = i;
      continue;
    }
    // A bracketed part is skipped up to its matching close, so a "::" or '@' inside "(...)" or
    // "<...>" does not count; an unmatched bracket runs to the end and the name is returned
    // unchanged.
    if (c == '(' || c == '<') {
      const char open = char(c), close = c == '(' ? ')' : '>';
      int depth = 0;
      while (i < name.size()) {
        if (name[i] == open)
          ++depth;
        else if (name[i] == close && --depth == 0)
          break;
        ++i;
      }
      ++i;
      continue;
    }
    if (c == '@') {
      const std::string prefix = name.substr(0, i);
      const std::string component = name.substr(componentStart, i - componentStart);
      const std::string rest = name.substr(i + 1);
      if (rest == "0")
        return prefix + "::" + component;
      if (rest == "1")
        return prefix + "::~" + component;
      if (rest == "2")
        return prefix + "::!" + component;
      return prefix + "::" + rest;
    }
    ++i;
  }
  return name;
}

std::vector<std::string> CJaffaVM::CollectCallStackLines() {
  std::vector<std::string> lines;
  if (!IsDebugMode() || !m_image)
    return lines;
  // Lines run from the innermost frame outwards; frames without a page or with an unknown function
  // are left out.
  for (int32_t i = 0; i < m_calls.Locals().Count(); ++i) {
    CFuncPage* page = m_pages->GetFuncPage(m_calls.Locals().FromTop(i));
    if (!page)
      continue;
    const SFunction* f = m_image->GetFunction(page->GetFunction());
    if (f)
      lines.push_back(DisplayFunctionName(f->name));
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Value stack

bool CJaffaVM::GrowStack(size_t needed) {
  const size_t capacity = m_stack.Size();
  // No growth when the free words already cover the request.
  if (capacity - m_top >= needed)
    return true;
  // The value stack stops at its limit: a script that pushes without
  // end gets the stack's error report, not an exhausted memory.
  if (m_top + needed > size_t(m_stackLimit))
    return false;
  // Growth adds the larger of the request and the old capacity plus one, capped at the limit: a
  // full 1024-word stack needing 1 word grows to 2049 words, or to the limit if that is lower.
  return m_stack.Resize(std::min(capacity + std::max(needed, capacity + 1), size_t(m_stackLimit)));
}

bool CJaffaVM::PushWord(int32_t value) {
  // Growth is attempted only when the stack is exactly full.
  if (m_top == m_stack.Size() && !GrowStack(1))
    return false;
  m_stack[m_top++] = value;
  return true;
}

bool CJaffaVM::PopWord(int32_t& value) {
  if (m_top == 0)
    return false;
  value = m_stack[--m_top];
  return true;
}

// Pushed from last to first, so source[0] ends on top: {a, b, c} leaves a on top with c deepest.
bool CJaffaVM::PushWordsReversed(const int32_t* source, int32_t count) {
  if (count < 0 || !GrowStack(size_t(count)))
    return false;
  for (int32_t i = count - 1; i >= 0; --i)
    m_stack[m_top++] = source[i];
  return true;
}

// The top word goes to destination[0], so PopWords followed by PushWordsReversed on the same
// buffer restores the stack unchanged.
bool CJaffaVM::PopWords(int32_t* destination, int32_t count) {
  if (count < 0 || m_top < size_t(count))
    return false;
  for (int32_t i = 0; i < count; ++i)
    destination[i] = m_stack[--m_top];
  return true;
}

// ---------------------------------------------------------------------------
// Call stack

bool CJaffaVM::EnterFrame(int32_t kind, int32_t page, int32_t returnAddress, CFuncPage* call) {
  // Depth is checked before anything else changes, so a refused call leaves the stacks untouched.
  if (!m_calls.HasRoom())
    return ReportError(SJIS("関数呼び出しの深さ制限に到達しました"));
  if (!call)
    call = m_pages->GetFuncPage(page);
  if (!call)
    return false;
  // A frame with a parent page holds a reference to it for its lifetime; ReleasePoppedFrame gives
  // it back.
  if (call->GetParentPage() >= 0)
    m_pages->PageInc(call->GetParentPage());
  (void)m_calls.PushFrame(kind, page, returnAddress);
  SFrameSlots& slots = m_calls.TopSlots();
  // The frame's slots point straight into the page's words; the frame owns the reference the page
  // was created with, which ReleasePoppedFrame drops.
  slots.words = call->Words();
  slots.count = call->GetWordCapacity();
  if (m_profiler.IsProfiling())
    m_profiler.BeginFunction(call->GetFunction());
  return true;
}

bool CJaffaVM::ReleasePoppedFrame(int32_t popped) {
  CFuncPage* call = m_pages->GetFuncPage(popped);
  // The new top frame's slots are refreshed first, since the popped frame's release may change
  // pages they point into; a failure is reported but release goes on.
  const int32_t top = m_calls.Locals().Top();
  if (!RefreshLocals() && top >= 0)
    ReportError(common::FormatString(SJIS("ローカルページの取得に失敗しました\nページ番号 = %d"), top));
  if (!call)
    return false;
  // The profiler closes the popped function against the function that is now current.
  if (m_profiler.IsProfiling())
    m_profiler.EndFunction(call->GetFunction(), CurrentFunction());
  const int32_t parent = call->GetParentPage();
  if (parent >= 0)
    m_pages->PageDec(parent);
  return m_pages->PageDec(popped);
}

bool CJaffaVM::PopLocalPage() {
  int32_t popped = -1;
  // DoReturn pops the frame kind itself before calling this.
  if (!m_calls.PopLocal(popped))
    return false;
  return ReleasePoppedFrame(popped);
}

bool CJaffaVM::LeaveFrame() {
  int32_t popped = -1;
  // Used to undo a frame just entered when a later step of a call fails.
  if (!m_calls.DropFrame(popped))
    return false;
  return ReleasePoppedFrame(popped);
}

bool CJaffaVM::PushStructPage(int32_t page) {
  CStructPage* object = m_pages->GetStructPage(page);
  // The page must be a struct page and the object stack must have room; on success the stack holds
  // a reference to the page.
  if (!object || !m_calls.PushObject(page))
    return ReportError(common::FormatString(SJIS("構造体ページの取得に失敗しました\nページ番号 = %d"), page));
  m_currentStruct = object;
  m_pages->PageInc(page);
  return true;
}

void CJaffaVM::DropStructPage() {
  int32_t dropped = -1;
  // An empty object stack makes this a no-op.
  if (!m_calls.PopObject(dropped))
    return;
  m_pages->PageDec(dropped);
  RefreshStructPage();
}

void CJaffaVM::RefreshStructPage() {
  const CFixedStack& objects = m_calls.Objects();
  // With no object on the stack there is no current struct page.
  if (objects.Empty()) {
    m_currentStruct = nullptr;
    return;
  }
  m_currentStruct = m_pages->GetStructPage(objects.Top());
  if (!m_currentStruct)
    ReportError(common::FormatString(SJIS("構造体ページの取得に失敗しました\nページ番号 = %d"), objects.Top()));
}

// argumentsTopFirst lists the arguments with the top stack word first; on any failure the steps
// already taken are undone in reverse order and false is returned.
bool CJaffaVM::EnterFunction(int32_t function, int32_t object, const int32_t* argumentsTopFirst, int32_t count,
                             int32_t parent, int32_t kind, const SFunction* record) {
  const SFunction* f = record ? record : m_image->GetFunction(function);
  if (!f)
    return false;
  const int32_t page = m_pages->CreateFuncPage(function);
  if (page < 0)
    return false;
  CFuncPage* call = m_pages->GetFuncPage(page);
  // Only lambdas get the parent page.
  if (f->lambda)
    call->SetParentPage(parent);
  if (object != -1)
    call->SetObjectPage(object);
  // The return address lies behind the calling instruction's operands.
  if (!EnterFrame(kind, page, GetCodeOffset(), call)) {
    m_pages->PageDec(page);
    return false;
  }
  if (object != -1 && !PushStructPage(object)) {
    LeaveFrame();
    return false;
  }
  if (count > 0 && !call->SetArguments(argumentsTopFirst, count)) {
    if (object != -1)
      DropStructPage();
    LeaveFrame();
    return false;
  }
  m_ip = m_code + f->codeOffset;
  return true;
}

bool CJaffaVM::RefreshLocals() {
  // Frames outside a page keep their words; page-backed frames reread the pointer and size from
  // their page so the slots match its current buffer.
  SFrameSlots& slots = m_calls.TopSlots();
  if (!slots.inPage)
    return true;
  CFuncPage* page = m_pages->GetFuncPage(slots.page);
  slots.words = page ? page->Words() : nullptr;
  slots.count = page ? page->GetWordCapacity() : 0;
  return page != nullptr;
}

int32_t CJaffaVM::CurrentFunction() {
  const SFrameSlots& slots = m_calls.TopSlots();
  // A frame without a page carries its function number directly; a page-backed frame whose page is
  // gone gives -1.
  if (!slots.inPage)
    return slots.function;
  CFuncPage* page = m_pages->GetFuncPage(slots.page);
  return page ? page->GetFunction() : -1;
}

bool CJaffaVM::GetFrameWords(int32_t number, int32_t& function, const int32_t*& words, int32_t& count) {
  // Only frames found by number in the call stack's area frames are served; false for any other
  // number.
  const SFrameSlots* slots = m_calls.FindAreaFrame(number);
  if (!slots)
    return false;
  function = slots->function;
  words = slots->words;
  count = slots->count;
  return true;
}

void CJaffaVM::OnFrameMaterialized(int32_t number, CFuncPage* page) {
  SFrameSlots* slots = m_calls.FindAreaFrame(number);
  if (!slots)
    return;
  // The frame's old words are kept in area before the slots move to the page's buffer.
  slots->inPage = true;
  slots->area = slots->words;
  slots->words = page->Words();
  slots->count = page->GetWordCapacity();
}

void CJaffaVM::GetFrameNumbers(std::vector<int32_t>& numbers) { m_calls.GetAreaFrameNumbers(numbers); }

void CJaffaVM::DoReturn() {
  // The returning frame's page is made first when it has none, so that the
  // steps below find the page the frame stands for.
  if (!m_calls.TopSlots().inPage)
    (void)m_pages->GetPage(m_calls.Locals().Top());
  const CFixedStack& kinds = m_calls.Kinds();
  if (kinds.Empty()) {
    InstructionError("Return", SJIS("状態が枯渇しました"));
    return;
  }
  const int32_t kind = kinds.Top();
  // The bottom frame is never popped; a return there does nothing.
  if (kind == kFrameBottom)
    return;
  const CFixedStack& objects = m_calls.Objects();
  // A method frame gives back its object only when PageDec on it succeeds.
  if (kind == kFrameMethod && !objects.Empty() && m_pages->PageDec(objects.Top())) {
    int32_t dropped = -1;
    (void)m_calls.PopObject(dropped);
    RefreshStructPage();
  }
  int32_t ignored = 0;
  (void)m_calls.PopKind(ignored);
  if (!PopLocalPage()) {
    InstructionError("Return", SJIS("ローカルページのポップと解放に失敗しました"));
    return;
  }
  // The bottom frame's locals must remain after the pop; an empty locals stack means the call
  // stack was unbalanced.
  if (m_calls.Locals().Empty()) {
    InstructionError("Return", SJIS("ローカルページの取得に失敗しました"));
    return;
  }
  int32_t address = 0;
  if (!m_calls.PopReturn(address)) {
    InstructionError("Return", SJIS("IP_Popを実行できません"));
    return;
  }
  // -2 ends the global constructor's nested run.
  if (address == -2) {
    m_running = 0;
    return;
  }
  // -1 is main's return: its result word is dropped, the global page is emptied and detached, and
  // the end of main is reported as an error, which stops the run.
  if (address == -1) {
    int32_t result = 0;
    (void)PopWord(result);
    const int32_t global = m_pages->GetGlobalPageNumber();
    if (CGlobalPage* page = m_pages->GetGlobalPage(global))
      page->ReleaseContents();
    m_pages->SetGlobalPageNumber(-1);
    ReportError(SJIS("main関数の処理が終わりました"));
    return;
  }
  m_ip = m_code + address;
  // A native frame also clears m_running after restoring the pointer, which ends the nested
  // Execute started by RunSubroutine.
  if (kind == kFrameNative)
    m_running = 0;
}

// ---------------------------------------------------------------------------
// Runs from native code

SRunResult CJaffaVM::RunSubroutine(const SFunction* f, int32_t object, const std::vector<int32_t>& arguments) {
  SRunResult result;
  if (!f || !m_code)
    return result;
  // The name points into the record's signature and is used only for error texts.
  const char* name = f->signature.c_str();
  const int32_t page = m_pages->CreateFuncPage(f->number);
  CFuncPage* call = page >= 0 ? m_pages->GetFuncPage(page) : nullptr;
  if (!call) {
    InstructionError("RunSubroutine", object == -1 ? SJIS("関数ページの作成に失敗しました\n関数名 = ") + name
                                                   : SJIS("メソッドページの作成に失敗しました\n関数名 = ") + name);
    return result;
  }
  if (object != -1)
    call->SetObjectPage(object);
  // A lambda's parent is the frame that is on top when the native call is made.
  if (f->lambda)
    call->SetParentPage(m_calls.Locals().Top());
  // The return address is the current offset, so the native frame's return puts the pointer back
  // where the outer run left off.
  if (!EnterFrame(kFrameNative, page, GetCodeOffset(), call)) {
    m_pages->PageDec(page);
    InstructionError("RunSubroutine", SJIS("ローカルページのプッシュに失敗しました\n関数名 = ") + name);
    return result;
  }
  if (object != -1 && !PushStructPage(object)) {
    LeaveFrame();
    InstructionError("RunSubroutine", SJIS("構造体ページ番号のプッシュに失敗しました"));
    return result;
  }
  const int32_t count = f->argumentCount;
  if (count > 0) {
    // The arguments are reversed to top-first order and padded with zeros if short; a count
    // mismatch is then refused anyway.
    std::vector<int32_t> topFirst(arguments.rbegin(), arguments.rend());
    topFirst.resize(size_t(count), 0);
    if (int32_t(arguments.size()) != count || !call->SetArguments(topFirst.data(), count)) {
      if (object != -1)
        DropStructPage();
      LeaveFrame();
      InstructionError("RunSubroutine", SJIS("引数の設定に失敗しました\n関数名 = ") + name);
      return result;
    }
  }
  // The stack height before the run is the base for finding the return words afterwards.
  const size_t stackBefore = m_top;
  m_ip = m_code + f->codeOffset;

  // The nested run ends when its own Return (or an error report) clears the
  // running flag; execution then goes on behind the native call.
  m_running = 1;
  Execute(kExecNested, -1);
  // The flag is set again even if the nested run ended through an error report.
  m_running = 1;

  // The nested run's Return closes a native frame, which leaves the object
  // pushed above on the struct-page stack: it is given back here.
  if (object != -1 && !m_calls.Objects().Empty() && m_pages->PageDec(m_calls.Objects().Top())) {
    int32_t dropped = -1;
    (void)m_calls.PopObject(dropped);
    RefreshStructPage();
  }
  // A void or zero-word return type needs nothing from the stack.
  const int32_t words = f->returnType.GetWordCount();
  result.type = f->returnType.GetCode();
  if (words <= 0) {
    result.ok = true;
    return result;
  }
  if (m_top < stackBefore + size_t(words)) {
    InstructionError("RunSubroutine", SJIS("戻り値の取得に失敗しました\n関数名 = ") + name);
    return result;
  }
  result.words.resize(size_t(words));
  // Filled from the last slot, so words[0] is the deepest return word: pushing x then y gives {x,
  // y}.
  for (int32_t i = words - 1; i >= 0; --i)
    result.words[size_t(i)] = m_stack[--m_top];
  result.ok = true;
  return result;
}

SRunResult CJaffaVM::RunFunction(int32_t id, const std::vector<int32_t>& arguments) {
  // The id must index a registered required function; other ids are reported and give a failed
  // result.
  if (id < 0 || size_t(id) >= m_functionIds.size() || !m_functionIds[size_t(id)]) {
    InstructionError("RunFunction", common::FormatString(SJIS("関数情報の取得に失敗しました\n関数ID = %d"), id));
    return SRunResult{};
  }
  return RunSubroutine(m_functionIds[size_t(id)], -1, arguments);
}

SRunResult CJaffaVM::RunMethod(int32_t function, int32_t object, const std::vector<int32_t>& arguments) {
  // The function number indexes the program image directly; any struct page can be passed as the
  // object.
  const SFunction* f = m_image ? m_image->GetFunction(function) : nullptr;
  if (!f) {
    InstructionError("RunMethod", common::FormatString(SJIS("関数情報の取得に失敗しました\n関数番号 = %d"), function));
    return SRunResult{};
  }
  return RunSubroutine(f, object, arguments);
}

void CJaffaVM::ReleaseResult(const SRunResult& result) {
  // Failed or empty results hold nothing to release.
  if (!result.ok || result.words.empty())
    return;
  switch (result.type) {
    case kTypeString:
    case kTypeStruct:
    case kTypeDelegate:
    case kTypeArray:
      // For these four types words[0] is a page number; -1 means no value and is skipped.
      if (result.words[0] >= 0)
        m_pages->PageDec(result.words[0]);
      break;
    default:
      break;
  }
}

bool CJaffaVM::CallMessageFunction(int32_t number, int32_t count, const std::string& text) {
  // The text is handed over as a new string page for the message function's third argument.
  const int32_t page = m_pages->CreateString(text);
  SRunResult result = RunFunction(0, {number, count, page});
  // The page is given back by hand only when the run failed, the page still exists, and the
  // result's type is -1.
  if (!result.ok && page >= 0 && m_pages->IsPage(page) && result.type == -1)
    m_pages->PageDec(page);
  ReleaseResult(result);
  return result.ok;
}

// ---------------------------------------------------------------------------
// Page-heap host

int32_t CJaffaVM::GetStructCount() { return int32_t(m_heapStructs.size()); }

const SHeapStruct* CJaffaVM::GetStruct(int32_t index) {
  // Out-of-range indexes give null instead of throwing.
  return index >= 0 && size_t(index) < m_heapStructs.size() ? &m_heapStructs[size_t(index)] : nullptr;
}

const SHeapFunction* CJaffaVM::GetFunction(int32_t number) {
  return number >= 0 && size_t(number) < m_heapFunctions.size() ? &m_heapFunctions[size_t(number)] : nullptr;
}

int32_t CJaffaVM::FindFunctionBySignature(const std::string& signature) {
  int32_t number = -1;
  // -1 when no program is attached or no function has this signature.
  return m_image && m_image->FindFunctionBySignature(signature, number) ? number : -1;
}

// Null until a program is attached.
const HeapVariables* CJaffaVM::GetGlobals() { return m_image ? &m_heapGlobals : nullptr; }

bool CJaffaVM::GetTableName(EHeapNameTable table, int32_t index, std::string& name) {
  // The name is left unchanged whenever false is returned.
  if (!m_image || index < 0)
    return false;
  switch (table) {
    case EHeapNameTable::Struct:
      if (const SStruct* s = m_image->GetStruct(index)) {
        name = s->name;
        return true;
      }
      return false;
    case EHeapNameTable::Delegate:
      if (const SFunction* d = m_image->GetDelegateType(index)) {
        name = d->name;
        return true;
      }
      return false;
    case EHeapNameTable::Enum:
      if (const std::string* e = m_image->GetEnumName(index)) {
        name = *e;
        return true;
      }
      return false;
  }
  return false;
}

int32_t CJaffaVM::FindTableName(EHeapNameTable table, const std::string& name) {
  if (!m_image)
    return -1;
  switch (table) {
    case EHeapNameTable::Struct: {
      const auto& structs = m_image->GetStructs();
      // Linear search in image order; the first matching name wins.
      for (size_t i = 0; i < structs.size(); ++i)
        if (structs[i].name == name)
          return int32_t(i);
      return -1;
    }
    case EHeapNameTable::Delegate:
      return m_image->FindDelegateType(name);
    case EHeapNameTable::Enum:
      return m_image->FindEnum(name);
  }
  return -1;
}

bool CJaffaVM::RunMethod(int32_t function, int32_t structPage) {
  // Runs the method with no arguments and releases whatever it returns, keeping only the success
  // flag.
  SRunResult result = RunMethod(function, structPage, std::vector<int32_t>{});
  ReleaseResult(result);
  return result.ok;
}

}  // namespace qeb43vm
