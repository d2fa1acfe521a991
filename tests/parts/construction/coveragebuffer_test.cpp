// The coverage buffer and its flushes, through the sprite surface that owns
// one: the largest coverage per pixel, the three write modes, and the drawn
// bounds a flush leaves.
#include "parts/construction/coveragebuffer.h"

#include <gtest/gtest.h>

#include "parts/sprites/spritesurface.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CCoverageBuffer;
using partsengine::CPixelBounds;
using partsengine::CSpriteSurface;

// Included points are clipped into the given size. The result for -5..3 is (0, 0, 4, 4), read as
// left, top, width, height. A zero size, or points wholly outside, give an empty rectangle.
TEST(PixelBounds, ClipToSize) {
  CPixelBounds box;
  EXPECT_EQ(box.ClipToSize(10, 10), common::CRect()) << "empty";
  box.Include(-5, -5);
  box.Include(3, 3);
  EXPECT_EQ(box.ClipToSize(10, 10), common::CRect(0, 0, 4, 4));
  EXPECT_EQ(box.ClipToSize(0, 10), common::CRect());
  box.Include(20, 2);
  EXPECT_EQ(box.ClipToSize(10, 10), common::CRect(0, 0, 10, 4));
  CPixelBounds outside;
  outside.Include(12, 12);
  EXPECT_EQ(outside.ClipToSize(10, 10), common::CRect());
}

TEST(CoverageBuffer, CellsKeepTheLargestClampedCoverage) {
  CCoverageBuffer buffer;
  // Adding to, or resizing to a zero side, a buffer that was never sized fails and leaves no
  // cells.
  EXPECT_FALSE(buffer.Add(0, 0, 10)) << "never sized";
  EXPECT_FALSE(buffer.Resize(0, 5));
  EXPECT_FALSE(buffer.HasCells());
  ASSERT_TRUE(buffer.Resize(4, 3));
  // An untouched cell reads -1.
  EXPECT_EQ(buffer.GetCell(2, 1), -1);
  for (int c : {100, 200, 150})
    EXPECT_TRUE(buffer.Add(2, 1, c));
  EXPECT_EQ(buffer.GetCell(2, 1), 200) << "overlapping strokes do not add up";
  buffer.Add(3, 2, 300);
  EXPECT_EQ(buffer.GetCell(3, 2), 255);
  // Coverage is clamped to 0..255 before it is stored. So -7 stores 0, which still differs from
  // the untouched -1.
  buffer.Add(0, 0, -7);
  EXPECT_EQ(buffer.GetCell(0, 0), 0) << "coverage 0 marks the cell touched";
  // Cells outside the 4 x 3 grid are refused and do not widen the touched bounds.
  EXPECT_FALSE(buffer.Add(4, 0, 255));
  EXPECT_FALSE(buffer.Add(0, -1, 255));
  const CPixelBounds& touched = buffer.GetTouched();
  // The touched bounds hold the inclusive extreme cells: (0, 0) to (3, 2).
  EXPECT_EQ((std::vector<int32_t>{touched.left, touched.top, touched.right, touched.bottom}),
            (std::vector<int32_t>{0, 0, 3, 2}));
  buffer.Clear();
  EXPECT_FALSE(buffer.HasCells());
  EXPECT_TRUE(buffer.GetTouched().IsEmpty());
  EXPECT_EQ(buffer.GetWidth(), 0);
}

class Flush : public CGTest {
protected:
  // A 6 x 4 holder of (9, 9, 9, 99) with coverage 128 at (1, 1), 0 at
  // (2, 1) and 255 at (4, 2).
  void Make(CSpriteSurface& surface, bool alpha) {
    if (alpha) {
      ASSERT_TRUE(surface.CreateSurface(6, 4, 9, 9, 9, 99));
    } else {
      ASSERT_TRUE(surface.CreatePixelOnlySurface(6, 4));
      ASSERT_TRUE(surface.FillRectWithAlpha(0, 0, 6, 4, 9, 9, 9, 99));
    }
    ASSERT_TRUE(surface.PrepareCoverage());
    surface.Coverage().Add(1, 1, 128);
    surface.Coverage().Add(2, 1, 0);
    surface.Coverage().Add(4, 2, 255);
  }
};

TEST_F(Flush, ModesWriteTouchedCellsOnly) {
  struct SCase {
    const char* what;
    bool alphaMap;
    int32_t mode;
    int32_t r, g, b, a;
    bool done;
    Rgba half, zero, full;  // pixels (1, 1), (2, 1), (4, 2)
  };
  constexpr Rgba kUntouched{9, 9, 9, 99};
  // Mode 1 writes colour times coverage over the old colour. At coverage 128, red 200 gives 100,
  // green 100 gives 50 and blue 50 gives 25. Mode 2 writes only alpha times coverage, so 200 gives
  // 100. Mode 3 writes the colour whole and scales the alpha. Modes 0 and 5 write nothing and
  // fail.
  const SCase cases[] = {
      {"colour", true, 1, 200, 100, 50, 7, true, {100, 50, 25, 99}, {0, 0, 0, 99}, {200, 100, 50, 99}},
      {"colour clamps first", true, 1, 300, -1, 255, 7, true, {128, 0, 128, 99}, {0, 0, 0, 99}, {255, 0, 255, 99}},
      {"alpha", true, 2, 1, 2, 3, 200, true, {9, 9, 9, 100}, {9, 9, 9, 0}, {9, 9, 9, 200}},
      {"colour and alpha", true, 3, 1, 2, 3, 200, true, {1, 2, 3, 100}, {1, 2, 3, 0}, {1, 2, 3, 200}},
      {"alpha without alpha map", false, 2, 1, 2, 3, 200, true, kUntouched, kUntouched, kUntouched},
      {"both without alpha map: colour", false, 3, 200, 100, 50, 7, true, {100, 50, 25, 99}, {0, 0, 0, 99},
       {200, 100, 50, 99}},
      {"mode 5", true, 5, 1, 2, 3, 4, false, kUntouched, kUntouched, kUntouched},
      {"mode 0", true, 0, 1, 2, 3, 4, false, kUntouched, kUntouched, kUntouched},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface, c.alphaMap);
    EXPECT_EQ(surface.FlushShape(c.mode, c.r, c.g, c.b, c.a), c.done) << c.what;
    common::CInterfacePtr<ISurface> texture = surface.GetTexture();
    EXPECT_EQ(PixelOf(texture.Get(), 1, 1), c.half) << c.what;
    EXPECT_EQ(PixelOf(texture.Get(), 2, 1), c.zero) << c.what;
    EXPECT_EQ(PixelOf(texture.Get(), 4, 2), c.full) << c.what;
    EXPECT_EQ(PixelOf(texture.Get(), 3, 1), kUntouched) << c.what << ": untouched inside the box";
    // A successful flush leaves the box of the touched cells, x 1..4 and y 1..2, as (1, 1, 4, 2).
    EXPECT_EQ(surface.GetDrawnBounds(), c.done ? common::CRect(1, 1, 4, 2) : common::CRect()) << c.what;
    EXPECT_TRUE(surface.Coverage().HasCells()) << c.what << ": the flush keeps the cells";
  }
}

TEST_F(Flush, NeedsAPreparedBufferAndATexture) {
  CSpriteSurface surface;
  EXPECT_FALSE(surface.PrepareCoverage()) << "no size";
  ASSERT_TRUE(surface.CreateSurface(4, 4, 0, 0, 0, 0));
  // FlushShape fails until PrepareCoverage has sized the buffer to the surface.
  EXPECT_FALSE(surface.FlushShape(1, 1, 1, 1, 1)) << "never prepared";
  ASSERT_TRUE(surface.PrepareCoverage());
  EXPECT_EQ(surface.Coverage().GetWidth(), 4);
  // A prepared but untouched buffer flushes successfully and leaves empty bounds.
  EXPECT_TRUE(surface.FlushShape(1, 1, 1, 1, 1)) << "an untouched buffer";
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect());
  surface.SetSurface(nullptr);
  EXPECT_FALSE(surface.FlushShape(1, 1, 1, 1, 1)) << "no texture";

  // The bounds of a region's points are truncated toward zero.
  CSpriteSurface bounded;
  ASSERT_TRUE(bounded.CreateSurface(10, 10, 0, 0, 0, 0));
  partsengine::CPolygonPath region;
  region.xs = {1.9, 7.2, -0.5};
  region.ys = {2.5, 3.99, 6.0};
  bounded.ExtendBoundsByPoints(region);
  // Truncation toward zero turns the xs into 1, 7 and 0, and the ys into 2, 3 and 6. That spans x
  // 0..7 and y 2..6, so the bounds are (0, 0+2, 8, 5), written as (0, 2, 8, 5).
  EXPECT_EQ(bounded.GetDrawnBounds(), common::CRect(0, 2, 8, 5));
}

}  // namespace
}  // namespace spritestest
