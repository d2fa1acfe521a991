// Where the debug output goes besides standard output: the log component
// implements this and installs itself in globals::DebugOutputSink().
#pragma once

#include "base/interface.h"

class IOutputLogSink : public IInterface {
public:
  // Writes zero-ended Shift-JIS text as given (no line end is added).
  virtual void Write(const char* text) = 0;
};
