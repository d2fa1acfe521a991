// BMP files from pixel rows.
#include "platform/imagewriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<uint8_t> FilledImage(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4)
    pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = 255;
  return pixels;
}

platform::SImageView View(const std::vector<uint8_t>& pixels, int width, int height) {
  return platform::SImageView{pixels.data(), width, height, width * 4, 4};
}

TEST(WinsetBmp, FileSizeAndStrideFollowTheWidth) {
  struct SCase {
    int width, height;
    uint32_t stride, fileSize;
  } cases[] = {
      {1280, 720, 3840, 2764854},  // 54 + 3840 × 720
      {1, 1, 4, 58},               // three pixel bytes and one byte of padding
      {2, 3, 8, 78},
      {4, 1, 12, 66},  // no padding
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(platform::BmpStride(c.width), c.stride);
    const std::vector<uint8_t> pixels = FilledImage(c.width, c.height, 1, 2, 3);
    std::vector<uint8_t> file;
    ASSERT_TRUE(platform::EncodeBMP24(View(pixels, c.width, c.height), file));
    ASSERT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 2), c.fileSize);
    EXPECT_EQ(U32At(file, 10), 54u);
    EXPECT_EQ(U32At(file, 14), 40u);
    EXPECT_EQ(U32At(file, 18), static_cast<uint32_t>(c.width));
    EXPECT_EQ(U32At(file, 22), static_cast<uint32_t>(c.height));
    EXPECT_EQ(file[26] | (file[27] << 8), 1);
    EXPECT_EQ(file[28] | (file[29] << 8), 24);
    EXPECT_EQ(U32At(file, 30), 0u);
    EXPECT_EQ(U32At(file, 34), c.stride * c.height);
  }
}

TEST(WinsetBmp, RowsAreBottomUpInBlueGreenRedOrderWithZeroPadding) {
  // 1 pixel wide, two rows: top red, bottom green; a 32-bit source pitch
  // wider than the row, so the writer must step by the pitch.
  const std::vector<uint8_t> pixels = {255, 0,   0, 255, 9, 9, 9, 9,  //
                                       0,   255, 0, 255, 9, 9, 9, 9};
  std::vector<uint8_t> file;
  ASSERT_TRUE(platform::EncodeBMP24(platform::SImageView{pixels.data(), 1, 2, 8, 4}, file));
  ASSERT_EQ(file.size(), 54u + 8u);
  const std::vector<uint8_t> rows(file.begin() + 54, file.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{0, 255, 0, 0, 0, 0, 255, 0}));

  // A 24-bit source is copied unchanged.
  const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(platform::EncodeBMP24(platform::SImageView{bgr.data(), 2, 1, 6, 3}, file));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(WinsetBmp, UnusableSourcesAreRefused) {
  const std::vector<uint8_t> pixels = FilledImage(4, 4, 0, 0, 0);
  const platform::SImageView cases[] = {
      {nullptr, 4, 4, 16, 4},         // no pixels
      {pixels.data(), 0, 4, 16, 4},   // no width
      {pixels.data(), 4, -1, 16, 4},  // negative height
      {pixels.data(), 4, 4, 15, 4},   // pitch shorter than a row
      {pixels.data(), 4, 4, 16, 2},   // 16-bit pixels
  };
  for (const platform::SImageView& view : cases) {
    std::vector<uint8_t> file{1};
    EXPECT_FALSE(platform::EncodeBMP24(view, file));
    EXPECT_TRUE(file.empty());
  }
}

}  // namespace
