// The shader archive: a read-only table of programs stored under 32-bit
// keys, in the "SLK" format of slkformat.h.  The archive never interprets a
// key or a program; its owners do.
//
// Only the table is read when an archive is loaded.  A program is read (and
// unpacked) when it is asked for: again from the file for a file archive,
// from the archive's private copy for a memory archive.  A damaged program
// therefore fails in ReadEntry, never at load time.
//
// Invariant: the source is kNone exactly when nothing usable is loaded; a
// failed load leaves the archive empty.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "base/nutria.h"

namespace graphengine {

struct SShaderArchiveEntry {
  uint32_t method = 0;
  uint32_t offset = 0;
  uint32_t storedSize = 0;
  uint32_t size = 0;  // unpacked size of a zlib entry
};

class CShaderArchive {
public:
  enum class ESource { kNone = 0, kFile = 1, kMemory = 2 };

  CShaderArchive() = default;
  virtual ~CShaderArchive();
  CShaderArchive(const CShaderArchive&) = delete;
  CShaderArchive& operator=(const CShaderArchive&) = delete;

  // Loads the table of the file `name` in the game folder.  True also for an
  // archive that declares an empty table (it then stays empty).
  [[nodiscard]] bool ReadFromFile(const std::string& name);
  // Loads an archive held in memory and keeps a copy of it.  True also for no
  // bytes at all and for an empty table (nothing is kept).
  [[nodiscard]] bool ReadFromMemory(const std::vector<uint8_t>& bytes);
  // The program stored under `key`, unpacked; false (and `out` empty) when
  // the key is unknown or its entry cannot be read.
  [[nodiscard]] bool ReadEntry(uint32_t key, std::vector<uint8_t>& out);
  void Clear();

  ESource GetSource() const { return m_source; }
  size_t GetEntryCount() const { return m_entries.size(); }

private:
  bool ParseTable(const uint8_t* data, size_t size);
  bool ReadStored(const SShaderArchiveEntry& entry, std::vector<uint8_t>& out) const;

  ESource m_source = ESource::kNone;
  std::string m_path;
  std::vector<uint8_t> m_image;
  std::unordered_map<uint32_t, SShaderArchiveEntry> m_entries;
  common::CInterfacePtr<IDecompressor> m_decompressor;
};

}  // namespace graphengine
