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

namespace afafactory {

namespace {

// The in-memory name substitution: XOR with a pivot for every byte but 0
// and the pivot itself, so it is its own inverse and keeps 0 alone.
constexpr uint8_t kNamePivot = 0x9E;

std::string Scramble(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte != 0 && byte != kNamePivot)
      c = static_cast<char>(byte ^ kNamePivot);
  }
  return text;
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

std::string MakeKeyName(std::string_view name) {
  std::string key(name);
  for (size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<uint8_t>(key[i]);
    if (common::IsSJISLeadByte(c)) {
      ++i;  // the second byte belongs to the character
    } else if (c == '/') {
      key[i] = '\\';
    } else if (c >= 'A' && c <= 'Z') {
      key[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return common::RemoveExtension(key);
}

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
  const size_t namesBefore = m_names.size();
  m_sources.push_back(source);
  const EParse result = Parse(*source, index);
  // A file that gave no entry is closed again; one that gave some before
  // failing stays open for them.
  if (result != EParse::kOk && m_names.size() == namesBefore)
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
  const uint64_t packedSize = blockSize - kV2BlockHeadSize;
  if (!source.Holds(kV2TableOffset, packedSize))
    return EParse::kHeader;
  std::vector<uint8_t> packed(static_cast<size_t>(packedSize));
  std::vector<uint8_t> table;
  if (!source.ReadAt(kV2TableOffset, packed.data(), packed.size()) || !InflateExact(packed, unpackedSize, table))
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
    SEntry entry;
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
  if (infoLength <= 0 || !source.Holds(kV3HeaderSize, static_cast<uint64_t>(infoLength)))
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
  std::vector<uint8_t> packed(packedSize);
  std::vector<uint8_t> table;
  if (!reader.ReadBytes(packed.data(), static_cast<int>(packedSize)) || !InflateExact(packed, unpackedSize, table))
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
    SEntry entry;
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

void CAFAFile::AddEntry(std::string_view name, const SEntry& entry) {
  std::string key = Scramble(MakeKeyName(name));
  if (m_entries.try_emplace(key, entry).second)
    m_names.push_back(std::move(key));
}

// ---------------------------------------------------------------------------
// Lookups and reads

bool CAFAFile::Exists(const char* name) {
  const std::string key = Scramble(MakeKeyName(name ? name : ""));
  std::shared_lock lock(m_lock);
  return m_entries.find(key) != m_entries.end();
}

IMemory* CAFAFile::Read(const char* name, uint32_t maximum) {
  const std::string key = Scramble(MakeKeyName(name ? name : ""));
  std::shared_ptr<const CArchiveSource> source;
  uint64_t offset = 0;
  uint32_t count = 0;
  {
    std::shared_lock lock(m_lock);
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
      return nullptr;
    const SEntry& entry = found->second;
    source = m_sources[entry.source];
    offset = entry.offset;
    count = maximum == 0 ? entry.size : std::min(entry.size, maximum);
  }
  if (count > static_cast<uint32_t>(INT32_MAX) || !source->Holds(offset, count))
    return nullptr;
  IMemory* memory = common::CreateMemory();
  if (!memory->Allocate(static_cast<int32_t>(count)) || !source->ReadAt(offset, memory->GetData(), count)) {
    memory->Release();
    return nullptr;
  }
  return memory;
}

int32_t CAFAFile::GetEntryCount() {
  std::shared_lock lock(m_lock);
  return static_cast<int32_t>(std::min<size_t>(m_names.size(), INT32_MAX));
}

void CAFAFile::GetEntryName(IString* out, int32_t index) {
  if (!out)
    return;
  std::shared_lock lock(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_names.size()) {
    out->Set("");
    return;
  }
  out->Set(Scramble(m_names[static_cast<size_t>(index)]).c_str());
}

// ---------------------------------------------------------------------------
// Searches

int32_t CAFAFile::Find(const char* key, EMatch match) {
  m_results.clear();
  const std::string wanted = Scramble(MakeKeyName(key ? key : ""));
  std::shared_lock lock(m_lock);
  for (const std::string& name : m_names) {
    if (Matches(name, wanted, match == EMatch::kContaining, match == EMatch::kPrefix))
      m_results.push_back(name);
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
