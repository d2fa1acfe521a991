/*
 * Turns the machine's function-page stack into the frames the debugger shows, and turns program
 * function names into readable ones. Init stores the views. Rebuild clears the frames and refills
 * them from those views each time it is called, so it yields nothing until Init has been given a
 * page view.
 */
#include "devtools/debugger/callstack.h"

#include "base/path.h"
#include "vm/debug/debugviews.h"

namespace qvanalysis {

// The owner is the text since the last ':' or '@'. Traces: "Foo@Bar" gives "Foo::Bar"; "A@B@0"
// gives "A::B::B"; "N::C@0" gives "N::C::C", because ':' moves the segment start.
std::string MakeFunctionDisplayName(const std::string& name) {
  std::string result;
  size_t segment = 0;
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<uint8_t>(name[i]);
    if (common::IsSJISLeadByte(byte)) {
      result += name.substr(i, 2);
      i += 2;
      continue;
    }
    if (byte == '@') {
      const std::string owner = name.substr(segment, i - segment);
      const char next = i + 1 < name.size() ? name[i + 1] : '\0';
      if (next == '0')
        return result + "::" + owner;
      if (next == '1')
        return result + "::~" + owner;
      if (next == '2')
        return result + "::!" + owner;
      // A method: its name begins a new segment.
      result += "::";
      segment = ++i;
      continue;
    }
    result += name[i];
    if (byte == ':')
      segment = i + 1;
    ++i;
  }
  return result;
}

bool CCallStack::Init(qeb43vm::IVMDebug* debug, qeb43vm::IVMDebugPage* page, qeb43vm::IVMDebugAinFile* ainFile) {
  m_debug = debug;
  m_page = page;
  m_ainFile = ainFile;
  return debug != nullptr && page != nullptr && ainFile != nullptr;
}

void CCallStack::Rebuild() {
  m_frames.clear();
  if (m_page == nullptr)
    return;
  const int32_t depth = m_page->GetLocalStackDepth();
  if (depth <= 1)
    return;
  // The bottom function is left out; the current one comes last.
  m_frames.resize(static_cast<size_t>(depth - 1));
  for (int32_t k = 0; k < depth - 1; ++k) {
    SCallFrame& frame = m_frames[static_cast<size_t>(k)];
    // Frame k reads stack entry depth-2-k. With depth 3, the frames take entries 1 and then 0, and
    // entry 2 is never read.
    frame.page = m_page->GetLocalStackEntry(depth - 2 - k);
    frame.thisPage = m_page->GetThisPage(frame.page);
    const int32_t function = m_page->GetFunctionNumber(frame.page);
    const char* name = m_ainFile != nullptr ? m_ainFile->GetFunctionName(function) : nullptr;
    // A function without a name keeps an empty name and displayName.
    if (name != nullptr) {
      frame.name = name;
      frame.displayName = MakeFunctionDisplayName(name);
    }
  }
}

}  // namespace qvanalysis
