/*
 * Links the debugger to an external analysis tool. Launch starts the tool and waits briefly for
 * its connection. Each record from the tool arrives through Poll at OnMessage, which answers by
 * building a CFileImageMaker payload and sending it with m_link. Connect rebuilds the controller's
 * evaluation context from the VM's interfaces whenever a new tool window appears. Breakpoints live
 * in two stores that every change updates together: the model's list, which holds resolved code
 * addresses, and the breakpoint file, which is keyed by source name. A ShowPage request made
 * before the tool is known is parked and replayed after the next successful page-contents answer.
 */
#include "devtools/debugger/analysistoollink.h"

#include <cstring>

#include "base/fileimage.h"
#include "base/imemory.h"
#include "devtools/debugger/controller.h"
#include "devtools/debugger/model.h"
#include "devtools/debugger/tokenresult.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"
#include "platform/clock.h"
#include "platform/sharedmemory.h"
#include "vm/debug/debugviews.h"

namespace qvanalysis {

namespace {

// How often Launch looks for the tool's connection.
constexpr uint32_t kLaunchPollMilliseconds = 50;

// A null text is written as an empty string, so every record keeps the same field count and the
// reader stays in step.
void WriteText(fileimage::CFileImageMaker& maker, const char* text) { maker.WriteCString(text != nullptr ? text : ""); }

}  // namespace

// The payload holds files (name, text, declarations), then structs with their methods, then
// functions, and each count precedes its records. A null record returns false with the maker half
// written, and the caller answers only on true.
bool WriteDebugInfoPayload(IDebugFile& debugFile, fileimage::CFileImageMaker& maker) {
  const int32_t files = debugFile.GetSourceFileCount();
  maker.WriteInt32(files);
  for (int32_t file = 0; file < files; ++file) {
    WriteText(maker, debugFile.GetSourceFileName(file));
    IMemory* text = debugFile.GetSourceText(file);
    // The source text is cut at its first NUL but never read past GetSize, so a text without a
    // terminator stays in bounds: a 10-byte block with a NUL at offset 6 writes 6 characters.
    const uint8_t* bytes = text != nullptr ? text->GetData() : nullptr;
    if (bytes != nullptr && text->GetSize() > 0) {
      const auto* chars = reinterpret_cast<const char*>(bytes);
      maker.WriteCString(std::string(chars, strnlen(chars, static_cast<size_t>(text->GetSize()))));
    } else {
      maker.WriteCString("");
    }
    const int32_t declarations = debugFile.GetVarSourceCount(file);
    maker.WriteInt32(declarations);
    for (int32_t index = 0; index < declarations; ++index) {
      IDebugFileVarSource* declaration = debugFile.GetVarSource(file, index);
      if (declaration == nullptr)
        return false;
      maker.WriteInt32(declaration->GetKind());
      const qeb43vm::IDebugFileObjType* type = declaration->GetType();
      // A declaration without a type is written as code -1 with an empty type name.
      maker.WriteInt32(type != nullptr ? type->GetType() : -1);
      maker.WriteCString(type != nullptr ? type->GetTypeName() : "");
      WriteText(maker, declaration->GetName());
      // CVarSource reports ranges 2 and 4 as the stored value minus one, and they are written
      // exactly as reported.
      maker.WriteInt32(declaration->GetRange1());
      maker.WriteInt32(declaration->GetRange2());
      maker.WriteInt32(declaration->GetRange3());
      maker.WriteInt32(declaration->GetRange4());
      maker.WriteInt32(declaration->GetSlotIndex());
      maker.WriteInt32(declaration->GetFunctionNumber());
      maker.WriteInt32(declaration->GetIntValue());
      maker.WriteFloat(declaration->GetFloatValue());
      WriteText(maker, declaration->GetStringValue());
    }
  }
  const int32_t structs = debugFile.GetStructCount();
  maker.WriteInt32(structs);
  for (int32_t index = 0; index < structs; ++index) {
    IDebugFileStruct* record = debugFile.GetStruct(index);
    if (record == nullptr)
      return false;
    WriteText(maker, record->GetName());
    WriteText(maker, record->GetSecondText());
    maker.WriteInt32(record->GetNumber());
    const int32_t methods = record->GetMethodCount();
    maker.WriteInt32(methods);
    for (int32_t method = 0; method < methods; ++method) {
      IDebugFileFunction* function = record->GetMethod(method);
      if (function == nullptr)
        return false;
      WriteText(maker, function->GetName());
      // Methods and functions carry name, location text and location number only; their
      // declaration text is not sent.
      WriteText(maker, function->GetLocationText());
      maker.WriteInt32(function->GetLocationNumber());
    }
  }
  const int32_t functions = debugFile.GetFunctionCount();
  maker.WriteInt32(functions);
  for (int32_t index = 0; index < functions; ++index) {
    IDebugFileFunction* function = debugFile.GetFunction(index);
    if (function == nullptr)
      return false;
    WriteText(maker, function->GetName());
    WriteText(maker, function->GetLocationText());
    maker.WriteInt32(function->GetLocationNumber());
  }
  return true;
}

CAnalysisToolLink::CAnalysisToolLink(uintptr_t mainWindow, CController& controller, CModel& model)
    : m_mainWindow(mainWindow), m_controller(controller), m_model(model), m_link(kAnalysisToolName, message::kClose) {}

// ---------------------------------------------------------------------------
// Start and connection

bool CAnalysisToolLink::Launch() {
  // A known tool is not started a second time.
  if (IsToolKnown())
    return true;
  if (!m_link.Start())
    return false;
  // The started tool has a while to connect; without a connection it can
  // still announce itself later.
  platform::IClock& clock = platform::Clock();
  // The tool's connection is polled every kLaunchPollMilliseconds until the deadline. A timeout
  // still returns true, because the tool can announce itself later through kAnnounce.
  const uint64_t deadline = clock.Milliseconds() + kLaunchWaitMilliseconds;
  while (!m_link.Channel().AcceptPending()) {
    if (clock.Milliseconds() >= deadline)
      return true;
    clock.Sleep(kLaunchPollMilliseconds);
  }
  // The channel's process id becomes m_toolWindow before Connect runs.
  m_toolWindow = m_link.Channel().ProcessId();
  Connect();
  return true;
}

// Breakpoints are reloaded and the model reset before the context is replaced wholesale, so no
// interface pointer from an earlier machine survives. Without a VM, the context stays empty.
void CAnalysisToolLink::Connect() {
  ReloadBreakpoints();
  m_model.Init();
  SEvaluationContext& context = m_controller.Context();
  context = SEvaluationContext{};
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  context.vm = mainSystem != nullptr ? static_cast<IVM*>(mainSystem->QueryInterface(&mainsystem::kVMId)) : nullptr;
  if (context.vm == nullptr)
    return;
  using qeb43vm::CVMDebugViews;
  const SInterfaceId traceId = common::InterfaceIdOf<qeb43vm::IVMSetTraceCallback>();
  context.debug = static_cast<qeb43vm::IVMDebug*>(context.vm->QueryInterface(&CVMDebugViews::kDebugId));
  context.traceCallback = static_cast<qeb43vm::IVMSetTraceCallback*>(context.vm->QueryInterface(&traceId));
  context.page = static_cast<qeb43vm::IVMDebugPage*>(context.vm->QueryInterface(&CVMDebugViews::kDebugPageIds[0]));
  context.ainFile = static_cast<qeb43vm::IVMDebugAinFile*>(context.vm->QueryInterface(&CVMDebugViews::kDebugAinFileId));
  // The controller becomes the trace callback only when all four interfaces were found, so it is
  // never called back with a partial context.
  if (context.debug != nullptr && context.traceCallback != nullptr && context.page != nullptr &&
      context.ainFile != nullptr)
    context.traceCallback->SetTraceCallback(&m_controller);
}

void CAnalysisToolLink::Poll() {
  // Each tool record is handed to the controller with the main window as its window argument.
  m_link.Poll([this](const platform::SToolRecord& record) {
    m_controller.OnWindowMessage(m_mainWindow, record.message, record.wParam, record.lParam);
  });
}

void CAnalysisToolLink::CloseTool() {
  if (!IsToolKnown())
    return;
  // The tool is told to close and then forgotten; a later announcement makes it known again.
  m_link.Send(message::kClose);
  m_toolWindow = 0;
}

// ---------------------------------------------------------------------------
// Sending

bool CAnalysisToolLink::Answer(const char* block, uint32_t number, uint32_t wParam, int32_t lParam,
                               const fileimage::CFileImageMaker& payload) {
  // A tool that has not announced itself has no window to answer to.
  return IsToolKnown() && m_link.SendWithBlock(block, number, wParam, lParam, payload.GetBytes());
}

bool CAnalysisToolLink::SendRunState() {
  if (!IsToolKnown())
    return false;
  // With no debug interface the machine is reported as running (1).
  qeb43vm::IVMDebug* debug = m_model.Debug();
  const bool running = debug == nullptr || debug->IsRunning();
  return m_link.Send(message::kRunState, running ? 1 : 0, 0);
}

// Writes per frame: page, name, display name, this page, then the file and line of the return
// address at the same stack index. The address is -1 without a page, which becomes 0xFFFFFFFF once
// made unsigned.
void CAnalysisToolLink::WriteCallStack(fileimage::CFileImageMaker& maker) {
  const std::vector<SCallFrame>& frames = m_model.CallStack().Frames();
  qeb43vm::IVMDebugPage* page = m_model.Page();
  IDebugFile* debugFile = m_model.DebugFile();
  maker.WriteInt32(static_cast<int32_t>(frames.size()));
  for (size_t k = 0; k < frames.size(); ++k) {
    const SCallFrame& frame = frames[k];
    maker.WriteInt32(frame.page);
    maker.WriteCString(frame.name);
    maker.WriteCString(frame.displayName);
    maker.WriteInt32(frame.thisPage);
    const int32_t address = page != nullptr ? page->GetReturnStackEntry(static_cast<int32_t>(k)) : -1;
    // File and line start at -1 and are written as FindLineByAddress leaves them.
    int32_t file = -1, line = -1;
    if (debugFile != nullptr)
      debugFile->FindLineByAddress(file, line, static_cast<uint32_t>(address));
    maker.WriteInt32(file);
    maker.WriteInt32(line);
  }
}

bool CAnalysisToolLink::SendPosition() {
  qeb43vm::IVMDebug* debug = m_model.Debug();
  const int32_t offset = debug != nullptr ? debug->GetCodeOffset() : -1;
  int32_t file = -1, line = -1;
  IDebugFile* debugFile = m_model.DebugFile();
  if (debugFile != nullptr)
    debugFile->FindLineByAddress(file, line, static_cast<uint32_t>(offset));
  // Without a debug interface the offset is -1; with no resolvable line, nothing is sent and the
  // result is false. Otherwise the file goes as wParam and the line as lParam.
  if (file == -1 || line == -1)
    return false;
  fileimage::CFileImageMaker payload;
  WriteCallStack(payload);
  return Answer(kAnalysisBlock, message::kPosition, static_cast<uint32_t>(file), line, payload);
}

void CAnalysisToolLink::ShowPage(int32_t page, int32_t element) {
  // Only the latest request is kept; a second one before the tool is known overwrites the first.
  if (!IsToolKnown()) {
    m_hasPending = true;
    m_pendingPage = page;
    m_pendingElement = element;
    return;
  }
  fileimage::CFileImageMaker payload;
  // The payload holds the global page, the total page memory, the call stack, the total again, the
  // requested page and the total once more. Any failed WritePage sends nothing.
  int32_t global = m_model.Page() != nullptr ? m_model.Page()->GetGlobalPage() : -1;
  int32_t none = -1;
  if (!m_model.WritePage(payload, global, none))
    return;
  payload.WriteInt32(m_model.GetTotalPageMemory());
  WriteCallStack(payload);
  payload.WriteInt32(m_model.GetTotalPageMemory());
  int32_t shown = page;
  // WritePage takes the page and element by reference. The element is reset to -1 here, and the
  // answer uses whatever page number the call left in shown.
  none = -1;
  if (!m_model.WritePage(payload, shown, none))
    return;
  payload.WriteInt32(m_model.GetTotalPageMemory());
  Answer(kVariableBlock, message::kShowPage, static_cast<uint32_t>(shown), element, payload);
}

// ---------------------------------------------------------------------------
// Breakpoints

bool CAnalysisToolLink::ToggleBreakpoint(int32_t fileIndex, int32_t lineIndex) {
  // The name is taken first because both stores need it. An existing point is removed from both
  // stores; otherwise a new one is added only when the line resolves to a code address.
  const std::string name = m_model.GetSourceFileName(fileIndex);
  if (m_model.Breakpoints().Remove(fileIndex, lineIndex)) {
    m_model.BreakpointFile().Remove(name, lineIndex);
    return true;
  }
  uint32_t address = 0;
  IDebugFile* debugFile = m_model.DebugFile();
  if (debugFile == nullptr || !debugFile->GetAddressOfLine(fileIndex, lineIndex, address))
    return false;
  // A new point starts enabled, with an empty condition and kind 0.
  m_model.Breakpoints().Add(fileIndex, name, lineIndex, address, true, "", 0);
  m_model.BreakpointFile().Add(name, lineIndex);
  return true;
}

bool CAnalysisToolLink::ToggleBreakpointEnabled(int32_t fileIndex, int32_t lineIndex) {
  CBreakPoint* point = m_model.Breakpoints().Find(fileIndex, lineIndex);
  if (point == nullptr)
    return false;
  // The flipped state is mirrored into the breakpoint file under the file's name and line.
  point->enabled = !point->enabled;
  m_model.BreakpointFile().SetEnabled(m_model.GetSourceFileName(fileIndex), lineIndex, point->enabled);
  return true;
}

bool CAnalysisToolLink::ReloadBreakpoints() {
  CBreakPointFile& file = m_model.BreakpointFile();
  // The list is rebuilt from the freshly loaded file, so points added only in memory are lost. The
  // result is always true.
  file.Load();
  CBreakPointList& list = m_model.Breakpoints();
  list.Clear();
  IDebugFile* debugFile = m_model.DebugFile();
  file.ForEach([&](const CBreakPointFile::SPoint& point) {
    const int32_t fileIndex = m_model.FindSourceFile(point.fileName);
    uint32_t address = 0;
    // Points of files or lines without code stay in the file only.
    if (debugFile == nullptr || !debugFile->GetAddressOfLine(fileIndex, point.lineIndex, address))
      return;
    list.Add(fileIndex, point.fileName, point.lineIndex, address, point.enabled, point.condition, point.kind);
  });
  return true;
}

// ---------------------------------------------------------------------------
// The tool's records

void CAnalysisToolLink::RunCommand(uint32_t command) {
  qeb43vm::IVMDebug* debug = m_model.Debug();
  // 0 pauses a running machine and 1 resumes a paused one. 2 runs one instruction, 3 and 4 begin a
  // line step with argument 1 or 2, 5 steps out and 6 steps over. Other numbers are ignored.
  switch (command) {
    case 0:
      if (debug != nullptr && debug->IsRunning())
        debug->Pause();
      break;
    case 1:
      if (debug != nullptr && !debug->IsRunning())
        debug->Resume();
      break;
    case 2:
      // Only a machine the debugger paused itself steps one instruction.
      if (m_controller.Context().paused && m_controller.Context().debug != nullptr)
        m_controller.Context().debug->Step();
      m_controller.Refresh();
      break;
    case 3:
      m_controller.BeginLineStep(1);
      break;
    case 4:
      m_controller.BeginLineStep(2);
      break;
    case 5:
      m_controller.BeginStepOut();
      break;
    case 6:
      m_controller.BeginStepOver();
      break;
    default:
      break;
  }
}

void CAnalysisToolLink::ReadValue() {
  // Only the tool the engine started, while it is connected, hands values.
  if (!m_link.IsConnected() || !IsToolKnown())
    return;
  // The shared block holds a 4-byte length followed by that many bytes.
  platform::CSharedMemory block;
  if (!block.OpenForReading(kReceiveBlock))
    return;
  const auto* view = static_cast<const uint8_t*>(block.GetView());
  const uint32_t size = block.GetSize();
  if (view == nullptr || size < 4 || size > kMaxReceiveBytes)
    return;
  int32_t length = 0;
  std::memcpy(&length, view, 4);
  // The length must fit in what follows the prefix: with size 20, a length of 16 passes and 17 is
  // rejected. A negative length is rejected as well.
  if (length < 0 || static_cast<uint32_t>(length) > size - 4)
    return;
  // The bytes are copied before the block is closed, so the payload outlives the mapping.
  const std::vector<uint8_t> payload(view + 4, view + 4 + length);
  block.Close();
  ApplyValuePayload(m_model, payload.data(), payload.size());
}

void CAnalysisToolLink::OnMessage(uintptr_t, uint32_t number, uintptr_t wParam, intptr_t lParam) {
  // Every record sees the call stack as it is now.
  m_controller.Refresh();
  // Both record arguments are narrowed to 32 bits for the file, page and index parameters below.
  const auto w = static_cast<int32_t>(static_cast<uint32_t>(wParam));
  const auto l = static_cast<int32_t>(lParam);
  fileimage::CFileImageMaker payload;
  switch (number) {
    case message::kAnnounce:
      // Only a different window reconnects; a repeated announcement from the same window changes
      // nothing.
      if (lParam != m_toolWindow) {
        m_toolWindow = lParam;
        Connect();
      }
      return;
    case message::kClose: {
      m_toolWindow = 0;
      // A machine left paused would wait for a tool that is gone.
      qeb43vm::IVMDebug* debug = m_model.Debug();
      // A paused machine is resumed, and the slow state is left in either case.
      if (debug != nullptr) {
        if (!debug->IsRunning())
          debug->Resume();
        debug->LeaveSlowState();
      }
      return;
    }
    case message::kDebugInfo:
      // The answer goes out only when the whole debug-information payload was written.
      if (m_model.DebugFile() != nullptr && WriteDebugInfoPayload(*m_model.DebugFile(), payload))
        Answer(kAnalysisBlock, message::kDebugInfo, 0, 0, payload);
      return;
    case message::kBreakpoints:
      // Breakpoints are reloaded from the file first, so the tool sees the stored state rather
      // than unsaved in-memory changes.
      ReloadBreakpoints();
      m_model.Breakpoints().Write(payload);
      Answer(kAnalysisBlock, message::kBreakpoints, 0, 0, payload);
      return;
    case message::kRunState:
      SendRunState();
      return;
    case message::kRunCommand:
      // Run commands from a tool that has not announced itself are ignored. After a command, the
      // position and run state are sent back.
      if (!IsToolKnown())
        return;
      RunCommand(static_cast<uint32_t>(wParam));
      SendPosition();
      SendRunState();
      return;
    case message::kPosition:
      SendPosition();
      return;
    case message::kToggleBreakpoint:
      ToggleBreakpoint(w, l);
      return;
    case message::kToggleEnabled:
      ToggleBreakpointEnabled(w, l);
      return;
    case message::kDescription: {
      // w is the source file index and l the declaration index within that file.
      IDebugFileVarSource* declaration =
          m_model.DebugFile() != nullptr ? m_model.DebugFile()->GetVarSource(w, l) : nullptr;
      if (declaration == nullptr)
        return;
      payload.WriteCString(CTokenResult::FromVarSource(*declaration, m_controller.Context()).GetDescription());
      Answer(kAnalysisBlock, message::kDescription, static_cast<uint32_t>(w), l, payload);
      return;
    }
    case message::kOpenSourceFile:
      m_controller.OpenSourceFile(w, l);
      return;
    case message::kShowVariable: {
      IDebugFileVarSource* declaration =
          m_model.DebugFile() != nullptr ? m_model.DebugFile()->GetVarSource(w, l) : nullptr;
      if (declaration == nullptr)
        return;
      const CTokenResult value = CTokenResult::FromVarSource(*declaration, m_controller.Context());
      // The variable's page and slot come from evaluating its declaration in the current context.
      ShowPage(value.GetPage(), value.GetSlot());
      return;
    }
    case message::kPageElements:
      if (m_model.WritePageElements(payload, w))
        Answer(kAnalysisBlock, message::kPageElements, static_cast<uint32_t>(w), 0, payload);
      return;
    case message::kPageElement:
      if (m_model.WritePageElement(payload, w, l))
        Answer(kAnalysisBlock, message::kPageElement, static_cast<uint32_t>(w), l, payload);
      return;
    case message::kPageList:
      m_model.WritePageList(payload);
      payload.WriteInt32(m_model.GetTotalPageMemory());
      Answer(kVariableBlock, message::kPageList, 0, 0, payload);
      return;
    case message::kPageContents: {
      // WritePage may adjust the page and element, and the answer carries the adjusted values. The
      // pending request is replayed only after this answer succeeds.
      int32_t page = w, element = l;
      if (!m_model.WritePage(payload, page, element))
        return;
      payload.WriteInt32(m_model.GetTotalPageMemory());
      if (!Answer(kVariableBlock, message::kPageContents, static_cast<uint32_t>(page), element, payload))
        return;
      if (m_hasPending) {
        m_hasPending = false;
        ShowPage(m_pendingPage, m_pendingElement);
      }
      return;
    }
    case message::kSetValue:
      ReadValue();
      return;
    case message::kReferenceCheck: {
      const bool matched = m_model.WriteReferenceCheck(payload);
      // The match flag travels as wParam, and the payload is sent whether or not a match was
      // found.
      Answer(kVariableBlock, message::kReferenceCheck, matched ? 1 : 0, 0, payload);
      return;
    }
    case message::kReferrers:
      // w names the page whose referrers are written; nothing is sent when writing fails.
      if (m_model.WriteReferrers(payload, w))
        Answer(kVariableBlock, message::kReferrers, static_cast<uint32_t>(w), 0, payload);
      return;
    default:
      return;
  }
}

}  // namespace qvanalysis
