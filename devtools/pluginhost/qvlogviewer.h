// The log viewer's plug-in ("QVLogViewer"): starts the tool "QV/QVLogViewer",
// owns the log store and hands it to the engine as IOutputLog while the
// tool's program is there.
//
// Messages (W, L the record's parameters):
//   0x600 tool   announces its window (L)
//   0x601 both   the tool closed / the engine closes it
//   0x602 both   all logs: int32 count, per log its name and text as C
//                strings, in block "Qeb4xVMLogViewer"
//   0x603 tool   clears log L
#pragma once

#include "base/interfaceptr.h"
#include "devtools/pluginhost/qvlog.h"
#include "devtools/pluginhost/toolplugin.h"
#include "interfaces/ijaffadebugplugin.h"

namespace qvlogviewer {

inline constexpr uint32_t kMessageAnnounce = 0x600;
inline constexpr uint32_t kMessageClose = 0x601;
inline constexpr uint32_t kMessageAllLogs = 0x602;
inline constexpr uint32_t kMessageClearLog = 0x603;
inline constexpr char kToolName[] = "QVLogViewer";
inline constexpr char kLogsBlock[] = "Qeb4xVMLogViewer";

// The 0x602 payload of the logs.
std::vector<uint8_t> WriteLogsPayload(const std::vector<CQVLog::SLog>& logs);

class CQVLogViewer final : public debugplugin::CToolPlugin<IJaffaDebugPlugin> {
public:
  explicit CQVLogViewer(uintptr_t mainWindow);

  bool Close() override;
  const char* GetMenuCaption() override;
  // The log store for IOutputLog, while "QV\QVLogViewer" is a file.
  void* QueryInterface(const SInterfaceId* id) override;
  void OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  CQVLog* Log() { return m_log.Get(); }

private:
  common::CInterfacePtr<CQVLog> m_log;
};

}  // namespace qvlogviewer
