// The 3D error queue: the one road by which every 3D component reports a
// message to the user.
//
// Message boxes belong to the main thread.  A message reported there while
// immediate reporting is on is shown at once; every other message (from the
// worker thread, or while a CErrorDeferral scope is open) waits in the
// pending list until the end of the next scope, which shows everything
// pending in one box.
//
// Until SetMainThread has been called no thread is the main thread, so every
// message waits for the first scope to end.  The pending list lives for the
// whole process; what is left in it at exit is never shown.
#pragma once

#include <string>

namespace sealengine {

// Shows or queues the message (Shift-JIS).  Always false, so a failing
// function can answer `return ReportError(text);`.
bool ReportError(const std::string& message);

// Makes the calling thread the main thread.  Each scene construction calls
// it (on the main thread).
void SetMainThread();

// A frame step's scope: immediate reporting is off while it lives.  Its end
// restores the value it found and shows every pending message, each followed
// by "\n", in one box.  Scopes nest.  Main thread only.
class CErrorDeferral {
public:
  CErrorDeferral();
  ~CErrorDeferral();
  CErrorDeferral(const CErrorDeferral&) = delete;
  CErrorDeferral& operator=(const CErrorDeferral&) = delete;

private:
  bool m_previous;
};

}  // namespace sealengine
