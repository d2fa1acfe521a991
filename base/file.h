// Files under engine paths (Shift-JIS, "\" separators; see base/path.h).
//
// At the operating-system edge a path is split at its one-byte "\" and "/",
// each name is converted to UTF-8, and the names are joined with "/":
//   - "\x\y" and "/x/y" are absolute; a drive prefix "C:\" also means the root.
//   - any other path is relative to the game folder (globals::GameFolder()),
//     or to the current folder while no game folder is set.
// Every name is then found case-insensitively (platform/files.h).
//
// Writing is atomic.  A file opened with CFile::OpenWrite, and every
// whole-file write here, goes to a temporary file in the target's folder
// (after the temporary files earlier writes of the target left behind when
// they were killed are removed):
//   - a successful Close flushes it to the disk and renames it over the
//     target, so the target is always either the old file or the whole new one;
//   - destruction without Close commits what was written the same way, as
//     closing the handle would;
//   - after any failed Write or Seek nothing is committed: Close returns false,
//     the temporary file is removed and the old file stays as it was;
//   - a symbolic link at the target is replaced by the new file, never
//     written through, and a file with other hard links is replaced under
//     this name only (its other names keep their bytes).
//
// Sizes and positions are 32-bit as the engine's formats are: a file of 4 GiB
// or more is refused for reading, and a write past 4 GiB fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "platform/files.h"

namespace filesystem {

// The UTF-8 operating-system path of an engine path (not yet resolved for
// letter case).  False when a name has no UTF-8 form.
bool ToNativePath(const std::string& path, std::string& native);
// The engine form of an operating-system path: Shift-JIS with "\" ("/tmp/x"
// becomes "\tmp\x").  False when a name has no Shift-JIS form.
bool FromNativePath(const std::string& native, std::string& path);

// Whether the existing entry at an engine path lies in the existing folder
// at another (the folder itself counts), once every symbolic link and ".."
// step of both is resolved.  False when either does not exist.
bool LiesWithinFolder(const std::string& path, const std::string& folder);

class CFile {
public:
  static constexpr uint32_t kWriteSize = 0xFFFFFFFFu;  // the size while writing

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Closes a held file first (false when that fails).  Position 0; the size
  // comes from the file.
  bool OpenRead(const std::string& path);
  bool OpenReadInCurrentDirectory(const std::string& name);
  // Closes a held file first (false when that fails).  Replaces the file
  // atomically on Close (see above).  Position 0; size kWriteSize.
  bool OpenWrite(const std::string& path);
  // The same for a file a script or game data names: confined to the places
  // those may write (see "Confined writes" below), with a debug line for a
  // refusal.  The line names the file `named` when that is given (see
  // WriteConfinedFile), else by its path.
  bool OpenConfinedWrite(const std::string& path, const std::string& named = std::string());
  // Closes a held file first.  Opens a file a script or game data names,
  // confined like OpenConfinedWrite, for writing in place
  // (platform::CInPlaceFile): made when missing and emptied, every write
  // going straight to it; false (the file untouched, and a refusal's line)
  // while another writer holds it in place.  A symbolic link or a file with other hard links is
  // refused: the writes would go through it.  Position 0; size kWriteSize.
  bool OpenConfinedWriteInPlace(const std::string& path);
  // A closed object succeeds at once.  After a failure the object is closed
  // all the same; for a file being written atomically the old file then
  // stays.
  bool Close();
  // Closes a file being written atomically without keeping anything written
  // to it: the old file stays.  Any other file closes as Close does.
  void Abandon();
  bool IsOpen() const { return m_reader.IsOpen() || m_writer.IsOpen() || m_inPlace.IsOpen(); }

  // False when nothing is open for reading, when position + count passes the
  // size, or when fewer bytes arrive; otherwise the position advances.
  bool Read(void* buffer, uint32_t count);
  bool ReadU32(uint32_t& value);  // little-endian
  // Bytes up to a zero byte; the output is unchanged when the file ends first.
  bool ReadCString(std::string& out);
  // count bytes, stored up to their first zero byte.
  bool ReadFixedString(std::string& out, uint32_t count);
  // False when nothing is open or the offset is not below the size.
  bool Seek(uint32_t offset);
  // Reads count bytes at an offset of a file open for reading, leaving the
  // position alone; any number of threads may call it at once.  False when
  // offset + count passes the size or fewer bytes arrive.
  bool ReadAt(uint32_t offset, void* buffer, uint32_t count) const;

  bool Write(const void* buffer, uint32_t count);
  bool WriteU32(uint32_t value);  // little-endian
  // The text's bytes, then one zero byte when terminator is set.
  bool WriteString(const std::string& text, bool terminator);

  uint32_t GetPosition() const { return m_position; }
  uint32_t GetSize() const { return m_size; }

private:
  platform::CReadFile m_reader;
  platform::CAtomicFile m_writer;
  platform::CInPlaceFile m_inPlace;
  uint32_t m_position = 0;
  uint32_t m_size = 0;
  bool m_writeFailed = false;
  std::string m_noted;  // the write noted as running (see below), if any
};

// ---------------------------------------------------------------------------
// The game folder

// <game folder>\name.
std::string MakeCurrentDirectoryPath(const std::string& name);
// True when <game folder>\name exists and is not a folder.
bool FileExistsInCurrentDirectory(const std::string& name);
// The file's bytes up to its first zero byte; false when it cannot be read, is
// empty or holds more than maxBytes bytes.
bool ReadTextFileInCurrentDirectory(const std::string& name, std::string& out, uint32_t maxBytes);

// ---------------------------------------------------------------------------
// Whole files
//
// Every whole-file read names the most its kind of file may hold: a bigger
// file fails before a byte of it is read or memory is reserved for it.

// The engine's own settings records (window, screenshots, mouse cursor) are
// a few dozen bytes; a settings file above this is no settings file.
inline constexpr uint32_t kMaxSettingsFileBytes = 64u << 10;

// The whole file; false when it cannot be read, is no regular file or holds
// more than maxBytes bytes.
bool ReadFileToVector(const std::string& path, std::vector<uint8_t>& out, uint32_t maxBytes);
// The same into a text.
bool ReadFileToString(const std::string& path, std::string& out, uint32_t maxBytes);
// A new buffer with the file's bytes (an empty file gives an empty buffer);
// an empty pointer on failure, likewise for a file above maxBytes.
common::CInterfacePtr<IMemory> ReadFileToMemory(const std::string& path, uint32_t maxBytes);
// Replaces the file atomically; a size below 1 writes an empty file.
bool WriteFileFromBuffer(const std::string& path, const void* data, int64_t size);
// 0 when the file cannot be opened.
uint32_t GetFileSizeByName(const std::string& path);

// ---------------------------------------------------------------------------
// Folders (given without a trailing "\").  Names are sorted by byte value.
// Entries whose names have no Shift-JIS form are not listed: the engine could
// not name them.  Recursive walks stop descending 64 folders deep, so a link
// loop cannot run them forever.

// Names of the files, leaving out folders and hidden files (names beginning
// with ".").
std::vector<std::string> ListFiles(const std::string& folder);
// Names of the subfolders, hidden ones included.
std::vector<std::string> ListFolders(const std::string& folder);
// Paths of all folders below, depth-first, each folder before its contents.
std::vector<std::string> ListFoldersRecursive(const std::string& folder);
// Paths of all files below: the files of each folder of ListFoldersRecursive
// in order, then those of the folder itself.
std::vector<std::string> ListFilesRecursive(const std::string& folder);

// Whether the path names an existing folder (or a link to one).
bool IsFolder(const std::string& path);
// Creates the folder and any missing folders above it; true when it exists.
// For the engine's own folders; see CreateConfinedFolder.
bool CreateDirectoryRecursive(const std::string& path);

// ---------------------------------------------------------------------------
// Confined writes
//
// Every file a script or game data names for writing, copying or deleting,
// and every folder it names for making or deleting, goes through one check
// and one way of opening (platform::CConfinedFolder):
//   - the target's folder, with every link and ".." resolved, lies in the
//     game folder (the current folder while the game folder has no engine
//     path: relative paths start there), the save root or the save folder,
//     or the player picked the place in a file dialog (AllowPlayerChoice);
//     a drive letter, an absolute path or ".." steps leading out of all of
//     them are refused;
//   - the target is reached from its opened folder without following a
//     link, so a folder swapped for a link after the check is not followed;
//   - a whole-file write puts a new file in the last name's place and a
//     deletion unlinks the name, so a last name that is a symbolic link or
//     a file with other hard links (a backup made with "cp -al") is
//     replaced or removed as the name it is: nothing is written through it
//     and the other names keep their bytes.  A write in place
//     (OpenConfinedWriteInPlace) would write through it and refuses both.
//     A folder where a file is meant, and a link where a folder is made or
//     deleted, are refused too.
// A refusal writes one debug line saying what was refused and why, and the
// call fails.  The engine's own files (settings, caches, what the player
// names in the engine's own dialogs) are written by the functions above.
//
// Whole-file writes that land outside the save folder the start walks (light
// files, bone files and pictures in the game folder, and every write when
// the save folder is the game folder) are noted in kRunningWritesFileName of
// the save folder while they run, so that the start after a kill removes
// their temporary files by their targets' names, in their own folders
// (RemoveStaleTemporaryFilesAtStart), without walking the game folder.  The
// record is kept open from the first such write until the process ends and
// is rewritten in place (platform::CNoteFile): a noted write costs little
// more than one in the save folder.

inline constexpr char kRunningWritesFileName[] = "RunningWrites.sav";
// What the record may hold: a bigger file is no record, and targets past
// the count are not read.
inline constexpr uint32_t kMaxRunningWritesBytes = 64u << 10;
inline constexpr size_t kMaxRunningWrites = 256;

// The record: one target a line (an absolute host path), each ended by a
// line feed; empty lines (the fill of a shorter record) name nothing.
std::string WriteRunningWrites(const std::vector<std::string>& targets);
// The targets of a record: its absolute lines without zero bytes, at most
// kMaxRunningWrites of them; anything else is skipped.  False for a record
// above kMaxRunningWritesBytes.
bool ReadRunningWrites(const uint8_t* data, size_t size, std::vector<std::string>& targets);

// Writes the whole file atomically; a size below 1 writes an empty file.
// A store that keeps its files below a folder of its own gives the name its
// caller used as `named`: a refusal's line then names the file as the
// caller gave it, as the store's own lines do, not by the path it lies at.
bool WriteConfinedFile(const std::string& path, const void* data, int64_t size,
                       const std::string& named = std::string());
// Deletes a file's name (not a folder; a symbolic link goes as the link).
// False without a notice when there is none.  `named`: as above.
bool DeleteConfinedFile(const std::string& path, const std::string& named = std::string());
// Copies the file source (read from anywhere) to destination, replacing it;
// the destination's folder must exist.
bool CopyConfinedFile(const std::string& destination, const std::string& source);
// Creates the folder and any missing folders above it, each checked; true
// when it exists.
bool CreateConfinedFolder(const std::string& path);
// Deletes the folder with everything in it; true when the path names no
// folder (nothing to delete).  A folder holding a hidden file or a name the
// engine cannot write is kept and the result is false.  Links inside are
// removed as links, never followed.
bool DeleteConfinedFolder(const std::string& path);
// Copies every folder and listed file of source into destination, replacing
// files of the same name; the destination is made when missing.
bool CopyConfinedFolder(const std::string& destination, const std::string& source);

// The player picked this file (folder: this folder and what lies below it)
// in a file dialog: confined writes may reach it from now on.  Nothing
// happens for a path whose folder does not exist.
void AllowPlayerChoice(const std::string& path, bool folder);
// Forgets the player's picks (a test's own).
void ForgetPlayerChoices();

// The debug line of a write refused for a reason of the caller's (a name a
// store does not take), as the confined writers write theirs:
// "ファイル【 path 】に書き込めません：reason".  Always false.
bool TellWriteRefusal(const std::string& path, const std::string& reason);

// At the start, removes what whole-file writes a kill cut short left:
//   - in the save folder, which is the engine's own, every temporary file of
//     the atomic writer that no writer holds, down to 8 levels (hidden
//     folders left out), unless the game folder lies in the save folder;
//   - for every write kRunningWritesFileName names, the temporary files the
//     atomic writer left beside its target, in the target's folder only
//     (never in a hidden folder or outside the places confined writes
//     reach); then forgets them all.
// Nothing else is removed, however much it looks like a temporary file.
void RemoveStaleTemporaryFilesAtStart();

// ---------------------------------------------------------------------------
// File times, as local calendar fields (dayOfWeek 0 is Sunday).  Every output
// is first set to 0 and is filled only on success.

bool GetFileCreationTime(const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                         int& minute, int& second);
bool GetFileLastAccessTime(const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                           int& minute, int& second);
bool GetFileLastWriteTime(const std::string& path, int& year, int& month, int& day, int& dayOfWeek, int& hour,
                          int& minute, int& second);

}  // namespace filesystem
