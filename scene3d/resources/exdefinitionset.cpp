/*
 * Implements a reader over many EX files and the definition set built on it. CSealEXReader maps
 * lower-case folder keys to analysed EX readers; Route splits a query path at its first dot, finds
 * the entry under the shared lock and forwards the rest to it. Entries come from the data folder,
 * compiled archive images or run-time text, and are inserted under the exclusive lock.
 * CEXDefinitionSet fills a folder reader and, with a folder, a run-time reader, puts them in one
 * reader list and registers that list.
 */
#include "scene3d/resources/exdefinitionset.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/istring.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "exdata/exfile.h"
#include "exdata/mainexfile.h"
#include "interfaces/iafafile.h"
#include "scene3d/common/errorqueue.h"

namespace sealengine {

namespace {

// Kind codes of the tree queries (exdata/exreader.h).
constexpr int kTypeNone = 0;
// A bare key names a whole entry, reported as a tree; a tree found inside an entry is reported as
// a branch instead.
constexpr int kTypeTree = 6;
constexpr int kTypeBranch = 7;

// The number under which the "MainEXFile" library serves the 3D definitions.
constexpr int32_t kMainEXFileNumber = 1;

bool IsDefinitionText(const std::string& path) {
  const std::string extension = common::GetExtensionLower(path);
  return extension == "txtex" || extension == "txt";
}

}  // namespace

// ===========================================================================
// CSealEXReader
// ===========================================================================

common::CInterfacePtr<IEXReader> CSealEXReader::FindEntry(const std::string& key) const {
  // Keys are stored lower-cased, so the lookup lowers the key too; the returned pointer keeps the
  // entry alive after the lock is dropped.
  std::shared_lock lock(m_lock);
  const auto it = m_entries.find(common::ToLowerSJIS(key));
  return it == m_entries.end() ? common::CInterfacePtr<IEXReader>() : it->second;
}

bool CSealEXReader::HasKey(const std::string& key) const { return FindEntry(key).IsNotNull(); }

CSealEXReader::SRoute CSealEXReader::Route(const char* path) const {
  SRoute route;
  const std::string text = path ? path : "";
  // '.' is never the second byte of a Shift-JIS character.
  const size_t dot = text.find('.');
  route.dotted = dot != std::string::npos;
  // Without a dot the whole path is the key and rest stays empty: "chara\hero" routes to that
  // entry with rest "", "chara\hero.offset" with rest "offset".
  route.entry = FindEntry(route.dotted ? text.substr(0, dot) : text);
  if (route.dotted)
    route.rest = text.substr(dot + 1);
  return route;
}

void CSealEXReader::LoadFolder() {
  if (m_folder.empty())
    return;
  for (const std::string& path : filesystem::ListFilesRecursive(common::RemoveTrailingBackslash(m_folder))) {
    // Only definition files under the folder itself count, the prefix compared without letter
    // case.
    if (!IsDefinitionText(path) || path.size() < m_folder.size() ||
        common::ToLowerSJIS(path.substr(0, m_folder.size())) != common::ToLowerSJIS(m_folder))
      continue;
    // The key is the file's parent directory relative to the folder, so chara\hero\hero.txtex
    // gives chara\hero.
    const std::string key = common::ToLowerSJIS(common::GetParentDirectory(path.substr(m_folder.size())));
    // A key already present is not read again; a file that fails to analyse leaves the key free
    // for the next file of that folder.
    if (HasKey(key))
      continue;
    common::CInterfacePtr<IEXReader> reader = exfile::LoadEXReader(path);
    if (reader.IsNull())
      continue;
    // The lock is taken only for the insert, so analysis runs unlocked; try_emplace keeps an entry
    // added in between.
    std::unique_lock lock(m_lock);
    m_entries.try_emplace(key, std::move(reader));
  }
}

bool CSealEXReader::AddText(const std::string& key, const std::string& text) {
  common::CInterfacePtr<IEXReader> reader =
      exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (reader.IsNull())
    return false;
  std::unique_lock lock(m_lock);
  // Assignment replaces any older entry; a failed analysis has already returned without touching
  // the map.
  m_entries[common::ToLowerSJIS(key)] = std::move(reader);
  return true;
}

bool CSealEXReader::AddBinary(const std::string& key, const uint8_t* data, size_t size) {
  // Checked before analysis so a taken key costs no work; try_emplace still refuses a key added
  // meanwhile.
  if (HasKey(key))
    return false;
  common::CInterfacePtr<IEXReader> reader = exfile::CreateBinaryEXReader(data, size);
  if (reader.IsNull())
    return false;
  std::unique_lock lock(m_lock);
  return m_entries.try_emplace(common::ToLowerSJIS(key), std::move(reader)).second;
}

bool CSealEXReader::Reload() {
  if (m_folder.empty())
    return true;
  std::vector<std::pair<std::string, common::CInterfacePtr<IEXReader>>> entries;
  {
    std::shared_lock lock(m_lock);
    // The entries are copied under the shared lock and re-analysed outside it, so lookups are not
    // blocked while slow re-analysis runs.
    entries.assign(m_entries.begin(), m_entries.end());
  }
  bool allRead = true;
  for (auto& [key, entry] : entries) {
    if (entry->Reload())
      continue;
    usernotice::Error(SJIS("３Ｄ外部定義ファイル（") + key + SJIS("）の解析に失敗しました。"));
    allRead = false;
  }
  // New folders are read after the re-analysis; keys already present are skipped.
  LoadFolder();
  return allRead;
}

bool CSealEXReader::ListNodeNames(qeb43vm::IVMArray* array, const char* path) {
  const SRoute route = Route(path);
  if (route.entry.IsNull())
    return false;
  return route.entry->ListNodeNames(array, route.rest.c_str());
}

bool CSealEXReader::ListValueNames(qeb43vm::IVMArray* array, const char* path) {
  const SRoute route = Route(path);
  // A bare key has no values of its own, so it lists none.
  if (route.entry.IsNull() || !route.dotted)
    return false;
  return route.entry->ListValueNames(array, route.rest.c_str());
}

int CSealEXReader::GetType(const char* path) {
  const SRoute route = Route(path);
  if (route.entry.IsNull())
    return kTypeNone;
  // Example: "chara\hero" is kTypeTree; "chara\hero.arm", where arm is a tree inside the entry, is
  // kTypeBranch.
  if (route.rest.empty())
    return kTypeTree;
  const int type = route.entry->GetType(route.rest.c_str());
  return type == kTypeTree ? kTypeBranch : type;
}

bool CSealEXReader::Exists(const char* path) {
  const SRoute route = Route(path);
  if (route.entry.IsNull())
    return false;
  return route.rest.empty() || route.entry->Exists(route.rest.c_str());
}

int CSealEXReader::GetInt(const char* path, int defaultValue) {
  const SRoute route = Route(path);
  // A missing key gives the default; otherwise the entry answers, with an empty rest for a bare
  // key.
  return route.entry.IsNull() ? defaultValue : route.entry->GetInt(route.rest.c_str(), defaultValue);
}

float CSealEXReader::GetFloat(const char* path, float defaultValue) {
  const SRoute route = Route(path);
  return route.entry.IsNull() ? defaultValue : route.entry->GetFloat(route.rest.c_str(), defaultValue);
}

void CSealEXReader::GetString(IString* out, const char* path, const char* defaultText) {
  if (out == nullptr)
    return;
  const SRoute route = Route(path);
  if (route.entry.IsNull())
    out->Set(defaultText);
  else
    route.entry->GetString(out, route.rest.c_str(), defaultText);
}

int CSealEXReader::GetNodeCount() {
  std::shared_lock lock(m_lock);
  return static_cast<int>(m_entries.size());
}

bool CSealEXReader::GetNodeName(IString* out, int index) {
  std::shared_lock lock(m_lock);
  // Map order is sorted byte order of the lower-case keys, and reaching an index walks that many
  // entries.
  if (out == nullptr || index < 0 || static_cast<size_t>(index) >= m_entries.size())
    return false;
  out->Set(std::next(m_entries.begin(), index)->first.c_str());
  return true;
}

IEXTreeReader* CSealEXReader::GetNode(const char* path) {
  const SRoute route = Route(path);
  if (route.entry.IsNull())
    return nullptr;
  if (route.rest.empty())
    return route.entry.Get();
  return route.entry->GetNode(route.rest.c_str());
}

IEXTableReader* CSealEXReader::GetTable(const char* path) {
  const SRoute route = Route(path);
  return route.entry.IsNull() ? nullptr : route.entry->GetTable(route.rest.c_str());
}

IEXArrayReader* CSealEXReader::GetArray(const char* path) {
  const SRoute route = Route(path);
  return route.entry.IsNull() ? nullptr : route.entry->GetArray(route.rest.c_str());
}

// ===========================================================================
// CEXDefinitionSet
// ===========================================================================

CEXDefinitionSet::CEXDefinitionSet(IAFAFile* archive, const std::string& folder)
    : m_list(exfile::CreateEXReaderList()),
      m_folderReader(common::AdoptInterface(new CSealEXReader(folder))) {
  // AddFront puts each reader before the earlier ones, so with a folder the run-time reader is
  // asked first.
  if (!folder.empty()) {
    m_folderReader->LoadFolder();
    m_list->AddFront(m_folderReader.Get());
    m_runtimeReader = common::AdoptInterface(new CSealEXReader());
    m_list->AddFront(m_runtimeReader.Get());
  } else {
    m_list->AddFront(m_folderReader.Get());
  }
  // The archive is read after the folder, so folder definitions win and archive images only fill
  // keys still free.
  ImportArchive(archive);
  mainexfile::SetEXReaderByID(kMainEXFileNumber, m_list.Get());
}

CEXDefinitionSet::~CEXDefinitionSet() {
  m_runtimeReader.Release();
  m_folderReader.Release();
  m_list.Release();
}

void CEXDefinitionSet::ImportArchive(IAFAFile* archive) {
  if (archive == nullptr)
    return;
  const int32_t count = archive->GetEntryCount();
  for (int32_t i = 0; i < count; ++i) {
    common::CStringWrapper name;
    archive->GetEntryName(&name, i);
    if (!IsDefinitionText(name.str()))
      continue;
    // The marker entry's parent directory is the key; for chara\hero\hero.txtex the image read is
    // chara\hero.ex.
    const std::string key = common::GetParentDirectory(name.str());
    // A second marker in the same folder finds its key taken and is skipped.
    if (m_folderReader->HasKey(key))
      continue;
    const std::string entryName = key + ".ex";
    if (!archive->Exists(entryName.c_str()))
      continue;
    common::CInterfacePtr<IMemory> memory(archive->ReadAll(entryName.c_str()), common::AdoptRef);
    if (memory.IsNull()) {
      ReportError(SJIS("EXデータ【 ") + entryName + SJIS(" 】の取得に失敗しました"));
      continue;
    }
    // AddBinary lowers the key itself; its result is not needed, since a taken key just stays as
    // it was.
    m_folderReader->AddBinary(key, memory->GetData(), static_cast<size_t>(memory->GetSize()));
  }
}

IEXTreeReader* CEXDefinitionSet::AddText(const std::string& key, const std::string& text) {
  if (m_runtimeReader.IsNull() || !m_runtimeReader->AddText(key, text))
    return nullptr;
  // Looked up through the whole list, in which the run-time reader comes first.
  return m_list->GetNode(key.c_str());
}

IEXTreeReader* CEXDefinitionSet::GetTree(const std::string& key) { return m_list->GetNode(key.c_str()); }

}  // namespace sealengine
