#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Path pieces

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i]))
      return false;
  return true;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    if (end > start)
      parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty())
    return name;
  if (folder.back() == '/')
    return folder + name;
  return folder + "/" + name;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of a folder equal to name under ASCII case folding; the first in
// byte order when several are, so the choice never depends on listing order.
bool FindFolded(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return false;
  bool any = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..")
      continue;
    if (!EqualFolded(candidate, name))
      continue;
    if (!any || candidate < found) {
      found = candidate;
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

bool Resolve(const std::string& path, bool lastMayBeMissing, std::string& resolved) {
  if (path.empty())
    return false;
  const std::vector<std::string> parts = SplitComponents(path);
  std::string current = path.front() == '/' ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const std::string exact = Join(current, part);
    if (part == "." || part == ".." || EntryExists(exact)) {
      current = exact;
      continue;
    }
    std::string found;
    if (FindFolded(current, part, found)) {
      current = Join(current, found);
      continue;
    }
    if (lastMayBeMissing && i + 1 == parts.size()) {
      current = exact;
      continue;
    }
    return false;
  }
  resolved = current.empty() ? "." : current;
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const void* data, size_t count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return false;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// An exclusive lock on an open file: waiting for it when `wait` is set,
// otherwise false at once while someone else holds it.
bool LockFile(int fd, bool wait) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool MakeFoldersDown(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode);
  const std::string parent = FolderOf(path);
  if (parent != path && parent != "." && parent != "/" && !MakeFoldersDown(parent))
    return false;
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Temporary files of atomic writes are ".<name>.tmp-" and six characters;
// a target name longer than this gets an anonymous ".tmp-XXXXXX".
constexpr size_t kMaxOwnedTemporaryName = 200;
constexpr size_t kTemporaryRandomLength = 6;

std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

// Six letters or digits, different for every call.
std::string RandomSuffix() {
  static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  unsigned char bytes[kTemporaryRandomLength];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness: the clock, the process and a count.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                     (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(mixed);
      mixed = (mixed >> 8) | (mixed << 56);
    }
  }
  std::string suffix;
  for (unsigned char byte : bytes)
    suffix += kCharacters[byte % (sizeof kCharacters - 1)];
  return suffix;
}

// A descriptor of its own for an open file or folder.
int Duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

// The names in an open folder without "." and "..", in no particular order.
bool ListDescriptor(int folder, std::vector<std::string>& names) {
  names.clear();
  const int own = Duplicate(folder);
  if (own < 0)
    return false;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    ::close(own);
    return false;
  }
  // A duplicate shares the folder's reading position: start at the top.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

// The canonical path of an open folder, as the kernel names it.
bool DescriptorPath(int fd, std::string& path) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink(link, buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size() || buffer[0] != '/')
    return false;
  path.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

// Removes the entry of an open folder when it is a regular file of this
// user that no writer holds locked.
void RemoveIfStaleAt(int folder, const std::string& leaf) {
  const int fd = ::openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return;
  // A writer still at work holds the lock of its file; only files nobody
  // holds are left over from writers that ended before committing.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && LockFile(fd, false))
    ::unlinkat(folder, leaf.c_str(), 0);
  ::close(fd);
}

// The temporary files atomic writes of the target `name` in an open folder
// left behind, when no writer holds them.
void RemoveStaleTemporaryFilesAt(int folder, const std::string& name) {
  if (name.empty() || name.size() > kMaxOwnedTemporaryName)
    return;
  const std::string prefix = TemporaryPrefix(name);
  std::vector<std::string> names;
  if (!ListDescriptor(folder, names))
    return;
  for (const std::string& entry : names) {
    if (entry.size() == prefix.size() + kTemporaryRandomLength && entry.compare(0, prefix.size(), prefix) == 0)
      RemoveIfStaleAt(folder, entry);
  }
}

std::mutex& CheckedHookLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const std::string&)>& CheckedHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

bool KnownFolder(const char* variable, const char* fallbackBelowHome, std::string& out) {
  std::string folder;
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') {
    folder = value;
  } else {
    std::string home;
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') {
      home = h;
    } else {
      struct passwd pw;
      struct passwd* result = nullptr;
      char buffer[4096];
      if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &result) != 0 || !result || !pw.pw_dir)
        return false;
      home = pw.pw_dir;
    }
    folder = Join(home, fallbackBelowHome);
  }
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  if (!MakeFoldersDown(folder))
    return false;
  out = folder;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Path resolution

bool ResolveExisting(const std::string& path, std::string& resolved) { return Resolve(path, false, resolved); }

bool ResolveForCreate(const std::string& path, std::string& resolved) { return Resolve(path, true, resolved); }

bool CanonicalPath(const std::string& path, std::string& canonical) {
  if (path.empty())
    return false;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr)
    return false;
  canonical = real;
  std::free(real);
  return true;
}

bool IsWithinFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
    return false;
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// ---------------------------------------------------------------------------
// Queries

bool GetFileInfo(const std::string& path, SFileInfo& info) {
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0)
    return false;
  struct stat st = link;
  if (S_ISLNK(link.st_mode) && ::stat(path.c_str(), &st) != 0)
    return false;  // a dangling link names nothing
  info = SFileInfo();
  info.isFolder = S_ISDIR(st.st_mode);
  info.isSymlink = S_ISLNK(link.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
  info.accessTime = st.st_atime;
  info.writeTime = st.st_mtime;
  info.creationTime = st.st_ctime;
#ifdef STATX_BTIME
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    info.creationTime = sx.stx_btime.tv_sec;
#endif
  return true;
}

bool ListFolder(const std::string& path, std::vector<SFolderEntry>& entries) {
  entries.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir)
    return false;
  while (const dirent* entry = ::readdir(dir)) {
    SFolderEntry item;
    item.name = entry->d_name;
    if (item.name == "." || item.name == "..")
      continue;
    item.isHidden = item.name[0] == '.';
    if (entry->d_type == DT_DIR) {
      item.isFolder = true;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      item.isFolder = ::stat(Join(path, item.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  return true;
}

bool ToLocalCalendarTime(int64_t seconds, SCalendarTime& out) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!::localtime_r(&t, &local))
    return false;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.dayOfWeek = local.tm_wday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
  return true;
}

// ---------------------------------------------------------------------------
// Changes

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

bool RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool RemoveFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return false;
  return ::unlink(path.c_str()) == 0;
}

bool CopyFile(const std::string& source, const std::string& destination) {
  CReadFile in;
  if (!in.Open(source))
    return false;
  CAtomicFile out;
  if (!out.Open(destination))
    return false;
  std::vector<char> buffer(1 << 16);
  uint64_t copied = 0;
  while (copied < in.Size()) {
    const size_t n = in.Read(buffer.data(), buffer.size());
    if (n == 0)
      return false;
    if (!out.Write(buffer.data(), n))
      return false;
    copied += n;
  }
  return out.Commit();
}

// ---------------------------------------------------------------------------
// Confined places

EWriteCheck CConfinedFolder::OpenFolder(const std::string& path, const SWritePlaces& places) {
  Close();
  const std::string name = NameOf(path);
  if (path.empty() || name.empty() || name == "." || name == "..")
    return EWriteCheck::kNoName;
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return EWriteCheck::kNoFolder;
  // The folder that was opened is what is checked, wherever the links on
  // the way led; what happens to the path afterwards no longer matters.
  std::string canonical;
  bool inside = false;
  if (DescriptorPath(fd, canonical)) {
    const std::string entry = Join(canonical, name);
    for (const std::string& folder : places.folders)
      inside = inside || IsWithinFolder(canonical, folder);
    for (const std::string& file : places.files)
      inside = inside || entry == file;
  }
  if (!inside) {
    ::close(fd);
    return EWriteCheck::kOutside;
  }
  m_fd = fd;
  m_name = name;
  m_folder = canonical;
  m_entry = EEntry::kMissing;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> hold(CheckedHookLock());
    hook = CheckedHook();
  }
  if (hook)
    hook(m_folder);
  return EWriteCheck::kAllowed;
}

EWriteCheck CConfinedFolder::CheckEntry(ELastName change) {
  m_entry = EEntry::kMissing;
  if (m_fd < 0)
    return EWriteCheck::kNoFolder;
  struct stat st;
  if (::fstatat(m_fd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    m_entry = errno == ENOENT ? EEntry::kMissing : EEntry::kOther;
    return EWriteCheck::kAllowed;
  }
  const bool file = change != ELastName::kFolder;
  if (S_ISLNK(st.st_mode)) {
    // Replaced or unlinked, a link is only a name; written through or
    // entered, it would lead wherever it points.
    m_entry = EEntry::kLink;
    return change == ELastName::kReplaceFile || change == ELastName::kRemoveFile ? EWriteCheck::kAllowed
                                                                                 : EWriteCheck::kLink;
  }
  if (S_ISDIR(st.st_mode)) {
    m_entry = EEntry::kFolder;
    return file ? EWriteCheck::kFolder : EWriteCheck::kAllowed;
  }
  if (!S_ISREG(st.st_mode)) {
    // A device, a FIFO or a socket is no file to write; its name may go.
    m_entry = EEntry::kOther;
    return change == ELastName::kReplaceFile || change == ELastName::kWriteFileInPlace ? EWriteCheck::kNotFile
                                                                                       : EWriteCheck::kAllowed;
  }
  m_entry = EEntry::kFile;
  // Only a write through the name reaches the bytes other names share.
  return change == ELastName::kWriteFileInPlace && st.st_nlink > 1 ? EWriteCheck::kHardLink : EWriteCheck::kAllowed;
}

EWriteCheck CConfinedFolder::Open(const std::string& path, const SWritePlaces& places, ELastName change) {
  const EWriteCheck folder = OpenFolder(path, places);
  return folder == EWriteCheck::kAllowed ? CheckEntry(change) : folder;
}

void CConfinedFolder::Close() {
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  m_name.clear();
  m_folder.clear();
  m_entry = EEntry::kMissing;
}

void SetConfinedFolderCheckedHook(std::function<void(const std::string& folder)> hook) {
  std::lock_guard<std::mutex> hold(CheckedHookLock());
  CheckedHook() = std::move(hook);
}

bool RemoveFileIn(const CConfinedFolder& folder) {
  struct stat st;
  if (!folder.IsOpen() || ::fstatat(folder.Descriptor(), folder.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISDIR(st.st_mode))
    return false;
  return ::unlinkat(folder.Descriptor(), folder.Name().c_str(), 0) == 0;
}

bool MakeFolderIn(const CConfinedFolder& folder) {
  return folder.IsOpen() && ::mkdirat(folder.Descriptor(), folder.Name().c_str(), 0755) == 0;
}

namespace {

// Removes the folder `name` of an open folder with everything in it, going
// down through descriptors only: a link is removed as a link, never entered.
bool RemoveTreeAt(int parent, const std::string& name,
                  const std::function<bool(const std::string& name, bool isFolder)>& keep, int depthLeft) {
  if (depthLeft <= 0)
    return false;
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  std::vector<std::string> names;
  if (!ListDescriptor(fd, names)) {
    ::close(fd);
    return false;
  }
  // In byte order, the folders first, as a listing gives them.
  std::sort(names.begin(), names.end());
  std::vector<std::string> folders;
  std::vector<std::string> others;
  for (const std::string& entry : names) {
    struct stat st;
    const bool isFolder = ::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    if (!keep(entry, isFolder))
      (isFolder ? folders : others).push_back(entry);
  }
  bool ok = true;
  for (const std::string& entry : folders)
    if (ok && !RemoveTreeAt(fd, entry, keep, depthLeft - 1))
      ok = false;
  for (const std::string& entry : others)
    if (ok && ::unlinkat(fd, entry.c_str(), 0) != 0)
      ok = false;
  ::close(fd);
  return ok && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool RemoveFolderTreeIn(const CConfinedFolder& folder,
                        const std::function<bool(const std::string& name, bool isFolder)>& keep, int maxDepth) {
  return folder.IsOpen() && RemoveTreeAt(folder.Descriptor(), folder.Name(), keep, maxDepth);
}

// ---------------------------------------------------------------------------
// Reading

bool CReadFile::Open(const std::string& path) {
  if (!Close())
    return false;
  // Opened without blocking, so a FIFO without a writer cannot hold the
  // open; anything but a regular file is then refused before a read could
  // block on it or run for ever (a device).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  m_fd = fd;
  m_size = static_cast<uint64_t>(st.st_size);
  m_bufferPos = m_bufferEnd = 0;
  return true;
}

bool CReadFile::Close() {
  if (m_fd < 0)
    return true;
  const int fd = m_fd;
  m_fd = -1;
  m_size = 0;
  m_bufferPos = m_bufferEnd = 0;
  return ::close(fd) == 0;
}

size_t CReadFile::Read(void* buffer, size_t count) {
  if (m_fd < 0)
    return 0;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (m_bufferPos < m_bufferEnd) {
      const size_t n = std::min(count - done, m_bufferEnd - m_bufferPos);
      std::memcpy(out + done, m_buffer.data() + m_bufferPos, n);
      m_bufferPos += n;
      done += n;
      continue;
    }
    // Large reads go straight to the caller; small ones refill the buffer.
    const bool direct = count - done >= kBufferSize;
    if (!direct && m_buffer.empty())
      m_buffer.resize(kBufferSize);
    char* target = direct ? out + done : m_buffer.data();
    const size_t want = direct ? count - done : kBufferSize;
    const ssize_t n = ::read(m_fd, target, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (n == 0)
      break;
    if (direct) {
      done += static_cast<size_t>(n);
    } else {
      m_bufferPos = 0;
      m_bufferEnd = static_cast<size_t>(n);
    }
  }
  return done;
}

bool CReadFile::Seek(uint64_t offset) {
  if (m_fd < 0 || offset > static_cast<uint64_t>(LLONG_MAX))
    return false;
  m_bufferPos = m_bufferEnd = 0;
  return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

size_t CReadFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (m_fd < 0)
    return 0;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const uint64_t at = offset + done;
    if (at > static_cast<uint64_t>(LLONG_MAX))
      break;
    const ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// ---------------------------------------------------------------------------
// Writing

bool CAtomicFile::Open(const std::string& path) {
  Abandon();
  std::string target;
  if (!ResolveForCreate(path, target))
    return false;
  const std::string name = NameOf(target);
  if (name.empty() || name == "." || name == "..")
    return false;
  const std::string folderPath = FolderOf(target);
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return false;
  return OpenIn(folder, folderPath, name);
}

bool CAtomicFile::Open(const CConfinedFolder& folder) {
  Abandon();
  if (!folder.IsOpen())
    return false;
  const int own = Duplicate(folder.Descriptor());
  return own >= 0 && OpenIn(own, folder.Folder(), folder.Name());
}

bool CAtomicFile::OpenIn(int folder, const std::string& folderPath, const std::string& name) {
  // A link at the target is never written through: the new file replaces
  // the link itself, so a link planted in a settings or save folder cannot
  // carry a write anywhere else.
  struct stat existing;
  const bool present = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  const bool replacesFile = present && S_ISREG(existing.st_mode);
  if (present && !replacesFile && !S_ISLNK(existing.st_mode)) {
    ::close(folder);
    return false;
  }
  RemoveStaleTemporaryFilesAt(folder, name);
  // The temporary name is hidden and tells whose it is; a name near the
  // file system's limit gets a short one instead.  It is made in the folder
  // the descriptor holds, never through a link.
  const std::string prefix = name.size() <= kMaxOwnedTemporaryName ? TemporaryPrefix(name) : ".tmp-";
  // The temporary file is locked while it is written: a writer cleaning up
  // stale files (RemoveStaleTemporaryFiles) leaves locked ones alone.  One
  // removed between its creation and its lock is made again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string leaf = prefix + RandomSuffix();
    const int fd = ::openat(folder, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR)
        continue;
      break;
    }
    struct stat own;
    if (!LockFile(fd, true) || ::fstat(fd, &own) != 0) {
      ::close(fd);
      ::unlinkat(folder, leaf.c_str(), 0);
      break;
    }
    if (own.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    // A replaced file keeps its permissions; a new one (or one replacing a
    // link) gets the usual 0644.
    ::fchmod(fd, replacesFile ? (existing.st_mode & 07777) : 0644);
    m_fd = fd;
    m_folder = folder;
    m_name = name;
    m_leaf = leaf;
    m_temporary = folderPath == "." ? leaf : Join(folderPath, leaf);
    return true;
  }
  ::close(folder);
  return false;
}

bool CAtomicFile::Write(const void* data, size_t count) {
  if (m_fd < 0)
    return false;
  return WriteAll(m_fd, data, count);
}

bool CAtomicFile::Seek(uint64_t offset) {
  if (m_fd < 0 || offset > static_cast<uint64_t>(LLONG_MAX))
    return false;
  return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool CAtomicFile::Commit() {
  if (m_fd < 0)
    return false;
  // The file is renamed while it is still open and locked, so no cleanup of
  // stale files can take it in between.
  const bool synced = ::fsync(m_fd) == 0;
  const bool renamed = synced && ::renameat(m_folder, m_leaf.c_str(), m_folder, m_name.c_str()) == 0;
  if (!renamed)
    ::unlinkat(m_folder, m_leaf.c_str(), 0);
  // The data is on the disk already, so closing cannot lose it.
  ::close(m_fd);
  m_fd = -1;
  // The rename is durable once the folder is flushed; the data already is.
  if (renamed && ::fsync(m_folder) != 0 && errno != EINVAL) {
    // Some file systems cannot flush folders; the rename stands all the same.
  }
  ::close(m_folder);
  m_folder = -1;
  m_name.clear();
  m_leaf.clear();
  m_temporary.clear();
  return renamed;
}

void CAtomicFile::Abandon() {
  if (m_fd < 0)
    return;
  ::close(m_fd);
  m_fd = -1;
  ::unlinkat(m_folder, m_leaf.c_str(), 0);
  ::close(m_folder);
  m_folder = -1;
  m_name.clear();
  m_leaf.clear();
  m_temporary.clear();
}

CInPlaceFile::EOpen CInPlaceFile::Open(const CConfinedFolder& folder) {
  Close();
  if (!folder.IsOpen())
    return EOpen::kFailed;
  // Not emptied before the lock is held: a file another writer holds keeps
  // what it has.  Reached from the checked folder, never through a link.
  int fd;
  do {
    fd = ::openat(folder.Descriptor(), folder.Name().c_str(),
                  O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return EOpen::kFailed;
  // Looked at again through the open file: a hard link made after the
  // folder's check is refused too.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
    ::close(fd);
    return EOpen::kFailed;
  }
  if (!LockFile(fd, false)) {
    ::close(fd);
    return EOpen::kInUse;
  }
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return EOpen::kFailed;
  }
  m_fd = fd;
  return EOpen::kOpened;
}

bool CInPlaceFile::Write(const void* data, size_t count) { return m_fd >= 0 && WriteAll(m_fd, data, count); }

bool CInPlaceFile::Close() {
  if (m_fd < 0)
    return true;
  const int fd = m_fd;
  m_fd = -1;
  return ::close(fd) == 0;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t count) {
  CAtomicFile file;
  if (!file.Open(path))
    return false;
  if (count > 0 && !file.Write(data, count))
    return false;
  return file.Commit();
}

bool CNoteFile::Open(const std::string& path) {
  Close(false);
  const std::string folderPath = FolderOf(path);
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..")
    return false;
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return false;
  // Never through a link, and not blocking on a FIFO put in the note's place.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::openat(folder, name.c_str(), kFlags | O_CREAT, 0644);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    // Something else holds the name: a file of its own takes its place.
    if (fd >= 0)
      ::close(fd);
    struct stat entry;
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISDIR(entry.st_mode) || ::unlinkat(folder, name.c_str(), 0) != 0)) {
      ::close(folder);
      return false;
    }
    fd = ::openat(folder, name.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0)
        ::close(fd);
      ::close(folder);
      return false;
    }
  }
  m_fd = fd;
  m_folder = folder;
  m_name = name;
  m_size = static_cast<size_t>(st.st_size);
  return true;
}

bool CNoteFile::IsInPlace() const {
  struct stat own;
  struct stat named;
  return m_fd >= 0 && ::fstat(m_fd, &own) == 0 && own.st_nlink > 0 &&
         ::fstatat(m_folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == own.st_dev &&
         named.st_ino == own.st_ino;
}

bool CNoteFile::Write(const void* data, size_t count, char fill) {
  if (m_fd < 0)
    return false;
  // One write of the whole text and its fill.
  std::string bytes(static_cast<const char*>(data), count);
  if (bytes.size() < m_size)
    bytes.append(m_size - bytes.size(), fill);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  m_size = bytes.size();
  return true;
}

void CNoteFile::Close(bool remove) {
  if (m_fd < 0)
    return;
  if (remove && IsInPlace())
    ::unlinkat(m_folder, m_name.c_str(), 0);
  ::close(m_fd);
  ::close(m_folder);
  m_fd = -1;
  m_folder = -1;
  m_name.clear();
  m_size = 0;
}

namespace {

// ".<name>.tmp-" and six characters, or ".tmp-" and six characters.
bool IsTemporaryName(const std::string& name) {
  const size_t suffix = 5 + kTemporaryRandomLength;
  return name.size() >= suffix && name[0] == '.' && name.compare(name.size() - suffix, 5, ".tmp-") == 0;
}

}  // namespace

void RemoveStaleTemporaryFiles(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return;
  RemoveStaleTemporaryFilesAt(folder, NameOf(path));
  ::close(folder);
}

void RemoveStaleTemporaryFiles(const CConfinedFolder& target) {
  if (target.IsOpen())
    RemoveStaleTemporaryFilesAt(target.Descriptor(), target.Name());
}

void RemoveStaleTemporaryFilesIn(const std::string& folder, int maxDepth) {
  std::vector<SFolderEntry> entries;
  if (maxDepth < 0 || !ListFolder(folder, entries))
    return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  for (const SFolderEntry& entry : entries) {
    struct stat st;
    if (::fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    // Hidden folders are not the writers' (version control, a tool's own).
    if (S_ISDIR(st.st_mode)) {
      if (!entry.isHidden)
        RemoveStaleTemporaryFilesIn(Join(folder, entry.name), maxDepth - 1);
    } else if (IsTemporaryName(entry.name)) {
      RemoveIfStaleAt(fd, entry.name);
    }
  }
  ::close(fd);
}

// ---------------------------------------------------------------------------
// Known folders

bool DocumentsFolder(std::string& out) { return KnownFolder("XDG_DOCUMENTS_DIR", "Documents", out); }

bool AppDataFolder(std::string& out) { return KnownFolder("XDG_DATA_HOME", ".local/share", out); }

bool CacheFolder(std::string& out) { return KnownFolder("XDG_CACHE_HOME", ".cache", out); }

bool ExecutablePath(std::string& out) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
    return false;
  out.assign(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace platform
