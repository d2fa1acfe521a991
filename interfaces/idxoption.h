// The main view's display options, read by the graphics engine when it makes
// its device and its render targets.
#pragma once

#include "base/interfaceid.h"

class IDXOption {
public:
  // Option 0: the anti-aliasing level (0 none; 1 to 4 ask for 2, 4, 8, 16
  // samples).  Only type 0 exists.
  virtual bool SetOption(int type, int value) = 0;
  virtual bool GetOption(int type, int* value) = 0;
  virtual ~IDXOption() = default;
};

TAZRE_INTERFACE_ID(IDXOption, "{7D53FB48-B44D-4D8A-AAD7-307EB0837501}");
