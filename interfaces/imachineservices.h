// Interfaces the machine offers to other components through IVM's
// QueryInterface: the trace hook a debugging tool sets, and the error box
// through which native libraries raise errors in the machine's own dialog.
// Answers are borrowed: they live as long as the machine.
#pragma once

#include <cstdint>

#include "base/interfaceid.h"

namespace qeb43vm {

class IVMTraceCallback {
public:
  // Called with the code offset reached after each executed instruction.
  virtual bool OnTrace(int32_t codeOffset) = 0;
  virtual ~IVMTraceCallback() = default;
};

class IVMSetTraceCallback {
public:
  // The callback is not reference counted; null removes it.
  virtual void SetTraceCallback(IVMTraceCallback* callback) = 0;
  virtual ~IVMSetTraceCallback() = default;
};

class IErrorMsgBox {
public:
  // Shows the text as a script error question; true when the script goes on.
  virtual bool ShowErrorMessage(const char* text) = 0;
  virtual ~IErrorMsgBox() = default;
};

}  // namespace qeb43vm

TAZRE_INTERFACE_ID(qeb43vm::IVMSetTraceCallback, "{C9EB442C-0BBD-4431-BCAE-9C5423A66D61}");
TAZRE_INTERFACE_ID(qeb43vm::IErrorMsgBox, "{1B78EBFF-C05F-4298-BB76-8C3517E9C91B}");
