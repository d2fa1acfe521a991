// The activities of one scene, by the names the script gives them.  An
// activity is loaded from its file (through the engine's activity file
// manager), read from a text, or made empty; its parts live in the scene.
//
// Save block (little-endian, CString = bytes + one 0 byte): i32 entry count,
// then per entry in name order: CString name, CString file name, the
// record's block (activitydata.h).  Loading reads each activity's file again
// and merges it with the parts the save data restored.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "parts/core/activitydata.h"

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

class CActivityFileManager;
class CGUIScene;

// The comment a root parts takes for an activity read from a text.
const std::string& ActivityTextSourceName();  // "EXText直読み"
// The parts whose comment names the activity's source.
const std::string& ActivityRootPartsName();   // "ルートパーツ"

// True when a file name taken from save data may be read as a path: no
// absolute path, no drive letter and no ".." part.
bool IsSafeActivityFileName(const std::string& name);

class CActivityCache {
public:
  struct SEntry {
    std::string fileName;  // empty when not loaded from a file
    CActivityData data;
  };

  // files: the engine's file manager (not owned; may be null: no file loads).
  explicit CActivityCache(CActivityFileManager* files) : m_files(files) {}
  CActivityCache(const CActivityCache&) = delete;
  CActivityCache& operator=(const CActivityCache&) = delete;
  virtual ~CActivityCache() = default;

  // False when the name is taken.
  bool CreateEmpty(const std::string& name);
  // False when the name is taken or the build fails (the parts it made
  // stay; no entry is added).
  bool LoadFromText(const std::string& name, const std::string& text, bool includeHidden, CGUIScene& scene);
  bool LoadFromFile(const std::string& name, const std::string& fileName, bool includeHidden, CGUIScene& scene);
  // Only while debug files are on: the dump written to the file, which then
  // becomes the entry's file name.
  bool SaveToFile(const std::string& name, const std::string& fileName, CGUIScene& scene);
  // The record's parts removed (their first script tags collected) and the
  // entry erased; false without such an entry.
  bool Remove(const std::string& name, std::vector<int32_t>& tags, CGUIScene& scene);

  void Save(fileimage::CFileImageMaker& writer) const;
  // Replaces the cache: each entry's record is read and merged with its file
  // read again.  False at the first failure.
  bool Load(fileimage::CFileImageAnalyser& reader, CGUIScene* scene);

  // Records are cleared; the scene's parts stay.
  void Clear() { m_entries.clear(); }
  CActivityData* Find(const std::string& name);
  const SEntry* FindEntry(const std::string& name) const;
  bool Contains(const std::string& name) const { return m_entries.count(name) != 0; }
  size_t GetCount() const { return m_entries.size(); }
  const std::map<std::string, SEntry>& Entries() const { return m_entries; }
  CActivityFileManager* GetFileManager() const { return m_files; }

private:
  // The root parts' comment becomes the source name.
  static void NameRoot(const CActivityData& data, CGUIScene& scene, const std::string& source);

  CActivityFileManager* m_files;
  std::map<std::string, SEntry> m_entries;
};

}  // namespace partsengine
