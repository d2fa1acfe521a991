#include "base/file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/globals/globals.h"
#include "base/path.h"
#include "base/sjis.h"

namespace filesystem {

namespace {

constexpr int kMaxFolderDepth = 64;
// Bounds the recursion of folder creation: far beyond any real path.
constexpr int kMaxCreateDepth = 256;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits an engine path into its names at one-byte separators.
void SplitEnginePath(const std::string& path, bool& absolute, std::vector<std::string>& names) {
  size_t i = 0;
  absolute = false;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':' && (path.size() == 2 || IsSeparator(path[2]))) {
    absolute = true;
    i = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    absolute = true;
  }
  std::string name;
  while (i < path.size()) {
    const char c = path[i];
    if (common::IsSJISLeadByte(static_cast<uint8_t>(c))) {
      name += c;
      if (i + 1 < path.size())
        name += path[i + 1];
      i += 2;
      continue;
    }
    if (IsSeparator(c)) {
      if (!name.empty())
        names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
    ++i;
  }
  if (!name.empty())
    names.push_back(name);
}

bool ToNativeUnjoined(const std::string& path, bool& absolute, std::string& native) {
  std::vector<std::string> names;
  SplitEnginePath(path, absolute, names);
  native = absolute ? "/" : "";
  for (size_t i = 0; i < names.size(); ++i) {
    std::string utf8;
    if (!common::SJISToUTF8(utf8, names[i]))
      return false;
    if (i > 0)
      native += '/';
    native += utf8;
  }
  return true;
}

bool ResolveRead(const std::string& path, std::string& resolved) {
  std::string native;
  return ToNativePath(path, native) && platform::ResolveExisting(native, resolved);
}

bool ResolveCreate(const std::string& path, std::string& resolved) {
  std::string native;
  return ToNativePath(path, native) && platform::ResolveForCreate(native, resolved);
}


std::string JoinEngine(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty())
    path = common::AddTrailingBackslash(path);
  return path + name;
}

// Folder entries with Shift-JIS names, filtered and sorted by byte value.
std::vector<std::string> ListEntries(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  std::string native;
  std::vector<platform::SFolderEntry> entries;
  if (!ResolveRead(folder, native) || !platform::ListFolder(native, entries))
    return names;
  for (const platform::SFolderEntry& entry : entries) {
    if (entry.isFolder != folders || (!folders && entry.isHidden))
      continue;
    std::string name;
    // A name holding a one-byte "\" would read as a path in the engine.
    if (!common::UTF8ToSJIS(name, entry.name) || common::GetFileName(name) != name)
      continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ListFoldersRecursiveInto(const std::string& folder, int depth, std::vector<std::string>& out) {
  if (depth >= kMaxFolderDepth)
    return;
  for (const std::string& name : ListFolders(folder)) {
    const std::string path = JoinEngine(folder, name);
    out.push_back(path);
    ListFoldersRecursiveInto(path, depth + 1, out);
  }
}

bool CreateDirectoryRecursiveAt(const std::string& path, int depth) {
  if (IsFolder(path))
    return true;
  if (depth >= kMaxCreateDepth)
    return false;
  const std::string parent = common::GetParentDirectory(path);
  if (!parent.empty() && parent != path && !CreateDirectoryRecursiveAt(parent, depth + 1))
    return false;
  if (IsDriveRoot(path))
    return true;
  // A path with a trailing "\" names the parent just made: that is success too.
  std::string native;
  return (ResolveCreate(path, native) && platform::MakeFolder(native)) || IsFolder(path);
}

bool DeleteDirectoryRecursiveAt(const std::string& path, int depth) {
  std::string native;
  platform::SFileInfo info;
  if (!ResolveRead(path, native) || !platform::GetFileInfo(native, info) || !info.isFolder)
    return true;
  if (info.isSymlink)
    return platform::RemoveFile(native);
  if (depth >= kMaxFolderDepth)
    return false;
  for (const std::string& name : ListFolders(path))
    if (!DeleteDirectoryRecursiveAt(JoinEngine(path, name), depth + 1))
      return false;
  for (const std::string& name : ListFiles(path)) {
    std::string file;
    if (!ResolveRead(JoinEngine(path, name), file) || !platform::RemoveFile(file))
      return false;
  }
  return platform::RemoveFolder(native);
}

bool CopyDirectoryRecursiveAt(const std::string& destination, const std::string& source, int depth) {
  if (depth >= kMaxFolderDepth)
    return false;
  if (!IsFolder(source) || !CreateDirectoryRecursive(destination))
    return false;
  for (const std::string& name : ListFolders(source))
    if (!CopyDirectoryRecursiveAt(JoinEngine(destination, name), JoinEngine(source, name), depth + 1))
      return false;
  for (const std::string& name : ListFiles(source)) {
    std::string from;
    std::string to;
    if (!ResolveRead(JoinEngine(source, name), from) || !ResolveCreate(JoinEngine(destination, name), to) ||
        !platform::CopyFile(from, to))
      return false;
  }
  return true;
}

enum class ETime { Creation, Access, Write };

bool GetFileTime(ETime which, const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                 int& minute, int& second) {
  year = month = day = dayOfWeek = hour = minute = second = 0;
  std::string native;
  platform::CReadFile file;
  platform::SFileInfo info;
  if (!ResolveRead(path, native) || !file.Open(native) || !platform::GetFileInfo(native, info))
    return false;
  const int64_t seconds = which == ETime::Creation ? info.creationTime
                          : which == ETime::Access ? info.accessTime
                                                   : info.writeTime;
  platform::SCalendarTime time;
  if (!platform::ToLocalCalendarTime(seconds, time) || !file.Close())
    return false;
  year = time.year;
  month = time.month;
  day = time.day;
  dayOfWeek = time.dayOfWeek;
  hour = time.hour;
  minute = time.minute;
  second = time.second;
  return true;
}

}  // namespace

bool IsFolder(const std::string& path) {
  std::string native;
  platform::SFileInfo info;
  return ResolveRead(path, native) && platform::GetFileInfo(native, info) && info.isFolder;
}

// ---------------------------------------------------------------------------
// Path conversion

bool ToNativePath(const std::string& path, std::string& native) {
  if (path.empty())
    return false;
  bool absolute = false;
  std::string own;
  if (!ToNativeUnjoined(path, absolute, own))
    return false;
  if (absolute || globals::GameFolder().empty()) {
    native = own.empty() ? "." : own;
    return true;
  }
  bool folderAbsolute = false;
  std::string folder;
  if (!ToNativeUnjoined(globals::GameFolder(), folderAbsolute, folder))
    return false;
  if (own.empty())
    native = folder;
  else if (folder.empty() || folder.back() == '/')
    native = folder + own;
  else
    native = folder + "/" + own;
  if (native.empty())
    native = ".";
  return true;
}

namespace {

bool CanonicalEnginePath(const std::string& path, std::string& canonical) {
  std::string native;
  std::string resolved;
  return ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::CanonicalPath(resolved, canonical);
}

}  // namespace

bool IsConfinedWritePath(const std::string& path) {
  std::string native;
  std::string resolved;
  if (!ToNativePath(path, native) || !platform::ResolveForCreate(native, resolved))
    return false;
  const size_t slash = resolved.rfind('/');
  const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return false;
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  std::string canonical;
  if (!platform::CanonicalPath(folder, canonical))
    return false;
  bool anyRoot = false;
  for (const std::string* root : {&globals::GameFolder(), &globals::SaveRoot(), &globals::SaveFolder()}) {
    if (root->empty())
      continue;
    anyRoot = true;
    std::string rootCanonical;
    if (CanonicalEnginePath(*root, rootCanonical) && platform::IsWithinFolder(canonical, rootCanonical))
      return true;
  }
  std::string current;
  return !anyRoot && platform::CanonicalPath(".", current) && platform::IsWithinFolder(canonical, current);
}

bool LiesWithinFolder(const std::string& path, const std::string& folder) {
  std::string canonical;
  std::string folderCanonical;
  return CanonicalEnginePath(path, canonical) && CanonicalEnginePath(folder, folderCanonical) &&
         platform::IsWithinFolder(canonical, folderCanonical);
}

bool FromNativePath(const std::string& native, std::string& path) {
  std::string sjis;
  if (!common::UTF8ToSJIS(sjis, native))
    return false;
  // "/" (0x2F) is never the second byte of a two-byte character.
  std::replace(sjis.begin(), sjis.end(), '/', '\\');
  path = sjis;
  return true;
}

// ---------------------------------------------------------------------------
// CFile

CFile::~CFile() {
  if (m_writer.IsOpen() && !m_writeFailed)
    m_writer.Commit();
  // Otherwise the members close the reader and remove an abandoned temporary file.
}

bool CFile::OpenRead(const std::string& path) {
  if (!Close())
    return false;
  std::string native;
  if (!ResolveRead(path, native) || !m_reader.Open(native))
    return false;
  if (m_reader.Size() >= kWriteSize) {
    m_reader.Close();
    return false;
  }
  m_position = 0;
  m_size = static_cast<uint32_t>(m_reader.Size());
  m_writeFailed = false;
  return true;
}

bool CFile::OpenReadInCurrentDirectory(const std::string& name) { return OpenRead(MakeCurrentDirectoryPath(name)); }

bool CFile::OpenWrite(const std::string& path) {
  if (!Close())
    return false;
  std::string native;
  if (!ToNativePath(path, native) || !m_writer.Open(native))
    return false;
  m_position = 0;
  m_size = kWriteSize;
  m_writeFailed = false;
  return true;
}

bool CFile::OpenWriteInPlace(const std::string& path) {
  if (!Close())
    return false;
  std::string native;
  if (!ToNativePath(path, native) || m_inPlace.Open(native) != platform::CInPlaceFile::EOpen::kOpened)
    return false;
  m_position = 0;
  m_size = kWriteSize;
  m_writeFailed = false;
  return true;
}

bool CFile::Close() {
  bool ok = true;
  if (m_reader.IsOpen()) {
    ok = m_reader.Close();
  } else if (m_inPlace.IsOpen()) {
    ok = m_inPlace.Close();
  } else if (m_writer.IsOpen()) {
    if (m_writeFailed) {
      m_writer.Abandon();
      ok = false;
    } else {
      ok = m_writer.Commit();
    }
  }
  m_position = 0;
  m_size = 0;
  m_writeFailed = false;
  return ok;
}

bool CFile::Read(void* buffer, uint32_t count) {
  if (!m_reader.IsOpen())
    return false;
  if (static_cast<uint64_t>(m_position) + count > m_size)
    return false;
  if (count == 0)
    return true;
  if (m_reader.Read(buffer, count) != count)
    return false;
  m_position += count;
  return true;
}

bool CFile::ReadU32(uint32_t& value) {
  uint8_t bytes[4];
  if (!Read(bytes, 4))
    return false;
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

bool CFile::ReadCString(std::string& out) {
  std::string text;
  for (;;) {
    char c = 0;
    if (!Read(&c, 1))
      return false;
    if (c == '\0')
      break;
    text += c;
  }
  out = std::move(text);
  return true;
}

bool CFile::ReadFixedString(std::string& out, uint32_t count) {
  // The bound is checked before the buffer is made, so a bad count costs nothing.
  if (!m_reader.IsOpen() || static_cast<uint64_t>(m_position) + count > m_size)
    return false;
  std::string bytes(count, '\0');
  if (!Read(bytes.data(), count))
    return false;
  bytes.resize(std::strlen(bytes.c_str()));
  out = std::move(bytes);
  return true;
}

bool CFile::Seek(uint32_t offset) {
  if (m_reader.IsOpen()) {
    if (offset >= m_size || !m_reader.Seek(offset))
      return false;
  } else if (m_writer.IsOpen()) {
    if (offset >= kWriteSize || !m_writer.Seek(offset)) {
      m_writeFailed = true;
      return false;
    }
  } else {
    return false;
  }
  m_position = offset;
  return true;
}

bool CFile::Write(const void* buffer, uint32_t count) {
  if (!m_writer.IsOpen() && !m_inPlace.IsOpen())
    return false;
  if (static_cast<uint64_t>(m_position) + count > kWriteSize) {
    m_writeFailed = true;
    return false;
  }
  if (count == 0)
    return true;
  if (m_inPlace.IsOpen() ? !m_inPlace.Write(buffer, count) : !m_writer.Write(buffer, count)) {
    m_writeFailed = true;
    return false;
  }
  m_position += count;
  return true;
}

bool CFile::WriteU32(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return Write(bytes, 4);
}

bool CFile::WriteString(const std::string& text, bool terminator) {
  if (text.size() > kWriteSize) {
    m_writeFailed = m_writer.IsOpen();
    return false;
  }
  if (!text.empty() && !Write(text.data(), static_cast<uint32_t>(text.size())))
    return false;
  if (terminator && !Write("", 1))
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// The game folder

std::string MakeCurrentDirectoryPath(const std::string& name) {
  CFilePath path(globals::GameFolder());
  path.RemoveBackslash();
  path.AddBackslash();
  path.Append(name);
  return path.Get();
}

bool FileExistsInCurrentDirectory(const std::string& name) {
  std::string native;
  platform::SFileInfo info;
  return ResolveRead(MakeCurrentDirectoryPath(name), native) && platform::GetFileInfo(native, info) && !info.isFolder;
}

bool ReadTextFileInCurrentDirectory(const std::string& name, std::string& out, uint32_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (!ReadFileToVector(MakeCurrentDirectoryPath(name), bytes, maxBytes) || bytes.empty())
    return false;
  const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  out.assign(bytes.begin(), zero);
  return true;
}

// ---------------------------------------------------------------------------
// Whole files

namespace {

template <class Buffer>
bool ReadWhole(const std::string& path, Buffer& out, uint32_t maxBytes) {
  CFile file;
  if (!file.OpenRead(path) || file.GetSize() > maxBytes)
    return false;
  Buffer bytes;
  try {
    bytes.resize(file.GetSize());
  } catch (const std::bad_alloc&) {
    return false;  // no memory for it: a file that cannot be read
  }
  if (!bytes.empty() && !file.Read(bytes.data(), file.GetSize()))
    return false;
  if (!file.Close())
    return false;
  out = std::move(bytes);
  return true;
}

}  // namespace

bool ReadFileToVector(const std::string& path, std::vector<uint8_t>& out, uint32_t maxBytes) {
  return ReadWhole(path, out, maxBytes);
}

bool ReadFileToString(const std::string& path, std::string& out, uint32_t maxBytes) {
  return ReadWhole(path, out, maxBytes);
}

common::CInterfacePtr<IMemory> ReadFileToMemory(const std::string& path, uint32_t maxBytes) {
  CFile file;
  if (!file.OpenRead(path) || file.GetSize() > maxBytes || file.GetSize() > static_cast<uint32_t>(INT32_MAX))
    return common::CInterfacePtr<IMemory>();
  common::CInterfacePtr<IMemory> memory = common::AdoptInterface(common::CreateMemory());
  const int32_t size = static_cast<int32_t>(file.GetSize());
  if (!memory->Allocate(size))
    return common::CInterfacePtr<IMemory>();
  if (size > 0 && !file.Read(memory->GetData(), static_cast<uint32_t>(size)))
    return common::CInterfacePtr<IMemory>();
  if (!file.Close())
    return common::CInterfacePtr<IMemory>();
  return memory;
}

bool WriteFileFromBuffer(const std::string& path, const void* data, int64_t size) {
  if (size > static_cast<int64_t>(CFile::kWriteSize))
    return false;  // refused before the old file is touched
  CFile file;
  if (!file.OpenWrite(path))
    return false;
  if (size >= 1 && !file.Write(data, static_cast<uint32_t>(size))) {
    file.Close();
    return false;
  }
  return file.Close();
}

uint32_t GetFileSizeByName(const std::string& path) {
  CFile file;
  if (!file.OpenRead(path))
    return 0;
  return file.GetSize();
}

// ---------------------------------------------------------------------------
// Folders

std::vector<std::string> ListFiles(const std::string& folder) { return ListEntries(folder, false); }

std::vector<std::string> ListFolders(const std::string& folder) { return ListEntries(folder, true); }

std::vector<std::string> ListFoldersRecursive(const std::string& folder) {
  std::vector<std::string> out;
  ListFoldersRecursiveInto(folder, 0, out);
  return out;
}

std::vector<std::string> ListFilesRecursive(const std::string& folder) {
  std::vector<std::string> folders = ListFoldersRecursive(folder);
  folders.push_back(folder);
  std::vector<std::string> out;
  for (const std::string& each : folders)
    for (const std::string& name : ListFiles(each))
      out.push_back(JoinEngine(each, name));
  return out;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  constexpr int kMaxCleanupDepth = 8;
  std::string native;
  if (ResolveRead(folder, native))
    platform::RemoveStaleTemporaryFilesIn(native, kMaxCleanupDepth);
}

bool CreateDirectoryRecursive(const std::string& path) { return CreateDirectoryRecursiveAt(path, 0); }

bool DeleteDirectoryRecursive(const std::string& path) { return DeleteDirectoryRecursiveAt(path, 0); }

bool CopyDirectoryRecursive(const std::string& destination, const std::string& source) {
  return CopyDirectoryRecursiveAt(destination, source, 0);
}

// ---------------------------------------------------------------------------
// File times

bool GetFileCreationTime(const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                         int& minute, int& second) {
  return GetFileTime(ETime::Creation, path, year, month, day, dayOfWeek, hour, minute, second);
}

bool GetFileLastAccessTime(const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                           int& minute, int& second) {
  return GetFileTime(ETime::Access, path, year, month, day, dayOfWeek, hour, minute, second);
}

bool GetFileLastWriteTime(const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                          int& minute, int& second) {
  return GetFileTime(ETime::Write, path, year, month, day, dayOfWeek, hour, minute, second);
}

}  // namespace filesystem
