// A per-user, per-name lock that one process holds for its whole life, so that
// a second start of the same game can see that one is already running.
//
// The lock is flock(LOCK_EX | LOCK_NB) on the file
//   $XDG_RUNTIME_DIR/tazre-<uid>-<escaped name>.lock
// (the temporary folder when XDG_RUNTIME_DIR is unset or not an absolute
// path), the name escaped as for shared memory.  The kernel releases the lock
// when the holder ends, however it ends, so a crash never leaves a stale lock.
// The file is opened without following links, close-on-exec (child programs
// never inherit the lock), mode 0600, and must be a regular file of this user.
// It is never removed: removing a lock file lets two processes lock two
// different files of one name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The lock file's path for a name.
std::string InstanceLockPath(std::string_view name);

class CInstanceLock {
public:
  enum class EResult {
    Acquired,       // this object now holds the lock
    HeldElsewhere,  // another holder (process or object) has it
    Failed,         // the lock file could not be opened or locked
  };

  CInstanceLock() = default;
  ~CInstanceLock() { Release(); }
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // Releases a lock held before, then tries to take the lock of the name
  // without waiting.
  EResult Acquire(std::string_view name);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

private:
  int m_fd = -1;
};

}  // namespace platform
