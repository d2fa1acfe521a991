// A debug plug-in of the main window: the engine's end of the link to one
// development tool (the script debugger, the parts tool, the log viewer, the
// sound tool).  The main window's plug-in host creates them by name, shows
// their menu captions, opens them from the menu and hands them the window's
// private messages.  Tools speak to their plug-in through its own tool
// channel (platform/toolchannel.h), whose records reach OnWindowMessage as
// window messages of the tool's window.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"

using SInterfaceId = common::SInterfaceId;

class IJaffaDebugPlugin : public IInterface {
public:
  // Prepares the plug-in after creation; false is reported by the host.
  virtual bool Initialize() = 0;
  // Whether the tool is connected (its window is known).
  virtual bool IsOpen() = 0;
  // Starts the tool unless it is open; false when it cannot be started.
  virtual bool Open() = 0;
  // Disconnects and tells the tool to close; true.
  virtual bool Close() = 0;
  // The menu entry's caption (Shift-JIS), owned by the plug-in.
  virtual const char* GetMenuCaption() = 0;
  // A service of the plug-in, borrowed (no reference added); null for none.
  virtual void* QueryInterface(const SInterfaceId* id) = 0;
  // A message of the main window or of the plug-in's tool.
  virtual void OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
