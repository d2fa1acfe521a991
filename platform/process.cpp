#include "platform/process.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr int kExitPollMilliseconds = 10;

// How long a request waits for the window system to take it before the
// machine answers it itself.
constexpr uint64_t kTerminationGraceMilliseconds = 1000;

// Lock-free, so the handler may touch them.
std::atomic<int> g_terminationRequested{0};
std::atomic<int> g_terminationTaken{0};
// When the request was first looked at (on the engine's clock, so tests with
// a manual clock see the grace pass); kNotSeen before.
constexpr uint64_t kNotSeen = ~uint64_t(0);
std::atomic<uint64_t> g_terminationSeenAt{kNotSeen};
static_assert(std::atomic<int>::is_always_lock_free);

void OnTerminationSignal(int signalNumber) {
  if (g_terminationRequested.exchange(1) == 0)
    return;
  // Asked twice: the default action, now.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
  raise(signalNumber);
}

// A process that has ended but was not reaped yet ("Z") or is being torn down
// ("X") still answers kill(pid, 0); its state in /proc tells.
bool IsZombie(int processId) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", processId);
  FILE* file = std::fopen(path, "r");
  if (!file)
    return false;
  char buffer[512];
  const size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[length] = '\0';
  // The command name in parentheses may itself hold spaces and parentheses:
  // the state follows the last closing parenthesis.
  const char* close = nullptr;
  for (const char* p = buffer; *p; ++p)
    if (*p == ')')
      close = p;
  if (!close || close[1] != ' ')
    return false;
  return close[2] == 'Z' || close[2] == 'X';
}

}  // namespace

void InstallTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Blocking system calls go on after the handler; waits that must see the
  // request poll it in short steps.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool TerminationRequested() { return g_terminationRequested.load(std::memory_order_relaxed) != 0; }

bool TakeTerminationRequest() {
  if (!TerminationRequested())
    return false;
  return g_terminationTaken.exchange(1) == 0;
}

bool TerminationOverdue() {
  if (!TerminationRequested() || g_terminationTaken.load() != 0)
    return false;
  const uint64_t now = Clock().Milliseconds();
  uint64_t seen = kNotSeen;
  if (g_terminationSeenAt.compare_exchange_strong(seen, now))
    return false;
  return now >= seen && now - seen >= kTerminationGraceMilliseconds;
}

void ClearTerminationRequest() {
  g_terminationRequested.store(0);
  g_terminationTaken.store(0);
  g_terminationSeenAt.store(kNotSeen);
}

namespace {

// One look at the process: ended (true) or not (false); `failed` when the
// look itself failed.
bool ProbeEnded(int processId, bool& failed) {
  if (kill(processId, 0) != 0) {
    if (errno == ESRCH)
      return true;
    if (errno != EPERM) {
      failed = true;
      return false;
    }
  }
  return IsZombie(processId);
}

// The wait of both forms: through a process descriptor when `descriptor` is
// at least 0, by probing otherwise.  Time is the engine's clock, which also
// sleeps between the looks, so a test's manual clock runs a long wait out
// at once.
EProcessWait WaitLoop(int processId, int descriptor, uint64_t timeoutMilliseconds,
                      const std::function<void()>& pump) {
  const uint64_t start = Clock().Milliseconds();
  for (;;) {
    if (TerminationRequested())
      return EProcessWait::Interrupted;
    if (descriptor >= 0) {
      pollfd entry{descriptor, POLLIN, 0};
      const int ready = poll(&entry, 1, 0);
      if (ready > 0)
        return (entry.revents & POLLIN) != 0 ? EProcessWait::Ended : EProcessWait::Failed;
      if (ready < 0 && errno != EINTR)
        return EProcessWait::Failed;
    } else {
      bool failed = false;
      if (ProbeEnded(processId, failed))
        return EProcessWait::Ended;
      if (failed)
        return EProcessWait::Failed;
    }
    if (Clock().Milliseconds() - start >= timeoutMilliseconds)
      return EProcessWait::TimedOut;
    if (pump)
      pump();
    Clock().Sleep(kExitPollMilliseconds);
  }
}

EProcessWait Wait(int processId, uint64_t timeoutMilliseconds, const std::function<void()>& pump, bool probing) {
  if (processId <= 0)
    return EProcessWait::Ended;
#ifdef SYS_pidfd_open
  if (!probing) {
    const long fd = syscall(SYS_pidfd_open, processId, 0);
    if (fd < 0 && errno == ESRCH)
      return EProcessWait::Ended;
    if (fd >= 0) {
      const EProcessWait result = WaitLoop(processId, static_cast<int>(fd), timeoutMilliseconds, pump);
      close(static_cast<int>(fd));
      return result;
    }
  }
#endif
  return WaitLoop(processId, -1, timeoutMilliseconds, pump);
}

}  // namespace

bool WaitForProcessExitByProbing(int processId, const std::function<void()>& pump) {
  return Wait(processId, kNoTimeout, pump, true) == EProcessWait::Ended;
}

bool WaitForProcessExit(int processId, const std::function<void()>& pump) {
  return Wait(processId, kNoTimeout, pump, false) == EProcessWait::Ended;
}

EProcessWait WaitForProcessExitWithin(int processId, uint64_t timeoutMilliseconds,
                                      const std::function<void()>& pump) {
  return Wait(processId, timeoutMilliseconds, pump, false);
}

uint64_t WorkingSetBytes() {
  FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file)
    return 0;
  unsigned long long totalPages = 0;
  unsigned long long residentPages = 0;
  const int fields = std::fscanf(file, "%llu %llu", &totalPages, &residentPages);
  std::fclose(file);
  if (fields != 2)
    return 0;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0)
    return 0;
  return residentPages * static_cast<unsigned long long>(pageSize);
}

void GiveBackSparePages(void* block, size_t bytes) {
  if (block == nullptr)
    return;
  // Whole pages only, from the first past the request to the last that
  // ends within the block (glibc keeps the next chunk's size just past its
  // usable bytes).
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block);
  const size_t usable = malloc_usable_size(block);
  if (bytes >= usable || page == 0)
    return;
  // A few spare pages are not worth the call (a short sound's block).
  constexpr uintptr_t kLeastGivenBack = 64 * 1024;
  const uintptr_t first = (start + bytes + page - 1) & ~(page - 1);
  const uintptr_t end = (start + usable) & ~(page - 1);
  if (first < end && end - first >= kLeastGivenBack)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void AdviseLargeBuffer(void* data, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (data == nullptr)
    return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  if (bytes > UINTPTR_MAX - start)
    return;
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (first >= end)
    return;
  // Advice only: a refusal leaves ordinary pages.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace platform
