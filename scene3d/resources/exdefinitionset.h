// The 3D engine's EX definitions: one definition per folder of the 3D data,
// found by the folder's name.
//
// CSealEXReader is one EX reader over many EX files: each file is an entry
// under a key, the file's folder relative to the data folder in lower case
// (chara\hero for chara\hero\hero.txtex; "" for a file in the data folder
// itself).  A query path's part up to its first "." chooses the entry (letter
// case ignored) and the rest is asked of it: "chara\hero.offset" is "offset"
// of chara\hero.
//
// CEXDefinitionSet gathers the definitions from the data folder (debug mode),
// from compiled definitions in the 3D archive and from texts given at run
// time, answers through one reader list (run-time texts first), and is
// registered as "MainEXFile" number 1.
//
// Threads: scripts add entries on the main thread while loading workers look
// keys up; the entry map is guarded by a reader/writer lock and every query
// holds a reference to its entry while it runs.  Tree, table and array
// readers handed out belong to their entry: they stay valid until that
// entry is replaced (AddText of its key) or re-analysed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "exdata/exreader.h"

class IAFAFile;

namespace sealengine {

class CSealEXReader final : public common::SuicideRefCounter<IEXReader> {
public:
  // Without a folder: the run-time reader, filled by AddText only.
  CSealEXReader() = default;
  // The folder path ends with a backslash.
  explicit CSealEXReader(std::string folder) : m_folder(std::move(folder)) {}

  // Reads, for every folder below the data folder whose key is still free,
  // the first ".txtex" or ".txt" file of the listing that analyses.
  void LoadFolder();
  // Analyses EX source text into the entry of the key (added or replaced);
  // false when it does not analyse (an older entry stays).
  bool AddText(const std::string& key, const std::string& text);
  // Analyses a compiled EX image into a new entry; false, analysing
  // nothing, when the key has an entry already.
  bool AddBinary(const std::string& key, const uint8_t* data, size_t size);
  bool HasKey(const std::string& key) const;
  const std::string& GetFolder() const { return m_folder; }

  // IEXReader.  Reload re-analyses every entry (a failure is shown and makes
  // the answer false) and then reads the folders that appeared meanwhile.
  bool Reload() override;
  bool ListNodeNames(qeb43vm::IVMArray* array, const char* path) override;
  bool ListValueNames(qeb43vm::IVMArray* array, const char* path) override;

  // IEXTreeReader, routed by the path's first part.  The counts and names
  // describe the keys: every key is a node, there are no values.
  int GetType(const char* path) override;
  bool Exists(const char* path) override;
  int GetInt(const char* path, int defaultValue) override;
  float GetFloat(const char* path, float defaultValue) override;
  void GetString(IString* out, const char* path, const char* defaultText) override;
  int GetNodeCount() override;
  int GetValueCount() override { return 0; }
  bool GetNodeName(IString* out, int index) override;
  bool GetValueName(IString*, int) override { return false; }
  IEXTreeReader* GetNode(const char* path) override;
  IEXTableReader* GetTable(const char* path) override;
  IEXArrayReader* GetArray(const char* path) override;

private:
  struct SRoute {
    common::CInterfacePtr<IEXReader> entry;  // empty: no such key
    std::string rest;
    bool dotted = false;
  };
  SRoute Route(const char* path) const;
  common::CInterfacePtr<IEXReader> FindEntry(const std::string& key) const;

  const std::string m_folder;
  mutable std::shared_mutex m_lock;
  std::map<std::string, common::CInterfacePtr<IEXReader>> m_entries;  // lower-case keys
};

class CEXDefinitionSet {
public:
  // An empty folder means no folder (not debug mode): the list then holds
  // the folder reader alone, filled from the archive.
  CEXDefinitionSet(IAFAFile* archive, const std::string& folder);
  ~CEXDefinitionSet();
  CEXDefinitionSet(const CEXDefinitionSet&) = delete;
  CEXDefinitionSet& operator=(const CEXDefinitionSet&) = delete;

  // Adds the compiled definition K.ex of every folder K that the archive
  // marks with a ".txtex" or ".txt" entry and the folder reader lacks.
  // Main thread (it lists the archive).
  void ImportArchive(IAFAFile* archive);
  // The key's tree after the text joined the run-time reader; null when
  // the text does not analyse or there is no run-time reader.
  IEXTreeReader* AddText(const std::string& key, const std::string& text);
  // A resource's definition tree; null when none.
  IEXTreeReader* GetTree(const std::string& key);

  IEXReaderList* GetReaderList() const { return m_list.Get(); }
  CSealEXReader* GetFolderReader() const { return m_folderReader.Get(); }
  CSealEXReader* GetRuntimeReader() const { return m_runtimeReader.Get(); }

private:
  common::CInterfacePtr<IEXReaderList> m_list;
  common::CInterfacePtr<CSealEXReader> m_folderReader;
  common::CInterfacePtr<CSealEXReader> m_runtimeReader;
};

}  // namespace sealengine
