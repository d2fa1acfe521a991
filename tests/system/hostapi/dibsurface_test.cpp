// The in-memory pixel surface.
#include "system/hostapi/dibsurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Reads a little-endian 32-bit value at a byte offset. The top byte is cast before shifting by 24
// so the shift stays unsigned.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(WinsetDIBSurface, PitchAndHeaderByDepth) {
  struct SCase {
    int width, bits, pitch, headerWidth;
    uint32_t compression;
    size_t infoSize;
  } cases[] = {
      {10, 8, 16, 16, 0, 40 + 1024}, {10, 32, 48, 12, 0, 40},       {10, 16, 32, 16, 3, 52},
      {10, 24, 32, 10, 0, 40},       {16, 8, 16, 16, 0, 40 + 1024}, {1, 32, 16, 4, 0, 40},
  };
  // The pitch rounds each row up to 16 bytes. For example, 10 pixels at 32 bits take 40 bytes and
  // round to 48, at 24 bits take 30 and round to 32, and at 8 bits take 10 and round to 16. The
  // header width is pitch over pixel size (48/4 = 12, 32/2 = 16), except at 24 bits where the true
  // width 10 stays. The info size is the 40-byte header plus a 1024-byte palette at 8 bits, or
  // plus 12 bytes of masks at 16 bits, with compression 3.
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " at " << c.bits);
    win32only::CDIBSurface surface;
    ASSERT_TRUE(surface.Create(0, c.width, 3, c.bits));
    EXPECT_EQ(surface.GetPitch(), c.pitch);
    EXPECT_EQ(surface.GetBitsPerPixel(), c.bits);
    const std::vector<uint8_t> info = surface.FillBitmapInfo();
    ASSERT_EQ(info.size(), c.infoSize);
    // The offsets follow the 40-byte bitmap info header: size at 0, width at 4, height at 8,
    // planes at 12, bit count at 14 and compression at 16.
    EXPECT_EQ(U32At(info, 0), 40u);
    EXPECT_EQ(U32At(info, 4), static_cast<uint32_t>(c.headerWidth));
    EXPECT_EQ(static_cast<int32_t>(U32At(info, 8)), -3);  // top-down
    EXPECT_EQ(info[12], 1);
    EXPECT_EQ(info[14], c.bits);
    EXPECT_EQ(U32At(info, 16), c.compression);
  }
}

TEST(WinsetDIBSurface, ColourTables) {
  win32only::CDIBSurface grey;
  ASSERT_TRUE(grey.Create(0, 4, 4, 8));
  const std::vector<uint8_t> palette = grey.FillBitmapInfo();
  // The 8-bit table is a grey ramp: entry i holds i in each of its three colour bytes and zero in
  // the fourth.
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(palette[40 + 4 * i], i);
    ASSERT_EQ(palette[41 + 4 * i], i);
    ASSERT_EQ(palette[42 + 4 * i], i);
    ASSERT_EQ(palette[43 + 4 * i], 0);
  }
  win32only::CDIBSurface masks;
  ASSERT_TRUE(masks.Create(0, 4, 4, 16));
  const std::vector<uint8_t> info = masks.FillBitmapInfo();
  // At 16 bits, three masks follow the header at offsets 40, 44 and 48, giving a 5-6-5 split.
  EXPECT_EQ(U32At(info, 40), 0xF800u);
  EXPECT_EQ(U32At(info, 44), 0x07E0u);
  EXPECT_EQ(U32At(info, 48), 0x001Fu);
}

TEST(WinsetDIBSurface, PixelAddresses) {
  win32only::CDIBSurface surface;
  EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);  // no pixels yet
  ASSERT_TRUE(surface.Create(0, 10, 5, 24));
  uint8_t* origin = surface.GetPixelAddress(0, 0);
  ASSERT_NE(origin, nullptr);
  // The pitch is 32 because 10 pixels of 3 bytes (30) round up to 32. So pixel (3, 2) sits 9 + 64
  // = 73 bytes past the origin.
  EXPECT_EQ(surface.GetPixelAddress(3, 2), origin + 3 * 3 + 2 * 32);
  EXPECT_EQ(surface.GetPixelAddress(9, 4), origin + 9 * 3 + 4 * 32);
  // Writing the last pixel stays inside the surface (checked by the sanitizer).
  surface.GetPixelAddress(9, 4)[2] = 0xFF;
  // A coordinate one past either edge, or a negative one, gives null instead of an address.
  EXPECT_EQ(surface.GetPixelAddress(10, 0), nullptr);
  EXPECT_EQ(surface.GetPixelAddress(0, 5), nullptr);
  EXPECT_EQ(surface.GetPixelAddress(-1, 0), nullptr);
  EXPECT_EQ(surface.GetAuxPixelAddress(0, 0), nullptr);
  EXPECT_TRUE(surface.IsValid());
  EXPECT_TRUE(surface.HasColour());
  EXPECT_FALSE(surface.HasAlpha());
  EXPECT_EQ(surface.GetAuxPitch(), 0);
}

TEST(WinsetDIBSurface, RefusedSizesLeaveAnEmptySurface) {
  struct SCase {
    int width, height, bits;
  } cases[] = {{0, 5, 32}, {5, 0, 32}, {-1, 5, 32}, {5, 5, 12}, {5, 5, 0}, {1 << 30, 1 << 30, 32}, {65536, 65536, 32}};
  for (const SCase& c : cases) {
    win32only::CDIBSurface surface;
    // The surface is made valid first, so the test shows that a refused Create empties an existing
    // surface.
    ASSERT_TRUE(surface.Create(7, 4, 4, 32));
    EXPECT_FALSE(surface.Create(7, c.width, c.height, c.bits));
    EXPECT_FALSE(surface.IsValid());
    EXPECT_EQ(surface.GetWidth(), 0);
    EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
  }
}

TEST(WinsetDIBSurface, TheLastReleaseEmptiesTheSurfaceWhichCanBeCreatedAgain) {
  win32only::CDIBSurface surface;
  ASSERT_TRUE(surface.Create(42, 8, 8, 32));
  EXPECT_EQ(surface.GetOwnerWindow(), 42u);
  surface.AddRef();
  // Release returns the count left, and the surface empties only when it reaches zero.
  EXPECT_EQ(surface.Release(), 1);
  EXPECT_TRUE(surface.IsValid());
  EXPECT_EQ(surface.Release(), 0);
  EXPECT_FALSE(surface.IsValid());
  EXPECT_EQ(surface.GetWidth(), 0);
  EXPECT_EQ(surface.GetOwnerWindow(), 0u);
  ASSERT_TRUE(surface.Create(0, 2, 2, 8));
  // 2 pixels at 8 bits are 2 bytes, padded to the 16-byte pitch.
  EXPECT_EQ(surface.GetPitch(), 16);

  // Two creations in a row: the second replaces the first.
  ASSERT_TRUE(surface.Create(0, 100, 100, 32));
  ASSERT_TRUE(surface.Create(0, 3, 3, 32));
  EXPECT_EQ(surface.GetWidth(), 3);
  // 3 pixels at 4 bytes are 12, again padded to 16, so nothing of the 100-wide surface remains.
  EXPECT_EQ(surface.GetPitch(), 16);
}

}  // namespace
