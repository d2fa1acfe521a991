/*
 * Runs the debugger plug-in for one run. It owns the model and the tool link, and it decides in
 * the VM trace callback when to pause. Initialize builds the model and then the link, which holds
 * a reference to that model. Close tears both down in reverse order and detaches the trace
 * callback. A step (Begin*) records the position or depth and resumes; OnTrace compares against
 * those records according to m_stepMode, and Stop pauses and clears the mode. One process-wide
 * controller lives behind a mutex.
 */
#include "devtools/debugger/controller.h"

#include <algorithm>
#include <mutex>

#include "base/file.h"
#include "base/istring.h"
#include "base/path.h"
#include "base/sjis.h"
#include "devtools/debugger/analysistoollink.h"
#include "devtools/debugger/model.h"
#include "exdata/mainexfile.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"
#include "scriptlibs/scenario/editor.h"
#include "vm/debug/debugviews.h"

namespace qvanalysis {

namespace {

std::mutex& GlobalLock() {
  static std::mutex lock;
  return lock;
}

common::CInterfacePtr<CController>& Global() {
  static common::CInterfacePtr<CController> controller;
  return controller;
}

// A source name of the debug information that names a file below the game
// folder: relative, without a drive and without "..".
bool IsBelowGameFolder(const std::string& name) {
  // A leading separator, or a ':' anywhere, as in a drive letter, rejects the name outright.
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
    return false;
  std::string part;
  // Running to i == size flushes the last part. "a\..\b" is rejected, while "a..b" is a plain part
  // and passes.
  for (size_t i = 0; i <= name.size(); ++i) {
    const bool end = i == name.size();
    const auto byte = end ? uint8_t{0} : static_cast<uint8_t>(name[i]);
    // A lead byte and its trail byte are kept together, so a trail byte equal to '\' or '/' never
    // splits a part.
    if (!end && common::IsSJISLeadByte(byte) && i + 1 < name.size()) {
      part += name.substr(i, 2);
      ++i;
      continue;
    }
    if (end || byte == '\\' || byte == '/') {
      if (part == "..")
        return false;
      part.clear();
      continue;
    }
    part += static_cast<char>(byte);
  }
  return true;
}

}  // namespace

CController::CController(uintptr_t mainWindow, uintptr_t instance) : m_mainWindow(mainWindow), m_instance(instance) {}

CController::~CController() { Close(); }

// ---------------------------------------------------------------------------
// The plug-in

bool CController::Initialize() {
  // A context of an earlier run would name a machine that is gone.
  m_context = SEvaluationContext{};
  m_stepMode = 0;
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  if (mainSystem == nullptr)
    return false;
  m_debugFile = common::Query<IDebugFile>(mainSystem);
  if (m_debugFile == nullptr)
    return false;
  // The old link refers to the old model, so it goes before the model is replaced.
  m_link.reset();
  m_model = std::make_unique<CModel>(m_debugFile);
  if (!m_model->Init())
    return false;
  m_link = std::make_unique<CAnalysisToolLink>(m_mainWindow, *this, *m_model);
  return true;
}

bool CController::IsOpen() { return m_link != nullptr && m_link->IsToolKnown(); }

bool CController::Open() {
  if (m_model != nullptr && m_model->Debug() != nullptr)
    m_model->Debug()->EnterSlowState();
  // The engine cannot raise the tool's window: an open tool stays as it is.
  if (IsOpen())
    return true;
  if (m_link == nullptr)
    return false;
  // After a failed launch the link is gone, and Open keeps returning false until Initialize builds
  // a new one.
  if (!m_link->Launch()) {
    m_link.reset();
    return false;
  }
  return true;
}

bool CController::Close() {
  if (m_link != nullptr) {
    // The link goes before the model it refers to.
    m_link->CloseTool();
    m_link.reset();
  }
  // The run is over: the machine that traced into this controller goes.
  if (m_context.traceCallback != nullptr)
    m_context.traceCallback->SetTraceCallback(nullptr);
  m_context = SEvaluationContext{};
  m_stepMode = 0;
  m_model.reset();
  m_debugFile = nullptr;
  return true;
}

const char* CController::GetMenuCaption() { return SJIS("デバッガ(&D)").c_str(); }

void CController::OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (m_link != nullptr)
    m_link->OnMessage(window, message, wParam, lParam);
}

void CController::PollTool() {
  if (m_link != nullptr)
    m_link->Poll();
}

// ---------------------------------------------------------------------------
// The trace

qeb43vm::IVMDebug* CController::RunControl() const {
  if (m_context.debug != nullptr)
    return m_context.debug;
  return m_model != nullptr ? m_model->Debug() : nullptr;
}

int32_t CController::FunctionDepth() const {
  // The page from the trace context wins, then the model's page; with neither, the depth is 0.
  qeb43vm::IVMDebugPage* page = m_context.page != nullptr ? m_context.page : m_model ? m_model->Page() : nullptr;
  return page != nullptr ? page->GetLocalStackDepth() : 0;
}

void CController::Stop() {
  qeb43vm::IVMDebug* debug = RunControl();
  if (debug != nullptr && debug->IsRunning()) {
    debug->Pause();
    m_context.paused = true;
  }
  m_stepMode = 0;
  Refresh();
}

bool CController::OnTrace(int32_t codeOffset) {
  const auto lineOf = [this, codeOffset](int32_t& file, int32_t& line) {
    file = line = -1;
    if (m_debugFile != nullptr)
      m_debugFile->FindLineByAddress(file, line, static_cast<uint32_t>(codeOffset));
    return file != -1 && line != -1;
  };
  int32_t file = -1, line = -1;
  switch (m_stepMode) {
    case 0:
      if (m_model != nullptr && m_model->Breakpoints().ShouldStop(static_cast<uint32_t>(codeOffset), m_context)) {
        qeb43vm::IVMDebug* debug = RunControl();
        if (debug != nullptr && debug->IsRunning()) {
          debug->Pause();
          m_context.paused = true;
        }
        Refresh();
      }
      break;
    case 1:
    case 2:
      if (lineOf(file, line) && (file != m_recordedFile || line != m_recordedLine))
        Stop();
      break;
    case 3:
      if (FunctionDepth() < m_recordedDepth)
        Stop();
      break;
    case 4:
    case 5: {
      const int32_t depth = FunctionDepth();
      if (depth < m_recordedDepth)
        Stop();
      else if (depth == m_recordedDepth && lineOf(file, line) && line != m_recordedLine)
        Stop();
      break;
    }
    default:
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Steps

void CController::RecordPosition() {
  // Without a debug file or a found line, both stay -1, so a line step stops at the first line
  // that resolves.
  m_recordedFile = m_recordedLine = -1;
  qeb43vm::IVMDebug* debug = RunControl();
  const int32_t offset = debug != nullptr ? debug->GetCodeOffset() : -1;
  if (m_debugFile != nullptr)
    m_debugFile->FindLineByAddress(m_recordedFile, m_recordedLine, static_cast<uint32_t>(offset));
}

void CController::ResumeForStep() {
  qeb43vm::IVMDebug* debug = RunControl();
  if (debug != nullptr && !debug->IsRunning()) {
    debug->Resume();
    m_context.paused = false;
  }
}

void CController::BeginLineStep(int32_t mode) {
  RecordPosition();
  ResumeForStep();
  m_stepMode = mode;
  Refresh();
}

void CController::BeginStepOut() {
  // A step out records only the depth; OnTrace's mode 3 never looks at the line.
  m_recordedDepth = FunctionDepth();
  ResumeForStep();
  m_stepMode = 3;
  Refresh();
}

void CController::BeginStepOver() {
  RecordPosition();
  m_recordedDepth = FunctionDepth();
  ResumeForStep();
  m_stepMode = 4;
  Refresh();
}

void CController::Refresh() {
  if (m_model != nullptr)
    m_model->CallStack().Rebuild();
}

void CController::OpenSourceFile(int32_t fileIndex, int32_t line) {
  // Out-of-range indexes are ignored before any name lookup.
  if (m_debugFile == nullptr || fileIndex < 0 || fileIndex >= m_debugFile->GetSourceFileCount())
    return;
  const char* name = m_debugFile->GetSourceFileName(fileIndex);
  // Only names that pass IsBelowGameFolder and exist in the current folder reach the editor.
  if (name == nullptr || name[0] == '\0' || !IsBelowGameFolder(name) || !filesystem::FileExistsInCurrentDirectory(name))
    return;
  std::string program;
  const common::CInterfacePtr<IEXReaderList> ex = mainexfile::GetMainEXReaderList();
  // The editor program comes from the EX setting when present; otherwise it is passed empty.
  const std::string& key = SJIS("Ｅ＿EmEditorPath");
  if (ex && ex->Exists(key.c_str())) {
    common::CStringWrapper configured;
    ex->GetString(&configured, key.c_str(), "");
    program = configured.str();
  }
  // Lines are 0-based here and 1-based for the editor, with negatives clamped: 9 becomes 10 and -5
  // becomes 1.
  advengine::StartEditor(program, name, std::max(line, 0) + 1, 1);
}

// ---------------------------------------------------------------------------
// The global

common::CInterfacePtr<IJaffaDebugPlugin> GetController(uintptr_t mainWindow, uintptr_t instance) {
  std::lock_guard<std::mutex> guard(GlobalLock());
  // Only the first call creates the controller; later calls' window and instance values are
  // ignored.
  if (Global().IsNull())
    Global().Attach(new CController(mainWindow, instance));
  return common::CInterfacePtr<IJaffaDebugPlugin>(Global().Get());
}

CController* CurrentController() {
  std::lock_guard<std::mutex> guard(GlobalLock());
  return Global().Get();
}

bool OpenDebuggerTool() {
  common::CInterfacePtr<CController> controller;
  {
    std::lock_guard<std::mutex> guard(GlobalLock());
    // The reference is copied under the lock so that Open runs without holding the mutex.
    controller = Global();
  }
  return controller.IsNotNull() && controller->Open();
}

void ReleaseDebuggerLink() {
  // Declared before the guard, released outlives it, so the controller's destruction, if this was
  // its last reference, happens after the mutex is unlocked.
  common::CInterfacePtr<CController> released;
  {
    std::lock_guard<std::mutex> guard(GlobalLock());
    released = Global();
    Global().Release();
  }
}

}  // namespace qvanalysis
