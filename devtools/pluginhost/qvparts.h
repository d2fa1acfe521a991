// The parts tool's plug-in ("QVParts"): starts the tool "QV/QVParts",
// registers itself with the parts engine as its tool link while the tool is
// there, and sends the tool the parts engine's state records and its
// event-message report.
//
// Messages (W, L the record's parameters), data in block "Qeb4xVMParts":
//   0x500 tool   announces its window (L); the link registers
//   0x501 both   the whole parts state (the parts engine's writer)
//   0x502 both   one parts' state, parts number L
//   0x503 tool   message report on (L not 0) or off
//   0x504 engine the report's text (the block holds the text alone)
//   0x505 tool   the report's detail option (L not 0)
//   0x506 both   the tool closed / the engine closes it; the link unregisters
// Without a parts engine (IPartsToolSource) nothing registers and 0x501 and
// 0x502 send nothing.
#pragma once

#include "devtools/pluginhost/toolplugin.h"
#include "interfaces/iqvparts.h"

namespace qvparts {

inline constexpr uint32_t kMessageAnnounce = 0x500;
inline constexpr uint32_t kMessageAllParts = 0x501;
inline constexpr uint32_t kMessageOneParts = 0x502;
inline constexpr uint32_t kMessageReportOn = 0x503;
inline constexpr uint32_t kMessageReportText = 0x504;
inline constexpr uint32_t kMessageReportOption = 0x505;
inline constexpr uint32_t kMessageClose = 0x506;
inline constexpr char kToolName[] = "QVParts";
inline constexpr char kPartsBlock[] = "Qeb4xVMParts";

class CQVParts final : public debugplugin::CToolPlugin<IQVParts> {
public:
  explicit CQVParts(uintptr_t mainWindow);
  ~CQVParts() override;

  bool Close() override;
  const char* GetMenuCaption() override;
  void OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  bool IsMessageReportOn() override { return m_reportOn; }
  bool GetMessageReportOption() override { return m_reportOption; }
  void SendText(const char* text) override;

private:
  void Register();
  void Unregister();

  bool m_reportOn = false;
  bool m_reportOption = false;
  IPartsToolSource* m_registeredWith = nullptr;
};

}  // namespace qvparts
