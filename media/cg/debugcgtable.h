// cgmanager::CDebugCGTable: loose CG files of a debug folder, by key (the
// file name without folder and extension, case kept).
//
// A scan enters a folder's files (sorted by name) before those of its
// subfolders (each sorted by name, recursively); when a key repeats, the
// first file keeps it and a debug line names the key.  Hidden files are not
// listed.  The table is filled once at start-up and only read afterwards,
// so any thread may look keys up.
#pragma once

#include <string>
#include <unordered_map>

namespace cgmanager {

class CDebugCGTable {
public:
  CDebugCGTable() = default;
  virtual ~CDebugCGTable() = default;

  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }

  // Adds the files below folder (an engine path without a trailing "\").
  void Scan(const std::string& folder);
  void Clear() { m_paths.clear(); }

  // The file's path for a key; null when the table is disabled or has none.
  const std::string* Find(const std::string& key) const;
  size_t GetCount() const { return m_paths.size(); }

private:
  void ScanFolder(const std::string& folder, int depth);

  bool m_enabled = false;
  std::unordered_map<std::string, std::string> m_paths;
};

// "<game folder>\DebugData\01_First\CG" and "...\02_Last\CG".
std::string GetFirstDebugCGFolder();
std::string GetLastDebugCGFolder();

}  // namespace cgmanager
