/*
 * Checks the binary read helpers on a fileimage analyser. A checked vector read succeeds only when
 * its whole block is present, and on failure it consumes nothing and leaves the target as it was.
 * An unchecked read stops at the end of the data and yields 0 for what is missing. An int vector
 * is a 32-bit count followed by the values, and a read refuses a negative count or one larger than
 * the remaining data. Colour keys interpolate only in modes 1 and 2.
 */
#include "scene3d/resources/binaryio.h"

#include <gtest/gtest.h>

#include "base/fileimage.h"

namespace {

// Writes each float through the maker and returns the bytes, 4 per value.
std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  fileimage::CFileImageMaker maker;
  for (float value : values)
    maker.WriteFloat(value);
  return maker.GetBytes();
}

TEST(BinaryReading, VectorsNeedTheirWholeBlock) {
  const std::vector<uint8_t> bytes = Floats({1, 2, 3, 4});
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  math3d::S3D v{9, 9, 9};
  ASSERT_TRUE(sealengine::ReadVector3(reader, v));
  EXPECT_EQ(v.z, 3);
  // After 12 of the 16 bytes only 4 remain, which is less than a 3-float block. The read fails
  // without consuming them and leaves v at its earlier x = 1.
  EXPECT_FALSE(sealengine::ReadVector3(reader, v));  // 4 bytes left
  EXPECT_EQ(reader.GetRemaining(), 4u);
  EXPECT_EQ(v.x, 1);

  fileimage::CFileImageAnalyser four(bytes.data(), bytes.size());
  math3d::SQuaternion q;
  ASSERT_TRUE(sealengine::ReadVector4(four, q));
  EXPECT_EQ(q.w, 4);
  // 15 bytes is one short of the 16 needed for four floats, so nothing is read and all 15 remain.
  fileimage::CFileImageAnalyser shortFour(bytes.data(), 15);
  EXPECT_FALSE(sealengine::ReadVector4(shortFour, q));
  EXPECT_EQ(shortFour.GetRemaining(), 15u);

  // Unchecked reads never pass the end: what is missing reads as 0.
  fileimage::CFileImageAnalyser cut(bytes.data(), 8);
  // 8 bytes hold x = 1 and y = 2, and z reads as 0.
  const math3d::S3D partial = sealengine::ReadVector3Unchecked(cut);
  EXPECT_EQ(partial.y, 2);
  EXPECT_EQ(partial.z, 0);
}

TEST(BinaryReading, IntVectorsRoundTripAndRefuseShortOrNegativeCounts) {
  fileimage::CFileImageMaker maker;
  sealengine::WriteIntVector(maker, {5, -6, 7});
  std::vector<uint8_t> bytes = maker.GetBytes();
  // 16 bytes = a 4-byte count + 3 values × 4 bytes.
  ASSERT_EQ(bytes.size(), 16u);
  std::vector<int32_t> values;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(sealengine::ReadIntVector(reader, values));
  EXPECT_EQ(values, (std::vector<int32_t>{5, -6, 7}));

  fileimage::CFileImageAnalyser shortReader(bytes.data(), 15);
  EXPECT_FALSE(sealengine::ReadIntVector(shortReader, values));
  // After the 4-byte count, 11 bytes remain, which is less than the 12 that three values need. The
  // read fails, but unlike the vector reads the count has been consumed.
  EXPECT_EQ(shortReader.GetRemaining(), 11u);  // the count stays read
  // -1 is negative, and 0x7FFFFFFF is far beyond the zero bytes that follow the count.
  for (int32_t count : {-1, 0x7FFFFFFF}) {
    fileimage::CFileImageMaker bad;
    bad.WriteInt32(count);
    fileimage::CFileImageAnalyser badReader(bad.GetData(), bad.GetSize());
    EXPECT_FALSE(sealengine::ReadIntVector(badReader, values)) << count;
  }
}

TEST(BinaryReading, ColorKeysInterpolateInModesOneAndTwo) {
  const float a[4] = {0, 1, 2, 3}, b[4] = {4, 5, 6, 7};
  float out[4];
  for (int mode : {1, 2}) {
    sealengine::LerpColorKey(a, 0.25f, out, b, mode);
    // At t = 0.25, element 0 gives 0 + 0.25 × (4 − 0) = 1, and element 3 gives 3 + 0.25 × 4 = 4.
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
  }
  for (int mode : {0, 3, -1}) {
    sealengine::LerpColorKey(a, 0.25f, out, b, mode);
    // In the other modes out[2] equals a[2], so the first key is taken unchanged.
    EXPECT_EQ(out[2], 2) << mode;
  }
}

}  // namespace
