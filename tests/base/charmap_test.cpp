// Character maps and the counted random-width streams.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/charmap.h"
#include "tests/support/charmapwriter.h"

namespace {

using Codes = std::vector<int32_t>;
using advengine::CCharMap;

// Encode with true gives each byte not yet in the table the next code, stores it in the table
// XORed with kCharMapMask, and reuses the code of a byte already there.
TEST(CharMap, EncodesEachByteOnceAndMasked) {
  CCharMap map;
  // The repeated 'a' reuses code 0, so "aba" adds only two table entries, 'a' at 0 and 'b' at 1.
  EXPECT_EQ(map.Encode("aba", true), (Codes{0, 1, 0}));
  ASSERT_EQ(map.Table().size(), 2u);
  EXPECT_EQ(map.Table()[0], uint8_t('a' ^ advengine::kCharMapMask)) << "the table holds masked bytes";
  // Encode with false only looks up codes, and AssembleMaskedString unmasks the table entries back
  // to the plain bytes.
  EXPECT_EQ(advengine::AssembleMaskedString(map, map.Encode("aba", false)), "aba");

  // Shift-JIS "表" is two codes; its second byte is the value of '\'.
  const std::string hyo = "\x95\x5C";
  // Bytes get codes one at a time, with no multibyte grouping: 0x95 gets 2, 0x5C gets 3, and the
  // literal '\' reuses 3 because it is the same byte.
  EXPECT_EQ(map.Encode(hyo + "\\", true), (Codes{2, 3, 3}));
  EXPECT_EQ(advengine::AssembleMaskedString(map, Codes{2, 3}), hyo);
}

TEST(CharMap, LookupsNeverGrowTheTableAndDecodingSkipsStrangers) {
  CCharMap map;
  map.Encode("a", true);
  // 'b' is not in the table, so the lookup drops it and gives the same codes as "a" alone.
  EXPECT_EQ(map.Encode("ab", false), map.Encode("a", false)) << "the unknown byte is left out";
  EXPECT_EQ(map.Table().size(), 1u);
  // Codes -1, 1 and 65535 fall outside the one-entry table and are skipped, so only the two 0
  // codes decode, giving "aa".
  EXPECT_EQ(advengine::AssembleMaskedString(map, Codes{-1, 0, 1, 65535, 0}), "aa");
}

// Writes codes as an index stream behind `lead` bits, so elements start at
// every bit offset.
std::vector<uint8_t> IndexStream(const Codes& codes, int lead = 0) {
  fileimage::CFileImageBitMaker writer;
  // With lead from 1 to 7, these set bits push the count and the elements off byte boundaries.
  for (int i = 0; i < lead; ++i)
    writer.WriteBit(true);
  advengine::WriteRandomWidthInts(writer, codes);
  return writer.GetBytes();
}

TEST(RandomWidthStreams, IndexAndByteStreamsReadBackAtAnyBitOffset) {
  const Codes codes{0, 1, 255, 256, 65535, 7, 7, 7, 40000};
  const std::vector<uint8_t> bytes{0x00, 0xFF, 0x5C, 0x81, 0x41};
  // Each lead from 0 to 7 starts both streams at a different bit within a byte.
  for (int lead = 0; lead < 8; ++lead) {
    const std::vector<uint8_t> data = IndexStream(codes, lead);
    fileimage::CFileImageBitAnalyser reader(data.data(), data.size());
    ASSERT_TRUE(reader.SkipBits(lead));
    // The reader must replace this leftover element, not append to it.
    Codes read{99};
    ASSERT_TRUE(advengine::ReadRandomWidthInts(reader, read)) << lead;
    EXPECT_EQ(read, codes) << lead;

    fileimage::CFileImageBitMaker writer;
    for (int i = 0; i < lead; ++i)
      writer.WriteBit(false);
    charmapwriter::WriteRandomWidthBytes(writer, bytes);
    // This known word after the stream proves the byte reader consumes exactly the stream's bits.
    writer.WriteInt32(0x12345678);  // what follows the stream
    fileimage::CFileImageBitAnalyser byteReader(writer.GetData(), writer.GetSize());
    ASSERT_TRUE(byteReader.SkipBits(lead));
    // The old contents {1, 2, 3} must be replaced by the bytes read.
    std::vector<uint8_t> table{1, 2, 3};
    ASSERT_TRUE(advengine::ReadRandomWidthIntVector(byteReader, table)) << lead;
    EXPECT_EQ(table, bytes) << lead;
    int32_t after = 0;
    ASSERT_TRUE(byteReader.ReadInt32(after));
    EXPECT_EQ(after, 0x12345678) << "the reader stops right after the last element";
  }
}

TEST(RandomWidthStreams, CodesKeepTheirLow16Bits) {
  // 65536 + 3 is 0x10003, whose low 16 bits are 3, and the low 16 bits of -1 are 0xFFFF, read back
  // as 65535.
  const std::vector<uint8_t> data = IndexStream({65536 + 3, -1});
  fileimage::CFileImageBitAnalyser reader(data.data(), data.size());
  Codes read;
  ASSERT_TRUE(advengine::ReadRandomWidthInts(reader, read));
  EXPECT_EQ(read, (Codes{3, 65535}));
}

TEST(RandomWidthStreams, EmptyAndNegativeCountsHoldOnlyTheCount) {
  // An empty list is written as just its 32-bit count of zero.
  EXPECT_EQ(IndexStream({}), (std::vector<uint8_t>{0, 0, 0, 0}));
  for (const int32_t count : {0, -5, INT_MIN}) {
    fileimage::CFileImageBitMaker writer;
    writer.WriteInt32(count);
    fileimage::CFileImageBitAnalyser reader(writer.GetData(), writer.GetSize());
    // Counts of zero or below succeed with an empty result and clear this prior element.
    Codes read{1};
    EXPECT_TRUE(advengine::ReadRandomWidthInts(reader, read)) << count;
    EXPECT_TRUE(read.empty());
  }
}

TEST(RandomWidthStreams, EqualCountsShareTheFillerPattern) {
  // Streams of equal count and equal elements but one differ only there; all
  // zero elements expose the fillers themselves.
  const std::vector<uint8_t> zeros = IndexStream({0, 0, 0, 0, 0, 0});
  // Only the fourth element differs, 0 against 0xFFFF, so exactly 16 bits differ, but only if
  // equal counts give both streams the same filler widths.
  const std::vector<uint8_t> other = IndexStream({0, 0, 0, 0xFFFF, 0, 0});
  ASSERT_EQ(zeros.size(), other.size()) << "same fillers, same length";
  int differentBits = 0;
  for (size_t i = 0; i < zeros.size(); ++i)
    differentBits += __builtin_popcount(zeros[i] ^ other[i]);
  EXPECT_EQ(differentBits, 16);
}

TEST(RandomWidthStreams, ACutStreamFailsKeepingWhatWasRead) {
  const Codes codes{10, 20, 30, 40};
  const std::vector<uint8_t> data = IndexStream(codes);
  size_t lastGood = 0;
  // Every prefix shorter than the whole stream must fail, and what it yields is a prefix of codes
  // that never shrinks as the cut moves later.
  for (size_t size = 0; size < data.size(); ++size) {
    fileimage::CFileImageBitAnalyser reader(data.data(), size);
    Codes read;
    EXPECT_FALSE(advengine::ReadRandomWidthInts(reader, read)) << size;
    ASSERT_LE(read.size(), codes.size());
    EXPECT_EQ(read, Codes(codes.begin(), codes.begin() + read.size())) << size;
    EXPECT_GE(read.size(), lastGood);
    lastGood = read.size();
  }
  // The longest cut still holds three whole elements, so only the fourth is lost.
  EXPECT_EQ(lastGood, 3u);
}

TEST(RandomWidthStreams, AHugeCountReservesOnlyWhatTheDataHolds) {
  fileimage::CFileImageBitMaker writer;
  // The count claims INT_MAX elements, but only two bytes follow it.
  writer.WriteInt32(INT_MAX);
  writer.WriteU16(0);
  fileimage::CFileImageBitAnalyser reader(writer.GetData(), writer.GetSize());
  Codes read;
  EXPECT_FALSE(advengine::ReadRandomWidthInts(reader, read));
  // The capacity stays small, so the reserve is bounded by the data that remains, not by the
  // claimed count.
  EXPECT_LE(read.capacity(), 16u);
  std::vector<uint8_t> table;
  fileimage::CFileImageBitAnalyser byteReader(writer.GetData(), writer.GetSize());
  EXPECT_FALSE(advengine::ReadRandomWidthIntVector(byteReader, table));
  EXPECT_LE(table.capacity(), 16u);
}

}  // namespace
