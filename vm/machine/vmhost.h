// Services the machine asks the main system for that the main system's own
// headers do not declare yet: the window poll and the shutdown request.
// Both are borrowed objects of the main window, not reference counted.
#pragma once

#include "system/mainsystem/interfaces.h"

class IWinMsg {
public:
  // Pumps the window's pending messages; false once the application must quit.
  virtual bool PumpMessages() = 0;
  virtual ~IWinMsg() = default;
};

class IShutdown {
public:
  // Closes the window without asking anyone.
  virtual void Shutdown() = 0;
  virtual ~IShutdown() = default;
};

TAZRE_INTERFACE_ID(IWinMsg, "{17540B16-68CB-49C0-9960-8BF5DA1E2B37}");
TAZRE_INTERFACE_ID(IShutdown, "{F9E568C8-0B04-4360-96F4-A1AE3C58A805}");
