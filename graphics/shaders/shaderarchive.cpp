// The shader archive reader.
#include "graphics/shaders/shaderarchive.h"

#include <cstring>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/nutria.h"
#include "graphics/shaders/slkformat.h"

namespace graphengine {

namespace {

// Deflate cannot pack better than about 1032 to 1, so a zlib entry claiming
// more than this many unpacked bytes per stored byte is damaged: its size is
// refused before any memory is reserved for it.
constexpr uint64_t kMaxUnpackRatio = 1032;
constexpr uint64_t kUnpackSlack = 64;
constexpr uint32_t kMaxBlockSize = 0x7FFFFFFF;  // the decompressor's sizes are int32

// The magic and the version at the start of `data`.
bool CheckHeader(const uint8_t* data, size_t size) {
  fileimage::CFileImageAnalyser reader(data, size);
  std::string magic;
  uint32_t version = 0;
  return reader.ReadCString(magic) && magic == slk::kMagic && reader.ReadUInt32(version) && version == slk::kVersion;
}

bool Fits(uint32_t offset, uint32_t count, uint64_t size) { return uint64_t{offset} + count <= size; }

}  // namespace

CShaderArchive::~CShaderArchive() { Clear(); }

void CShaderArchive::Clear() {
  m_image.clear();
  m_image.shrink_to_fit();
  m_path.clear();
  m_entries.clear();
  m_decompressor.Release();
  m_source = ESource::kNone;
}

// ---------------------------------------------------------------------------
// Loading

bool CShaderArchive::ReadFromFile(const std::string& name) {
  Clear();
  filesystem::CFile file;
  if (!file.OpenReadInCurrentDirectory(name))
    return false;
  uint8_t header[slk::kHeaderBytes];
  if (!file.Read(header, sizeof(header)) || !CheckHeader(header, sizeof(header)))
    return false;
  uint32_t tableSize = 0;
  if (!file.ReadU32(tableSize))
    return false;
  if (static_cast<int32_t>(tableSize) <= 0)
    return true;
  // The table must lie inside the file before memory is taken for it.
  if (!Fits(file.GetPosition(), tableSize, file.GetSize()))
    return false;
  std::vector<uint8_t> table(tableSize);
  if (!file.Read(table.data(), tableSize) || !ParseTable(table.data(), table.size())) {
    Clear();
    return false;
  }
  m_decompressor = nutria::CreateZlibDecompressor();
  if (m_decompressor.IsNull()) {
    Clear();
    return false;
  }
  m_source = ESource::kFile;
  m_path = name;
  return true;
}

bool CShaderArchive::ReadFromMemory(const std::vector<uint8_t>& bytes) {
  Clear();
  if (bytes.empty())
    return true;
  if (!CheckHeader(bytes.data(), bytes.size()))
    return false;
  fileimage::CFileImageAnalyser reader(bytes.data() + slk::kHeaderBytes, bytes.size() - slk::kHeaderBytes);
  uint32_t tableSize = 0;
  if (!reader.ReadUInt32(tableSize))
    return false;
  if (static_cast<int32_t>(tableSize) <= 0)
    return true;
  // Bounded by the end of the bytes, not by the table size.
  if (!ParseTable(reader.GetCursor(), reader.GetRemaining())) {
    Clear();
    return false;
  }
  m_decompressor = nutria::CreateZlibDecompressor();
  if (m_decompressor.IsNull()) {
    Clear();
    return false;
  }
  m_source = ESource::kMemory;
  m_image = bytes;
  return true;
}

bool CShaderArchive::ParseTable(const uint8_t* data, size_t size) {
  fileimage::CFileImageAnalyser reader(data, size);
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  if (count <= 0)
    return true;
  if (static_cast<uint64_t>(count) * slk::kEntryBytes > reader.GetRemaining())
    return false;
  for (int32_t i = 0; i < count; ++i) {
    SShaderArchiveEntry entry;
    uint32_t key = 0;
    if (!reader.ReadUInt32(entry.method) || !reader.ReadUInt32(entry.offset) || !reader.ReadUInt32(entry.storedSize) ||
        !reader.ReadUInt32(entry.size) || !reader.ReadUInt32(key))
      return false;
    m_entries[key] = entry;  // a later record replaces an earlier one
  }
  return true;
}

// ---------------------------------------------------------------------------
// Entries

bool CShaderArchive::ReadEntry(uint32_t key, std::vector<uint8_t>& out) {
  out.clear();
  const auto found = m_entries.find(key);
  if (found == m_entries.end())
    return false;
  const SShaderArchiveEntry& entry = found->second;
  if (entry.storedSize == 0 || entry.storedSize > kMaxBlockSize)
    return false;
  if (entry.method == slk::kMethodStored)
    return ReadStored(entry, out);
  if (entry.method != slk::kMethodZlib || entry.size == 0 || entry.size > kMaxBlockSize || m_decompressor.IsNull() ||
      entry.size > uint64_t{entry.storedSize} * kMaxUnpackRatio + kUnpackSlack)
    return false;
  std::vector<uint8_t> stored;
  if (!ReadStored(entry, stored))
    return false;
  out.resize(entry.size);
  if (!m_decompressor->Decompress(out.data(), static_cast<int32_t>(out.size()), stored.data(),
                                  static_cast<int32_t>(stored.size()))) {
    out.clear();
    return false;
  }
  return true;
}

// The stored bytes of an entry, from the file or the image.
bool CShaderArchive::ReadStored(const SShaderArchiveEntry& entry, std::vector<uint8_t>& out) const {
  switch (m_source) {
    case ESource::kFile: {
      filesystem::CFile file;  // closed again whatever the outcome
      if (m_path.empty() || !file.OpenReadInCurrentDirectory(m_path) ||
          !Fits(entry.offset, entry.storedSize, file.GetSize()) || !file.Seek(entry.offset))
        return false;
      out.resize(entry.storedSize);
      if (!file.Read(out.data(), entry.storedSize)) {
        out.clear();
        return false;
      }
      return true;
    }
    case ESource::kMemory:
      if (!Fits(entry.offset, entry.storedSize, m_image.size()))
        return false;
      out.assign(m_image.begin() + entry.offset, m_image.begin() + entry.offset + entry.storedSize);
      return true;
    case ESource::kNone:
      break;
  }
  return false;
}

}  // namespace graphengine
