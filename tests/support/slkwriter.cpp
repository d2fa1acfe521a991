/*
 * Lays out an SLK archive: the magic, version, table size and entry count, then one five-field
 * table row per entry, then each entry's stored bytes in the same order. Offsets are computed so
 * that each block follows the previous one after the table. Every computed header or row value can
 * be replaced by an optional override.
 */
#include "tests/support/slkwriter.h"

#include <utility>

#include "base/fileimage.h"
#include "base/nutria.h"

namespace slkwriter {

namespace slk = graphengine::slk;

namespace {

Bytes Compress(const Bytes& bytes) {
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  common::CInterfacePtr<IMemory> packed(compressor->Compress(bytes.data(), static_cast<int32_t>(bytes.size())),
                                        common::AdoptRef);
  return Bytes(packed->GetData(), packed->GetData() + packed->GetSize());
}

}  // namespace

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

SEntry Entry(uint32_t key, const std::string& program, uint32_t method) {
  SEntry entry;
  entry.key = key;
  entry.program = Text(program);
  entry.method = method;
  return entry;
}

SArchive Archive(std::vector<SEntry> entries) {
  SArchive archive;
  archive.entries = std::move(entries);
  return archive;
}

Bytes WriteEntries(std::vector<SEntry> entries) { return WriteArchive(Archive(std::move(entries))); }

Bytes WriteArchive(const SArchive& archive) {
  const uint32_t count = static_cast<uint32_t>(archive.entries.size());
  std::vector<Bytes> stored;
  for (const SEntry& entry : archive.entries)
    stored.push_back(entry.stored                       ? *entry.stored
                     : entry.method == slk::kMethodZlib ? Compress(entry.program)
                                                        : entry.program);

  fileimage::CFileImageMaker out;
  out.WriteCString(archive.magic);
  out.WriteInt32(static_cast<int32_t>(archive.version));
  // The default table size is 4 plus kEntryBytes per entry, so two entries give 4 + 2 ×
  // kEntryBytes.
  out.WriteInt32(static_cast<int32_t>(archive.tableSize.value_or(4 + slk::kEntryBytes * count)));
  out.WriteInt32(static_cast<int32_t>(archive.entryCount.value_or(count)));
  // The first stored block starts at kTableOffset plus the real table size, even when tableSize or
  // entryCount is overridden.
  uint32_t offset = slk::kTableOffset + 4 + slk::kEntryBytes * count;
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const SEntry& entry = archive.entries[i];
    out.WriteInt32(static_cast<int32_t>(entry.method));
    out.WriteInt32(static_cast<int32_t>(entry.offset.value_or(offset)));
    // The stored size defaults to the bytes actually stored, and the size defaults to the
    // program's length, even when stored replaces the bytes.
    out.WriteInt32(static_cast<int32_t>(entry.storedSize.value_or(static_cast<uint32_t>(stored[i].size()))));
    out.WriteInt32(static_cast<int32_t>(entry.size.value_or(static_cast<uint32_t>(entry.program.size()))));
    out.WriteInt32(static_cast<int32_t>(entry.key));
    // The offset advances by the real stored length, so an overridden offset or storedSize bends
    // only its own row.
    offset += static_cast<uint32_t>(stored[i].size());
  }
  for (const Bytes& bytes : stored)
    out.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
  return out.GetBytes();
}

}  // namespace slkwriter
