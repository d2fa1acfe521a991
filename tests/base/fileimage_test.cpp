/*
 * Tests the byte writer CFileImageMaker and reader CFileImageAnalyser, and their bit-level
 * counterparts, by writing values, checking the exact bytes produced and reading them back. Reads
 * run over ExactBytes heap copies, so a read one byte too far falls outside the allocation. The
 * read tests check that a read with too few bytes left returns false and leaves both the cursor
 * and its output untouched, with the C string and unchecked reads as noted exceptions. The bit
 * tests check most-significant-bit-first packing, whole-byte values at an unaligned bit position,
 * and the refusal of bit counts outside 1 to 8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"

namespace {

using fileimage::CFileImageAnalyser;
using fileimage::CFileImageBitAnalyser;
using fileimage::CFileImageBitMaker;
using fileimage::CFileImageMaker;

// A heap copy of exactly the given bytes, so the address sanitizer reports
// any read past the end.
class ExactBytes {
public:
  // Allocates one byte for an empty input so data() is still a real heap pointer, while m_size
  // stays 0 and readers see no bytes.
  explicit ExactBytes(const std::vector<uint8_t>& bytes)
      : m_size(bytes.size()), m_data(new uint8_t[bytes.size() ? bytes.size() : 1]) {
    if (!bytes.empty())
      std::memcpy(m_data.get(), bytes.data(), bytes.size());
  }
  const uint8_t* data() const { return m_data.get(); }
  size_t size() const { return m_size; }

private:
  size_t m_size;
  // Owns the copy, so an ExactBytes must outlive every analyser built over its data().
  std::unique_ptr<uint8_t[]> m_data;
};

// ---------------------------------------------------------------------------
// Writer and reader round trip
// ---------------------------------------------------------------------------

TEST(FileImage, EveryPrimitiveRoundTripsWithItsByteLayout) {
  CFileImageMaker w;
  w.WriteU8(0x1AB);  // low 8 bits only
  w.WriteBool(true);
  w.WriteBool(false);
  w.WriteU16(0x12345);  // low 16 bits only
  w.WriteInt32(-2);
  w.WriteInt32(0x01020304);
  w.WriteFloat(1.5f);
  w.WriteString("ab");
  w.WriteCString("xyz");
  const uint8_t raw[] = {9, 8, 7};
  w.WriteBytes(raw, 3);
  // A null source, a zero count and a negative count each write nothing: the expected size below
  // is the prefix plus only the five bytes of the rotated string.
  w.WriteBytes(nullptr, 5);
  w.WriteBytes(raw, 0);
  w.WriteBytes(raw, -1);
  w.WriteRotatedString("Rot\x82\xA0");

  // Multi-byte values are little-endian: 0x12345 keeps 0x2345 as 45 23, -2 becomes FE FF FF FF,
  // and 1.5f has the bit pattern 0x3FC00000, stored as 00 00 C0 3F. WriteString adds no terminator
  // after "ab", while WriteCString ends "xyz" with a 0.
  const std::vector<uint8_t> expectedPrefix = {0xAB, 1,    0,    0x45, 0x23, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1,
                                               0x00, 0x00, 0xC0, 0x3F, 'a',  'b',  'x',  'y',  'z',  0, 9, 8, 7};
  // The rotated string adds exactly its own length, 5, with no prefix or terminator; its scrambled
  // bytes are not compared.
  ASSERT_EQ(w.GetSize(), expectedPrefix.size() + 5);
  EXPECT_EQ(std::vector<uint8_t>(w.GetBytes().begin(), w.GetBytes().begin() + expectedPrefix.size()), expectedPrefix);

  // The reader runs over an exact-size copy, so the final IsAtEnd check and any overread both show
  // up.
  ExactBytes bytes(w.GetBytes());
  CFileImageAnalyser r(bytes.data(), bytes.size());
  uint8_t u8 = 0;
  bool flag = false;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  std::string text;
  ASSERT_TRUE(r.ReadU8(u8));
  EXPECT_EQ(u8, 0xAB);
  ASSERT_TRUE(r.ReadBool(flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(r.ReadBool(flag));
  EXPECT_FALSE(flag);
  uint8_t u16[2];
  // No 16-bit read is used: the two bytes are joined low byte first, 0x45 | 0x23 << 8 = 0x2345.
  ASSERT_TRUE(r.ReadBytes(u16, 2));
  EXPECT_EQ(u16[0] | u16[1] << 8, 0x2345);
  ASSERT_TRUE(r.ReadInt32(i32));
  EXPECT_EQ(i32, -2);
  ASSERT_TRUE(r.ReadUInt32(u32));
  EXPECT_EQ(u32, 0x01020304u);
  ASSERT_TRUE(r.ReadFloat(f));
  EXPECT_EQ(f, 1.5f);
  // The field is exactly two bytes and needs no terminating zero.
  ASSERT_TRUE(r.ReadFixedString(text, 2));
  EXPECT_EQ(text, "ab");
  ASSERT_TRUE(r.ReadCString(text));
  EXPECT_EQ(text, "xyz");
  uint8_t back[3] = {};
  ASSERT_TRUE(r.ReadBytes(back, 3));
  EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(raw, raw + 3));
  text = "pre:";
  ASSERT_TRUE(r.ReadRotatedString(text, 5));
  EXPECT_EQ(text, "pre:Rot\x82\xA0");  // appended, not replaced
  EXPECT_TRUE(r.IsAtEnd());
}

TEST(FileImage, SignedAndUnsignedExtremesRoundTrip) {
  // Covers both 32-bit extremes; the second pass reads the same bytes as unsigned, so -1 comes
  // back as 0xFFFFFFFF and 0x80000000 as itself.
  const int32_t values[] = {0, 1, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 0x00FF00FF};
  CFileImageMaker w;
  for (int32_t v : values)
    w.WriteInt32(v);
  CFileImageAnalyser r(w.GetData(), w.GetSize());
  for (int32_t v : values) {
    int32_t got;
    ASSERT_TRUE(r.ReadInt32(got));
    EXPECT_EQ(got, v);
  }
  // A fresh analyser is needed because the first one is now at the end.
  CFileImageAnalyser ru(w.GetData(), w.GetSize());
  for (int32_t v : values) {
    uint32_t got;
    ASSERT_TRUE(ru.ReadUInt32(got));
    EXPECT_EQ(got, static_cast<uint32_t>(v));
  }
}

TEST(FileImage, RotatedStringsAreScrambledAndRoundTripForEveryLength) {
  for (int length = 0; length <= 20; ++length) {
    std::string plain;
    for (int i = 0; i < length; ++i)
      plain.push_back(static_cast<char>(0x41 + i * 13));
    CFileImageMaker w;
    w.WriteRotatedString(plain);
    // One output byte for each input byte, with no length prefix or terminator.
    ASSERT_EQ(w.GetSize(), static_cast<size_t>(length));
    // An empty string has nothing to scramble; every longer one must differ from its plain text.
    if (length > 0) {
      EXPECT_NE(std::string(reinterpret_cast<const char*>(w.GetData()), w.GetSize()), plain) << length;
    }
    CFileImageAnalyser r(w.GetData(), w.GetSize());
    std::string decoded;
    ASSERT_TRUE(r.ReadRotatedString(decoded, length));
    EXPECT_EQ(decoded, plain) << length;
  }
}

// ---------------------------------------------------------------------------
// Reads at and past the end
// ---------------------------------------------------------------------------

struct SizedRead {
  // Label shown through SCOPED_TRACE when a row fails.
  const char* name;
  // Exact byte count the read consumes; every row has at least 1, so needed - 1 below cannot wrap.
  size_t needed;
  std::function<bool(CFileImageAnalyser&)> read;
};

TEST(FileImage, EachReadSucceedsWithExactlyItsBytesAndFailsWithOneLessWithoutMoving) {
  const std::vector<SizedRead> reads = {
      {"Skip", 3, [](CFileImageAnalyser& r) { return r.Skip(3); }},
      {"ReadU8", 1,
       [](CFileImageAnalyser& r) {
         uint8_t v;
         return r.ReadU8(v);
       }},
      {"ReadBool", 1,
       [](CFileImageAnalyser& r) {
         bool v;
         return r.ReadBool(v);
       }},
      {"ReadInt32", 4,
       [](CFileImageAnalyser& r) {
         int32_t v;
         return r.ReadInt32(v);
       }},
      {"ReadUInt32", 4,
       [](CFileImageAnalyser& r) {
         uint32_t v;
         return r.ReadUInt32(v);
       }},
      {"ReadFloat", 4,
       [](CFileImageAnalyser& r) {
         float v;
         return r.ReadFloat(v);
       }},
      {"ReadFixedString", 5,
       [](CFileImageAnalyser& r) {
         std::string s;
         return r.ReadFixedString(s, 5);
       }},
      {"ReadRotatedString", 5,
       [](CFileImageAnalyser& r) {
         std::string s;
         return r.ReadRotatedString(s, 5);
       }},
      {"ReadBytes", 6,
       [](CFileImageAnalyser& r) {
         uint8_t b[6];
         return r.ReadBytes(b, 6);
       }},
      {"ReadIntArray", 8,
       [](CFileImageAnalyser& r) {
         std::vector<int32_t> v(2);
         return r.ReadIntArray(v);
       }},
  };
  for (const SizedRead& read : reads) {
    SCOPED_TRACE(read.name);
    // Exactly the needed bytes: the read must succeed and finish at the end.
    ExactBytes exact(std::vector<uint8_t>(read.needed, 0x11));
    CFileImageAnalyser enough(exact.data(), exact.size());
    EXPECT_TRUE(read.read(enough));
    EXPECT_TRUE(enough.IsAtEnd());

    // One byte short; for the one-byte reads this is an empty range.
    ExactBytes shortBytes(std::vector<uint8_t>(read.needed - 1, 0x11));
    CFileImageAnalyser tooShort(shortBytes.data(), shortBytes.size());
    EXPECT_FALSE(read.read(tooShort));
    // A short read must not partly consume: the cursor is still at the first byte.
    EXPECT_EQ(tooShort.GetCursor(), shortBytes.data());
  }
}

TEST(FileImage, FailedReadsLeaveTheirOutputsUntouched) {
  const uint8_t three[] = {1, 2, 3};
  CFileImageAnalyser r(three, sizeof three);
  int32_t i32 = 77;
  // The analyser holds only 3 bytes, and each failed read keeps it there, so every later read in
  // this test also sees 3 bytes.
  EXPECT_FALSE(r.ReadInt32(i32));
  EXPECT_EQ(i32, 77);
  std::string text = "keep";
  EXPECT_FALSE(r.ReadFixedString(text, 4));
  EXPECT_EQ(text, "keep");
  std::vector<int32_t> values = {5, 6};
  EXPECT_FALSE(r.ReadIntArray(values));
  EXPECT_EQ(values, (std::vector<int32_t>{5, 6}));
}

TEST(FileImage, ReadIntArrayOfThreeWithEightBytesLeftChangesNothing) {
  const std::vector<uint8_t> eight = {1, 0, 0, 0, 2, 0, 0, 0};
  CFileImageAnalyser r(eight.data(), eight.size());
  std::vector<int32_t> values = {-1, -1, -1};
  // The whole array is checked first, 3 * 4 = 12 bytes against 8, so not even the two values that
  // would fit are written.
  EXPECT_FALSE(r.ReadIntArray(values));
  EXPECT_EQ(values, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(r.GetRemaining(), 8u);
}

TEST(FileImage, NegativeCountsAndLengthsFailWithoutMoving) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  CFileImageAnalyser r(bytes, sizeof bytes);
  // Two bytes remain after this; every negative count below fails without consuming them.
  ASSERT_TRUE(r.Skip(2));
  std::string text;
  uint8_t buffer[4];
  EXPECT_FALSE(r.Skip(-1));
  EXPECT_FALSE(r.ReadFixedString(text, -1));
  EXPECT_FALSE(r.ReadRotatedString(text, -2));
  EXPECT_FALSE(r.ReadBytes(buffer, -1));
  EXPECT_EQ(r.GetRemaining(), 2u);
  // A zero-byte read succeeds and moves nothing.
  EXPECT_TRUE(r.ReadBytes(buffer, 0));
  EXPECT_EQ(r.GetRemaining(), 2u);
}

TEST(FileImage, EmptyAndNullRangesReadNothing) {
  // A null pointer with size 0 acts as an empty range.
  CFileImageAnalyser nothing(nullptr, 0);
  uint8_t u8;
  std::string text;
  EXPECT_TRUE(nothing.IsAtEnd());
  EXPECT_FALSE(nothing.ReadU8(u8));
  EXPECT_FALSE(nothing.ReadCString(text));
  EXPECT_TRUE(nothing.Skip(0));
  text = "old";
  // A zero-length fixed string succeeds and replaces the old text with an empty one, unlike
  // ReadRotatedString, which appends.
  EXPECT_TRUE(nothing.ReadFixedString(text, 0));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(nothing.ReadRotatedString(text, 0));
  EXPECT_TRUE(nothing.ReadBytes(&u8, 0));
  std::vector<int32_t> none;
  EXPECT_TRUE(nothing.ReadIntArray(none));
  // The unchecked read gives 0 when fewer than four bytes remain.
  EXPECT_EQ(nothing.ReadInt32Unchecked(), 0);

  fileimage::CFileImageBitAnalyser bits(nullptr, 0);
  bool flag;
  EXPECT_FALSE(bits.ReadBool(flag));
  EXPECT_TRUE(bits.SkipBits(0));
  EXPECT_TRUE(bits.ReadBytes(&u8, 0));
}

TEST(FileImage, ReadBoolTakesOnlyOneAsTrue) {
  const uint8_t bytes[] = {0, 1, 2, 0xFF};
  const bool expected[] = {false, true, false, false};
  CFileImageAnalyser r(bytes, sizeof bytes);
  for (bool want : expected) {
    // The output starts as the opposite value, so a read that wrote nothing would fail the check.
    bool got = !want;
    ASSERT_TRUE(r.ReadBool(got));
    EXPECT_EQ(got, want);
  }
}

TEST(FileImage, FixedStringsCutAtTheirFirstZeroAndSkipTheWholeField) {
  struct Case {
    std::vector<uint8_t> field;
    int length;
    std::string text;
  };
  const Case cases[] = {
      {{'a', 'b', 0, 'c'}, 4, "ab"},      // zero inside: the rest is ignored
      {{'a', 'b', 'c', 'd'}, 4, "abcd"},  // no zero: the whole field
      {{0, 'x', 'y', 'z'}, 4, ""},        // zero first
      {{'S', 'F', ' ', ' '}, 4, "SF  "},  // blanks are kept
      {{}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.field;
    // A trailing '!' sentinel: exactly one byte left afterwards proves the whole field was
    // consumed, not just the bytes up to its first zero.
    bytes.push_back('!');
    ExactBytes exact(bytes);
    CFileImageAnalyser r(exact.data(), exact.size());
    std::string text = "old";
    ASSERT_TRUE(r.ReadFixedString(text, c.length));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(r.GetRemaining(), 1u);
  }
}

TEST(FileImage, CStringStopsAtZeroAndWithoutOneFailsAtTheEnd) {
  const uint8_t atZero[] = {0, 'a'};
  CFileImageAnalyser r1(atZero, sizeof atZero);
  std::string text = "old";
  ASSERT_TRUE(r1.ReadCString(text));
  EXPECT_EQ(text, "");
  // The terminating zero is consumed: of the two bytes, only 'a' remains.
  EXPECT_EQ(r1.GetRemaining(), 1u);

  ExactBytes unterminated(std::vector<uint8_t>{'a', 'b', 'c'});
  CFileImageAnalyser r2(unterminated.data(), unterminated.size());
  text = "old";
  EXPECT_FALSE(r2.ReadCString(text));
  EXPECT_EQ(text, "old");
  // Unlike the sized reads, a C string read that finds no zero fails with the cursor moved to the
  // end.
  EXPECT_TRUE(r2.IsAtEnd());
}

TEST(FileImage, UncheckedReadNeverPassesTheEnd) {
  ExactBytes bytes(std::vector<uint8_t>{1, 0, 0, 0, 9, 9});
  CFileImageAnalyser r(bytes.data(), bytes.size());
  EXPECT_EQ(r.ReadInt32Unchecked(), 1);
  // Only two bytes remain, so this read gives 0 and still leaves the reader at the end.
  EXPECT_EQ(r.ReadInt32Unchecked(), 0);
  EXPECT_TRUE(r.IsAtEnd());
}

// ---------------------------------------------------------------------------
// Bit streams
// ---------------------------------------------------------------------------

TEST(FileImageBits, ReadsAreMostSignificantBitFirstAcrossByteBoundaries) {
  // 1011 0110  1100 0011
  const uint8_t bytes[] = {0xB6, 0xC3};
  CFileImageBitAnalyser r(bytes, sizeof bytes);
  uint8_t v;
  ASSERT_TRUE(r.ReadBits(v, 1));
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(r.ReadBits(v, 4));  // 0110
  EXPECT_EQ(v, 0x6);
  // The bit offset counts bits already used in the current byte, from 0 to 7.
  EXPECT_EQ(r.GetBitOffset(), 5);
  ASSERT_TRUE(r.ReadBits(v, 4));  // 110 from the first byte, 1 from the second
  EXPECT_EQ(v, 0xD);
  // After 9 bits the cursor is on the second byte, with 1 bit of it used.
  EXPECT_EQ(r.GetCursor(), bytes + 1);
  EXPECT_EQ(r.GetBitOffset(), 1);
  ASSERT_TRUE(r.ReadBits(v, 7));  // 1000011: ends exactly at the byte end
  EXPECT_EQ(v, 0x43);
  EXPECT_EQ(r.GetCursor(), bytes + 2);
  EXPECT_EQ(r.GetBitOffset(), 0);
  // All 16 bits are used up.
  EXPECT_FALSE(r.ReadBits(v, 1));
}

TEST(FileImageBits, ReadsPastTheEndFailAndLeavePositionUnchanged) {
  const uint8_t bytes[] = {0xFF, 0x00, 0x12, 0x34, 0x56};
  CFileImageBitAnalyser r(bytes, sizeof bytes);
  ASSERT_TRUE(r.SkipBits(3));
  uint8_t u8;
  int32_t i32;
  uint32_t u32;
  std::string tag = "keep";
  uint8_t buffer[5];
  // 37 bits remain.
  EXPECT_FALSE(r.SkipBits(38));
  // Five whole bytes would need 40 bits, but only 37 remain.
  EXPECT_FALSE(r.ReadBytes(buffer, 5));
  EXPECT_EQ(r.GetCursor(), bytes);
  EXPECT_EQ(r.GetBitOffset(), 3);
  ASSERT_TRUE(r.SkipBits(8));  // offset 3 of byte 1: 4 bytes remain, one of them started
  // 29 bits remain, fewer than the 32 a four-byte value needs; all three reads fail and the
  // position stays at byte 1, offset 3.
  EXPECT_FALSE(r.ReadInt32(i32));
  EXPECT_FALSE(r.ReadUInt32(u32));
  EXPECT_FALSE(r.ReadTag(tag));
  EXPECT_EQ(tag, "keep");
  EXPECT_EQ(r.GetCursor(), bytes + 1);
  EXPECT_EQ(r.GetBitOffset(), 3);
  ASSERT_TRUE(r.SkipBits(24));  // 5 bits left
  // An 8-bit read fails on the last 5 bits, and so does a 6-bit one.
  EXPECT_FALSE(r.ReadU8(u8));
  EXPECT_FALSE(r.ReadBits(u8, 6));
  ASSERT_TRUE(r.ReadBits(u8, 5));
  EXPECT_EQ(u8, 0x16);  // low five bits of 0x56
  // Nothing is left, yet a zero-bit skip still succeeds.
  EXPECT_FALSE(r.SkipBits(1));
  EXPECT_TRUE(r.SkipBits(0));
}

TEST(FileImageBits, InvalidCountsAreRefused) {
  const uint8_t bytes[] = {0xAA, 0xAA};
  CFileImageBitAnalyser r(bytes, sizeof bytes);
  uint8_t v = 9;
  // A bit read accepts only counts from 1 to 8, and the refused reads leave v at 9.
  EXPECT_FALSE(r.ReadBits(v, 0));
  EXPECT_FALSE(r.ReadBits(v, 9));
  EXPECT_FALSE(r.ReadBits(v, -1));
  EXPECT_FALSE(r.SkipBits(-1));
  EXPECT_EQ(v, 9);
  EXPECT_TRUE(r.ReadBytes(&v, 0));
  // Unlike the byte analyser, the bit analyser's ReadBytes takes zero and negative counts as
  // successful no-ops.
  EXPECT_TRUE(r.ReadBytes(&v, -3));
  EXPECT_EQ(r.GetCursor(), bytes);
  EXPECT_EQ(r.GetBitOffset(), 0);

  CFileImageBitMaker w;
  // The bit writer drops out-of-range counts without writing any bits.
  w.WriteBits(1, 0);
  w.WriteBits(1, 9);
  w.WriteBits(1, -1);
  EXPECT_EQ(w.GetSize(), 0u);
  EXPECT_EQ(w.GetBitCount(), 0);
}

TEST(FileImageBits, EightBitsMakeOneByteAndTheNinthStartsAnother) {
  CFileImageBitMaker w;
  const bool bits[] = {true, false, true, true, false, false, true, false};
  for (bool bit : bits)
    w.WriteBit(bit);
  // Bits 1,0,1,1,0,0,1,0 are packed most significant first: 0xB2. A bit count of 0 means the last
  // byte is full.
  ASSERT_EQ(w.GetBytes(), std::vector<uint8_t>{0xB2});
  EXPECT_EQ(w.GetBitCount(), 0);
  w.WriteBit(true);
  // The ninth bit opens a new byte at its top bit, 0x80, and the bit count becomes 1.
  EXPECT_EQ(w.GetBytes(), (std::vector<uint8_t>{0xB2, 0x80}));
  EXPECT_EQ(w.GetBitCount(), 1);
}

TEST(FileImageBits, WholeBytesAtAnOddBitCountSpanTwoBytes) {
  CFileImageBitMaker w;
  w.WriteBits(0x5, 3);  // 101
  w.WriteInt32(0x12345678);
  // 3 + 32 = 35 bits fill 5 bytes, with 3 bits used in the last one.
  ASSERT_EQ(w.GetSize(), 5u);
  EXPECT_EQ(w.GetBitCount(), 3);
  // The last byte holds the low three bits of 0x12 at its top.
  EXPECT_EQ(w.GetBytes().back(), static_cast<uint8_t>(0x12 << 5));

  CFileImageBitAnalyser r(w.GetData(), w.GetSize());
  uint8_t head;
  int32_t value;
  ASSERT_TRUE(r.ReadBits(head, 3));
  EXPECT_EQ(head, 0x5);
  ASSERT_TRUE(r.ReadInt32(value));
  EXPECT_EQ(value, 0x12345678);
  EXPECT_EQ(r.GetBitOffset(), 3);
  // After 35 bits the reader is on byte 4 at bit offset 3, matching the writer's bit count.
  EXPECT_EQ(r.GetCursor(), w.GetData() + 4);
}

TEST(FileImageBits, MixedSequenceRoundTripsAtEveryStartingOffset) {
  // Lead widths 0 to 7 put the sequence at every bit alignment.
  for (int lead = 0; lead < 8; ++lead) {
    SCOPED_TRACE(lead);
    CFileImageBitMaker w;
    if (lead > 0)
      w.WriteBits(0x7F, lead);
    w.WriteU8(0xA5);
    w.WriteBits(0x3, 2);
    w.WriteBit(true);
    w.WriteU16(0xBEEF);
    w.WriteBits(0x9C, 8);
    w.WriteInt32(-123456789);
    w.WriteBits(0x0, 5);
    w.WriteU8('S');
    w.WriteU8('F');
    w.WriteU8(' ');
    w.WriteU8(0);
    // The stream holds lead + 112 bits, that is 14 bytes plus the lead bits, so any padding after
    // the last value is fewer than 8 bits.
    w.WriteU8(0x42);

    // Reading from an exact-size copy lets a read past the last byte show up.
    ExactBytes bytes(w.GetBytes());
    CFileImageBitAnalyser r(bytes.data(), bytes.size());
    uint8_t v;
    bool flag;
    int32_t i32;
    std::string tag;
    uint8_t two[2];
    ASSERT_TRUE(r.SkipBits(lead));
    ASSERT_TRUE(r.ReadU8(v));
    EXPECT_EQ(v, 0xA5);
    ASSERT_TRUE(r.ReadBits(v, 2));
    EXPECT_EQ(v, 0x3);
    ASSERT_TRUE(r.ReadBool(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(r.ReadBytes(two, 2));
    EXPECT_EQ(two[0] | two[1] << 8, 0xBEEF);
    ASSERT_TRUE(r.ReadBits(v, 8));
    EXPECT_EQ(v, 0x9C);
    ASSERT_TRUE(r.ReadInt32(i32));
    EXPECT_EQ(i32, -123456789);
    ASSERT_TRUE(r.SkipBits(5));
    // The tag consumes four bytes here, 'S', 'F', ' ' and the zero, so the next byte read is 0x42.
    ASSERT_TRUE(r.ReadTag(tag));
    EXPECT_EQ(tag, "SF ");
    ASSERT_TRUE(r.ReadU8(v));
    EXPECT_EQ(v, 0x42);
    // Only padding bits remain, fewer than 8, so an 8-bit read fails.
    EXPECT_FALSE(r.ReadBits(v, 8));
  }
}

}  // namespace
