/*
 * Writes and reads the engine's byte and bit streams. The makers append little-endian bytes to a
 * vector. The analysers move a cursor toward the end and check the remaining length before every
 * read, so a failed read moves nothing. The bit maker writes into the byte vector of its inner
 * CFileImageMaker, ORing part-filled values into the last byte and counting its used bits in
 * m_bitCount. The bit analyser keeps a bit offset and assembles unaligned bytes with TakeByte,
 * then decodes integers with the same DecodeInt32 as the byte reader.
 */
#include "base/fileimage.h"

#include <bit>
#include <cstring>

namespace fileimage {

namespace {

// Built from single bytes, so host byte order and alignment play no part; the cast gives two's
// complement, so FF FF FF FF decodes to -1.
int32_t DecodeInt32(const uint8_t* p) {
  const uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(value);
}

// std::rotl on a uint8_t rotates within its 8 bits; RotatedStringShift gives 1..7.
uint8_t RotateLeft(uint8_t value, int shift) { return std::rotl(value, shift); }

}  // namespace

// ===========================================================================
// CFileImageMaker
// ===========================================================================

void CFileImageMaker::WriteU16(int value) {
  // The cast keeps the low 16 bits of negative values too: -2 is written FE FF.
  const auto bits = static_cast<uint32_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)};
  m_data.insert(m_data.end(), bytes, bytes + 2);
}

void CFileImageMaker::WriteString(std::string_view text) { m_data.insert(m_data.end(), text.begin(), text.end()); }

void CFileImageMaker::WriteCString(std::string_view text) {
  WriteString(text);
  m_data.push_back(0);
}

void CFileImageMaker::WriteBytes(const void* data, int count) {
  if (!data || count <= 0)
    return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), bytes, bytes + count);
}

void CFileImageMaker::WriteRotatedString(std::string_view text) {
  // The shift depends only on the length, so the reader can derive it from the field length: a
  // 3-byte text uses shift 4.
  const int shift = RotatedStringShift(static_cast<int>(text.size()));
  for (char c : text)
    m_data.push_back(RotateLeft(static_cast<uint8_t>(c), shift));
}

// ===========================================================================
// CFileImageAnalyser
// ===========================================================================

CFileImageAnalyser::CFileImageAnalyser(const void* data, size_t size)
    : m_cursor(static_cast<const uint8_t*>(data)), m_end(m_cursor ? m_cursor + size : nullptr) {}

bool CFileImageAnalyser::Skip(int count) {
  if (!Has(count))
    return false;
  m_cursor += count;
  return true;
}

bool CFileImageAnalyser::ReadU8(uint8_t& out) {
  if (!Has(1))
    return false;
  out = *m_cursor++;
  return true;
}

bool CFileImageAnalyser::ReadBool(bool& out) {
  if (!Has(1))
    return false;
  // Any other byte, such as 2 or 0xFF, reads false but is still consumed.
  out = *m_cursor++ == 1;
  return true;
}

bool CFileImageAnalyser::ReadInt32(int32_t& out) {
  if (!Has(4))
    return false;
  out = DecodeInt32(m_cursor);
  m_cursor += 4;
  return true;
}

bool CFileImageAnalyser::ReadUInt32(uint32_t& out) {
  int32_t value;
  if (!ReadInt32(value))
    return false;
  out = static_cast<uint32_t>(value);
  return true;
}

bool CFileImageAnalyser::ReadFloat(float& out) {
  int32_t value;
  if (!ReadInt32(value))
    return false;
  out = std::bit_cast<float>(value);
  return true;
}

bool CFileImageAnalyser::ReadFixedString(std::string& out, int length) {
  if (!Has(length))
    return false;
  const auto* field = reinterpret_cast<const char*>(m_cursor);
  // For length 0 no search runs and `out` becomes empty, since the cursor may be null then.
  const void* zero = length > 0 ? std::memchr(field, 0, static_cast<size_t>(length)) : nullptr;
  const size_t textLength =
      zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : static_cast<size_t>(length);
  out.assign(field, textLength);
  // The cursor moves by the whole field even when the text stops early: "ab\0x" with length 4
  // gives "ab" and advances 4.
  m_cursor += length;
  return true;
}

bool CFileImageAnalyser::ReadCString(std::string& out) {
  if (m_cursor == m_end)
    return false;
  const uint8_t* start = m_cursor;
  // The search is bounded by the remaining bytes, so it never looks past the end.
  const void* zero = std::memchr(start, 0, GetRemaining());
  if (!zero) {
    m_cursor = m_end;
    return false;
  }
  m_cursor = static_cast<const uint8_t*>(zero);
  out.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(m_cursor - start));
  // The zero is skipped only after the assign, so `out` never holds it.
  ++m_cursor;
  return true;
}

bool CFileImageAnalyser::ReadRotatedString(std::string& out, int length) {
  if (!Has(length))
    return false;
  const int shift = RotatedStringShift(length);
  out.reserve(out.size() + static_cast<size_t>(length));
  // rotr with the same length-derived shift undoes the writer's rotl.
  for (int i = 0; i < length; ++i)
    out.push_back(static_cast<char>(std::rotr(m_cursor[i], shift)));
  m_cursor += length;
  return true;
}

bool CFileImageAnalyser::ReadBytes(void* buffer, int count) {
  if (!Has(count))
    return false;
  // A zero count never touches the buffer, so a null buffer is allowed for it.
  if (count > 0)
    std::memcpy(buffer, m_cursor, static_cast<size_t>(count));
  m_cursor += count;
  return true;
}

bool CFileImageAnalyser::ReadIntArray(std::vector<int32_t>& values) {
  // Dividing instead of multiplying the size by 4 cannot overflow. The whole array is checked
  // before the first element is written, so a failure leaves `values` and the cursor unchanged.
  if (values.size() > GetRemaining() / 4)
    return false;
  for (int32_t& value : values) {
    value = DecodeInt32(m_cursor);
    m_cursor += 4;
  }
  return true;
}

int32_t CFileImageAnalyser::ReadInt32Unchecked() {
  if (GetRemaining() < 4) {
    m_cursor = m_end;
    return 0;
  }
  const int32_t value = DecodeInt32(m_cursor);
  m_cursor += 4;
  return value;
}

// ===========================================================================
// CFileImageBitAnalyser
// ===========================================================================

CFileImageBitAnalyser::CFileImageBitAnalyser(const void* data, size_t size)
    : m_cursor(static_cast<const uint8_t*>(data)), m_end(m_cursor ? m_cursor + size : nullptr) {}

bool CFileImageBitAnalyser::HasBits(int64_t bits) const {
  if (bits < 0)
    return false;
  const int64_t total = m_bitOffset + bits;
  // The bytes touched round up: at offset 5, reading 4 bits gives a total of 9, which needs 2
  // bytes from the cursor.
  const uint64_t bytes = static_cast<uint64_t>(total / 8 + (total % 8 != 0 ? 1 : 0));
  return bytes <= static_cast<uint64_t>(m_end - m_cursor);
}

// One byte at the current bit offset; the caller checked that its bits are
// there.  The bit offset stays.
uint8_t CFileImageBitAnalyser::TakeByte() {
  if (m_bitOffset == 0)
    return *m_cursor++;
  // Unaligned: the low 8-offset bits of this byte become the top, and the top bits of the next
  // byte fill the rest. The cursor then sits on that next byte with the same offset, which
  // HasBytes ensured exists.
  uint8_t value = static_cast<uint8_t>(*m_cursor << m_bitOffset);
  ++m_cursor;
  value = static_cast<uint8_t>(value | (*m_cursor >> (8 - m_bitOffset)));
  return value;
}

bool CFileImageBitAnalyser::SkipBits(int count) {
  if (!HasBits(count))
    return false;
  const int total = m_bitOffset + count;
  m_cursor += total / 8;
  m_bitOffset = total % 8;
  return true;
}

bool CFileImageBitAnalyser::ReadBits(uint8_t& out, int count) {
  if (count < 1 || count > 8 || !HasBits(count))
    return false;
  uint8_t merged = static_cast<uint8_t>(*m_cursor << m_bitOffset);
  const int total = m_bitOffset + count;
  // Only a read that crosses the byte boundary loads the next byte; ending exactly at 8 just steps
  // past the byte, which may be the end.
  if (total > 8) {
    ++m_cursor;
    merged = static_cast<uint8_t>(merged | (*m_cursor >> (8 - m_bitOffset)));
    m_bitOffset = total - 8;
  } else if (total == 8) {
    ++m_cursor;
    m_bitOffset = 0;
  } else {
    m_bitOffset = total;
  }
  // Shifting down keeps the count leading bits: at offset 6 with count 4, two bits come from this
  // byte and two from the next.
  out = static_cast<uint8_t>(merged >> (8 - count));
  return true;
}

bool CFileImageBitAnalyser::ReadU8(uint8_t& out) {
  if (!HasBytes(1))
    return false;
  out = TakeByte();
  return true;
}

bool CFileImageBitAnalyser::ReadBool(bool& out) {
  uint8_t bit;
  // A bool is one bit here, unlike the whole byte the byte reader uses.
  if (!ReadBits(bit, 1))
    return false;
  out = bit == 1;
  return true;
}

bool CFileImageBitAnalyser::ReadInt32(int32_t& out) {
  if (!HasBytes(4))
    return false;
  uint8_t bytes[4];
  for (uint8_t& byte : bytes)
    byte = TakeByte();
  out = DecodeInt32(bytes);
  return true;
}

bool CFileImageBitAnalyser::ReadUInt32(uint32_t& out) {
  int32_t value;
  if (!ReadInt32(value))
    return false;
  out = static_cast<uint32_t>(value);
  return true;
}

bool CFileImageBitAnalyser::ReadTag(std::string& out) {
  if (!HasBytes(4))
    return false;
  char tag[4];
  for (char& c : tag)
    c = static_cast<char>(TakeByte());
  // The tag ends at its first zero, as a fixed string does.
  const void* zero = std::memchr(tag, 0, sizeof tag);
  out.assign(tag, zero ? static_cast<size_t>(static_cast<const char*>(zero) - tag) : sizeof tag);
  return true;
}

bool CFileImageBitAnalyser::ReadBytes(void* buffer, int count) {
  if (count <= 0)
    return true;
  if (!HasBytes(count))
    return false;
  auto* out = static_cast<uint8_t*>(buffer);
  for (int i = 0; i < count; ++i)
    out[i] = TakeByte();
  return true;
}

// ===========================================================================
// CFileImageBitMaker
// ===========================================================================

void CFileImageBitMaker::WriteBits(int value, int count) {
  if (count < 1 || count > 8)
    return;
  // A whole byte goes through WriteU8, which handles the alignment.
  if (count == 8) {
    WriteU8(static_cast<uint8_t>(value));
    return;
  }
  std::vector<uint8_t>& bytes = m_maker.m_data;
  // Moves the low count bits to the top of a byte and drops the higher bits of value: value 5 with
  // count 3 gives 0xA0.
  const auto placed = static_cast<uint8_t>(static_cast<unsigned>(value) << (8 - count));
  if (m_bitCount == 0) {
    bytes.push_back(placed);
    m_bitCount = count;
    return;
  }
  const int used = m_bitCount;
  // The new bits go directly after the used bits of the last byte.
  bytes.back() = static_cast<uint8_t>(bytes.back() | (placed >> used));
  m_bitCount = used + count;
  if (m_bitCount >= 8) {
    m_bitCount -= 8;
    // Bits that spill over start a new byte: with 6 used and 3 written, the last byte is filled
    // and the new byte holds 1 bit. An exact fill adds no byte, so a count of 0 means the last
    // byte is complete.
    if (m_bitCount != 0)
      bytes.push_back(static_cast<uint8_t>(placed << (8 - used)));
  }
}

void CFileImageBitMaker::WriteBit(bool value) { WriteBits(value ? 1 : 0, 1); }

void CFileImageBitMaker::WriteU8(uint8_t value) {
  std::vector<uint8_t>& bytes = m_maker.m_data;
  if (m_bitCount == 0) {
    bytes.push_back(value);
    return;
  }
  // An unaligned byte is split across the last byte and a new one, so m_bitCount stays the same.
  bytes.back() = static_cast<uint8_t>(bytes.back() | (value >> m_bitCount));
  bytes.push_back(static_cast<uint8_t>(value << (8 - m_bitCount)));
}

void CFileImageBitMaker::WriteU16(int value) {
  const auto bits = static_cast<uint32_t>(value);
  WriteU8(static_cast<uint8_t>(bits));
  WriteU8(static_cast<uint8_t>(bits >> 8));
}

void CFileImageBitMaker::WriteInt32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    WriteU8(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace fileimage
