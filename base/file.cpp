#include "base/file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "base/debugoutput.h"
#include "base/format/format.h"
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

// A host path of a name in a canonical folder.
std::string JoinCanonical(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The canonical folder of a resolved host path of a file and its last name;
// false when the path names no entry of a folder ("", "." or "..") or the
// folder cannot be resolved.
bool CanonicalFileTarget(const std::string& resolved, std::string& folder, std::string& name) {
  const size_t slash = resolved.rfind('/');
  name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  return !name.empty() && name != "." && name != ".." && platform::CanonicalPath(parent, folder);
}

}  // namespace

bool LiesWithinFolder(const std::string& path, const std::string& folder) {
  std::string canonical;
  std::string folderCanonical;
  return CanonicalEnginePath(path, canonical) && CanonicalEnginePath(folder, folderCanonical) &&
         platform::IsWithinFolder(canonical, folderCanonical);
}

namespace {

// ---------------------------------------------------------------------------
// The places confined writes reach

std::mutex& PlayerChoicesLock() {
  static std::mutex lock;
  return lock;
}

platform::SWritePlaces& PlayerChoices() {
  static platform::SWritePlaces choices;
  return choices;
}

platform::SWritePlaces WritePlaces() {
  platform::SWritePlaces places;
  std::string canonical;
  // The game folder however its name is spelt: one without an engine path
  // is the current folder, where relative paths start.
  const std::string& game = globals::GameFolder();
  if (game.empty() ? platform::CanonicalPath(".", canonical) : CanonicalEnginePath(game, canonical))
    places.folders.push_back(canonical);
  for (const std::string* root : {&globals::SaveRoot(), &globals::SaveFolder()}) {
    if (!root->empty() && CanonicalEnginePath(*root, canonical))
      places.folders.push_back(canonical);
  }
  std::lock_guard<std::mutex> hold(PlayerChoicesLock());
  const platform::SWritePlaces& choices = PlayerChoices();
  places.folders.insert(places.folders.end(), choices.folders.begin(), choices.folders.end());
  places.files = choices.files;
  return places;
}

// Whether a folder lies below a hidden folder of the place it is in.
bool InHiddenFolder(const std::string& folder, const platform::SWritePlaces& places) {
  size_t deepest = std::string::npos;
  for (const std::string& place : places.folders) {
    if (platform::IsWithinFolder(folder, place) && (deepest == std::string::npos || place.size() > deepest))
      deepest = place.size();
  }
  if (deepest == std::string::npos)
    return true;
  for (size_t at = folder.find('/', deepest > 0 ? deepest - 1 : 0); at != std::string::npos;
       at = folder.find('/', at + 1)) {
    if (at + 1 < folder.size() && folder[at + 1] == '.')
      return true;
  }
  return false;
}

// Resolves an engine path for a change and opens its folder through the
// check; the last name's entry is looked at too, for what the change does
// with it.
platform::EWriteCheck OpenConfined(const std::string& path, platform::CConfinedFolder& folder,
                                   platform::ELastName change) {
  std::string native;
  std::string resolved;
  if (!ToNativePath(path, native))
    return platform::EWriteCheck::kNoName;
  if (!platform::ResolveForCreate(native, resolved))
    return platform::EWriteCheck::kNoFolder;
  return folder.Open(resolved, WritePlaces(), change);
}

enum class EChange { kWriteFile, kDeleteFile, kMakeFolder, kDeleteFolder };

const std::string& RefusalFormat(EChange change) {
  switch (change) {
    case EChange::kWriteFile:
      return SJIS("ファイル【 %s 】に書き込めません：%s");
    case EChange::kDeleteFile:
      return SJIS("ファイル【 %s 】を削除できません：%s");
    case EChange::kMakeFolder:
      return SJIS("フォルダ【 %s 】を作成できません：%s");
    case EChange::kDeleteFolder:
      break;
  }
  return SJIS("フォルダ【 %s 】を削除できません：%s");
}

const std::string& RefusalReason(platform::EWriteCheck why) {
  switch (why) {
    case platform::EWriteCheck::kOutside:
      return SJIS("ゲームフォルダとセーブフォルダの外にあります");
    case platform::EWriteCheck::kNoFolder:
      return SJIS("フォルダが存在しません");
    case platform::EWriteCheck::kNoName:
      return SJIS("ファイル名がありません");
    case platform::EWriteCheck::kLink:
      return SJIS("シンボリックリンクです");
    case platform::EWriteCheck::kHardLink:
      return SJIS("ハードリンクが複数あるファイルです");
    case platform::EWriteCheck::kFolder:
      return SJIS("フォルダです");
    case platform::EWriteCheck::kNotFile:
      return SJIS("通常のファイルではありません");
    case platform::EWriteCheck::kNotFolder:
      return SJIS("同じ名前のファイルがあります");
    case platform::EWriteCheck::kAllowed:
      break;
  }
  static const std::string none;
  return none;
}

// The debug line of a refusal: what was refused and why.  Always false.
bool TellRefusal(EChange change, const std::string& path, const std::string& reason) {
  DebugPrintLine(common::FormatString(RefusalFormat(change), path.c_str(), reason.c_str()));
  return false;
}

bool TellRefusal(EChange change, const std::string& path, platform::EWriteCheck why) {
  return why == platform::EWriteCheck::kAllowed ? false : TellRefusal(change, path, RefusalReason(why));
}

// What a refusal's line calls the file: the caller's name for it when given.
const std::string& ShownName(const std::string& path, const std::string& named) { return named.empty() ? path : named; }

// Opens the folder of a file to write through the check; false, with the
// notice of a refusal (naming the file `named` when given), when the file
// may not be written so.
bool OpenConfinedFile(const std::string& path, platform::CConfinedFolder& folder, platform::ELastName change,
                      const std::string& named = std::string()) {
  const platform::EWriteCheck check = OpenConfined(path, folder, change);
  return check == platform::EWriteCheck::kAllowed || TellRefusal(EChange::kWriteFile, ShownName(path, named), check);
}

// ---------------------------------------------------------------------------
// Running writes outside the walked save folder

std::mutex& RunningWritesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& RunningWrites() {
  static std::vector<std::string> targets;
  return targets;
}

// The host path of the save folder's record of running writes; empty
// without a save folder.
std::string RunningWritesPath() {
  const std::string& folder = globals::SaveFolder();
  std::string native;
  std::string resolved;
  if (folder.empty() || !ToNativePath(common::AddTrailingBackslash(folder) + kRunningWritesFileName, native) ||
      !platform::ResolveForCreate(native, resolved))
    return std::string();
  return resolved;
}

// The game folder's canonical path, however its name is spelt.
bool CanonicalGameFolder(std::string& canonical) {
  const std::string& game = globals::GameFolder();
  return game.empty() ? platform::CanonicalPath(".", canonical) : CanonicalEnginePath(game, canonical);
}

// The save folder's canonical path when the start walks it for what killed
// writes left (see RemoveStaleTemporaryFilesAtStart); empty when it does not.
// The start walks the save folder unless the game folder lies in it (a save
// folder that is the game folder, as a save root in the game folder and an
// empty save folder name make it): a walk would go through the game's own
// folders.
std::string WalkedSaveFolder() {
  std::string saveFolder;
  std::string game;
  if (globals::SaveFolder().empty() || !CanonicalEnginePath(globals::SaveFolder(), saveFolder))
    return std::string();
  if (CanonicalGameFolder(game) && platform::IsWithinFolder(game, saveFolder))
    return std::string();
  return saveFolder;
}

// The record of running writes, kept open from the first noted write on:
// it only has to outlive a killed process, whose written pages the kernel
// keeps, so a rewrite is one write in place (platform::CNoteFile), and a
// write outside the save folder costs little more than one inside it.  When
// no write runs it holds only line feeds, which name no target.  It is
// removed when the process ends with none running, or when the save folder
// changes.
class CRunningWritesRecord {
public:
  ~CRunningWritesRecord() {
    m_file.Close(!m_running);
    s_ended = true;
  }

  // Whether the process has ended (the record is gone): a write still
  // running then is noted no more.
  static bool Ended() { return s_ended; }

  void Store(const std::string& path, const std::string& text) {
    if (path != m_path || (m_file.IsOpen() && !m_file.IsInPlace())) {
      // A blank record goes with the save folder it was in (one no longer
      // in place is left to whoever took its name).
      m_file.Close(!m_running);
      m_path.clear();
      // Nothing runs and nothing is open: nothing to note.
      if (text.empty())
        return;
      if (!m_file.Open(path))
        return;
      m_path = path;
    }
    m_running = !text.empty();
    m_file.Write(text.data(), text.size(), '\n');
  }

private:
  static inline bool s_ended = false;

  platform::CNoteFile m_file;
  std::string m_path;
  bool m_running = false;
};

CRunningWritesRecord& RunningWritesRecord() {
  static CRunningWritesRecord record;
  return record;
}

// Writes the record.  Called with the lock held.
void StoreRunningWrites() {
  if (CRunningWritesRecord::Ended())
    return;
  const std::string path = RunningWritesPath();
  if (!path.empty())
    RunningWritesRecord().Store(path, WriteRunningWrites(RunningWrites()));
}

// Notes a write about to begin (the target's canonical folder and its name)
// unless it lands in the walked save folder, whose leftovers the start finds
// by walking it; the noted target, or empty.
std::string NoteRunningWrite(const std::string& folder, const std::string& name) {
  if (globals::SaveFolder().empty())
    return std::string();  // no place for the record
  const std::string walked = WalkedSaveFolder();
  if (!walked.empty() && platform::IsWithinFolder(folder, walked))
    return std::string();
  const std::string target = JoinCanonical(folder, name);
  std::lock_guard<std::mutex> hold(RunningWritesLock());
  RunningWrites().push_back(target);
  StoreRunningWrites();
  return target;
}

std::string NoteRunningWrite(const platform::CConfinedFolder& folder) {
  return NoteRunningWrite(folder.Folder(), folder.Name());
}

// The same for a resolved host path of a file to write.
std::string NoteRunningWrite(const std::string& resolved) {
  std::string folder;
  std::string name;
  return CanonicalFileTarget(resolved, folder, name) ? NoteRunningWrite(folder, name) : std::string();
}

void ForgetRunningWrite(const std::string& target) {
  if (target.empty())
    return;
  std::lock_guard<std::mutex> hold(RunningWritesLock());
  std::vector<std::string>& targets = RunningWrites();
  const auto found = std::find(targets.begin(), targets.end(), target);
  if (found == targets.end())
    return;
  targets.erase(found);
  StoreRunningWrites();
}

// Notes a running write for as long as it lives.
class CRunningWrite {
public:
  explicit CRunningWrite(const platform::CConfinedFolder& folder) : m_target(NoteRunningWrite(folder)) {}
  ~CRunningWrite() { ForgetRunningWrite(m_target); }
  CRunningWrite(const CRunningWrite&) = delete;
  CRunningWrite& operator=(const CRunningWrite&) = delete;

private:
  std::string m_target;
};

// ---------------------------------------------------------------------------
// Confined folders

bool MakeConfinedFolderAt(const std::string& path, int depth, platform::EWriteCheck& refusal) {
  if (depth >= kMaxCreateDepth)
    return false;
  platform::CConfinedFolder folder;
  platform::EWriteCheck check = OpenConfined(path, folder, platform::ELastName::kFolder);
  if (check == platform::EWriteCheck::kNoFolder) {
    // The folder above is made first, through the same check.
    const std::string parent = common::GetParentDirectory(path);
    if (parent.empty() || parent == path || !MakeConfinedFolderAt(parent, depth + 1, refusal))
      return false;
    check = OpenConfined(path, folder, platform::ELastName::kFolder);
  }
  if (check == platform::EWriteCheck::kAllowed && folder.EntryExists() && !folder.EntryIsFolder())
    check = platform::EWriteCheck::kNotFolder;
  if (check != platform::EWriteCheck::kAllowed) {
    refusal = check;
    return false;
  }
  if (folder.EntryExists())
    return true;
  // One made by someone else meanwhile is as good.
  return platform::MakeFolderIn(folder) ||
         (folder.CheckEntry(platform::ELastName::kFolder) == platform::EWriteCheck::kAllowed && folder.EntryIsFolder());
}

// What a folder's deletion leaves: hidden files, and names the engine could
// not name (not listed, as in ListFiles and ListFolders).
bool KeptByFolderDeletion(const std::string& name, bool isFolder) {
  std::string sjis;
  if (!common::UTF8ToSJIS(sjis, name) || common::GetFileName(sjis) != sjis)
    return true;
  return !isFolder && !name.empty() && name[0] == '.';
}

bool CopyConfinedFolderAt(const std::string& destination, const std::string& source, int depth) {
  if (depth >= kMaxFolderDepth)
    return false;
  if (!IsFolder(source) || !CreateConfinedFolder(destination))
    return false;
  for (const std::string& name : ListFolders(source))
    if (!CopyConfinedFolderAt(JoinEngine(destination, name), JoinEngine(source, name), depth + 1))
      return false;
  for (const std::string& name : ListFiles(source))
    if (!CopyConfinedFile(JoinEngine(destination, name), JoinEngine(source, name)))
      return false;
  return true;
}

}  // namespace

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
  else
    m_writer.Abandon();
  ForgetRunningWrite(std::exchange(m_noted, std::string()));
  // The members close the reader and the file written in place.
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
  std::string resolved;
  if (!ToNativePath(path, native) || !platform::ResolveForCreate(native, resolved))
    return false;
  m_noted = NoteRunningWrite(resolved);
  if (!m_writer.Open(resolved)) {
    ForgetRunningWrite(std::exchange(m_noted, std::string()));
    return false;
  }
  m_position = 0;
  m_size = kWriteSize;
  m_writeFailed = false;
  return true;
}

bool CFile::OpenConfinedWrite(const std::string& path, const std::string& named) {
  if (!Close())
    return false;
  platform::CConfinedFolder folder;
  if (!OpenConfinedFile(path, folder, platform::ELastName::kReplaceFile, named))
    return false;
  m_noted = NoteRunningWrite(folder);
  if (!m_writer.Open(folder)) {
    ForgetRunningWrite(std::exchange(m_noted, std::string()));
    return false;
  }
  m_position = 0;
  m_size = kWriteSize;
  m_writeFailed = false;
  return true;
}

bool CFile::OpenConfinedWriteInPlace(const std::string& path) {
  if (!Close())
    return false;
  platform::CConfinedFolder folder;
  if (!OpenConfinedFile(path, folder, platform::ELastName::kWriteFileInPlace))
    return false;
  switch (m_inPlace.Open(folder)) {
    case platform::CInPlaceFile::EOpen::kOpened:
      break;
    case platform::CInPlaceFile::EOpen::kInUse:
      return TellRefusal(EChange::kWriteFile, path, SJIS("ほかの書き込みが開いています"));
    case platform::CInPlaceFile::EOpen::kFailed:
      return false;
  }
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
  ForgetRunningWrite(std::exchange(m_noted, std::string()));
  m_position = 0;
  m_size = 0;
  m_writeFailed = false;
  return ok;
}

void CFile::Abandon() {
  if (m_writer.IsOpen())
    m_writeFailed = true;
  Close();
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

bool CFile::ReadAt(uint32_t offset, void* buffer, uint32_t count) const {
  if (!m_reader.IsOpen() || static_cast<uint64_t>(offset) + count > m_size)
    return false;
  return count == 0 || m_reader.ReadAt(offset, buffer, count) == count;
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

// A whole file in one write, through the opening the caller gives; a size
// past what one write takes is refused before the old file is touched.
template <class Open>
bool WriteWhole(const void* data, int64_t size, Open open) {
  if (size > static_cast<int64_t>(CFile::kWriteSize))
    return false;
  CFile file;
  if (!open(file))
    return false;
  if (size >= 1 && !file.Write(data, static_cast<uint32_t>(size))) {
    file.Close();
    return false;
  }
  return file.Close();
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
  return WriteWhole(data, size, [&path](CFile& file) { return file.OpenWrite(path); });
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

bool CreateDirectoryRecursive(const std::string& path) { return CreateDirectoryRecursiveAt(path, 0); }

// ---------------------------------------------------------------------------
// Confined writes

bool WriteConfinedFile(const std::string& path, const void* data, int64_t size, const std::string& named) {
  return WriteWhole(data, size, [&](CFile& file) { return file.OpenConfinedWrite(path, named); });
}

bool DeleteConfinedFile(const std::string& path, const std::string& named) {
  platform::CConfinedFolder folder;
  const platform::EWriteCheck check = OpenConfined(path, folder, platform::ELastName::kRemoveFile);
  if (check == platform::EWriteCheck::kNoFolder)
    return false;  // nothing there to delete
  if (check != platform::EWriteCheck::kAllowed)
    return TellRefusal(EChange::kDeleteFile, ShownName(path, named), check);
  // The name goes, whatever shares its bytes: a link is removed as the link,
  // a file's other hard links keep their bytes.
  return folder.EntryExists() && platform::RemoveFileIn(folder);
}

bool CopyConfinedFile(const std::string& destination, const std::string& source) {
  std::string from;
  platform::SFileInfo info;
  platform::CReadFile in;
  if (!ResolveRead(source, from) || !platform::GetFileInfo(from, info) || info.isFolder || !in.Open(from))
    return false;
  platform::CConfinedFolder folder;
  if (!OpenConfinedFile(destination, folder, platform::ELastName::kReplaceFile))
    return false;
  platform::CAtomicFile out;
  CRunningWrite running(folder);
  if (!out.Open(folder))
    return false;
  std::vector<char> buffer(1 << 16);
  for (uint64_t copied = 0; copied < in.Size();) {
    const size_t n = in.Read(buffer.data(), buffer.size());
    if (n == 0 || !out.Write(buffer.data(), n))
      return false;
    copied += n;
  }
  return out.Commit();
}

bool CreateConfinedFolder(const std::string& path) {
  platform::EWriteCheck refusal = platform::EWriteCheck::kAllowed;
  if (MakeConfinedFolderAt(path, 0, refusal))
    return true;
  if (refusal != platform::EWriteCheck::kAllowed)
    TellRefusal(EChange::kMakeFolder, path, refusal);
  return false;
}

bool DeleteConfinedFolder(const std::string& path) {
  platform::CConfinedFolder folder;
  const platform::EWriteCheck check = OpenConfined(path, folder, platform::ELastName::kFolder);
  // No folder of that name, or a path naming no entry of a folder ("x\.."):
  // nothing is deleted.
  if (check == platform::EWriteCheck::kNoFolder || check == platform::EWriteCheck::kNoName)
    return true;
  if (check != platform::EWriteCheck::kAllowed)
    return TellRefusal(EChange::kDeleteFolder, path, check);
  if (!folder.EntryIsFolder())
    return true;
  return platform::RemoveFolderTreeIn(folder, KeptByFolderDeletion, kMaxFolderDepth);
}

bool CopyConfinedFolder(const std::string& destination, const std::string& source) {
  return CopyConfinedFolderAt(destination, source, 0);
}

bool TellWriteRefusal(const std::string& path, const std::string& reason) {
  return TellRefusal(EChange::kWriteFile, path, reason);
}

void AllowPlayerChoice(const std::string& path, bool folder) {
  std::string native;
  std::string resolved;
  std::string canonical;
  if (!ToNativePath(path, native) || !platform::ResolveForCreate(native, resolved))
    return;
  std::lock_guard<std::mutex> hold(PlayerChoicesLock());
  platform::SWritePlaces& choices = PlayerChoices();
  if (folder) {
    if (platform::CanonicalPath(resolved, canonical))
      choices.folders.push_back(canonical);
    return;
  }
  std::string name;
  if (CanonicalFileTarget(resolved, canonical, name))
    choices.files.push_back(JoinCanonical(canonical, name));
}

void ForgetPlayerChoices() {
  std::lock_guard<std::mutex> hold(PlayerChoicesLock());
  PlayerChoices() = platform::SWritePlaces();
}

std::string WriteRunningWrites(const std::vector<std::string>& targets) {
  std::string text;
  for (const std::string& target : targets)
    text += target + "\n";
  return text;
}

bool ReadRunningWrites(const uint8_t* data, size_t size, std::vector<std::string>& targets) {
  targets.clear();
  if (size > kMaxRunningWritesBytes)
    return false;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start < text.size() && targets.size() < kMaxRunningWrites;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == '/' && line.find('\0') == std::string_view::npos)
      targets.emplace_back(line);
  }
  return true;
}

void RemoveStaleTemporaryFilesAtStart() {
  // The save folder is the engine's own: every leftover of the atomic
  // writer in it goes, down to a bound (its subfolders are the scripts').
  constexpr int kMaxCleanupDepth = 8;
  const std::string walked = WalkedSaveFolder();
  if (!walked.empty())
    platform::RemoveStaleTemporaryFilesIn(walked, kMaxCleanupDepth);
  // Elsewhere only those beside the targets noted as running.
  const std::string notes = RunningWritesPath();
  if (notes.empty())
    return;
  std::vector<uint8_t> bytes;
  platform::CReadFile file;
  if (file.Open(notes) && file.Size() <= kMaxRunningWritesBytes) {
    bytes.resize(static_cast<size_t>(file.Size()));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
  }
  std::vector<std::string> targets;
  ReadRunningWrites(bytes.data(), bytes.size(), targets);
  const platform::SWritePlaces places = WritePlaces();
  for (const std::string& target : targets) {
    // Only where confined writes reach, never in a hidden folder: what is
    // written there is not the engine's.
    platform::CConfinedFolder folder;
    if (folder.OpenFolder(target, places) == platform::EWriteCheck::kAllowed &&
        !InHiddenFolder(folder.Folder(), places))
      platform::RemoveStaleTemporaryFiles(folder);
  }
  std::lock_guard<std::mutex> hold(RunningWritesLock());
  if (RunningWrites().empty())
    platform::RemoveFile(notes);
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
