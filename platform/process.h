// Process services: waiting for another process and the memory this process
// uses.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Waits until the process with the given id has ended, calling pump (when
// set) between checks, about every 10 ms.  True when it ended or does not
// exist (ids of 0 or below count as not existing: they name process groups);
// false when the wait itself fails or a termination signal (below) asked the
// engine to end.  A child of the caller that has ended but was not reaped
// counts as ended.
bool WaitForProcessExit(int processId, const std::function<void()>& pump);
// The same without a process descriptor, by probing the process every 10 ms:
// what WaitForProcessExit falls back to on kernels that cannot give one.
bool WaitForProcessExitByProbing(int processId, const std::function<void()>& pump);

// Termination signals.  Once installed, the first SIGINT or SIGTERM only
// raises a request, which the engine answers as it answers a close request
// (settings saved, a normal end); waits and polls look at it.  A second one
// ends the process at once, as the signal's default does, so a run that no
// longer looks at the request can still be stopped.
void InstallTerminationSignals();
bool TerminationRequested();
// Forgets a request (tests).
void ClearTerminationRequest();

// The resident set size of this process in bytes; 0 when the system cannot
// report it.
uint64_t WorkingSetBytes();

}  // namespace platform
