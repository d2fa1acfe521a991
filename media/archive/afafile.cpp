#include "media/archive/afafile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "base/sjis.h"
#include "media/archive/afaformat.h"
#include "media/archive/entrymemory.h"

namespace afafactory {

namespace {

// The in-memory name substitution: XOR with a pivot for every byte but 0
// and the pivot itself, so it is its own inverse and keeps 0 alone.
constexpr uint8_t kNamePivot = 0x9E;

// The information block's room for the pool beside the packed table: a
// count and 256 elements of up to 12 bits each, with room to spare.
constexpr uint64_t kMaxPoolBlockBytes = 4096;

constexpr uint8_t ScrambleByte(uint8_t byte) {
  return byte == 0 || byte == kNamePivot ? byte : static_cast<uint8_t>(byte ^ kNamePivot);
}

std::string Scramble(std::string text) {
  for (char& c : text)
    c = static_cast<char>(ScrambleByte(static_cast<uint8_t>(c)));
  return text;
}

// Per byte value: what the key form makes of a one-byte character ('/' to
// '\\', A-Z to a-z), plain and scrambled, and whether it leads a two-byte
// character.  Lookups run on every read, so the rules are tabled once.
struct SKeyTables {
  uint8_t plain[256];
  uint8_t scrambled[256];
  uint8_t scrambledSelf[256];  // second bytes of two-byte characters
  bool lead[256];

  SKeyTables() {
    for (int value = 0; value < 256; ++value) {
      auto c = static_cast<uint8_t>(value);
      lead[value] = common::IsSJISLeadByte(c);
      scrambledSelf[value] = ScrambleByte(c);
      if (c == '/')
        c = '\\';
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<uint8_t>(c - 'A' + 'a');
      plain[value] = c;
      scrambled[value] = ScrambleByte(c);
    }
  }
};

const SKeyTables& KeyTables() {
  static const SKeyTables tables;
  return tables;
}

// The key form of a name, in one pass and optionally scrambled: '/' to '\\',
// ASCII A-Z to lower case (second bytes of Shift-JIS characters untouched),
// and the extension (from the last '.' after the last backslash) removed.
std::string KeyForm(std::string_view name, bool scramble) {
  const SKeyTables& tables = KeyTables();
  const uint8_t* map = scramble ? tables.scrambled : tables.plain;
  std::string key(name.size(), '\0');
  size_t extension = std::string::npos;  // the last '.' after the last backslash
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<uint8_t>(name[i]);
    if (tables.lead[c]) {
      key[i] = static_cast<char>(scramble ? tables.scrambledSelf[c] : c);
      if (++i < name.size()) {
        const auto second = static_cast<uint8_t>(name[i]);
        key[i] = static_cast<char>(scramble ? tables.scrambledSelf[second] : second);
      }
      continue;
    }
    const uint8_t mapped = tables.plain[c];
    if (mapped == '\\')
      extension = std::string::npos;
    else if (mapped == '.')
      extension = i;
    key[i] = static_cast<char>(map[c]);
  }
  if (extension != std::string::npos)
    key.resize(extension);
  return key;
}

uint32_t U32At(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void Report(const std::string& format, const std::string& fileName) {
  DebugPrintLine(common::FormatString(format, fileName.c_str()));
}

bool Matches(const std::string& name, const std::string& key, bool containing, bool prefix) {
  if (name.size() < key.size())
    return false;
  if (containing)
    return name.find(key) != std::string::npos;
  if (prefix)
    return name.compare(0, key.size(), key) == 0;
  return name.compare(name.size() - key.size(), key.size(), key) == 0;
}

}  // namespace

std::string MakeArchiveFileName(const std::string& path) { return common::RemoveExtension(path) + kArchiveExtension; }

// ---------------------------------------------------------------------------
// Opening

bool CAFAFile::AddArchive(const std::string& path) {
  if (std::find(m_openedPaths.begin(), m_openedPaths.end(), path) != m_openedPaths.end())
    return true;
  if (!OpenArchiveFile(path))
    return false;
  m_openedPaths.push_back(path);
  return true;
}

bool CAFAFile::OpenArchiveFile(const std::string& path) {
  const std::string fileName = MakeArchiveFileName(path);
  std::shared_ptr<const CArchiveSource> source = OpenFileSource(filesystem::MakeCurrentDirectoryPath(fileName));
  if (!source) {
    Report(SJIS("AFAファイルのオープンに失敗しました。【%s】"), fileName);
    return false;
  }
  return AddSource(std::move(source), fileName);
}

bool CAFAFile::AddSource(std::shared_ptr<const CArchiveSource> source, const std::string& fileName) {
  if (!source)
    return false;
  std::unique_lock lock(m_lock);
  const auto index = static_cast<uint32_t>(m_sources.size());
  const size_t namesBefore = m_index.Size();
  m_sources.push_back(source);
  const EParse result = Parse(*source, index);
  // A file that gave no entry is closed again; one that gave some before
  // failing stays open for them.
  if (result != EParse::kOk && m_index.Size() == namesBefore)
    m_sources.pop_back();
  switch (result) {
    case EParse::kOk:
      return true;
    case EParse::kVersion:
      Report(SJIS("AFAファイルのバージョン確認に失敗しました【%s】"), fileName);
      return false;
    case EParse::kHeader:
      Report(SJIS("AFAファイルのヘッダ解析に失敗しました。【%s】"), fileName);
      return false;
    case EParse::kInfo:
      Report(SJIS("AFAファイルのファイルインフォ解析に失敗しました。【%s】"), fileName);
      return false;
  }
  return false;
}

CAFAFile::EParse CAFAFile::Parse(const CArchiveSource& source, uint32_t sourceIndex) {
  uint8_t preamble[kPreambleSize];
  if (!source.ReadAt(0, preamble, sizeof preamble))
    return EParse::kVersion;
  if (U32At(preamble + kVersionFieldOffset) == kVersion3)
    return ParseVersion3(source, sourceIndex);
  const std::string& tag = globals::ArchiveTag();
  if (tag.size() != kV2TagSize || std::memcmp(preamble + kV2TagOffset, tag.data(), kV2TagSize) != 0 ||
      U32At(preamble + kV2VersionOffset) != kVersion2)
    return EParse::kVersion;
  return ParseVersion2(source, sourceIndex);
}

CAFAFile::EParse CAFAFile::ParseVersion2(const CArchiveSource& source, uint32_t sourceIndex) {
  uint8_t head[kV2TableOffset];
  if (!source.ReadAt(0, head, sizeof head))
    return EParse::kHeader;
  m_flag = U32At(head + kV2FlagOffset) == kFlagSet;
  const uint64_t dataStart = U32At(head + kV2DataStartOffset);
  const uint32_t blockSize = U32At(head + kV2HeaderSize + 4);
  const uint32_t unpackedSize = U32At(head + kV2HeaderSize + 8);
  const uint32_t count = U32At(head + kV2HeaderSize + 12);
  if (blockSize < kV2BlockHeadSize)
    return EParse::kHeader;
  // The table may hold what its entries can use, and its stream no more
  // than such a table packs to: anything beyond is refused before it is
  // read or inflated.
  const uint64_t limit = std::min(kMaxTableBytes, uint64_t{count} * kV2MaxEntryBytes);
  const uint64_t packedSize = blockSize - kV2BlockHeadSize;
  if (packedSize > MaxPackedBytes(limit) || !source.Holds(kV2TableOffset, packedSize))
    return EParse::kHeader;
  std::vector<uint8_t> packed(static_cast<size_t>(packedSize));
  std::vector<uint8_t> table;
  if (!source.ReadAt(kV2TableOffset, packed.data(), packed.size()) ||
      !InflateTable(packed.data(), packed.size(), unpackedSize, limit, table))
    return EParse::kHeader;
  return ParseVersion2Table(table, count, dataStart, sourceIndex) ? EParse::kOk : EParse::kInfo;
}

bool CAFAFile::ParseVersion2Table(const std::vector<uint8_t>& table, uint32_t count, uint64_t dataStart,
                                  uint32_t sourceIndex) {
  const size_t length = table.size();
  size_t position = 0;
  // A length field with fewer than 4 bytes left reads as 0 in place.
  const auto readLength = [&]() -> uint32_t {
    if (length - position < 4)
      return 0;
    const uint32_t value = U32At(table.data() + position);
    position += 4;
    return value;
  };
  // Every entry takes at least 24 bytes, so the loop ends with the table.
  for (uint32_t i = 0; i < count; ++i) {
    if (position >= length)
      return false;
    const uint32_t nameLength = readLength();
    const uint32_t paddedLength = readLength();
    if (nameLength > paddedLength || uint64_t(paddedLength) + kV2EntryTrailerSize > length - position)
      return false;
    const std::string_view name(reinterpret_cast<const char*>(table.data() + position), nameLength);
    position += paddedLength;
    const uint8_t* trailer = table.data() + position;
    position += kV2EntryTrailerSize;
    SEntryRecord entry;
    entry.a = U32At(trailer);
    entry.b = U32At(trailer + 4);
    entry.offset = dataStart + U32At(trailer + 8);
    entry.size = U32At(trailer + 12);
    entry.source = sourceIndex;
    AddEntry(name, entry);
  }
  return true;
}

CAFAFile::EParse CAFAFile::ParseVersion3(const CArchiveSource& source, uint32_t sourceIndex) {
  uint8_t head[kV3HeaderSize];
  if (!source.ReadAt(0, head, sizeof head))
    return EParse::kInfo;
  const auto infoLength = static_cast<int32_t>(U32At(head + 4));
  // The block holds the pool (at most one byte of each value) and the
  // packed table: one larger than the largest table packs to is refused
  // before it is read.
  if (infoLength <= 0 || uint64_t(infoLength) > MaxPackedBytes(kMaxTableBytes) + kMaxPoolBlockBytes ||
      !source.Holds(kV3HeaderSize, static_cast<uint64_t>(infoLength)))
    return EParse::kInfo;
  std::vector<uint8_t> info(static_cast<size_t>(infoLength));
  if (!source.ReadAt(kV3HeaderSize, info.data(), info.size()))
    return EParse::kInfo;

  fileimage::CFileImageBitAnalyser reader(info.data(), info.size());
  uint32_t version = 0;
  bool flag = false;
  CCharMap pool;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  if (!reader.ReadUInt32(version) || version != kVersion3 || !reader.ReadBool(flag) ||
      !advengine::ReadRandomWidthIntVector(reader, pool.Table()) || !reader.ReadUInt32(packedSize) ||
      !reader.ReadUInt32(unpackedSize))
    return EParse::kInfo;
  m_flag = flag;
  // The packed table must lie inside the information block.
  const auto left = static_cast<uint64_t>(reader.GetEnd() - reader.GetCursor());
  if (packedSize > left)
    return EParse::kInfo;
  // The stream starts at any bit: its bytes are taken out of the block.
  std::vector<uint8_t> packed(packedSize);
  if (!reader.ReadBytes(packed.data(), static_cast<int>(packedSize)))
    return EParse::kInfo;
  // The entry count leads the table: the table may hold what that many
  // entries can use.
  std::vector<uint8_t> table;
  if (!InflateHead(packed.data(), packed.size(), kV3TableHeadBytes, table))
    return EParse::kInfo;
  uint32_t count = 0;
  fileimage::CFileImageBitAnalyser tableHead(table.data(), table.size());
  if (!tableHead.SkipBits(kV3TableLeadBits) || !tableHead.ReadUInt32(count))
    return EParse::kInfo;
  const uint64_t limit = std::min(kMaxTableBytes, kV3TableHeadBytes + (uint64_t{count} * kV3MaxEntryBits + 7) / 8);
  if (!InflateTable(packed.data(), packed.size(), unpackedSize, limit, table))
    return EParse::kInfo;
  const uint64_t dataStart = kV3HeaderSize + static_cast<uint64_t>(infoLength);
  return ParseVersion3Table(table, pool, dataStart, sourceIndex) ? EParse::kOk : EParse::kInfo;
}

bool CAFAFile::ParseVersion3Table(const std::vector<uint8_t>& table, const CCharMap& pool, uint64_t dataStart,
                                  uint32_t sourceIndex) {
  fileimage::CFileImageBitAnalyser reader(table.data(), table.size());
  uint32_t count = 0;
  if (!reader.SkipBits(kV3TableLeadBits) || !reader.ReadUInt32(count))
    return false;
  std::vector<int32_t> codes;
  // Every entry takes at least 162 bits, so the loop ends with the table.
  for (uint32_t i = 0; i < count; ++i) {
    SEntryRecord entry;
    uint32_t offset = 0;
    if (!reader.SkipBits(kV3EntryLeadBits) || !advengine::ReadRandomWidthInts(reader, codes) ||
        !reader.ReadUInt32(entry.a) || !reader.ReadUInt32(entry.b) || !reader.ReadUInt32(offset) ||
        !reader.ReadUInt32(entry.size))
      return false;
    entry.offset = dataStart + offset;
    entry.source = sourceIndex;
    AddEntry(advengine::AssembleMaskedString(pool, codes), entry);
  }
  return true;
}

void CAFAFile::AddEntry(std::string_view name, const SEntryRecord& record) {
  m_index.Insert(KeyForm(name, true), record);
}

// ---------------------------------------------------------------------------
// Lookups and reads

bool CAFAFile::Exists(const char* name) {
  const std::string key = KeyForm(name ? name : "", true);
  std::shared_lock lock(m_lock);
  return m_index.Find(key) != nullptr;
}

IMemory* CAFAFile::Read(const char* name, uint32_t maximum) {
  const std::string key = KeyForm(name ? name : "", true);
  const CArchiveSource* source = nullptr;
  uint64_t offset = 0;
  uint32_t count = 0;
  {
    std::shared_lock lock(m_lock);
    const CEntryIndex::SItem* found = m_index.Find(key);
    if (!found)
      return nullptr;
    const SEntryRecord& entry = found->record;
    // The source object outlives the lock: sources named by records stay.
    source = m_sources[entry.source].get();
    offset = entry.offset;
    count = maximum == 0 ? entry.size : std::min(entry.size, maximum);
  }
  if (count > static_cast<uint32_t>(INT32_MAX) || !source->Holds(offset, count))
    return nullptr;
  CEntryMemory* memory = CEntryMemory::Create(count);
  if (!source->ReadAt(offset, memory->GetData(), count)) {
    memory->Release();
    return nullptr;
  }
  return memory;
}

int32_t CAFAFile::GetEntryCount() {
  std::shared_lock lock(m_lock);
  return static_cast<int32_t>(std::min<size_t>(m_index.Size(), INT32_MAX));
}

void CAFAFile::GetEntryName(IString* out, int32_t index) {
  if (!out)
    return;
  std::shared_lock lock(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_index.Size()) {
    out->Set("");
    return;
  }
  out->Set(Scramble(m_index.Items()[static_cast<size_t>(index)].key).c_str());
}

// ---------------------------------------------------------------------------
// Searches

int32_t CAFAFile::Find(const char* key, EMatch match) {
  m_results.clear();
  const std::string wanted = KeyForm(key ? key : "", true);
  std::shared_lock lock(m_lock);
  for (const CEntryIndex::SItem& item : m_index.Items()) {
    if (Matches(item.key, wanted, match == EMatch::kContaining, match == EMatch::kPrefix))
      m_results.push_back(item.key);
  }
  return static_cast<int32_t>(std::min<size_t>(m_results.size(), INT32_MAX));
}

void CAFAFile::GetResultName(IString* out, int32_t index) {
  if (!out)
    return;
  if (index < 0 || static_cast<size_t>(index) >= m_results.size()) {
    out->Set("");
    return;
  }
  out->Set(Scramble(m_results[static_cast<size_t>(index)]).c_str());
}

}  // namespace afafactory
