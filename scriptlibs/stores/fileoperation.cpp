// The "FileOperation" library.
#include "scriptlibs/stores/fileoperation.h"

#include "base/file.h"
#include "base/path.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace fileoperation {

namespace {

// Bounds the recursion of CollectFiles. The given folder is depth 0, so files up to 63 folder
// levels below it are listed and deeper ones are left out.
constexpr int kMaxFolderDepth = 64;

// The operating-system path of an existing entry and what it is.
bool Resolve(const std::string& path, std::string& native, platform::SFileInfo& info) {
  std::string unresolved;
  // All three steps must succeed, so a path that cannot be converted, does not exist or cannot be
  // inspected reads as no entry.
  return filesystem::ToNativePath(path, unresolved) && platform::ResolveExisting(unresolved, native) &&
         platform::GetFileInfo(native, info);
}

void CollectFiles(const std::string& folder, int depth, std::vector<std::string>& out) {
  if (depth >= kMaxFolderDepth)
    return;
  const std::string prefix = common::AddTrailingBackslash(folder);
  // Subfolders are walked before this folder's own files are added, so files in deeper folders
  // come first in the list. Each path is built from the folder as given, in engine form.
  for (const std::string& name : filesystem::ListFolders(folder))
    CollectFiles(prefix + name, depth + 1, out);
  for (const std::string& name : filesystem::ListFiles(folder))
    out.push_back(prefix + name);
}

}  // namespace

bool FileExists(const std::string& path) {
  std::string native;
  platform::SFileInfo info;
  // A folder at the path answers false, as does anything Resolve cannot find.
  return Resolve(path, native, info) && !info.isFolder;
}

bool FolderExists(const std::string& path) {
  std::string native;
  platform::SFileInfo info;
  return Resolve(path, native, info) && info.isFolder;
}

bool DeleteFile(const std::string& path) { return filesystem::DeleteConfinedFile(path); }

bool CopyFile(const std::string& destination, const std::string& source) {
  return filesystem::CopyConfinedFile(destination, source);
}

bool GetFileSize(const std::string& path, uint32_t& size) {
  // Zeroed first so every failure leaves 0.
  size = 0;
  std::string native;
  platform::SFileInfo info;
  if (!Resolve(path, native, info) || info.isFolder)
    return false;
  platform::CReadFile file;
  // A file that exists but will not open still answers true, with size 0. A size beyond 32 bits
  // keeps only its low 32 bits.
  if (file.Open(native))
    size = static_cast<uint32_t>(file.Size());
  return true;
}

bool CreateFolder(const std::string& path) {
  // The trailing backslash is removed first, so "data\" and "data" create the same folder.
  return filesystem::CreateConfinedFolder(common::RemoveTrailingBackslash(path));
}

bool CopyFolder(const std::string& destination, const std::string& source) {
  return filesystem::CopyConfinedFolder(destination, source);
}

bool DeleteFolder(const std::string& path) { return filesystem::DeleteConfinedFolder(path); }

bool OpenFolder(const std::string& path) {
  std::string native;
  platform::SFileInfo info;
  if (!Resolve(path, native, info) || !info.isFolder)
    return false;
  // What the file manager makes of it is not the script's concern.
  platform::OpenFolder(native);
  return true;
}

std::vector<std::string> ListFilesRecursive(const std::string& folder) {
  std::vector<std::string> out;
  CollectFiles(folder, 0, out);
  return out;
}

}  // namespace fileoperation

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

std::string Path(HLLArgs args, size_t index = 0) { return ArgAt(args, index).GetString(); }

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

// ExistsFile answers false for a folder; ExistsFolder is the call for folders.
CHLLValue Exists(HLLArgs args) { return Bool(fileoperation::FileExists(Path(args))); }
CHLLValue DeleteFile(HLLArgs args) { return Bool(fileoperation::DeleteFile(Path(args))); }
CHLLValue CopyFile(HLLArgs args) { return Bool(fileoperation::CopyFile(Path(args, 0), Path(args, 1))); }
CHLLValue CopyFolder(HLLArgs args) { return Bool(fileoperation::CopyFolder(Path(args, 0), Path(args, 1))); }
CHLLValue IsFolder(HLLArgs args) { return Bool(fileoperation::FolderExists(Path(args))); }
CHLLValue CreateFolder(HLLArgs args) { return Bool(fileoperation::CreateFolder(Path(args))); }
CHLLValue DeleteFolder(HLLArgs args) { return Bool(fileoperation::DeleteFolder(Path(args))); }
CHLLValue OpenFolder(HLLArgs args) { return Bool(fileoperation::OpenFolder(Path(args))); }

using TimeReader = bool (*)(const std::string&, int&, int&, int&, int&, int&, int&, int&);

// Year, month, day, day of week, hour, minute, second into arguments 1-7;
// all are 0 when the time cannot be read.
template <TimeReader Read>
CHLLValue FileTime(HLLArgs args) {
  int fields[7] = {};
  // The reader fills the seven fields in order. Slots that are not int references are skipped, and
  // on failure every reachable slot gets 0.
  const bool ok = Read(Path(args), fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
  for (size_t i = 0; i < 7; ++i) {
    if (int32_t* slot = ArgAt(args, i + 1).GetRefIntPtr())
      *slot = ok ? fields[i] : 0;
  }
  return Bool(ok);
}

CHLLValue GetFileSize(HLLArgs args) {
  uint32_t size = 0;
  const bool ok = fileoperation::GetFileSize(Path(args), size);
  if (int32_t* slot = ArgAt(args, 1).GetRefIntPtr())
    *slot = static_cast<int32_t>(size);
  return Bool(ok);
}

// Only the folder's own files; GetFileListWithSubFolder adds the files of its subfolders.
CHLLValue ListFiles(HLLArgs args) { return CHLLValue::ConstructStringArray(filesystem::ListFiles(Path(args))); }
CHLLValue ListFilesRecursive(HLLArgs args) {
  return CHLLValue::ConstructStringArray(fileoperation::ListFilesRecursive(Path(args)));
}
CHLLValue ListFolders(HLLArgs args) { return CHLLValue::ConstructStringArray(filesystem::ListFolders(Path(args))); }

// The script calls these by name. GetFileCreationTime and its two siblings share FileTime and
// differ only in the reader passed as its template argument.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"ExistsFile", Exists},
    {"DeleteFile", DeleteFile},
    {"CopyFile", CopyFile},
    {"CopyFolder", CopyFolder},
    {"GetFileCreationTime", FileTime<filesystem::GetFileCreationTime>},
    {"GetFileLastAccessTime", FileTime<filesystem::GetFileLastAccessTime>},
    {"GetFileLastWriteTime", FileTime<filesystem::GetFileLastWriteTime>},
    {"GetFileSize", GetFileSize},
    {"ExistsFolder", IsFolder},
    {"CreateFolder", CreateFolder},
    {"DeleteFolder", DeleteFolder},
    {"OpenFolder", OpenFolder},
    {"GetFileList", ListFiles},
    {"GetFileListWithSubFolder", ListFilesRecursive},
    {"GetFolderList", ListFolders},
};

}  // namespace

TAZRE_HLL_LIBRARY(FileOperation, kRows)
