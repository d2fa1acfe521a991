/*
 * Answers the log-viewer tool's records and hands the engine the log store. A 0x602 request is
 * answered with every log serialised into one block, a 0x603 clears a log, and the tool's window
 * is remembered from its announcement until it closes. The engine only gets the store as
 * IOutputLog while the tool's program file exists.
 */
#include "devtools/pluginhost/qvlogviewer.h"

#include "base/fileimage.h"
#include "base/sjis.h"

namespace qvlogviewer {

// Written as int32 count, then the name and the text of each log as C strings, in the order
// GetLogs returns them.
std::vector<uint8_t> WriteLogsPayload(const std::vector<CQVLog::SLog>& logs) {
  fileimage::CFileImageMaker maker;
  maker.WriteInt32(static_cast<int32_t>(logs.size()));
  for (const CQVLog::SLog& log : logs) {
    maker.WriteCString(log.name);
    maker.WriteCString(log.text);
  }
  return maker.GetBytes();
}

CQVLogViewer::CQVLogViewer(uintptr_t mainWindow)
    : CToolPlugin(mainWindow, kToolName, kMessageClose), m_log(new CQVLog(), common::AdoptRef) {}

bool CQVLogViewer::Close() {
  CloseTool();
  return true;
}

const char* CQVLogViewer::GetMenuCaption() { return SJIS("ログビューア(&L)").c_str(); }

void* CQVLogViewer::QueryInterface(const SInterfaceId* id) {
  // Only the IOutputLog id is served; a null id, any other id or a missing store gives null.
  if (id == nullptr || !(*id == common::InterfaceIdOf<IOutputLog>()) || m_log.IsNull())
    return nullptr;
  // Checked on each query, so removing the tool's file stops later queries from getting the store.
  if (!debugplugin::ToolFileExists(kToolName))
    return nullptr;
  return static_cast<IOutputLog*>(m_log.Get());
}

void CQVLogViewer::OnWindowMessage(uintptr_t, uint32_t message, uintptr_t, intptr_t lParam) {
  switch (message) {
    case kMessageAnnounce:
      m_toolWindow = lParam;
      return;
    case kMessageClose:
      m_toolWindow = 0;
      return;
    case kMessageAllLogs: {
      // Without a store the payload is empty, and the block still carries its zero length prefix.
      const std::vector<uint8_t> payload =
          m_log.IsNotNull() ? WriteLogsPayload(m_log->GetLogs()) : std::vector<uint8_t>{};
      AnswerWithBlock(kLogsBlock, kMessageAllLogs, 0, 0, payload);
      return;
    }
    case kMessageClearLog:
      if (m_log.IsNotNull())
        m_log->Clear(static_cast<int32_t>(lParam));
      return;
    default:
      return;
  }
}

}  // namespace qvlogviewer
