/*
 * Finds and reads activity files. Init takes the archive factory, the debug-mode flag and the game
 * folder from the main system, then opens the activity archive. ReadFile searches a fixed order of
 * places: the first debug path, the archive entry, the last debug path and the name in the current
 * directory. The debug places are searched only while debug files are on. Exists checks the same
 * places but asks every debug place before the archive.
 */
#include "parts/core/activityfilemanager.h"

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "exdata/exfile.h"
#include "interfaces/iafafactory.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "media/archive/afafactory.h"

namespace partsengine {

bool CActivityFileManager::Init(IMainSystem* mainSystem) {
  m_factory = afafactory::GetAFAFactory();
  // Released before any check, so an Init that fails leaves no archive from an earlier call.
  m_archive.Release();
  if (!m_factory || !mainSystem)
    return false;
  IDebugMode* debugMode = common::Query<IDebugMode>(mainSystem);
  m_debugFiles = debugMode && debugMode->IsDebugMode();
  IQeb4xPath* paths = common::Query<IQeb4xPath>(mainSystem);
  if (!paths || !paths->GetGameFolder())
    return false;
  m_gameFolder = paths->GetGameFolder();
  // Init answers true whether or not this opens; an empty m_archive makes ReadFile and Exists skip
  // the archive.
  m_archive = afafactory::OpenGameFolderArchive(mainSystem, kAFANumberPact, kActivityArchiveName);
  return true;
}

namespace {

// Builds <base>\Activity\<name without extension>.pact. For example, the name "title.dat" gives
// <base>\Activity\title.pact.
std::string ActivityDebugPath(filesystem::CFilePath path, const std::string& name) {
  path.AddBackslash();
  path += "Activity";
  path.AddBackslash();
  path += common::RemoveExtension(name) + kActivityExtension;
  return path.Get();
}

bool ReadActivityFileAt(const std::string& path, std::vector<uint8_t>& out) {
  return filesystem::ReadFileToVector(path, out, kMaxActivityFileBytes);
}

}  // namespace

std::string CActivityFileManager::GetFirstDebugPath(const std::string& name) {
  filesystem::CFilePath path;
  path.SetDebugDataFirst();
  return ActivityDebugPath(path, name);
}

std::string CActivityFileManager::GetLastDebugPath(const std::string& name) {
  filesystem::CFilePath path;
  path.SetDebugDataLast();
  return ActivityDebugPath(path, name);
}

bool CActivityFileManager::ReadFile(const std::string& name, std::vector<uint8_t>& out) const {
  // Every search starts from an empty vector, whichever location answers.
  out.clear();
  if (m_debugFiles) {
    const std::string first = GetFirstDebugPath(name);
    if (exfile::IsExistingFile(first))
      return ReadActivityFileAt(first, out);
  }
  if (IAFAFile* archive = m_archive.Get(); archive && archive->Exists(name.c_str())) {
    // One byte past the limit tells an entry that is too big from one that
    // fits exactly.
    common::CInterfacePtr<IMemory> bytes(archive->Read(name.c_str(), kMaxActivityFileBytes + 1), common::AdoptRef);
    // A negative size, or one past the limit, is rejected. The search then falls through to the
    // later debug locations instead of failing at once.
    if (bytes && bytes->GetSize() >= 0 && uint32_t(bytes->GetSize()) <= kMaxActivityFileBytes) {
      const auto* data = static_cast<const uint8_t*>(bytes->GetData());
      out.assign(data, data + size_t(bytes->GetSize()));
      return true;
    }
  }
  if (m_debugFiles) {
    const std::string last = GetLastDebugPath(name);
    if (exfile::IsExistingFile(last))
      return ReadActivityFileAt(last, out);
    if (filesystem::FileExistsInCurrentDirectory(name))
      return ReadActivityFileAt(filesystem::MakeCurrentDirectoryPath(name), out);
  }
  // Reached only when no location held the file, or when the archive entry was rejected and no
  // later debug file existed.
  DebugPrintLine(common::FormatString(SJIS("アクティビティファイルが存在しません【%s】"), name));
  return false;
}

bool CActivityFileManager::Exists(const std::string& name) const {
  if (m_debugFiles && (exfile::IsExistingFile(GetFirstDebugPath(name)) ||
                       exfile::IsExistingFile(GetLastDebugPath(name)) ||
                       filesystem::FileExistsInCurrentDirectory(name)))
    return true;
  IAFAFile* archive = m_archive.Get();
  return archive && archive->Exists(name.c_str());
}

}  // namespace partsengine
