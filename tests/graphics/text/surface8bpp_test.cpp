#include "graphics/text/surface8bpp.h"

#include <gtest/gtest.h>

#include "tests/graphics/text/textfixture.h"

namespace {

using textsurface::CSurface8bpp;

TEST(Surface8bpp, PrepareSizesTheUsedAreaClearsItAndOnlyGrows) {
  CSurface8bpp mask;
  ASSERT_TRUE(mask.Prepare(4, 5, 2));
  EXPECT_EQ(mask.GetUsedWidth(), 32);
  EXPECT_EQ(mask.GetUsedHeight(), 36);
  EXPECT_EQ(mask.GetPitch(), 32);
  EXPECT_EQ(mask.GetMargin(), 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mask.GetData()) % 8, 0u);
  mask.Row(35)[31] = 9;

  // Smaller: same buffer, smaller used area, cleared.
  uint8_t* before = mask.GetData();
  ASSERT_TRUE(mask.Prepare(1, 1, 0));
  EXPECT_EQ(mask.GetData(), before);
  EXPECT_EQ(mask.GetUsedWidth(), 4);
  ASSERT_TRUE(mask.Prepare(4, 5, 2));
  EXPECT_EQ(mask.Row(35)[31], 0);
  // Wider: a new buffer of exactly the needed size (pitch rounded to 16).
  ASSERT_TRUE(mask.Prepare(9, 1, 0));
  EXPECT_EQ(mask.GetWidth(), 36);
  EXPECT_EQ(mask.GetHeight(), 4);
  EXPECT_EQ(mask.GetPitch(), 48);

  EXPECT_FALSE(mask.Prepare(0, 4, 0));
  EXPECT_FALSE(mask.Prepare(4, -1, 0));
  EXPECT_FALSE(mask.Prepare(2, 2, -1));
  EXPECT_FALSE(mask.Prepare(1 << 20, 1 << 20, 0));
  CSurface8bpp glyph;
  EXPECT_TRUE(glyph.PrepareRaw(0, 0));
  EXPECT_TRUE(glyph.PrepareRaw(0, 64));
  EXPECT_FALSE(glyph.PrepareRaw(-4, 4));
  EXPECT_FALSE(glyph.PrepareRaw(1 << 16, 1 << 16));
}

TEST(Surface8bpp, DilationStampsADiskOfFourTimesTheRadius) {
  CSurface8bpp glyph;
  ASSERT_TRUE(glyph.PrepareRaw(8, 8));
  glyph.Row(3)[5] = 1;  // any coverage counts as set

  CSurface8bpp mask;
  ASSERT_TRUE(mask.Prepare(2, 2, 1));  // 16 × 16 supersampled
  mask.Dilate(glyph, 1.0f);
  ASSERT_EQ(mask.GetKernelSide(), 9);
  const auto& kernel = mask.GetKernel();
  // The disk of radius 4 about the centre (4, 4): the axis ends are in, the
  // cells beside them are not.
  auto k = [&](int i, int j) { return kernel[size_t(i) * 9 + size_t(j)]; };
  EXPECT_EQ(k(4, 4), 255);
  EXPECT_EQ(k(0, 4), 255);
  EXPECT_EQ(k(4, 8), 255);
  EXPECT_EQ(k(0, 3), 0);
  EXPECT_EQ(k(0, 0), 0);
  EXPECT_EQ(k(1, 1), 0);    // sqrt(18) > 4
  EXPECT_EQ(k(2, 1), 255);  // sqrt(13) <= 4
  // The glyph pixel (5, 3) lands at (9, 7), grown by the disk; nothing else.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inDisk = x >= 5 && x < 14 && y >= 3 && y < 12 && k(y - 3, x - 5) == 255;
      EXPECT_EQ(mask.Row(y)[x], inDisk ? 255 : 0) << x << "," << y;
    }
  EXPECT_EQ(mask.Row(7)[9], 255);

  // Half a pixel: a disk of radius 2 in a 9-wide square.
  mask.Prepare(2, 2, 1);
  mask.Dilate(glyph, 0.5f);
  EXPECT_EQ(mask.GetKernelSide(), 9);
  EXPECT_EQ(mask.Row(7)[9], 255);
  EXPECT_EQ(mask.Row(7)[11], 255);
  EXPECT_EQ(mask.Row(7)[12], 0);
  // A radius of 0 or less does nothing.
  mask.Prepare(2, 2, 1);
  mask.Dilate(glyph, 0.0f);
  mask.Dilate(glyph, -2.0f);
  EXPECT_EQ(mask.Row(7)[9], 0);
}

TEST(Surface8bpp, DownsamplingAveragesFourByFourBlocksIntoAlpha) {
  CSurface8bpp mask;
  ASSERT_TRUE(mask.PrepareRaw(8, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      mask.Row(y)[x] = 255;
  mask.Row(0)[4] = 255;
  mask.Row(3)[7] = 255;

  auto target = texttest::MakeFactory();
  common::CInterfacePtr<ISurface> surface = common::AdoptInterface(target->CreateSurface(3, 2, 32));
  surface->GetPixelAddress(0, 0)[0] = 77;
  surface->GetPixelAddress(2, 1)[3] = 200;
  textsurface::DownsampleToAlpha(surface.Get(), mask);
  EXPECT_EQ(texttest::Alpha(surface.Get(), 0, 0), 255);
  EXPECT_EQ(texttest::Alpha(surface.Get(), 1, 0), 31);  // 2 × 255 / 16
  // Outside the mask's used area: 0.
  EXPECT_EQ(texttest::Alpha(surface.Get(), 2, 0), 0);
  EXPECT_EQ(texttest::Alpha(surface.Get(), 2, 1), 0);
  EXPECT_EQ(surface->GetPixelAddress(0, 0)[0], 77);  // colour untouched
}

}  // namespace
