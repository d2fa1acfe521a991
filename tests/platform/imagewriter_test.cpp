// BMP files from pixel rows.
#include "platform/imagewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>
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

// The whole file as WriteBMP24 hands it over, and the size of each piece.
bool Encode(const platform::SImageView& view, std::vector<uint8_t>& file, std::vector<size_t>* pieces = nullptr) {
  file.clear();
  return platform::WriteBMP24(view, [&](const uint8_t* bytes, size_t count) {
    file.insert(file.end(), bytes, bytes + count);
    if (pieces != nullptr)
      pieces->push_back(count);
    return true;
  });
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
    ASSERT_TRUE(Encode(View(pixels, c.width, c.height), file));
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
  ASSERT_TRUE(Encode(platform::SImageView{pixels.data(), 1, 2, 8, 4}, file));
  ASSERT_EQ(file.size(), 54u + 8u);
  const std::vector<uint8_t> rows(file.begin() + 54, file.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{0, 255, 0, 0, 0, 0, 255, 0}));

  // A 24-bit source is copied unchanged.
  const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(Encode(platform::SImageView{bgr.data(), 2, 1, 6, 3}, file));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}));
}

// A picture of the screen's size, and one whose rows pass the piece limit,
// arrive in pieces within the limit (a row at least) whose rows join up
// bottom-up across every boundary.
TEST(WinsetBmp, LargePicturesArriveInBoundedPiecesThatJoinUp) {
  struct SCase {
    int width, height;
    size_t largestPiece;
  } cases[] = {
      {1280, 720, 68 * 3840},  // 68 rows of 3,840 bytes a piece
      {100000, 3, 300000},     // a row longer than the limit: a row a piece
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::vector<uint8_t> pixels = FilledImage(c.width, c.height, 0, 0, 0);
    for (int y = 0; y < c.height; ++y)  // red and green: the row's number
      for (int x = 0; x < c.width; ++x)
        pixels[(size_t(y) * c.width + x) * 4] = uint8_t(y), pixels[(size_t(y) * c.width + x) * 4 + 1] = uint8_t(y >> 8);
    std::vector<uint8_t> file;
    std::vector<size_t> pieces;
    ASSERT_TRUE(Encode(View(pixels, c.width, c.height), file, &pieces));
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], 54u);
    EXPECT_EQ(*std::max_element(pieces.begin() + 1, pieces.end()), c.largestPiece);
    const size_t stride = platform::BmpStride(c.width);
    ASSERT_EQ(file.size(), 54 + stride * c.height);
    for (int y = 0; y < c.height; ++y) {
      const size_t row = 54 + size_t(c.height - 1 - y) * stride;
      for (const size_t x : {size_t{0}, size_t(c.width - 1)}) {
        ASSERT_EQ(file[row + x * 3 + 2], uint8_t(y)) << y;
        ASSERT_EQ(file[row + x * 3 + 1], uint8_t(y >> 8)) << y;
      }
    }
  }
}

TEST(WinsetBmp, AWriteThatFailsStopsTheFile) {
  const std::vector<uint8_t> pixels = FilledImage(1280, 720, 1, 2, 3);
  for (int failing : {0, 1, 5}) {
    int calls = 0;
    EXPECT_FALSE(
        platform::WriteBMP24(View(pixels, 1280, 720), [&](const uint8_t*, size_t) { return calls++ != failing; }));
    EXPECT_EQ(calls, failing + 1);
  }
}

// Rows asked for as the file needs them, the bottom ones first and a piece
// at most at a time; a request refused, or answered with a view of another
// size, ends the file, and nothing is handed over before the first rows.
TEST(WinsetBmp, RowsAreAskedForBottomFirstAndARefusalEndsTheFile) {
  const std::vector<uint8_t> pixels = FilledImage(1280, 720, 1, 2, 3);
  std::vector<std::pair<int, int>> asked;
  size_t bytes = 0;
  const auto rowsOf = [&](int top, int rows, platform::SImageView& band) {
    asked.push_back({top, rows});
    band = platform::SImageView{pixels.data() + size_t(top) * 1280 * 4, 1280, rows, 1280 * 4, 4};
    return true;
  };
  const auto count = [&](const uint8_t*, size_t n) {
    bytes += n;
    return true;
  };
  ASSERT_TRUE(platform::WriteBMP24(1280, 720, rowsOf, count));
  EXPECT_EQ(bytes, 54u + 3840u * 720u);
  ASSERT_EQ(asked.size(), 11u);  // ten pieces of 68 rows and one of 40
  EXPECT_EQ(asked.front(), (std::pair<int, int>{652, 68}));
  EXPECT_EQ(asked.back(), (std::pair<int, int>{0, 40}));

  const std::function<bool(int, int, platform::SImageView&)> refusals[] = {
      [](int, int, platform::SImageView&) { return false; },
      [&](int top, int rows, platform::SImageView& band) { return top > 0 ? rowsOf(top, rows, band) : false; },
      [&](int top, int rows, platform::SImageView& band) {
        rowsOf(top, rows, band);
        band.height = rows + 1;  // not the rows asked for
        return true;
      },
      [&](int top, int rows, platform::SImageView& band) {
        rowsOf(top, rows, band);
        band.width = 1279;
        return true;
      },
  };
  for (size_t i = 0; i < std::size(refusals); ++i) {
    bytes = 0;
    EXPECT_FALSE(platform::WriteBMP24(1280, 720, refusals[i], count)) << i;
    if (i != 1)
      EXPECT_EQ(bytes, 0u) << i;
  }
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
    std::vector<uint8_t> file;
    std::vector<size_t> pieces;
    EXPECT_FALSE(Encode(view, file, &pieces));
    EXPECT_TRUE(pieces.empty());
  }
}

}  // namespace
