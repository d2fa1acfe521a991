// The script debugger's plug-in ("QVAnalysis"): the engine side of the
// debugger.  It links the machine's debug views with the analysis tool
// (CAnalysisToolLink) and is the machine's trace callback: after every
// instruction it decides whether to stop there (breakpoints and steps).
//
// One controller per process, in a global, made by the first plug-in load;
// each load initialises it again with a fresh model and tool link.  The
// component table releases the global at every teardown (ReleaseDebuggerLink).
//
// Step modes: 0 none (breakpoints are tested), 1 and 2 line step (stop at the
// first instruction of another line; instructions without a line never
// stop), 3 step out (stop at the first instruction below the depth it began
// at), 4 and 5 step over (stop below that depth, or at that depth on another
// line index, whatever the file).  A command sets the mode; a stop returns
// it to 0.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/interfaceptr.h"
#include "devtools/debugger/evaluationcontext.h"
#include "devtools/pluginhost/toolplugin.h"
#include "interfaces/ijaffadebugplugin.h"
#include "interfaces/imachineservices.h"

class IDebugFile;

namespace qvanalysis {

class CAnalysisToolLink;
class CModel;

class CController final : public common::SuicideRefCounter<IJaffaDebugPlugin>,
                          public qeb43vm::IVMTraceCallback,
                          public debugplugin::IToolPlugin {
public:
  CController(uintptr_t mainWindow, uintptr_t instance);
  ~CController() override;

  // --- IJaffaDebugPlugin --------------------------------------------------------
  bool Initialize() override;
  bool IsOpen() override;
  bool Open() override;
  bool Close() override;
  const char* GetMenuCaption() override;
  void* QueryInterface(const SInterfaceId*) override { return nullptr; }
  void OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // --- the machine's trace ------------------------------------------------------
  bool OnTrace(int32_t codeOffset) override;

  // --- the tool's channel -------------------------------------------------------
  void PollTool() override;

  // --- commands of the tool link --------------------------------------------------
  void BeginLineStep(int32_t mode);
  void BeginStepOut();
  void BeginStepOver();
  void Refresh();
  // Opens the source file at the line (a 0-based index) in the external
  // editor, when the file lies below the game folder.
  void OpenSourceFile(int32_t fileIndex, int32_t line);

  SEvaluationContext& Context() { return m_context; }
  CModel* Model() { return m_model.get(); }
  CAnalysisToolLink* Link() { return m_link.get(); }
  IDebugFile* DebugFile() const { return m_debugFile; }
  int32_t StepMode() const { return m_stepMode; }

private:
  // Pauses a running machine (the debugger's own pause), leaves the step
  // and refreshes.
  void Stop();
  qeb43vm::IVMDebug* RunControl() const;
  void RecordPosition();
  void ResumeForStep();
  int32_t FunctionDepth() const;

  uintptr_t m_mainWindow;
  uintptr_t m_instance;
  IDebugFile* m_debugFile = nullptr;
  std::unique_ptr<CModel> m_model;
  SEvaluationContext m_context;
  int32_t m_stepMode = 0;
  int32_t m_recordedFile = -1;
  int32_t m_recordedLine = -1;
  int32_t m_recordedDepth = 0;
  std::unique_ptr<CAnalysisToolLink> m_link;
};

// The process's controller (a new reference), made on first use with the
// handles given then.
common::CInterfacePtr<IJaffaDebugPlugin> GetController(uintptr_t mainWindow, uintptr_t instance);
// The controller itself while the global holds one (borrowed); null before.
CController* CurrentController();
// The tool of the command-line switch "A": false without a controller.
bool OpenDebuggerTool();
// Drops the global's reference (the component teardown); plug-in slots that
// hold the controller keep it until they go.
void ReleaseDebuggerLink();

}  // namespace qvanalysis
