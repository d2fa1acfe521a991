// The call stack the debugger shows: one frame per running function above
// the bottom one, the current function last, each with its local page, the
// object it runs on and its name as the program spells it and as people read
// it (MakeFunctionDisplayName).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {
class IVMDebug;
class IVMDebugAinFile;
class IVMDebugPage;
}  // namespace qeb43vm

namespace qvanalysis {

struct SCallFrame {
  int32_t page = -1;
  int32_t thisPage = -1;  // -1 when the function is not a method
  std::string name;
  std::string displayName;
};

// "Name@0" reads "Name::Name" (a constructor), "Name@1" "Name::~Name" (a
// destructor), "Name@2" "Name::!Name", "Name@Method" "Name::Method"; a name
// without "@" stays as it is.  Shift-JIS aware: the second byte of a
// two-byte character is never taken for "@" or ":".
std::string MakeFunctionDisplayName(const std::string& name);

class CCallStack {
public:
  // False when one of the views is missing.
  bool Init(qeb43vm::IVMDebug* debug, qeb43vm::IVMDebugPage* page, qeb43vm::IVMDebugAinFile* ainFile);
  // Reads the frames again from the machine's function-page stack.
  void Rebuild();
  const std::vector<SCallFrame>& Frames() const { return m_frames; }

private:
  qeb43vm::IVMDebug* m_debug = nullptr;
  qeb43vm::IVMDebugPage* m_page = nullptr;
  qeb43vm::IVMDebugAinFile* m_ainFile = nullptr;
  std::vector<SCallFrame> m_frames;
};

}  // namespace qvanalysis
