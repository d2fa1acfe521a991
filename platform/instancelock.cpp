#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/sharedmemory.h"

namespace platform {

namespace {

std::string LockFolder() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
      return value;
  }
  return "/tmp";
}

}  // namespace

std::string InstanceLockPath(std::string_view name) {
  // The shared-memory object name already is "/tazre-<uid>-<escaped>": one
  // safe path component behind a slash.
  std::string folder = LockFolder();
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  if (folder == "/")
    folder.clear();
  return folder + SharedMemoryObjectName(name) + ".lock";
}

CInstanceLock::EResult CInstanceLock::Acquire(std::string_view name) {
  Release();
  const std::string path = InstanceLockPath(name);
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return EResult::Failed;

  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return EResult::Failed;
  }
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? EResult::HeldElsewhere : EResult::Failed;
  }
  m_fd = fd;
  return EResult::Acquired;
}

void CInstanceLock::Release() {
  if (m_fd < 0)
    return;
  close(m_fd);  // closing the only descriptor drops the lock
  m_fd = -1;
}

}  // namespace platform
