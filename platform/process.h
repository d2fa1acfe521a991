// Process services: waiting for another process and the memory this process
// uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// Waits until the process with the given id has ended, calling pump (when
// set) between checks, about every 10 ms (on the engine's clock).  True when it ended or does not
// exist (ids of 0 or below count as not existing: they name process groups);
// false when the wait itself fails or a termination signal (below) asked the
// engine to end.  A child of the caller that has ended but was not reaped
// counts as ended.
bool WaitForProcessExit(int processId, const std::function<void()>& pump);
// The same without a process descriptor, by probing the process every 10 ms:
// what WaitForProcessExit falls back to on kernels that cannot give one.
bool WaitForProcessExitByProbing(int processId, const std::function<void()>& pump);

// The same wait, given up after timeoutMilliseconds on the engine's clock
// (platform/clock.h), which also paces the looks: a test's manual clock runs
// a long wait out at once.
enum class EProcessWait {
  Ended,        // the process ended or does not exist
  TimedOut,     // it still runs
  Interrupted,  // a termination signal asked the engine to end
  Failed,       // the wait itself failed
};
inline constexpr uint64_t kNoTimeout = ~uint64_t(0);
EProcessWait WaitForProcessExitWithin(int processId, uint64_t timeoutMilliseconds,
                                      const std::function<void()>& pump);

// Termination signals.  Once installed, the first SIGINT or SIGTERM only
// raises a request.  The window system takes it once and hands it on as the
// window's close request, so a script that listens for close requests
// decides as it does when the player closes the window.  A request nobody
// took within a second (a script that does not pump messages) is overdue:
// the machine then ends the run as the script's own ExitGame does
// (settings saved, a normal end).  Waits that cannot pump look at the
// request itself.  A second signal ends the process at once, as the
// signal's default does, so a run that no longer looks can still be
// stopped.
void InstallTerminationSignals();
bool TerminationRequested();
// True once, for the first caller after a request: the window system, which
// turns it into a close request.
bool TakeTerminationRequest();
// A request nobody took for a second since it was first looked at.
bool TerminationOverdue();
// Forgets a request (tests).
void ClearTerminationRequest();

// Asks the system to back a large buffer (a whole sound's samples) with
// huge pages where it can: a 10 MB buffer is then faulted in a few steps
// instead of thousands.  Only the 2 MiB-aligned interior of the range is
// advised; a smaller buffer, a null pointer or a system without the advice
// leave everything as it was.  The contents never change.
void AdviseLargeBuffer(void* data, size_t bytes);

// Gives the system back the whole pages of a block from malloc past its
// first `bytes`.  The allocator hands out blocks in size classes, up to a
// fifth larger than asked, and a block made from memory freed before has
// those pages resident for as long as it lives: a block kept long whose
// size is known (a whole sound's samples) then holds no more than it uses.
// `block` is the start of a block from malloc, or null; what it holds up to
// `bytes` stays, the rest reads as zeros until written (or keeps what it
// held, where less than 64 KiB would go back).
void GiveBackSparePages(void* block, size_t bytes);

// The resident set size of this process in bytes; 0 when the system cannot
// report it.
uint64_t WorkingSetBytes();

}  // namespace platform
