/*
 * Serializes the entries collected by CAFAWriter into an archive image of version 2 or 3. An entry
 * table holding each name, its two numbers, its data offset and its size is packed into one zlib
 * stream by Pack. That stream is wrapped in a header for the chosen version, and every entry's
 * data follows in the order added. Table offsets count from the start of that data region, so
 * entry k's offset is the sum of the sizes of the entries before it. The padding, surplus and
 * claimed-count settings only change what the table and header claim or contain, never the entry
 * data.
 */
#include "tests/support/afawriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "media/archive/afaformat.h"
#include "platform/files.h"
#include "base/charmap.h"
#include "tests/support/charmapwriter.h"

namespace afawriter {

namespace {

constexpr char kBlockTag[4] = {'I', 'N', 'F', 'O'};

// Little-endian, so 0x11223344 appends the bytes 44 33 22 11.
void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Same little-endian layout as PutU32, but it overwrites four bytes already present, so `at + 4`
// must not exceed the buffer size.
void PutU32At(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutBytes(Bytes& out, const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + count);
}

// The table, then `zeros` zero bytes, as one zlib stream at the best level,
// made from small pieces.
Bytes Pack(const std::vector<uint8_t>& table, uint64_t zeros) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
    return {};
  Bytes out;
  std::vector<uint8_t> buffer(1 << 16);
  const std::vector<uint8_t> zeroPiece(1 << 20, 0);
  // Runs deflate over one input piece and drains the 64 KiB buffer into `out` after each call.
  // Without Z_FINISH it stops once all input is taken and the buffer was not filled, because a
  // full buffer may mean more output is pending. With Z_FINISH it loops until Z_STREAM_END, and
  // Z_STREAM_ERROR also ends the loop.
  auto feed = [&](const uint8_t* data, size_t size, int flush) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      const int status = deflate(&stream, flush);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
      if (status == Z_STREAM_END || status == Z_STREAM_ERROR)
        return;
      if (flush != Z_FINISH && stream.avail_in == 0 && stream.avail_out != 0)
        return;
    }
  };
  // With no padding the table alone finishes the stream, and an empty table still yields a valid
  // empty stream; otherwise only the last zero piece passes Z_FINISH.
  feed(table.data(), table.size(), zeros == 0 ? Z_FINISH : Z_NO_FLUSH);
  while (zeros > 0) {
    // Zeros go in at most 1 MiB at a time, so 2.5 MiB of padding is fed as pieces of 1 MiB, 1 MiB
    // and 0.5 MiB, the last one finishing the stream.
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(zeros, zeroPiece.size()));
    zeros -= piece;
    feed(zeroPiece.data(), piece, zeros == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  deflateEnd(&stream);
  return out;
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
    // Rounds the name length up to a multiple of four, so 9 becomes 12, and the three extra bytes
    // are written as zeros.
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
  const Bytes packed = Pack(table, m_padding);

  Bytes out;
  PutBytes(out, afafactory::kArchiveMagic, sizeof afafactory::kArchiveMagic);
  PutU32(out, afafactory::kV2HeaderSize);
  PutBytes(out, globals::ArchiveTag().data(), afafactory::kV2TagSize);
  PutU32(out, afafactory::kVersion2);
  PutU32(out, m_flag ? afafactory::kFlagSet : 0);
  // Remembers where the data-start field goes; it is written as 0 and patched once the packed
  // table's length is known.
  const size_t dataStartAt = out.size();
  PutU32(out, 0);
  PutBytes(out, kBlockTag, sizeof kBlockTag);
  PutU32(out, static_cast<uint32_t>(afafactory::kV2BlockHeadSize + packed.size()));
  // The unpacked length claims the real table plus the padding zeros plus the surplus, so a
  // nonzero surplus claims more than the stream inflates to.
  PutU32(out, static_cast<uint32_t>(table.size() + m_padding + m_surplus));
  PutU32(out, EntryCount());
  PutBytes(out, packed.data(), packed.size());
  // The data-start field receives the archive size at this point, which is exactly where
  // AppendData begins writing.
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
  const Bytes packed = Pack(table.GetBytes(), m_padding);

  fileimage::CFileImageBitMaker info;
  info.WriteInt32(static_cast<int32_t>(afafactory::kVersion3));
  info.WriteBit(m_flag);
  charmapwriter::WriteRandomWidthBytes(info, pool.Table());
  info.WriteInt32(static_cast<int32_t>(packed.size()));
  info.WriteInt32(static_cast<int32_t>(table.GetSize() + m_padding + m_surplus));
  for (const uint8_t byte : packed)
    info.WriteU8(byte);

  Bytes out;
  PutBytes(out, afafactory::kArchiveMagic, sizeof afafactory::kArchiveMagic);
  // Version 3 has no data-start field: the data follows the info block directly, after the magic
  // and this length.
  PutU32(out, static_cast<uint32_t>(info.GetSize()));
  PutBytes(out, info.GetData(), info.GetSize());
  AppendData(out);
  return out;
}

}  // namespace afawriter
