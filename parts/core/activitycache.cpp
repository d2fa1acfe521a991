/*
 * Keeps the scene's activities in a name-keyed map of entries, each a record plus the file it came
 * from. The load functions build a record into the scene and name its root parts after the source.
 * Only then do they add the entry, so a failed build adds nothing. Save writes the map in name
 * order. Load clears the map and rebuilds each entry from the save block, merging any record that
 * has a file with that file read again through the file manager.
 */
#include "parts/core/activitycache.h"

#include <utility>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/path.h"
#include "base/sjis.h"
#include "parts/core/activityfilemanager.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/engine.h"

namespace partsengine {

const std::string& ActivityTextSourceName() { return SJIS("EXText直読み"); }
const std::string& ActivityRootPartsName() { return SJIS("ルートパーツ"); }

// Example: "a/../b" and "c:x" are refused; "a/..b" passes.
bool IsSafeActivityFileName(const std::string& name) {
  if (name.empty())
    return true;
  if (name[0] == '\\' || name[0] == '/')
    return false;
  // Walk the parts between separators, Shift-JIS aware: a trail byte is
  // never a separator, a colon or a dot.
  std::string part;
  // The loop runs one step past the end, with a separator standing in there, so a final ".." part
  // is tested too.
  for (size_t i = 0; i <= name.size(); ++i) {
    // A lead byte followed by another byte is copied together with it as a pair, so the pair's
    // second byte is never taken as a separator.
    if (i < name.size() && common::IsSJISLeadByte(uint8_t(name[i])) && i + 1 < name.size()) {
      part.append(name, i, 2);
      ++i;
      continue;
    }
    const char c = i < name.size() ? name[i] : '\\';
    if (c == ':')
      return false;
    if (c == '\\' || c == '/') {
      if (part == "..")
        return false;
      part.clear();
      continue;
    }
    part.push_back(c);
  }
  return true;
}

void CActivityCache::NameRoot(const CActivityData& data, CGUIScene& scene, const std::string& source) {
  const int32_t number = data.FindNumber(ActivityRootPartsName());
  // Zero means no parts bears the root name, so no comment is set.
  if (number == 0)
    return;
  if (std::shared_ptr<CGUIComponent> root = scene.Stack().FindComponent(number))
    root->SetComment(source);
}

bool CActivityCache::CreateEmpty(const std::string& name) {
  if (Contains(name))
    return false;
  m_entries.emplace(name, SEntry());
  return true;
}

bool CActivityCache::LoadFromText(const std::string& name, const std::string& text, bool includeHidden,
                                  CGUIScene& scene) {
  if (Contains(name))
    return false;
  SEntry entry;
  // The text bytes are read as an EX image; the scene receives the parts the build makes.
  if (!entry.data.ReadEX(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &scene, includeHidden))
    return false;
  NameRoot(entry.data, scene, ActivityTextSourceName());
  m_entries.emplace(name, std::move(entry));
  return true;
}

bool CActivityCache::LoadFromFile(const std::string& name, const std::string& fileName, bool includeHidden,
                                  CGUIScene& scene) {
  // Without a file manager no file can be read.
  if (Contains(name) || !m_files)
    return false;
  std::vector<uint8_t> bytes;
  if (!m_files->ReadFile(fileName, bytes))
    return false;
  SEntry entry;
  entry.fileName = fileName;
  if (!entry.data.ReadEX(bytes.data(), bytes.size(), &scene, includeHidden))
    return false;
  NameRoot(entry.data, scene, fileName);
  m_entries.emplace(name, std::move(entry));
  return true;
}

bool CActivityCache::SaveToFile(const std::string& name, const std::string& fileName, CGUIScene& scene) {
  auto found = m_entries.find(name);
  if (found == m_entries.end())
    return false;
  std::string text;
  // The dump is made before the debug-file check, so an unknown entry or a failed dump fails
  // first.
  if (!found->second.data.DumpText(text, scene))
    return false;
  if (!m_files || !m_files->IsDebugFilesEnabled())
    return false;
  if (!filesystem::WriteConfinedFile(fileName, text.data(), int64_t(text.size())))
    return false;
  // The entry takes the new file name only after the write succeeds.
  found->second.fileName = fileName;
  return true;
}

bool CActivityCache::Remove(const std::string& name, std::vector<int32_t>& tags, CGUIScene& scene) {
  auto found = m_entries.find(name);
  if (found == m_entries.end())
    return false;
  // The parts are unloaded while the entry still exists, then the entry is erased.
  found->second.data.UnloadParts(scene, tags);
  m_entries.erase(found);
  return true;
}

// The pointer stays valid until that entry is erased or the cache is cleared, since std::map nodes
// do not move.
CActivityData* CActivityCache::Find(const std::string& name) {
  auto found = m_entries.find(name);
  return found == m_entries.end() ? nullptr : &found->second.data;
}

const CActivityCache::SEntry* CActivityCache::FindEntry(const std::string& name) const {
  auto found = m_entries.find(name);
  return found == m_entries.end() ? nullptr : &found->second;
}

void CActivityCache::Save(fileimage::CFileImageMaker& writer) const {
  // The count comes first so Load knows how many entries follow; std::map iteration gives name
  // order.
  writer.WriteInt32(int32_t(m_entries.size()));
  for (const auto& [name, entry] : m_entries) {
    writer.WriteCString(name);
    writer.WriteCString(entry.fileName);
    entry.data.Save(writer);
  }
}

bool CActivityCache::Load(fileimage::CFileImageAnalyser& reader, CGUIScene* scene) {
  // Because the map is cleared first, a failure partway leaves only the entries read so far.
  Clear();
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    SEntry entry;
    if (!reader.ReadCString(name) || !reader.ReadCString(entry.fileName) || !entry.data.Load(reader))
      return false;
    // An activity made empty or read from a text has no file to merge
    // with: its record stands as saved.
    if (entry.fileName.empty()) {
      // insert_or_assign lets a repeated name in the save data replace the earlier entry.
      m_entries.insert_or_assign(std::move(name), std::move(entry));
      continue;
    }
    // A name from save data is read as a path while debug files are on:
    // it must stay inside the game's folders.
    if (!m_files || (m_files->IsDebugFilesEnabled() && !IsSafeActivityFileName(entry.fileName)))
      return false;
    std::vector<uint8_t> bytes;
    // A file that no longer reads or merges fails the whole load.
    if (!m_files->ReadFile(entry.fileName, bytes) || !entry.data.MergeFile(bytes.data(), bytes.size(), scene))
      return false;
    m_entries.insert_or_assign(std::move(name), std::move(entry));
  }
  return true;
}

}  // namespace partsengine
