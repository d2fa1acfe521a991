#include "tests/support/afawriter.h"

#include <cstring>

#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "base/nutria.h"
#include "media/archive/afaformat.h"
#include "platform/files.h"
#include "scriptlibs/scenario/charmap.h"
#include "tests/support/charmapwriter.h"

namespace afawriter {

namespace {

constexpr char kBlockTag[4] = {'I', 'N', 'F', 'O'};

void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU32At(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutBytes(Bytes& out, const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + count);
}

Bytes Pack(const std::vector<uint8_t>& table) {
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(2);
  common::CInterfacePtr<IMemory> packed =
      common::AdoptInterface(compressor->Compress(table.data(), static_cast<int32_t>(table.size())));
  if (packed.IsNull())
    return {};
  const uint8_t* data = packed->GetData();
  return Bytes(data, data + packed->GetSize());
}

}  // namespace

CAFAWriter& CAFAWriter::Add(const std::string& name, const Bytes& data, uint32_t a, uint32_t b) {
  m_entries.push_back({name, data, a, b});
  return *this;
}

Bytes CAFAWriter::Build() const { return m_version == 3 ? BuildVersion3() : BuildVersion2(); }

bool CAFAWriter::WriteFile(const std::string& hostPath) const {
  const Bytes bytes = Build();
  return platform::WriteWholeFile(hostPath, bytes.data(), bytes.size());
}

void CAFAWriter::AppendData(Bytes& out) const {
  for (const SEntry& entry : m_entries)
    PutBytes(out, entry.data.data(), entry.data.size());
}

Bytes CAFAWriter::BuildVersion2() const {
  Bytes table;
  uint32_t offset = 0;
  for (const SEntry& entry : m_entries) {
    const auto length = static_cast<uint32_t>(entry.name.size());
    const uint32_t padded = (length + 3) & ~3u;
    PutU32(table, length);
    PutU32(table, padded);
    PutBytes(table, entry.name.data(), length);
    table.resize(table.size() + (padded - length), 0);
    PutU32(table, entry.a);
    PutU32(table, entry.b);
    PutU32(table, offset);
    PutU32(table, static_cast<uint32_t>(entry.data.size()));
    offset += static_cast<uint32_t>(entry.data.size());
  }
  const Bytes packed = Pack(table);

  Bytes out;
  PutBytes(out, afafactory::kArchiveMagic, sizeof afafactory::kArchiveMagic);
  PutU32(out, afafactory::kV2HeaderSize);
  PutBytes(out, globals::ArchiveTag().data(), afafactory::kV2TagSize);
  PutU32(out, afafactory::kVersion2);
  PutU32(out, m_flag ? afafactory::kFlagSet : 0);
  const size_t dataStartAt = out.size();
  PutU32(out, 0);
  PutBytes(out, kBlockTag, sizeof kBlockTag);
  PutU32(out, static_cast<uint32_t>(afafactory::kV2BlockHeadSize + packed.size()));
  PutU32(out, static_cast<uint32_t>(table.size()));
  PutU32(out, EntryCount());
  PutBytes(out, packed.data(), packed.size());
  PutU32At(out, dataStartAt, static_cast<uint32_t>(out.size()));
  AppendData(out);
  return out;
}

Bytes CAFAWriter::BuildVersion3() const {
  advengine::CCharMap pool;
  std::vector<std::vector<int32_t>> names;
  for (const SEntry& entry : m_entries)
    names.push_back(pool.Encode(entry.name, true));

  fileimage::CFileImageBitMaker table;
  table.WriteBits(0, afafactory::kV3TableLeadBits);
  table.WriteInt32(static_cast<int32_t>(EntryCount()));
  uint32_t offset = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    table.WriteBits(0, afafactory::kV3EntryLeadBits);
    advengine::WriteRandomWidthInts(table, names[i]);
    table.WriteInt32(static_cast<int32_t>(m_entries[i].a));
    table.WriteInt32(static_cast<int32_t>(m_entries[i].b));
    table.WriteInt32(static_cast<int32_t>(offset));
    table.WriteInt32(static_cast<int32_t>(m_entries[i].data.size()));
    offset += static_cast<uint32_t>(m_entries[i].data.size());
  }
  const Bytes packed = Pack(table.GetBytes());

  fileimage::CFileImageBitMaker info;
  info.WriteInt32(static_cast<int32_t>(afafactory::kVersion3));
  info.WriteBit(m_flag);
  charmapwriter::WriteRandomWidthBytes(info, pool.Table());
  info.WriteInt32(static_cast<int32_t>(packed.size()));
  info.WriteInt32(static_cast<int32_t>(table.GetSize()));
  for (const uint8_t byte : packed)
    info.WriteU8(byte);

  Bytes out;
  PutBytes(out, afafactory::kArchiveMagic, sizeof afafactory::kArchiveMagic);
  PutU32(out, static_cast<uint32_t>(info.GetSize()));
  PutBytes(out, info.GetData(), info.GetSize());
  AppendData(out);
  return out;
}

}  // namespace afawriter
