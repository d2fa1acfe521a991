// The bit reader and its code readers on hand-written bit strings: the
// boundary codes of every table, the escapes, the skip escape and the motion
// wrap.  The strings are typed here, not produced by the test writer, so a
// misreading shared by the reader and the writer still shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "movie/bitreader.h"
#include "tests/support/apegencoder.h"

namespace {

using apeg::CBitReader;
using apeg::SCoefficient;
using apegwriter::BitsFromText;

// A payload in a buffer of exactly its size, so the sanitizer sees any read
// past its end.
struct SPayload {
  // BitsFromText turns spaced text of 0s and 1s into bytes; the expected positions below count
  // only the 0s and 1s, so the spaces just group the fields.
  explicit SPayload(const char* bits) : bytes(BitsFromText(bits)) {}
  explicit SPayload(std::vector<uint8_t> b) : bytes(std::move(b)) {}
  // The reader is given the buffer's own end, so any read past the last byte goes through the
  // reader's end handling and never into spare capacity.
  CBitReader Reader() const { return CBitReader(bytes.data(), bytes.data() + bytes.size()); }
  std::vector<uint8_t> bytes;
};

// Peek32 holds the next 24 bits in its top three bytes and leaves the low byte zero, so 0xFF shows
// but 0x81 does not; after Skip(4) the same three bytes are read from mid-byte.
TEST(BitReader, PeekTakesThreeBytesAndZerosPastTheEnd) {
  const SPayload payload(std::vector<uint8_t>{0xA5, 0x3C, 0xFF, 0x81});
  CBitReader reader = payload.Reader();
  EXPECT_EQ(reader.Peek32(), 0xA53CFF00u) << "the fourth byte is not part of a peek";
  reader.Skip(4);
  EXPECT_EQ(reader.Peek32(), 0x53CFF000u);
  EXPECT_EQ(reader.ReadBits(8), 0x53u);
  EXPECT_EQ(reader.GetPosition(), 12u);
  // 12 + 15 = 27: the last byte 0x81 starts at bit 24, so three of its bits are passed and its
  // remaining five bits, 00001, lead the next peek as 0x08.
  reader.Skip(15);  // bit 3 of the last byte
  EXPECT_EQ(reader.Peek32(), 0x08000000u);
  EXPECT_EQ(reader.ReadBits(8), 0b00001000u) << "five bits of the last byte, then zeros";
  EXPECT_EQ(reader.Peek32(), 0u);
  // Reads past the end return zeros but still advance the position: 35 before this read, 43 after
  // it.
  EXPECT_EQ(reader.ReadBits(8), 0u);
  EXPECT_EQ(reader.GetPosition(), 43u);
}

// A null range reads as zeros everywhere; the skip count comes out 0 because a single zero bit is
// the code for 0.
TEST(BitReader, EmptyPayloadReadsZeros) {
  CBitReader reader(nullptr, nullptr);
  EXPECT_EQ(reader.Peek32(), 0u);
  EXPECT_EQ(reader.ReadAlignedU32(), 0u);
  EXPECT_EQ(reader.ReadSkipCount(), 0u);
}

TEST(BitReader, AlignedTimeIsLittleEndianAndMayBeShort) {
  {
    const SPayload payload(std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 0xFF});
    CBitReader reader = payload.Reader();
    // Four bytes are taken low byte first, so 78 56 34 12 gives 0x12345678 and the fifth byte is
    // left unread.
    EXPECT_EQ(reader.ReadAlignedU32(), 0x12345678u);
    EXPECT_EQ(reader.GetPosition(), 32u);
  }
  {
    const SPayload payload(std::vector<uint8_t>{0xFF, 0x34, 0x12});
    CBitReader reader = payload.Reader();
    // Position 3 rounds up to byte 1 before the read. The read then stops at the buffer's end, bit
    // 24, and the two bytes 34 12 make 0x1234.
    reader.Skip(3);
    EXPECT_EQ(reader.ReadAlignedU32(), 0x1234u) << "moves to byte 1, then only two bytes are left";
    EXPECT_EQ(reader.GetPosition(), 24u);
  }
}

// ---- code tables ------------------------------------------------------------------------

struct SCodeCase {
  // The code bits as spaced text, the value they should decode to, and how many bits the reader
  // should have advanced.
  const char* bits;
  int64_t value;
  uint64_t consumed;
};

// Runs one table reader on each case with a fresh payload and checks both the decoded value and
// the exact position afterwards, labelling each failure with the table name and the bits.
void ExpectCodes(const char* table, const std::function<int64_t(CBitReader&)>& read,
                 const std::vector<SCodeCase>& cases) {
  for (const SCodeCase& c : cases) {
    // Trailing 1 bits after the code show any over-consumption.
    const SPayload payload((std::string(c.bits) + " 1111111111111111").c_str());
    CBitReader reader = payload.Reader();
    EXPECT_EQ(read(reader), c.value) << table << " " << c.bits;
    EXPECT_EQ(reader.GetPosition(), c.consumed) << table << " " << c.bits;
  }
}

// Each table is probed at the first and last codes of its lengths, so a misplaced length boundary
// shows as a wrong value or a wrong position.
TEST(CodeTables, MacroBlockTypes) {
  ExpectCodes("I", [](CBitReader& r) { return r.ReadIntraType(); }, {{"0", 1, 1}, {"1", 17, 1}});
  ExpectCodes("P", [](CBitReader& r) { return r.ReadPredictedType(); },
              {{"0", 10, 1},
               {"10", 2, 2},
               {"110", 8, 3},
               {"11100", 1, 5},
               {"11101", 26, 5},
               {"11110", 18, 5},
               {"111110", 17, 6},
               {"111111", 24, 6}});
  ExpectCodes("B", [](CBitReader& r) { return r.ReadBidirectionalType(); },
              {{"00", 14, 2},
               {"01", 12, 2},
               {"100", 6, 3},
               {"101", 4, 3},
               {"1100", 10, 4},
               {"1101", 8, 4},
               {"11100", 1, 5},
               {"11101", 30, 5},
               {"111100", 28, 6},
               {"111101", 22, 6},
               {"1111100", 20, 7},
               {"1111101", 26, 7},
               {"1111110", 24, 7},
               {"1111111", 17, 7}});
}

// The code 11111111 is the escape: each one adds 35 and reading goes on, so 11111111 11111111 100
// gives 35 + 35 + 1 = 71 after 19 bits, and an escape before 1111111011 gives 35 + 34 = 69.
TEST(CodeTables, SkipCountsWithEscapes) {
  ExpectCodes("skip", [](CBitReader& r) { return r.ReadSkipCount(); },
              {{"0", 0, 1},
               {"100", 1, 3},
               {"101", 2, 3},
               {"1100", 3, 4},
               {"11101", 6, 5},
               {"1111000", 7, 7},
               {"1111001", 8, 7},
               {"11110100", 9, 8},
               {"11111001", 14, 8},
               {"1111101000", 15, 10},
               {"1111111011", 34, 10},
               {"11111111 0", 35, 9},
               {"11111111 11111111 100", 71, 19},
               {"11111111 1111111011", 69, 18}});
}

// Codes run from three to nine bits; the last case, eight 1s, decodes to 63 in eight bits, while
// the nine-bit codes begin with 111111.
TEST(CodeTables, CodedBlockPatterns) {
  ExpectCodes("pattern", [](CBitReader& r) { return r.ReadBlockPattern(); },
              {{"000", 60, 3},
               {"0010", 4, 4},
               {"0101", 32, 4},
               {"01100", 1, 5},
               {"10111", 62, 5},
               {"110000", 3, 6},
               {"110011", 63, 6},
               {"1101000", 5, 7},
               {"1101111", 34, 7},
               {"11100000", 7, 8},
               {"11111011", 58, 8},
               {"111111000", 27, 9},
               {"111111101", 59, 9},
               {"11111111", 63, 8}});
}

// Besides the bits, each case gives a predictor, which is the previous value of the component, and
// r, the number of extra low bits read after the sign.
TEST(CodeTables, MotionComponents) {
  struct SCase {
    const char* bits;
    int32_t predictor;
    uint32_t r;
    int32_t value;
    uint64_t consumed;
  };
  // Each code is a magnitude m, a sign bit when m is not 0, then r low bits. The result is the
  // predictor plus or minus (m - 1) * 2^r + low + 1, wrapped into a range of 32 << r. With r = 2,
  // 63 + 1 = 64 wraps to -64; with r = 0, 15 + 1 wraps to -16.
  const SCase cases[] = {
      {"0", 5, 3, 5, 1},  // m = 0: the predictor, nothing more read
      {"10 0", 0, 0, 1, 3},
      {"10 1", 0, 0, -1, 3},
      {"110 0", 0, 0, 2, 4},
      {"1110 1", 0, 0, -3, 5},
      {"111100 0", 0, 0, 4, 7},
      {"1111010 0", 0, 0, 5, 8},
      {"1111100 0", 0, 0, 7, 8},
      {"11111010 0", 0, 0, 8, 9},
      {"11111100 0", 0, 0, 10, 9},
      {"111111010 0", 0, 0, 11, 10},
      {"111111111 1", 0, 0, -16, 10},
      {"111111111 0", 0, 0, -16, 10},  // +16 wraps
      {"10 0", 15, 0, -16, 3},
      {"10 1", -16, 0, 15, 3},
      {"110 1 11", 0, 2, -8, 6},  // (2 - 1) * 4 + 3 + 1
      {"10 0 00", 60, 2, 61, 5},
      {"10 0 00", 63, 2, -64, 5},
      {"111111111 0 1111111", 0, 7, -2048, 17},  // 15 * 128 + 127 + 1 wraps
      {"111111111 1 1111111", -1, 7, 2047, 17},
  };
  // Each payload gets the same sixteen trailing 1 bits as in ExpectCodes, so an over-long read
  // changes the position.
  for (const SCase& c : cases) {
    const SPayload payload((std::string(c.bits) + " 1111111111111111").c_str());
    CBitReader reader = payload.Reader();
    EXPECT_EQ(reader.ReadMotionComponent(c.predictor, c.r), c.value) << c.bits << " from " << c.predictor;
    EXPECT_EQ(reader.GetPosition(), c.consumed) << c.bits;
  }
}

// Each DC code gives a size, then that many bits. A leading 0 in those bits marks a negative value
// equal to the bits minus (2^size - 1), so 01 00 is size 2 and 0 - 3 = -3. The code 100 is size 0
// and reads no further bits.
TEST(CodeTables, DCDifferentials) {
  ExpectCodes("luma DC", [](CBitReader& r) { return r.ReadLumaDCDifferential(); },
              {{"100", 0, 3},
               {"00 0", -1, 3},
               {"00 1", 1, 3},
               {"01 00", -3, 4},
               {"01 11", 3, 4},
               {"101 000", -7, 6},
               {"110 1000", 8, 7},
               {"1110 01111", -16, 9},
               {"11110 100000", 32, 11},
               {"111110 0000000", -127, 13},
               {"111111 11111111", 255, 14},
               {"111111 00000000", -255, 14}});
  // Chroma uses its own codes for the sizes: 00 is size 0 and 1111111 is size 8, so 10000000 is
  // read as 128.
  ExpectCodes("chroma DC", [](CBitReader& r) { return r.ReadChromaDCDifferential(); },
              {{"00", 0, 2},
               {"01 1", 1, 3},
               {"10 01", -2, 4},
               {"110 100", 4, 6},
               {"1110 0000", -15, 8},
               {"11110 11111", 31, 10},
               {"111110 000000", -63, 12},
               {"1111110 0000000", -127, 14},
               {"1111111 10000000", 128, 15}});
}

// run and level are compared only when the code is not the end of block.
struct SCoefficientCase {
  const char* bits;
  bool endOfBlock;
  uint32_t run;
  int32_t level;
  uint64_t consumed;
};

// When first is set, each case is read with ReadFirstCoefficient, the reading for a block's first
// coefficient; otherwise it is read with ReadNextCoefficient.
void ExpectCoefficients(bool first, const std::vector<SCoefficientCase>& cases) {
  for (const SCoefficientCase& c : cases) {
    const SPayload payload((std::string(c.bits) + " 1111111111111111").c_str());
    CBitReader reader = payload.Reader();
    const SCoefficient got = first ? reader.ReadFirstCoefficient() : reader.ReadNextCoefficient();
    EXPECT_EQ(got.kind == SCoefficient::kEndOfBlock, c.endOfBlock) << c.bits;
    if (!c.endOfBlock) {
      EXPECT_EQ(got.run, c.run) << c.bits;
      EXPECT_EQ(got.level, c.level) << c.bits;
    }
    EXPECT_EQ(reader.GetPosition(), c.consumed) << c.bits;
  }
}

// The cases sit at the first and last code of each length group, from the two-bit end of block up
// to the sixteen-bit codes, and each is followed by its sign bit.
TEST(CodeTables, NextCoefficientsAtEveryGroupBoundary) {
  ExpectCoefficients(false, {
                                {"00", true, 0, 0, 2},
                                {"01 0", false, 0, 1, 3},
                                {"01 1", false, 0, -1, 3},
                                {"100 0", false, 1, 1, 4},
                                {"1010 1", false, 0, -2, 5},
                                {"1011 0", false, 2, 1, 5},
                                {"11000 0", false, 0, 3, 6},
                                {"11010 0", false, 4, 1, 6},
                                {"110111 0", false, 1, 2, 7},
                                {"111010 1", false, 7, -1, 7},
                                {"1110110 0", false, 0, 4, 8},
                                {"1111001 0", false, 9, 1, 8},
                                {"11110100 0", false, 0, 5, 9},
                                {"11111011 0", false, 13, 1, 9},
                                {"1111110000 0", false, 0, 7, 11},
                                {"1111110111 0", false, 16, 1, 11},
                                {"111111100000 0", false, 0, 8, 13},
                                {"111111101111 0", false, 21, 1, 13},
                                {"1111111100000 0", false, 0, 12, 14},
                                {"1111111101111 1", false, 26, -1, 14},
                                {"11111111100000 0", false, 0, 16, 15},
                                {"11111111101111 0", false, 0, 31, 15},
                                {"111111111100000 0", false, 0, 32, 16},
                                {"111111111101000 0", false, 0, 40, 16},
                                {"111111111101001 0", false, 1, 8, 16},
                                {"111111111110011 0", false, 1, 18, 16},
                                {"111111111110100 0", false, 6, 3, 16},
                                {"111111111111010 0", false, 16, 2, 16},
                                {"111111111111011 0", false, 27, 1, 16},
                                {"111111111111111 1", false, 31, -1, 16},
                            });
}

// The escape 110110 is followed by six run bits and an eight-bit signed level, so 11111111 is -1
// and 10000001 is -127. A level byte of 00000000 or 10000000 takes one more byte, giving that byte
// or -256 plus it, so 10000000 01111111 is -129 in 28 bits instead of 20.
TEST(CodeTables, EscapedCoefficientsCarryTheirOwnSign) {
  ExpectCoefficients(false, {
                                {"110110 000011 00000101", false, 3, 5, 20},
                                {"110110 000000 01111111", false, 0, 127, 20},
                                {"110110 000000 11111111", false, 0, -1, 20},
                                {"110110 111111 10000001", false, 63, -127, 20},
                                {"110110 000000 00000000 10000000", false, 0, 128, 28},
                                {"110110 000000 00000000 00000000", false, 0, 0, 28},
                                {"110110 000001 10000000 01111111", false, 1, -129, 28},
                                {"110110 000000 10000000 00000000", false, 0, -256, 28},
                            });
}

// When reading a block's first coefficient, a 0 and its sign bit mean run 0 and level ±1 in two
// bits, so 00 is never the end of block there. Longer codes and the escape read as they do in the
// next-coefficient table.
TEST(CodeTables, FirstCoefficientOfANonIntraBlock) {
  ExpectCoefficients(true, {
                               {"0 0", false, 0, 1, 2},
                               {"0 1", false, 0, -1, 2},  // "01" would be run 0, level 1 elsewhere
                               {"00", false, 0, 1, 2},    // never end of block
                               {"100 1", false, 1, -1, 4},
                               {"110110 000101 00000010", false, 5, 2, 20},
                               {"111111111111111 0", false, 31, 1, 16},
                           });
  // The next-coefficient reader reads the same 010 as the code 01 plus its sign, which takes three
  // bits.
  ExpectCoefficients(false, {{"010", false, 0, 1, 3}});
}

TEST(CodeTables, LongRunsOfEscapesAndZerosEnd) {
  // Skip escapes saturate instead of overflowing, and a payload that ends
  // reads as zeros, which end every code loop.
  std::vector<uint8_t> bytes(4096, 0xFF);
  // 4096 bytes of 1s hold 4096 escapes, and the zero bit read past the end is the code for 0,
  // which ends the loop.
  const SPayload payload(bytes);
  CBitReader reader = payload.Reader();
  const uint32_t count = reader.ReadSkipCount();
  // 4096 * 35 = 143360: the escapes alone, with nothing added for the final 0.
  EXPECT_EQ(count, 4096u * 35);
  // Every bit of the buffer plus the one zero read past its end: 32768 + 1 = 32769.
  EXPECT_EQ(reader.GetPosition(), 4096u * 8 + 1);
}

}  // namespace
