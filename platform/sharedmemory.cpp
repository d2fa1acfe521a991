#include "platform/sharedmemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// Linux allows 255 bytes per name; stay well below with prefix and hash.
constexpr size_t kMaxEscapedLength = 160;

bool IsPlain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

int OpenObject(const std::string& objectName, int flags) {
  int fd;
  do {
    fd = shm_open(objectName.c_str(), flags | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool SameObject(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Removes a block of the name that nobody holds any more (its creator died
// without closing).  A live block is left alone.
void RemoveIfUnheld(const std::string& objectName) {
  const int fd = OpenObject(objectName, O_RDWR | O_NOFOLLOW);
  if (fd < 0)
    return;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    shm_unlink(objectName.c_str());
    flock(fd, LOCK_UN);
  }
  close(fd);
}

}  // namespace

std::string SharedMemoryObjectName(std::string_view name) {
  std::string escaped;
  for (unsigned char c : name) {
    if (IsPlain(c)) {
      escaped.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      escaped += hex;
    }
  }
  if (escaped.size() > kMaxEscapedLength) {
    char hash[24];
    std::snprintf(hash, sizeof(hash), "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    escaped.resize(kMaxEscapedLength - 17);
    escaped += hash;
  }
  return "/tazre-" + std::to_string(geteuid()) + "-" + escaped;
}

bool CSharedMemory::Create(std::string_view name, uint32_t size) {
  Close();
  m_readOnly = false;
  if (size == 0)
    return false;
  const std::string objectName = SharedMemoryObjectName(name);

  int fd = OpenObject(objectName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0 && errno == EEXIST) {
    RemoveIfUnheld(objectName);
    fd = OpenObject(objectName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  }
  if (fd < 0)
    return false;

  // Hold the shared lock, then make sure the name still is ours: another
  // Create may have taken the new block for an unheld one in between.
  bool ok = flock(fd, LOCK_SH) == 0;
  if (ok) {
    const int check = OpenObject(objectName, O_RDWR | O_NOFOLLOW);
    ok = check >= 0 && SameObject(fd, check);
    if (check >= 0)
      close(check);
  }
  if (!ok) {
    close(fd);
    return false;
  }
  m_fd = fd;
  m_objectName = objectName;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0 || !MapAll(size)) {
    // Keep the block held (the name stays taken) until Close, as a failed
    // mapping of a created block does.
    return false;
  }
  return true;
}

bool CSharedMemory::Open(std::string_view name) { return OpenAs(name, false); }

bool CSharedMemory::OpenForReading(std::string_view name) { return OpenAs(name, true); }

bool CSharedMemory::OpenAs(std::string_view name, bool readOnly) {
  Close();
  const int fd = OpenObject(SharedMemoryObjectName(name), (readOnly ? O_RDONLY : O_RDWR) | O_NOFOLLOW);
  if (fd < 0)
    return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || flock(fd, LOCK_SH | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  m_readOnly = readOnly;
  if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX)
    return false;
  return MapAll(static_cast<size_t>(st.st_size));
}

bool CSharedMemory::MapAll(size_t size) {
  void* view = mmap(nullptr, size, m_readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
  if (view == MAP_FAILED)
    return false;
  m_view = view;
  m_size = static_cast<uint32_t>(size);
  return true;
}

void CSharedMemory::Unmap() {
  if (m_view)
    munmap(m_view, m_size);
  m_view = nullptr;
}

void CSharedMemory::Close() {
  Unmap();
  m_size = 0;
  if (m_fd < 0)
    return;
  if (!m_objectName.empty()) {
    // Remove the name only while it still is this block.
    const int check = OpenObject(m_objectName, O_RDWR | O_NOFOLLOW);
    if (check >= 0) {
      if (SameObject(m_fd, check))
        shm_unlink(m_objectName.c_str());
      close(check);
    }
    m_objectName.clear();
  }
  close(m_fd);
  m_fd = -1;
}

}  // namespace platform
