// CAFAFile: the reader behind IAFAFile (interfaces/iafafile.h).
//
// One reader holds the entries of every archive file added to it.  Each file
// is opened once and stays open for the reader's life; entries are read from
// it by position, so a read costs one lookup and one positioned read.
//
// Invariants:
//   - the entry index holds each key once, in the order first read, and the
//     first record of a key wins; its order is the name list;
//   - keys in the index and the result list are held through a self-inverse
//     byte substitution that keeps 0 and maps nothing else to 0 (callers
//     only ever see plain key forms);
//   - a record names its archive by index into the source list; a source
//     stays for the reader's life once a record names it.
// The index and the sources are guarded by a reader/writer lock (reads
// shared, adding archives exclusive); the result list and the opened-path
// list belong to the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/interface.h"
#include "interfaces/iafafile.h"
#include "media/archive/archivesource.h"
#include "media/archive/entryindex.h"
#include "base/charmap.h"

namespace afafactory {

// The archive reader's character pool has the scenario character map's form.
using CCharMap = advengine::CCharMap;

// The archive file name of a path: its extension replaced by ".afa".
std::string MakeArchiveFileName(const std::string& path);

class CAFAFile final : public common::SuicideRefCounter<IAFAFile> {
public:
  CAFAFile() = default;

  // Adds an archive (path relative to the game folder, extension replaced by
  // ".afa").  A path text already added answers true without reading again.
  bool AddArchive(const std::string& path);
  // Opens and parses one archive file; failures are written to the debug
  // output and answer false.  Entries read before a failure stay.
  bool OpenArchiveFile(const std::string& path);
  // Parses an archive held by a source; `fileName` names it in messages.
  bool AddSource(std::shared_ptr<const CArchiveSource> source, const std::string& fileName);

  IMemory* Read(const char* name, uint32_t maximum) override;
  IMemory* ReadAll(const char* name) override { return Read(name, 0); }
  bool Exists(const char* name) override;
  int32_t GetEntryCount() override;
  void GetEntryName(IString* out, int32_t index) override;
  int32_t FindContaining(const char* key) override { return Find(key, EMatch::kContaining); }
  int32_t FindPrefix(const char* key) override { return Find(key, EMatch::kPrefix); }
  int32_t FindSuffix(const char* key) override { return Find(key, EMatch::kSuffix); }
  int32_t GetResultCount() override { return static_cast<int32_t>(m_results.size()); }
  void GetResultName(IString* out, int32_t index) override;

  // The flag of the last archive read (no operation uses it).
  bool GetFlag() const { return m_flag; }

private:
  enum class EMatch { kContaining, kPrefix, kSuffix };
  enum class EParse { kOk, kVersion, kHeader, kInfo };

  EParse Parse(const CArchiveSource& source, uint32_t sourceIndex);
  EParse ParseVersion2(const CArchiveSource& source, uint32_t sourceIndex);
  EParse ParseVersion3(const CArchiveSource& source, uint32_t sourceIndex);
  bool ParseVersion2Table(const std::vector<uint8_t>& table, uint32_t count, uint64_t dataStart, uint32_t sourceIndex);
  bool ParseVersion3Table(const std::vector<uint8_t>& table, const CCharMap& pool, uint64_t dataStart,
                          uint32_t sourceIndex);
  void AddEntry(std::string_view name, const SEntryRecord& record);
  int32_t Find(const char* key, EMatch match);

  mutable std::shared_mutex m_lock;
  bool m_flag = true;
  CEntryIndex m_index;
  std::vector<std::shared_ptr<const CArchiveSource>> m_sources;
  std::vector<std::string> m_openedPaths;
  std::vector<std::string> m_results;
};

}  // namespace afafactory
