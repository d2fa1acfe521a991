#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/sharedmemory.h"

namespace platform {

namespace {

// A folder of this user that no one else may write to (links are not
// followed: the folder itself must be one).
bool IsPrivateFolder(const std::string& folder) {
  struct stat st;
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

// "$TMPDIR/tazre-<uid>" (or below /tmp), made with mode 0700 when missing;
// empty when it is not private, with its path in `refused`.
std::string PrivateTemporaryFolder(std::string& refused) {
  const char* temporary = std::getenv("TMPDIR");
  std::string base = temporary && temporary[0] == '/' ? WithoutTrailingSlashes(temporary) : std::string("/tmp");
  if (base == "/")
    base.clear();
  const std::string folder = base + "/tazre-" + std::to_string(static_cast<unsigned long>(geteuid()));
  if ((mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) || !IsPrivateFolder(folder)) {
    refused = folder;
    return std::string();
  }
  return folder;
}

std::string LockFolder(std::string& refused) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    const std::string folder = WithoutTrailingSlashes(runtime);
    if (IsPrivateFolder(folder))
      return folder;
  }
  return PrivateTemporaryFolder(refused);
}

std::string LockPath(std::string_view name, std::string& refused) {
  // The shared-memory object name already is "/tazre-<uid>-<escaped>": one
  // safe path component behind a slash.
  std::string folder = LockFolder(refused);
  if (folder.empty())
    return std::string();
  if (folder == "/")
    folder.clear();
  return folder + SharedMemoryObjectName(name) + ".lock";
}

}  // namespace

std::string PrivateRuntimeFolder() {
  std::string refused;
  return LockFolder(refused);
}

std::string InstanceLockPath(std::string_view name) {
  std::string refused;
  return LockPath(name, refused);
}

CInstanceLock::EResult CInstanceLock::Acquire(std::string_view name) {
  Release();
  m_refused.clear();
  const std::string path = LockPath(name, m_refused);
  if (path.empty())
    return EResult::Failed;
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A link or another user's file in the way.
    if (errno == ELOOP || errno == EACCES)
      m_refused = path;
    return EResult::Failed;
  }

  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    m_refused = path;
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
