/*
 * Bridges the parts tool and the parts engine. When the tool announces its window, the plug-in
 * registers itself as the engine's debug-tool link. It unregisters when the tool closes, on Close
 * and on destruction. State requests 0x501 and 0x502 are answered from whichever parts engine the
 * main system exposes at that moment. The report flags the tool sets are read back through
 * IsMessageReportOn and GetMessageReportOption, and report text goes out through SendText.
 */
#include "devtools/pluginhost/qvparts.h"

#include <cstring>

#include "base/sjis.h"
#include "interfaces/imainsystem.h"

namespace qvparts {

namespace {

IPartsToolSource* PartsSource() { return common::Query<IPartsToolSource>(mainsystem::GetMainSystem()); }

}  // namespace

CQVParts::CQVParts(uintptr_t mainWindow) : CToolPlugin(mainWindow, kToolName, kMessageClose) {}

CQVParts::~CQVParts() { Unregister(); }

bool CQVParts::Close() {
  Unregister();
  CloseTool();
  return true;
}

const char* CQVParts::GetMenuCaption() { return SJIS("パーツ(&P)").c_str(); }

// A second announcement to the same engine does nothing. A different engine first has the old link
// cleared, then this one registers.
void CQVParts::Register() {
  IPartsToolSource* source = PartsSource();
  if (source == nullptr || source == m_registeredWith)
    return;
  Unregister();
  source->SetDebugToolLink(this);
  m_registeredWith = source;
}

void CQVParts::Unregister() {
  if (m_registeredWith == nullptr)
    return;
  // Only the parts engine this link registered with is told; one that came
  // since never held it.
  if (PartsSource() == m_registeredWith)
    m_registeredWith->SetDebugToolLink(nullptr);
  m_registeredWith = nullptr;
}

void CQVParts::OnWindowMessage(uintptr_t, uint32_t message, uintptr_t, intptr_t lParam) {
  switch (message) {
    case kMessageAnnounce:
      m_toolWindow = lParam;
      Register();
      return;
    case kMessageAllParts:
    case kMessageOneParts: {
      IPartsToolSource* source = PartsSource();
      std::vector<uint8_t> payload;
      // Without a parts engine the request gets no answer at all, not even an empty block.
      if (source == nullptr)
        return;
      const bool written = message == kMessageAllParts
                               ? source->SaveAllForTool(payload)
                               : source->DumpPartsTextures(payload, static_cast<int32_t>(lParam));
      // When the engine's writer returns false nothing is sent.
      if (written)
        AnswerWithBlock(kPartsBlock, message, 0, 0, payload);
      return;
    }
    case kMessageReportOn:
      m_reportOn = lParam != 0;
      return;
    case kMessageReportOption:
      m_reportOption = lParam != 0;
      return;
    case kMessageClose:
      m_toolWindow = 0;
      Unregister();
      return;
    default:
      return;
  }
}

void CQVParts::SendText(const char* text) {
  // Text is dropped until the tool has announced its window.
  if (m_toolWindow == 0 || text == nullptr)
    return;
  // An empty text still makes a block: one NUL byte.
  const size_t length = std::strlen(text);
  std::vector<uint8_t> bytes(text, text + length);
  if (bytes.empty())
    bytes.push_back(0);
  // Sent through m_link directly rather than AnswerWithBlock, so the block holds only the text
  // bytes, without a length prefix or terminating NUL.
  m_link.SendRawBlock(kPartsBlock, kMessageReportText, 0, 0, bytes);
}

}  // namespace qvparts
