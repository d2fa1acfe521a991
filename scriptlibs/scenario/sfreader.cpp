// Reading a compiled scenario entry (sfformat.h) into a function.
#include <zlib.h>

#include "base/fileimage.h"
#include "scriptlibs/scenario/functionsyntax.h"
#include "scriptlibs/scenario/sfformat.h"

namespace advengine {

namespace {

// Inflates one zlib stream that must give exactly `size` bytes.  The buffer
// has one byte more, so a stream that would give more is caught by its
// length rather than mistaken for one that stopped for room.
bool InflateExactly(const uint8_t* packed, size_t packedSize, size_t size, std::vector<uint8_t>& out) {
  out.assign(size + 1, 0);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return false;
  stream.next_in = const_cast<Bytef*>(packed);
  stream.avail_in = static_cast<uInt>(packedSize);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  out.resize(size);
  return result == Z_STREAM_END && produced == size;
}

}  // namespace

bool CFunctionSyntax::LoadCompiled(const uint8_t* data, size_t size) {
  Clear();
  fileimage::CFileImageBitAnalyser header(data, size);
  std::string tag;
  int32_t version = 0;
  int32_t packedSize = 0;
  int32_t unpackedSize = 0;
  if (!header.ReadTag(tag) || tag != sf::kTag || !header.ReadInt32(version) || version != sf::kVersion ||
      !header.ReadInt32(packedSize) || !header.ReadInt32(unpackedSize))
    return false;
  const auto remaining = static_cast<size_t>(header.GetEnd() - header.GetCursor());
  if (packedSize < 0 || unpackedSize < 0 || static_cast<size_t>(packedSize) > remaining)
    return false;
  if (unpackedSize > int64_t{packedSize} * sf::kMaxInflateRatio + sf::kInflateSlack)
    return false;
  // A stream that gives fewer or more bytes than the header says is damaged,
  // not an empty function.
  std::vector<uint8_t> body;
  if (!InflateExactly(header.GetCursor(), static_cast<size_t>(packedSize), static_cast<size_t>(unpackedSize), body))
    return false;

  fileimage::CFileImageBitAnalyser reader(body.data(), body.size());
  int32_t defineCount = 0;
  if (!reader.SkipBits(sf::kReservedHeadBits) || !ReadBitField(reader, sf::kDefineCountBits, defineCount))
    return false;
  for (int32_t i = 0; i < defineCount; ++i) {
    Codes key;
    Codes value;
    if (!reader.SkipBits(sf::kReservedDefineBits) || !ReadRandomWidthInts(reader, key) ||
        !ReadRandomWidthInts(reader, value))
      return false;
    m_defines.emplace(std::move(key), std::move(value));  // the first value of a key stays
  }
  int32_t lineCount = 0;
  if (!ReadRandomWidthIntVector(reader, m_charMap.Table()) || !reader.ReadInt32(lineCount))
    return false;
  // Lines are made one at a time as the data holds them; the count alone
  // reserves nothing.
  for (int32_t i = 0; i < lineCount; ++i) {
    int32_t kind = 0;
    if (!reader.SkipBits(sf::kReservedLineBits) || !ReadBitField(reader, sf::kLineKindBits, kind))
      return false;
    common::CInterfacePtr<ILineSyntax> line = MakeLine(kind);
    if (!line || !line->Load(reader))
      return false;
    m_lines.push_back(std::move(line));
  }
  m_analysed = true;
  return true;
}

}  // namespace advengine
