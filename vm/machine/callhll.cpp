// The native library call instruction, and the machine as native library
// code sees it (INativeMachine).
//
// CallHll lib, fn, kind: the argument words lie on the value stack, first
// parameter deepest; the result words replace them.  Built-in libraries are
// called through their dispatcher with argument records; plug-in modules
// through the module call of vm/program/calldll.h.  For the length of the
// call the machine publishes its page table and its native view, so that
// argument records, result records and dispatchers reach this machine.
//
// Order of destruction matters: the result record goes first (its bound
// references write back while the arguments still hold their pages), then
// the argument records, each dropping the page reference it owns.
#include <cstring>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "interfaces/iwindowservices.h"
#include "vm/hll/machinelibs.h"
#include "vm/hll/nativemachine.h"
#include "vm/hll/scriptcalls.h"
#include "vm/machine/jaffavm.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"
#include "vm/program/calldll.h"
#include "vm/program/hllcall.h"

namespace qeb43vm {

namespace {

// The machine's value stack as the records read and write it.
class CMachineWordStack final : public IHLLWordStack {
public:
  explicit CMachineWordStack(CJaffaVM& vm) : m_vm(vm) {}
  bool PushWord(int32_t value) override { return m_vm.PushWord(value); }
  bool PopWord(int32_t& value) override { return m_vm.PopWord(value); }

private:
  CJaffaVM& m_vm;
};

// The members of the machine its native view works on.  Filled by the
// instruction (a member of the machine), so the view needs no friendship.
struct SNativeMachineAccess {
  CJaffaVM* vm;
  IMainSystem* mainSystem;
  IShutdown* shutdown;
  IQeb4xPath* path;
  IQeb40Ini2* ini;
  uint8_t* running;
  int32_t* state;
  CProfiler* profiler;
};

class CMachineServices final : public INativeMachine {
public:
  explicit CMachineServices(const SNativeMachineAccess& access) : m_a(access) {}

  CPageTable* GetPageTable() override { return &m_a.vm->Pages(); }
  const CAinFile* GetImage() override { return &m_a.vm->Image(); }
  IMainSystem* GetMainSystem() override { return m_a.mainSystem; }

  bool PumpMessages() override { return m_a.vm->MessageOperation(); }

  void ExitGame() override {
    if (m_a.shutdown)
      m_a.shutdown->Shutdown();
    *m_a.running = 0;
    if (*m_a.state == kStateFast)
      *m_a.state = kStateSlow;
  }

  void RestartEngine() override {
    if (!m_a.mainSystem)
      return;
    m_a.vm->SetGo(true);
    if (m_a.vm->IsDebugMode() && *m_a.state == kStateFast)
      *m_a.state = kStateSlow;
    m_a.mainSystem->RequestRestart();
  }

  bool IsDebugMode() override { return m_a.vm->IsDebugMode(); }
  bool ShowVMErrorBox(const std::string& text) override { return m_a.vm->ShowErrorQuestion(text); }
  // The main window's confirmation and browser; nothing without them.
  void OpenURL(const std::string& url) override {
    if (!m_a.mainSystem)
      return;
    if (auto* web = common::Query<IOpenWeb>(m_a.mainSystem))
      web->OpenURL(url.c_str());
  }

  std::string GetSaveFolderPath() override {
    std::string path = m_a.path && m_a.path->GetSaveRoot() ? m_a.path->GetSaveRoot() : "";
    if (m_a.ini && m_a.ini->GetSaveFolder())
      path += m_a.ini->GetSaveFolder();
    return path;
  }

  std::string GetGameTitle() override {
    return m_a.ini && m_a.ini->GetGameName() ? std::string(m_a.ini->GetGameName()) : std::string();
  }

  std::string GetFrameFunctionName(int32_t depth) override {
    if (depth < 0 || depth >= m_a.vm->LocalStack().Count())
      return std::string();
    CFuncPage* page = m_a.vm->Pages().GetFuncPage(m_a.vm->LocalStack().FromTop(depth));
    const SFunction* function = page ? m_a.vm->Image().GetFunction(page->GetFunction()) : nullptr;
    return function ? function->name : std::string();
  }

  bool StartProfiler() override { return m_a.profiler->Start(false); }
  bool StopProfiler() override { return m_a.profiler->Stop(); }

  // The save files and the machine-state files of this machine.
  bool ExistSaveFile(const std::string& name) override { return Saves().ExistSaveFile(name); }
  bool RemoveSaveFile(const std::string& name) override { return Saves().RemoveSaveFile(name); }
  bool CopySaveFile(const std::string& destination, const std::string& source) override {
    return Saves().CopySaveFile(destination, source);
  }
  bool ResumeWriteComment(const std::string& key, const std::string& file, IVMArray* comments) override;
  bool ResumeReadComment(const std::string& key, const std::string& file, IVMArray* comments) override;
  bool SaveGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                       int32_t& count) override {
    return Saves().SaveGlobalGroup(m_a.vm->Image(), m_a.vm->Pages(), key, file, group, count);
  }
  bool LoadGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                       int32_t& count) override {
    return Saves().LoadGlobalGroup(m_a.vm->Image(), m_a.vm->Pages(), key, file, group, count);
  }
  bool WriteSaveLog(const std::string& key, const std::string& file, const std::string& log) override {
    return Saves().WriteSaveLog(m_a.vm->Image(), m_a.vm->Pages(), key, file, log);
  }
  bool ReadSaveLog(const std::string& key, const std::string& file, std::string& log) override {
    return Saves().ReadSaveLog(m_a.vm->Image(), m_a.vm->Pages(), key, file, log);
  }

  bool RunMethod(int32_t function, int32_t object, std::vector<CHLLValue>& arguments, CHLLArg& result) override {
    CJaffaVM& vm = *m_a.vm;
    const SFunction* record = vm.Image().GetFunction(function);
    std::vector<int32_t> words;
    if (!record || !FlattenScriptArguments(vm.Pages(), arguments, words))
      return false;
    const SRunResult run = vm.RunMethod(function, object, words);
    AdoptRunResult(record->returnType, run, result);
    return run.ok;
  }

private:
  CMachineSaves& Saves() { return m_a.vm->Saves(); }
  bool CommentError(const char* text) {
    m_a.vm->InstructionError("system.ResumeWriteComment", text);
    return false;
  }

  SNativeMachineAccess m_a;
};

bool CMachineServices::ResumeWriteComment(const std::string& key, const std::string& file, IVMArray* comments) {
  std::vector<std::string> texts;
  const int32_t count = comments ? comments->Numof() : 0;
  for (int32_t i = 0; i < count; ++i) {
    IString* text = comments->GetString(i);
    if (!text)
      return CommentError(SJIS("文字列ページの取得に失敗しました").c_str());
    texts.emplace_back(text->c_str());
  }
  return Saves().WriteResumeComments(key, file, texts);
}

bool CMachineServices::ResumeReadComment(const std::string& key, const std::string& file, IVMArray* comments) {
  std::vector<std::string> texts;
  const bool read = Saves().ReadResumeComments(key, file, texts);
  if (comments && !comments->Free())
    return CommentError(SJIS("配列ページの解放に失敗しました").c_str());
  if (!read)
    return false;
  if (texts.empty())
    return true;
  if (!comments || !comments->Resize(int32_t(texts.size())))
    return CommentError(SJIS("配列ページの確保に失敗しました").c_str());
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!comments->GetString(int32_t(i)))
      return CommentError(SJIS("文字列ページの取得に失敗しました").c_str());
    comments->SetString(int32_t(i), texts[i].c_str());
  }
  return true;
}

}  // namespace

namespace {
bool IsSystemLibrary(const SHLLLibrary* library) { return library && library->name == "system"; }
}  // namespace

void CJaffaVM::OpResumeSave() {
  // Arguments as the script pushed them: key, file name, reference to the
  // int that receives the result.
  int32_t index = 0, page = 0;
  if (m_top < 4)
    return OpStackUnderflow("system.ResumeSave");
  PopWord(index);
  PopWord(page);
  std::string fileName, key;
  if (!TakeString("system.ResumeSave", fileName) || !TakeString("system.ResumeSave", key) || !m_running)
    return;
  // The state saved is the one behind this call, before its result.
  const bool saved = RunResumeSave(*this, m_saves.Store(), key, fileName);
  if (CheckVariable("system.ResumeSave", page, index))
    m_pages->GetVarListPage(page)->Words()[index] = saved ? 1 : 0;
  PushWord(1);
}

void CJaffaVM::OpResumeLoad() {
  if (m_top < 2)
    return OpStackUnderflow("system.ResumeLoad");
  std::string fileName, key;
  if (!TakeString("system.ResumeLoad", fileName) || !TakeString("system.ResumeLoad", key) || !m_running)
    return;
  // Loaded, the machine continues behind the call that saved the state;
  // the script sees 0 there.
  if (RunResumeLoad(*this, m_saves.Store(), key, fileName) != EResumeLoad::kStopped)
    PushWord(0);
}

void CJaffaVM::OpCallHll(int32_t lib, int32_t fn, int32_t kind) {
  // The first two functions of "system" (always library 0 of a compiled
  // program) save and load the machine itself.  Another library that a
  // hand-made program puts first keeps its own functions 0 and 1.
  if (lib == kSystemLibrary && (fn == kSystemResumeSave || fn == kSystemResumeLoad) &&
      IsSystemLibrary(m_image->GetLibrary(kSystemLibrary))) {
    if (fn == kSystemResumeSave)
      OpResumeSave();
    else
      OpResumeLoad();
    return;
  }
  const SHLLLibrary* library = m_image->GetLibrary(lib);
  if (!library) {
    InstructionError("CallHll", common::FormatString(SJIS("HLL情報の取得に失敗しました\nHLL番号 = %d"), lib));
    return;
  }
  const SHLLFunction* function = m_image->GetHLLFunction(lib, fn);
  if (!function) {
    InstructionError("CallHll",
                     common::FormatString(SJIS("HLL関数情報の取得に失敗しました\nHLL名 = %s\nHLL関数番号 = %d"),
                                          library->name.c_str(), fn));
    return;
  }

  CNativePageTableScope tableScope(m_pages.get());
  CMachineServices services(
      SNativeMachineAccess{this, m_mainSystem, m_shutdown, m_path, m_ini, &m_running, &m_state, &m_profiler});
  CNativeMachineScope machineScope(&services);
  CMachineWordStack stack(*this);

  std::vector<CHLLArg> args;
  if (!GatherHLLArguments(*function, kind, stack, args)) {
    OpStackUnderflow("CallHll");
    return;
  }

  // The call is timed as the library function's own row; its time also
  // counts as called time of the script function that made it.
  const auto beginTiming = [&] {
    if (m_profiler.IsProfiling())
      m_profiler.BeginLibraryFunction(lib, fn);
  };
  const auto endTiming = [&] {
    if (m_profiler.IsProfiling()) {
      m_profiler.EndLibraryFunction(lib, fn, CurrentFunction());
    }
  };

  if (library->dispatcher) {
    CHLLValue result;
    beginTiming();
    CHLLValue* answer = library->dispatcher(&result, fn, &args);
    endTiming();
    if (answer && answer != &result)
      result = std::move(*answer);
    if (!result.PushOntoStack(stack))
      InstructionError("CallHll",
                       common::FormatString(SJIS("HLL関数の呼び出しに失敗しました\nHLL名 = %s\n\nHLL関数名 = %s"),
                                            library->name.c_str(), function->name.c_str()));
    return;
  }

  if (!function->procedure) {
    InstructionError("CallHll",
                     common::FormatString(SJIS("HLL関数ポインタの取得に失敗しました\nHLL名 = %s\n\nHLL関数名 = %s"),
                                          library->name.c_str(), function->name.c_str()));
    return;
  }
  uint64_t word = 0;
  std::string refusedType;
  beginTiming();
  const bool called = CallModuleFunction(*function, args, word, refusedType);
  endTiming();
  if (!called)
    InstructionError("CallHll", SJIS("対応してない形式のＨＬＬ引数型【 ") + refusedType + SJIS(" 】が現れました"));

  bool pushed = true;
  switch (function->returnType.GetCode()) {
    case kTypeInt:
    case kTypeFloat:
    case kTypeBool:
      pushed = PushWord(static_cast<int32_t>(static_cast<uint32_t>(word)));
      break;
    case kTypeString: {
      // A refused call has no text: its result word is no address.
      const char* text = called ? reinterpret_cast<const char*>(static_cast<uintptr_t>(word)) : nullptr;
      const int32_t page = m_pages->CreateString(text ? text : "");
      pushed = page >= 0 && PushWord(page);
      if (!pushed && page >= 0)
        m_pages->PageDec(page);
      break;
    }
    default:
      break;
  }
  if (!pushed && called)
    InstructionError("CallHll",
                     common::FormatString(SJIS("HLL関数の呼び出しに失敗しました\nHLL名 = %s\n\nHLL関数名 = %s"),
                                          library->name.c_str(), function->name.c_str()));
}

}  // namespace qeb43vm
