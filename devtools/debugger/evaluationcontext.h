// The machine interfaces the script debugger holds while a machine is
// attached, handed to every evaluation of a watch or condition expression
// and to every variable read.  None of the pointers is reference counted;
// each may be null, and whatever needs a missing one answers "no value".
#pragma once

class IVM;

namespace qeb43vm {
class IVMDebug;
class IVMDebugAinFile;
class IVMDebugPage;
class IVMSetTraceCallback;
}  // namespace qeb43vm

namespace qvanalysis {

struct SEvaluationContext {
  IVM* vm = nullptr;
  qeb43vm::IVMDebug* debug = nullptr;
  qeb43vm::IVMSetTraceCallback* traceCallback = nullptr;
  qeb43vm::IVMDebugPage* page = nullptr;
  qeb43vm::IVMDebugAinFile* ainFile = nullptr;
  // Set while the debugger itself holds the machine paused.
  bool paused = false;
};

}  // namespace qvanalysis
