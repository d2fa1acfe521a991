// The binary record stream: every settings record, save block and compiled
// data file of the engine is built from these primitives, so they fix the
// byte level for all of them.
//
// Byte level: integers are two's complement, little-endian, assembled byte by
// byte (independent of the host's byte order and alignment); floats are their
// IEEE single-precision bit pattern; a bool is one byte, written 0 or 1 and
// read true only for 1; there is no padding between values.
//
// Readers never read outside [cursor, end): a read that needs more bytes than
// remain fails, reads nothing and leaves the cursor where it was.  The one
// exception is ReadCString, which leaves the cursor at the end when no zero
// byte follows.  A negative count or length is a failed read.
//
// Bit streams fill each byte from its most significant bit down; a value of n
// bits is stored most significant bit first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fileimage {

// Rotated strings (scrambled texts of the CG information files): every byte
// of a field of length n is stored rotated left within its 8 bits by
// 1 + (n mod kRotatedStringShiftCycle) bits.  Readers and writers share this.
inline constexpr int kRotatedStringShiftCycle = 7;

constexpr int RotatedStringShift(int length) { return 1 + (length < 0 ? 0 : length % kRotatedStringShiftCycle); }

// ---------------------------------------------------------------------------
// Writer: appends values to a growing byte vector.  Cannot fail.
// ---------------------------------------------------------------------------
class CFileImageMaker {
public:
  CFileImageMaker() = default;
  virtual ~CFileImageMaker() = default;

  void WriteU8(int value) { m_data.push_back(static_cast<uint8_t>(value)); }
  void WriteBool(bool value) { m_data.push_back(value ? 1 : 0); }
  void WriteU16(int value);
  void WriteInt32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    m_data.insert(m_data.end(), bytes, bytes + 4);
  }
  void WriteFloat(float value) { WriteInt32(std::bit_cast<int32_t>(value)); }
  // The bytes only, no terminator.
  void WriteString(std::string_view text);
  // The bytes, then one zero byte.
  void WriteCString(std::string_view text);
  // Nothing when data is null or count is 0 or less.
  void WriteBytes(const void* data, int count);
  // A field of text.size() bytes, each rotated as ReadRotatedString expects.
  void WriteRotatedString(std::string_view text);

  // Sets aside room for `bytes` in all (a hint: writes never fail for lack
  // of it).
  void Reserve(size_t bytes) { m_data.reserve(bytes); }

  const uint8_t* GetData() const { return m_data.data(); }
  size_t GetSize() const { return m_data.size(); }
  const std::vector<uint8_t>& GetBytes() const { return m_data; }

private:
  friend class CFileImageBitMaker;  // edits the last byte in place

  std::vector<uint8_t> m_data;
};

// ---------------------------------------------------------------------------
// Reader over memory the caller keeps alive.  Every read returns true on
// success; see the file comment for what a failure leaves behind.
// ---------------------------------------------------------------------------
class CFileImageAnalyser {
public:
  CFileImageAnalyser(const void* data, size_t size);
  virtual ~CFileImageAnalyser() = default;

  const uint8_t* GetCursor() const { return m_cursor; }
  const uint8_t* GetEnd() const { return m_end; }
  size_t GetRemaining() const { return static_cast<size_t>(m_end - m_cursor); }
  bool IsAtEnd() const { return m_cursor == m_end; }

  bool Skip(int count);
  bool ReadU8(uint8_t& out);
  bool ReadBool(bool& out);
  bool ReadInt32(int32_t& out);
  bool ReadUInt32(uint32_t& out);
  bool ReadFloat(float& out);
  // A field of `length` bytes whose text ends at its first zero byte (or
  // fills it); the cursor moves by the whole length; `out` is replaced.
  bool ReadFixedString(std::string& out, int length);
  // Bytes up to a zero byte; the cursor moves past the zero.  Without a zero
  // before the end: false, `out` untouched, the cursor left at the end.
  bool ReadCString(std::string& out);
  // A field of `length` rotated bytes; the decoded text is appended to `out`.
  bool ReadRotatedString(std::string& out, int length);
  bool ReadBytes(void* buffer, int count);
  // Fills every element of `values` (sized by the caller); all or nothing.
  bool ReadIntArray(std::vector<int32_t>& values);
  // For callers that checked the remaining length themselves.  Still never
  // reads past the end: with fewer than 4 bytes left it returns 0 and moves
  // the cursor to the end.
  int32_t ReadInt32Unchecked();

private:
  bool Has(int64_t count) const { return count >= 0 && static_cast<uint64_t>(count) <= GetRemaining(); }

  const uint8_t* m_cursor;
  const uint8_t* m_end;
};

// ---------------------------------------------------------------------------
// Bit reader.  A failed read leaves the cursor and the bit offset unchanged.
// ---------------------------------------------------------------------------
class CFileImageBitAnalyser {
public:
  CFileImageBitAnalyser(const void* data, size_t size);
  virtual ~CFileImageBitAnalyser() = default;

  const uint8_t* GetCursor() const { return m_cursor; }
  const uint8_t* GetEnd() const { return m_end; }
  // 0..7; 0 means the next bit is the top bit of the byte at the cursor.
  int GetBitOffset() const { return m_bitOffset; }

  bool SkipBits(int count);
  // count 1..8: the next bits, first read as most significant, in the low
  // bits of `out`.  Any other count fails.
  bool ReadBits(uint8_t& out, int count);
  // The next 8 bits; the bit offset stays.
  bool ReadU8(uint8_t& out);
  bool ReadBool(bool& out);
  // The next 32 bits as 4 bytes, little-endian.
  bool ReadInt32(int32_t& out);
  bool ReadUInt32(uint32_t& out);
  // The next 4 bytes as a fixed-length string of length 4.
  bool ReadTag(std::string& out);
  // A count of 0 or less reads nothing and succeeds.
  bool ReadBytes(void* buffer, int count);

private:
  // Whether the bytes holding the next `bits` bits lie before the end.
  bool HasBits(int64_t bits) const;
  // Whether `count` whole bytes can be read at the current bit offset.
  bool HasBytes(int64_t count) const { return HasBits(count * 8); }
  uint8_t TakeByte();

  const uint8_t* m_cursor;
  const uint8_t* m_end;
  int m_bitOffset = 0;
};

// ---------------------------------------------------------------------------
// Bit writer.  Cannot fail.
// ---------------------------------------------------------------------------
class CFileImageBitMaker {
public:
  CFileImageBitMaker() = default;
  virtual ~CFileImageBitMaker() = default;

  // count 1..8: the low `count` bits of value, most significant first.  Any
  // other count writes nothing.
  void WriteBits(int value, int count);
  void WriteBit(bool value);
  void WriteU8(uint8_t value);
  void WriteU16(int value);
  void WriteInt32(int32_t value);

  // 0..7; 0 when the vector is empty or its last byte is complete.
  int GetBitCount() const { return m_bitCount; }
  const uint8_t* GetData() const { return m_maker.GetData(); }
  size_t GetSize() const { return m_maker.GetSize(); }
  const std::vector<uint8_t>& GetBytes() const { return m_maker.GetBytes(); }

private:
  CFileImageMaker m_maker;
  int m_bitCount = 0;
};

}  // namespace fileimage
