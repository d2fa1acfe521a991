/*
 * Turns text into positions in a masked byte table and back, and reads or writes the counted
 * streams that carry such tables and code lists. ReadStream serves both readers: it reads the
 * count, then for each element a CRandomWidthFiller skip and the element's bytes.
 * WriteRandomWidthInts mirrors it, so both sides must seed the filler with the same count and draw
 * from it in the same order.
 */
#include "base/charmap.h"

#include <algorithm>

#include "base/fileimage.h"

namespace advengine {

namespace {

// Bits left in the reader: bounds what a stream's count may reserve.
uint64_t RemainingBits(const fileimage::CFileImageBitAnalyser& reader) {
  // Whole bytes left times eight, less the bits already used of the current byte: 3 bytes left at
  // bit offset 5 give 19 bits.
  return static_cast<uint64_t>(reader.GetEnd() - reader.GetCursor()) * 8 - static_cast<uint64_t>(reader.GetBitOffset());
}

// Reads one counted stream whose elements are `elementBytes` little-endian
// bytes each.
template <class T>
bool ReadStream(fileimage::CFileImageBitAnalyser& reader, int elementBytes, std::vector<T>& out) {
  out.clear();
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  if (count < 1)
    return true;
  // Every element takes at least one filler bit and its own bits, so the
  // data bounds how many can be there.
  const uint64_t fits = RemainingBits(reader) / static_cast<uint64_t>(1 + 8 * elementBytes);
  out.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), fits)));
  CRandomWidthFiller filler(count);
  for (int32_t i = 0; i < count; ++i) {
    if (!filler.Skip(reader))
      return false;
    uint32_t value = 0;
    for (int b = 0; b < elementBytes; ++b) {
      uint8_t byte = 0;
      if (!reader.ReadU8(byte))
        return false;
      // Byte b is shifted 8*b bits up, so bytes 5 then 1 make 261.
      value |= static_cast<uint32_t>(byte) << (8 * b);
    }
    out.push_back(static_cast<T>(value));
  }
  return true;
}

}  // namespace

std::vector<int32_t> CCharMap::Encode(std::string_view text, bool mayAdd) {
  std::vector<int32_t> codes;
  codes.reserve(text.size());
  for (const char c : text) {
    const auto masked = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ kCharMapMask);
    // A linear search where the code is the masked byte's position: "aa" encoded into an empty
    // table with mayAdd gives codes {0, 0}.
    const auto found = std::find(m_table.begin(), m_table.end(), masked);
    if (found != m_table.end()) {
      codes.push_back(static_cast<int32_t>(found - m_table.begin()));
    } else if (mayAdd) {
      codes.push_back(static_cast<int32_t>(m_table.size()));
      m_table.push_back(masked);
    }
  }
  return codes;
}

std::string AssembleMaskedString(const CCharMap& map, const std::vector<int32_t>& codes) {
  const std::vector<uint8_t>& table = map.Table();
  std::string text;
  text.reserve(codes.size());
  for (const int32_t code : codes) {
    if (code < 0 || static_cast<size_t>(code) >= table.size())
      continue;
    text += static_cast<char>(table[static_cast<size_t>(code)] ^ kCharMapMask);
  }
  return text;
}

bool CRandomWidthFiller::Skip(fileimage::CFileImageBitAnalyser& reader) {
  // Drawing two words per element, as Write does, keeps the reader's and the writer's generators
  // in step; the width is 1 to 4 bits.
  const uint32_t width = m_rand.NextWord() % 4 + 1;
  m_rand.NextWord();  // the filler's bits: only the writer uses them
  return reader.SkipBits(static_cast<int>(width));
}

void CRandomWidthFiller::Write(fileimage::CFileImageBitMaker& writer) {
  const uint32_t width = m_rand.NextWord() % 4 + 1;
  const uint32_t bits = m_rand.NextWord();
  writer.WriteBits(static_cast<int>(bits & ((1u << width) - 1)), static_cast<int>(width));
}

bool ReadRandomWidthInts(fileimage::CFileImageBitAnalyser& reader, std::vector<int32_t>& codes) {
  return ReadStream(reader, 2, codes);
}

bool ReadRandomWidthIntVector(fileimage::CFileImageBitAnalyser& reader, std::vector<uint8_t>& table) {
  return ReadStream(reader, 1, table);
}

void WriteRandomWidthInts(fileimage::CFileImageBitMaker& writer, const std::vector<int32_t>& codes) {
  const auto count = static_cast<int32_t>(codes.size());
  writer.WriteInt32(count);
  CRandomWidthFiller filler(count);
  for (const int32_t code : codes) {
    filler.Write(writer);
    writer.WriteU16(code & 0xFFFF);
  }
}

}  // namespace advengine
