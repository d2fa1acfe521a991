// The engine's end of the conversation with the analysis tool
// ("QV/QVAnalysis"): it starts the tool, learns that the tool is there, and
// answers the tool's records.  Answers carry at most two numbers in the
// record; bulk data travels in the blocks "Qeb4xVMQVAnalysis" and
// "Qeb4xVMQVVariable" (debugplugin::CToolLink), and the tool hands a value
// to write in its own block "Qeb4xVMQVVReceive".
//
// Records (W and L the record's numbers):
//   0x900 tool   announces itself (L: its window)
//   0x901 both   the tool closed / the engine closes it
//   0x902 both   debug information                       (QVAnalysis)
//   0x903 both   breakpoint list                         (QVAnalysis)
//   0x904 both   run state: W 1 running, 0 paused
//   0x905 tool   run command W: 0 pause, 1 resume, 2 one instruction,
//                3 and 4 line step, 5 step out, 6 step over
//   0x906 both   position W file, L line, and the call stack (QVAnalysis)
//   0x907 tool   toggle the breakpoint of file W, line L
//   0x908 tool   toggle its enabled flag
//   0x909 both   description of declaration L of file W  (QVAnalysis)
//   0x90A tool   open file W at line L in the editor
//   0x90B tool   show the value of declaration L of file W (0x911)
//   0x90C both   elements of page W (-1: current locals) (QVAnalysis)
//   0x90D both   element L of page W                     (QVAnalysis)
//   0x90E both   page list and total memory              (QVVariable)
//   0x90F both   page W (element L) contents             (QVVariable)
//   0x910 tool   write a value (QVVReceive)
//   0x911 engine show page W, element L                  (QVVariable)
//   0x912 both   reference check, W 1 when all matched   (QVVariable)
//   0x913 both   pages referring to page W               (QVVariable)
// Answers go only to a tool that announced itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/pluginhost/toollink.h"

class IDebugFile;

namespace fileimage {
class CFileImageMaker;
}

namespace qvanalysis {

class CController;
class CModel;

inline constexpr char kAnalysisToolName[] = "QVAnalysis";
inline constexpr char kAnalysisBlock[] = "Qeb4xVMQVAnalysis";
inline constexpr char kVariableBlock[] = "Qeb4xVMQVVariable";
inline constexpr char kReceiveBlock[] = "Qeb4xVMQVVReceive";
// A value the tool writes is never near this big.
inline constexpr uint32_t kMaxReceiveBytes = 64u << 20;
// How long Launch waits for the started tool to connect.
inline constexpr uint32_t kLaunchWaitMilliseconds = 5000;

namespace message {
inline constexpr uint32_t kAnnounce = 0x900;
inline constexpr uint32_t kClose = 0x901;
inline constexpr uint32_t kDebugInfo = 0x902;
inline constexpr uint32_t kBreakpoints = 0x903;
inline constexpr uint32_t kRunState = 0x904;
inline constexpr uint32_t kRunCommand = 0x905;
inline constexpr uint32_t kPosition = 0x906;
inline constexpr uint32_t kToggleBreakpoint = 0x907;
inline constexpr uint32_t kToggleEnabled = 0x908;
inline constexpr uint32_t kDescription = 0x909;
inline constexpr uint32_t kOpenSourceFile = 0x90A;
inline constexpr uint32_t kShowVariable = 0x90B;
inline constexpr uint32_t kPageElements = 0x90C;
inline constexpr uint32_t kPageElement = 0x90D;
inline constexpr uint32_t kPageList = 0x90E;
inline constexpr uint32_t kPageContents = 0x90F;
inline constexpr uint32_t kSetValue = 0x910;
inline constexpr uint32_t kShowPage = 0x911;
inline constexpr uint32_t kReferenceCheck = 0x912;
inline constexpr uint32_t kReferrers = 0x913;
}  // namespace message

// The debug-information payload (0x902): source files with their texts and
// declarations, structs with their methods, functions; false when a record
// is missing.
bool WriteDebugInfoPayload(IDebugFile& debugFile, fileimage::CFileImageMaker& maker);

class CAnalysisToolLink {
public:
  CAnalysisToolLink(uintptr_t mainWindow, CController& controller, CModel& model);

  // Starts the tool unless its window is known, then waits up to
  // kLaunchWaitMilliseconds (on the engine's clock) for it to connect;
  // true also when it did not.  False when the tool cannot be started.
  bool Launch();
  // The tool is there: breakpoints reloaded, the machine's views fetched
  // again, the controller set as the machine's trace callback.
  void Connect();
  // Hands every record of the tool to the controller (which refreshes and
  // calls OnMessage), acknowledging each.
  void Poll();
  void OnMessage(uintptr_t window, uint32_t number, uintptr_t wParam, intptr_t lParam);

  // 0x906: the position and the call stack; false when the position has no
  // line.
  bool SendPosition();
  // 0x911, or remembered until the tool is there.
  void ShowPage(int32_t page, int32_t element);

  bool ToggleBreakpoint(int32_t fileIndex, int32_t lineIndex);
  bool ToggleBreakpointEnabled(int32_t fileIndex, int32_t lineIndex);
  bool ReloadBreakpoints();

  // Tells a known tool to close and forgets it.
  void CloseTool();
  bool IsToolKnown() const { return m_toolWindow != 0; }
  intptr_t ToolWindow() const { return m_toolWindow; }
  debugplugin::CToolLink& Link() { return m_link; }

  // The call stack's payload, as 0x906 and 0x911 send it.
  void WriteCallStack(fileimage::CFileImageMaker& maker);

private:
  bool Answer(const char* block, uint32_t number, uint32_t wParam, int32_t lParam,
              const fileimage::CFileImageMaker& payload);
  bool SendRunState();
  void RunCommand(uint32_t command);
  void ReadValue();

  uintptr_t m_mainWindow;
  intptr_t m_toolWindow = 0;
  CController& m_controller;
  CModel& m_model;
  bool m_hasPending = false;
  int32_t m_pendingPage = -1;
  int32_t m_pendingElement = -1;
  debugplugin::CToolLink m_link;
};

}  // namespace qvanalysis
