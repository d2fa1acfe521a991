// The file layer between the engine and the operating system.
//
// Every path here is UTF-8 with "/" separators, absolute or relative to the
// process's current folder; the engine's Shift-JIS paths are converted before
// they reach this layer (base/file.h).  Each component of a path is resolved
// case-insensitively: the exact name first, then a scan of the folder for a
// name equal under ASCII case folding (the first such name in byte order), so
// game data naming "DATA\Sub\File.TXT" finds data/sub/file.txt on disk.
//
// Writes are atomic: a CAtomicFile writes into a temporary file in the target's
// folder and Commit flushes it and renames it over the target, so a reader
// sees either the old file or the complete new one, never a truncated one,
// even when the writer is killed.
//
// Writes and deletions that a program's data names (rather than the program
// itself) go through a CConfinedFolder: the target's folder is opened and
// checked through its descriptor, and the target is reached from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// Path resolution

// Resolves every component case-insensitively.  False when a component is
// missing.
bool ResolveExisting(const std::string& path, std::string& resolved);

// Resolves the folders above the last component (they must exist); the last
// component resolves to an existing entry of the same name under case folding
// when there is one, and is otherwise kept as given.
bool ResolveForCreate(const std::string& path, std::string& resolved);

// The absolute path of an existing entry with every symbolic link, "." and
// ".." resolved.  False when it does not exist.
bool CanonicalPath(const std::string& path, std::string& canonical);

// Whether an absolute canonical path is the folder itself or lies below it
// (both as CanonicalPath gives them).
bool IsWithinFolder(const std::string& path, const std::string& folder);

// ---------------------------------------------------------------------------
// Queries

struct SFileInfo {
  bool isFolder = false;
  bool isSymlink = false;  // the path itself is a symbolic link
  uint64_t size = 0;
  // Seconds since the epoch.  Creation is the birth time where the file
  // system records it, otherwise the last status change.
  int64_t creationTime = 0;
  int64_t accessTime = 0;
  int64_t writeTime = 0;
};

// False when the path does not exist.  Links are followed for every field
// except isSymlink.
bool GetFileInfo(const std::string& path, SFileInfo& info);

struct SFolderEntry {
  std::string name;       // as on disk (UTF-8)
  bool isFolder = false;  // a folder, or a link to one
  bool isHidden = false;  // the name begins with "." (the platform's hidden mark)
};

// The entries of a folder without "." and "..", in no particular order.
// False when the folder cannot be read.
bool ListFolder(const std::string& path, std::vector<SFolderEntry>& entries);

// Local calendar time of an epoch second count.  dayOfWeek counts 0 for Sunday.
struct SCalendarTime {
  int year = 0, month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0;
};
bool ToLocalCalendarTime(int64_t seconds, SCalendarTime& out);

// ---------------------------------------------------------------------------
// Changes

bool MakeFolder(const std::string& path);
bool RemoveFolder(const std::string& path);  // empty folders only
bool RemoveFile(const std::string& path);    // a file or a symbolic link
// Copies the bytes of a regular file through a CAtomicFile.
bool CopyFile(const std::string& source, const std::string& destination);

// ---------------------------------------------------------------------------
// Reading

// A file opened for reading; closes on destruction.  Small reads are served
// from a read-ahead buffer, so reading a record byte by byte stays cheap.
class CReadFile {
public:
  CReadFile() = default;
  ~CReadFile() { Close(); }
  CReadFile(const CReadFile&) = delete;
  CReadFile& operator=(const CReadFile&) = delete;

  // False for anything but a regular file (a folder, a FIFO, a device, a
  // socket), which is refused without waiting on it.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  bool Close();
  // The size when it was opened.
  uint64_t Size() const { return m_size; }
  // Reads up to count bytes (fewer only at the end of the file or on error).
  size_t Read(void* buffer, size_t count);
  bool Seek(uint64_t offset);
  // Reads up to count bytes at an offset (fewer only at the end of the file
  // or on error), leaving the position and the read-ahead buffer alone.  Any
  // number of threads may call it at once on one open file.
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;

private:
  static constexpr size_t kBufferSize = 8192;

  int m_fd = -1;
  uint64_t m_size = 0;
  std::vector<char> m_buffer;  // read ahead of the caller's position
  size_t m_bufferPos = 0;
  size_t m_bufferEnd = 0;
};

// ---------------------------------------------------------------------------
// Confined places
//
// A write or deletion confined to some places reaches its target through the
// target's folder: CConfinedFolder opens that folder (following the links and
// ".." steps on the way), checks the opened folder through its descriptor
// against the places, and keeps the descriptor, from which the last name is
// then reached without following a link.  A folder swapped for a link after
// the check is therefore never followed: the descriptor still names the
// folder that was checked.  What the last name may already be depends on
// what the change does with it (ELastName): a change that puts a new entry
// in the name's place, or takes the name away, never reaches through it, so
// a symbolic link or a file with other hard links is replaced or unlinked as
// the name it is; a change that writes through the name refuses both.

// Canonical paths (as CanonicalPath gives them) of the places a confined
// write may reach.
struct SWritePlaces {
  std::vector<std::string> folders;  // each folder and everything below it
  std::vector<std::string> files;    // single files, folder and name
};

enum class EWriteCheck {
  kAllowed,
  kOutside,    // the folder, every link and ".." resolved, lies in no place
  kNoFolder,   // the target's folder does not exist
  kNoName,     // the path names no entry of a folder ("/", "x/.", "x/..")
  kLink,       // the last name is a symbolic link, and the change would go through it
  kHardLink,   // the last name is a file with more than one hard link, and the change would write through it
  kFolder,     // the last name is a folder where a file is meant
  kNotFile,    // the last name is a device, a FIFO or a socket where a file is written
  kNotFolder,  // the last name is something else than a folder where a folder is made
};

// What a change does with the last name.
enum class ELastName {
  // A new file renamed over it (CAtomicFile): a symbolic link or a file with
  // other hard links is replaced, and what it shares stays as it was.
  kReplaceFile,
  // The file written through the name (CInPlaceFile): a symbolic link and a
  // file with other hard links are refused.
  kWriteFileInPlace,
  // The name unlinked (RemoveFileIn): a symbolic link goes as the link, a
  // file with other hard links keeps its bytes under its other names.
  kRemoveFile,
  // A folder made or removed under the name: a symbolic link is refused,
  // never entered; whatever else is there is the caller's to judge.
  kFolder,
};

class CConfinedFolder {
public:
  CConfinedFolder() = default;
  ~CConfinedFolder() { Close(); }
  CConfinedFolder(const CConfinedFolder&) = delete;
  CConfinedFolder& operator=(const CConfinedFolder&) = delete;

  // Opens the folder of a path (as ResolveForCreate gives it) and checks it
  // against the places.  kAllowed also when the last name is missing.
  EWriteCheck OpenFolder(const std::string& path, const SWritePlaces& places);
  // Looks at the last name's entry in the opened folder and says whether the
  // change may have it (see ELastName); kAllowed also when it is missing.
  EWriteCheck CheckEntry(ELastName change);
  // Both.
  EWriteCheck Open(const std::string& path, const SWritePlaces& places, ELastName change);
  void Close();

  bool IsOpen() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }
  // The last name, and the opened folder's canonical path.
  const std::string& Name() const { return m_name; }
  const std::string& Folder() const { return m_folder; }
  // What CheckEntry found.
  bool EntryExists() const { return m_entry != EEntry::kMissing; }
  bool EntryIsFolder() const { return m_entry == EEntry::kFolder; }
  bool EntryIsFile() const { return m_entry == EEntry::kFile; }

private:
  enum class EEntry { kMissing, kFolder, kFile, kLink, kOther };

  int m_fd = -1;
  std::string m_name;
  std::string m_folder;
  EEntry m_entry = EEntry::kMissing;
};

// For tests: called with the folder's canonical path each time a
// CConfinedFolder has checked its folder, before it looks at the last name
// (a test swaps a folder for a link there).  An empty function removes it.
void SetConfinedFolderCheckedHook(std::function<void(const std::string& folder)> hook);

// The last name of an open confined folder, never followed if it is a link:
// removes a file (anything but a folder; false for a folder or a missing
// entry), makes a folder (false when something of that name exists), or
// removes a folder with everything in it.  The removal walks the folders
// below through their descriptors, removes links as links, keeps every
// entry `keep` names (and so the folders holding one, answering false), and
// stops maxDepth folders down (false); the first failure ends it.
bool RemoveFileIn(const CConfinedFolder& folder);
bool MakeFolderIn(const CConfinedFolder& folder);
bool RemoveFolderTreeIn(const CConfinedFolder& folder,
                        const std::function<bool(const std::string& name, bool isFolder)>& keep, int maxDepth);

// ---------------------------------------------------------------------------
// Writing

// A file being written atomically.  Open first removes what earlier writes
// of the same target that were cut short left beside it
// (RemoveStaleTemporaryFiles), then creates a temporary file in the target's
// folder, locked while this object holds it; Write and Seek go to it; Commit
// flushes it to the disk and renames it over the target (then flushes the
// folder); Abandon removes it and leaves the target as it was.  Destruction
// abandons an uncommitted file.  A target that is a symbolic link is never
// written through: the new file replaces the link itself and what the link
// pointed at stays as it was; a target with other hard links is replaced
// under this name only, and its other names keep the old bytes.
class CAtomicFile {
public:
  CAtomicFile() = default;
  ~CAtomicFile() { Abandon(); }
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  bool Open(const std::string& path);
  // The last name of an open confined folder (the object keeps a descriptor
  // of the folder of its own).
  bool Open(const CConfinedFolder& folder);
  bool IsOpen() const { return m_fd >= 0; }
  bool Write(const void* data, size_t count);
  bool Seek(uint64_t offset);
  bool Commit();
  void Abandon();
  const std::string& TemporaryPath() const { return m_temporary; }

private:
  // Takes the folder descriptor over.
  bool OpenIn(int folder, const std::string& folderPath, const std::string& name);

  int m_fd = -1;
  int m_folder = -1;
  std::string m_name;       // the target's name in the folder
  std::string m_leaf;       // the temporary file's name in the folder
  std::string m_temporary;  // its path
};

// A file written in place, for files a program writes piece by piece and
// may read back while it writes (texts a script writes): Open makes the
// last name of an open confined folder when missing and empties it; every
// Write goes straight to it.  While one object holds a file, no other
// in-place writer of this process or another can open it (an exclusive lock
// on the file; readers are not kept out).  A link, a file that is not a
// regular file and a file with more than one hard link are refused, also
// when one took the name's place after the folder's check.
class CInPlaceFile {
public:
  enum class EOpen { kOpened, kInUse, kFailed };

  CInPlaceFile() = default;
  ~CInPlaceFile() { Close(); }
  CInPlaceFile(const CInPlaceFile&) = delete;
  CInPlaceFile& operator=(const CInPlaceFile&) = delete;

  EOpen Open(const CConfinedFolder& folder);
  bool IsOpen() const { return m_fd >= 0; }
  bool Write(const void* data, size_t count);
  bool Close();

private:
  int m_fd = -1;
};

// Writes a whole file atomically.
bool WriteWholeFile(const std::string& path, const void* data, size_t count);

// A small note kept open and rewritten in place, for a note that only has
// to outlive a killed process (whose written pages the kernel keeps), not a
// crash of the system.  A rewrite is one positioned write: no temporary
// file, no rename, no flush to the disk, and the file never shrinks while
// it is open (a shorter text is followed by fill bytes up to the longest
// written), so rewriting it changes no block of the file system, and a
// process killed at any point leaves either the old bytes or the new ones.
// Open takes a link, a file with other hard links or anything else that is
// no plain file of its own at the name, and replaces it by a new file; it
// is never written through.  A folder at the name is left alone.
class CNoteFile {
public:
  CNoteFile() = default;
  ~CNoteFile() { Close(false); }
  CNoteFile(const CNoteFile&) = delete;
  CNoteFile& operator=(const CNoteFile&) = delete;

  // Opens the note, made when missing; what it holds stays until written.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  // False when the file is gone from its name (removed or replaced by
  // someone else): it no longer reaches a reader.
  bool IsInPlace() const;
  bool Write(const void* data, size_t count, char fill);
  // Closes; with `remove`, the name goes too while it still names the file
  // this object wrote.
  void Close(bool remove);

private:
  int m_fd = -1;
  int m_folder = -1;
  std::string m_name;
  size_t m_size = 0;  // the longest text written, the file's size
};

// Removes what atomic writes of this target that were cut short (a killed
// process) left beside it: regular files of this user named as CAtomicFile
// names its temporary files for that target that no writer holds locked.
// Writes of the same target running at the same time, in this process or
// another, keep their temporary files.
void RemoveStaleTemporaryFiles(const std::string& path);
// The same for the last name of an open confined folder.
void RemoveStaleTemporaryFiles(const CConfinedFolder& target);
// The same for every target in a folder and the folders below it, down to
// maxDepth levels (links to folders and hidden folders are not entered):
// every regular file of this user named as CAtomicFile names its temporary
// files that no writer holds locked.  For the start of a program that
// writes into a folder of its own, so that writes a kill cut short leave
// nothing for long.
void RemoveStaleTemporaryFilesIn(const std::string& folder, int maxDepth);

// ---------------------------------------------------------------------------
// Known folders (UTF-8, without a trailing separator); each is created when
// missing.  False when it can neither be found nor created.

// $XDG_DOCUMENTS_DIR or ~/Documents.
bool DocumentsFolder(std::string& out);
// $XDG_DATA_HOME or ~/.local/share.
bool AppDataFolder(std::string& out);
// $XDG_CACHE_HOME or ~/.cache.
bool CacheFolder(std::string& out);
// The running executable's full path.
bool ExecutablePath(std::string& out);

}  // namespace platform
