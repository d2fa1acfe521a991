/*
 * Walks a folder tree depth-first to map each file's name without its extension to its full path,
 * and answers lookups only while the table is enabled.
 */
#include "media/cg/debugcgtable.h"

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"

namespace cgmanager {

namespace {

// Folders deeper than this are not entered, so a link loop cannot run a
// scan forever.
constexpr int kMaxScanDepth = 64;

}  // namespace

void CDebugCGTable::Scan(const std::string& folder) { ScanFolder(folder, 0); }

void CDebugCGTable::ScanFolder(const std::string& folder, int depth) {
  if (depth > kMaxScanDepth)
    return;
  for (const std::string& name : filesystem::ListFiles(folder)) {
    const std::string key = common::RemoveExtension(name);
    const std::string path = folder + "\\" + name;
    // emplace keeps an existing entry, so the first path seen wins: x.bmp and x.png in one folder
    // both give key x, x.bmp comes first and keeps it, and x.png only gets a debug line.
    if (!m_paths.emplace(key, path).second)
      DebugPrint(common::FormatString(SJIS("デバッグＣＧフォルダ内で重複が発生しています【%s】\n"), key.c_str()));
  }
  // Subfolders come after all of this folder's own files, so files nearer the top win repeated
  // keys.
  for (const std::string& name : filesystem::ListFolders(folder))
    ScanFolder(folder + "\\" + name, depth + 1);
}

const std::string* CDebugCGTable::Find(const std::string& key) const {
  if (!m_enabled)
    return nullptr;
  const auto found = m_paths.find(key);
  return found == m_paths.end() ? nullptr : &found->second;
}

std::string GetFirstDebugCGFolder() {
  filesystem::CFilePath path;
  path.SetDebugDataFirst();
  return path.Get() + "\\CG";
}

std::string GetLastDebugCGFolder() {
  filesystem::CFilePath path;
  path.SetDebugDataLast();
  return path.Get() + "\\CG";
}

}  // namespace cgmanager
