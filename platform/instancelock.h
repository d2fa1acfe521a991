// A per-user, per-name lock that one process holds for its whole life, so that
// a second start of the same game can see that one is already running.
//
// The lock is flock(LOCK_EX | LOCK_NB) on the file
//   <folder>/tazre-<uid>-<escaped name>.lock
// the name escaped as for shared memory.  The folder is $XDG_RUNTIME_DIR when
// that is an absolute path; otherwise (or when it is not a folder of this
// user that no one else may write to) a private folder of this user below the
// temporary folder, "$TMPDIR/tazre-<uid>" or "/tmp/tazre-<uid>", made with
// mode 0700 and refused when it is a link, a folder of another user or one
// that others may write to.  So no other user can plant, replace or remove
// the lock file.  The kernel releases the lock when the holder ends, however
// it ends, so a crash never leaves a stale lock.  The file is opened without
// following links, without blocking, close-on-exec (child programs never
// inherit the lock), mode 0600, and must be a regular file of this user.
// It is never removed: removing a lock file lets two processes lock two
// different files of one name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The lock file's path for a name (the private folder is made when needed);
// empty when there is no folder that only this user can write to.
std::string InstanceLockPath(std::string_view name);

// The folder the lock files lie in, which other per-user runtime files (the
// tool sockets' folders) share: $XDG_RUNTIME_DIR or the private temporary
// folder, as above, made when needed; empty when there is none.
std::string PrivateRuntimeFolder();

class CInstanceLock {
public:
  enum class EResult {
    Acquired,       // this object now holds the lock
    HeldElsewhere,  // another holder (process or object) has it
    Failed,         // no safe folder, or the path is no regular file of this
                    // user, or the lock could not be taken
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
  // After a failed Acquire: the folder or file that was refused because
  // another user could reach it (made by another user, writable by others,
  // a link, no regular file); empty for other failures.
  const std::string& RefusedPath() const { return m_refused; }

private:
  int m_fd = -1;
  std::string m_refused;
};

}  // namespace platform
