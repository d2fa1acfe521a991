// The parts tool's link as the parts engine sees it, and what the link asks
// of the parts engine.
//
// The link registers itself with the parts engine when the tool announces
// itself and unregisters when the tool goes.  While registered, the parts
// engine asks after each update whether the tool wants the event-message
// report and sends it the report's text.  The link asks the parts engine for
// the tool's state records (record format version 45) when the tool asks for
// them; without a parts engine nothing is sent.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interfaceid.h"
#include "interfaces/ijaffadebugplugin.h"

class IQVParts : public IJaffaDebugPlugin {
public:
  // The tool asked for the event-message report.
  virtual bool IsMessageReportOn() = 0;
  // The report's detail option, handed to the message list's text form.
  virtual bool GetMessageReportOption() = 0;
  // Sends the report's text (NUL-terminated Shift-JIS) to the tool.
  virtual void SendText(const char* text) = 0;
};

// The parts engine's side, answered by the main system while a parts engine
// exists (borrowed, not reference counted).
class IPartsToolSource {
public:
  // Keeps the link with a reference of its own, releasing the one it held;
  // null disconnects.
  virtual void SetDebugToolLink(IQVParts* link) = 0;
  // The state of the whole parts scene, appended to `out`; false on failure.
  virtual bool SaveAllForTool(std::vector<uint8_t>& out) = 0;
  // The textures of one parts, appended to `out`; false for an unknown
  // parts number.
  virtual bool DumpPartsTextures(std::vector<uint8_t>& out, int32_t number) = 0;

protected:
  ~IPartsToolSource() = default;
};

TAZRE_INTERFACE_ID(IPartsToolSource, "{A818DD43-C071-493C-AA49-21BE47C8677C}");
