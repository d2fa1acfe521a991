// The sprite surface's shape operations over the stand-in rasterisers
// (parts/construction/shapes_standin.h), whose fixed spans show the
// geometry the holder hands over, which rasteriser it chose and what each
// drawing mode does with a coverage.  These tests go with the stand-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "parts/construction/shapes_standin.h"
#include "parts/sprites/spritesurface.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CSpriteSurface;

// The background every surface starts with; its alpha 80 appears wherever a drawing mode leaves
// alpha untouched.
constexpr Rgba kGrey{50, 60, 70, 80};

class Shapes : public CGTest {
protected:
  // Gives a 16 by 16 surface filled with kGrey, either with an alpha map or, when alpha is false,
  // as a pixel-only surface that the colour-and-alpha fill still sets to kGrey.
  void Make(CSpriteSurface& surface, bool alpha = true) {
    if (alpha) {
      ASSERT_TRUE(surface.CreateSurface(16, 16, kGrey[0], kGrey[1], kGrey[2], kGrey[3]));
    } else {
      ASSERT_TRUE(surface.CreatePixelOnlySurface(16, 16));
      ASSERT_TRUE(surface.FillRectWithAlpha(0, 0, 16, 16, kGrey[0], kGrey[1], kGrey[2], kGrey[3]));
    }
  }
  static Rgba At(CSpriteSurface& s, int32_t x, int32_t y) { return PixelOf(s.GetTexture().Get(), x, y); }
  // The red byte of the stand-in's kind pixel, drawn in colour mode with
  // red 255: the kind itself.
  static int KindAt(CSpriteSurface& s, int32_t x, int32_t y) { return At(s, x, y)[0]; }
};

TEST_F(Shapes, CentreAndRectangleFormsAndTheRasteriserChosen) {
  struct SCase {
    const char* what;
    std::function<bool(CSpriteSurface&)> draw;
    int32_t cx, cy;     // the truncated centre
    int kind;           // the rasteriser
    int32_t rightX;     // t(cx + rx)
    int32_t bottomY;    // t(cy + ry)
  };
  // The rectangle forms put the centre at x + w / 2 + 0.5 with radius w / 2: (2, 2, 8, 6) gives
  // centre (6.5, 5.5), truncated to (6, 5), with radii 4 and 3, so the ends are t(10.5) = 10 and
  // t(8.5) = 8. Equal radii pick a circle rasteriser, unequal ones an ellipse rasteriser, and
  // sectors use the sector fill either way.
  const std::vector<SCase> cases = {
      {"circle outline, centre form", [](auto& s) { return s.DrawEllipseColor(3, 4, 2, 2, 255, 255, 255, 1, 45); }, 3,
       4, partsengine::kStandinCircleOutline, 5, 6},
      {"ellipse outline, centre form", [](auto& s) { return s.DrawEllipseColor(3, 4, 2, 3, 255, 255, 255, 1, 0); },
       3, 4, partsengine::kStandinEllipseOutline, 5, 7},
      // (0, 0, 10, 10): centre (5.5, 5.5), radius 5.
      {"circle in a square", [](auto& s) { return s.DrawEllipseColorInRect(0, 0, 10, 10, 255, 255, 255, 1, 30); }, 5,
       5, partsengine::kStandinCircleOutline, 10, 10},
      // (0, 0, 5, 3): centre (3.0, 2.0), radii 2.5 and 1.5, not rounded.
      {"ellipse in a rectangle", [](auto& s) { return s.DrawEllipseColorInRect(0, 0, 5, 3, 255, 255, 255, 1, 0); },
       3, 2, partsengine::kStandinEllipseOutline, 5, 3},
      {"circle fill", [](auto& s) { return s.FillEllipseColor(6, 6, 4, 4, 255, 255, 255, 90); }, 6, 6,
       partsengine::kStandinCircleFill, 10, 10},
      {"ellipse fill in a rectangle", [](auto& s) { return s.FillEllipseColorInRect(2, 2, 8, 6, 255, 255, 255, 0); },
       6, 5, partsengine::kStandinEllipseFill, 10, 8},
      {"sector with equal radii", [](auto& s) { return s.FillSectorColor(6, 6, 4, 4, 0, 90, 255, 255, 255, 0); }, 6,
       6, partsengine::kStandinSectorFill, 10, 10},
      {"sector in a rectangle",
       [](auto& s) { return s.FillSectorColorInRect(0, 0, 9, 9, 10, 20, 255, 255, 255, 0); }, 5, 5,
       partsengine::kStandinSectorFill, 9, 9},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface);
    ASSERT_TRUE(c.draw(surface)) << c.what;
    // Colour mode writes white at the centre and keeps the background's alpha.
    EXPECT_EQ(At(surface, c.cx, c.cy), (Rgba{255, 255, 255, kGrey[3]})) << c.what;
    // The pixel right of the centre carries the chosen rasteriser's kind in its red byte.
    EXPECT_EQ(KindAt(surface, c.cx + 1, c.cy), c.kind) << c.what;
    // The fixed spans mark the right end with 128 and the bottom end with 64, which shows the
    // radii reached the rasteriser.
    EXPECT_EQ(KindAt(surface, c.rightX, c.cy), 128) << c.what;
    EXPECT_EQ(KindAt(surface, c.cx, c.bottomY), 64) << c.what;
    // The drawn bounds run from the centre to both ends inclusive, hence the + 1.
    EXPECT_EQ(surface.GetDrawnBounds(), common::CRect(c.cx, c.cy, c.rightX - c.cx + 1, c.bottomY - c.cy + 1))
        << c.what;
  }
}

TEST_F(Shapes, DrawingModesTurnCoverageIntoPixels) {
  struct SCase {
    const char* what;
    bool alphaMap;
    std::function<bool(CSpriteSurface&)> draw;
    Rgba full, half;  // coverage 255 at (5, 5), 128 at (7, 5)
  };
  // Coverage scales the written values: alpha 200 at coverage 128 gives 200 x 128 / 255 = 100.
  // Alpha mode keeps the colour, an alpha draw without an alpha map changes nothing, and
  // colour-and-alpha there writes the colour unscaled and keeps alpha 80.
  const std::vector<SCase> cases = {
      {"colour", true, [](auto& s) { return s.FillEllipseColor(5, 5, 2, 2, 255, 255, 255, 0); },
       {255, 255, 255, 80}, {128, 128, 128, 80}},
      // Scaled first, clamped after: 300 x 128 / 255 = 150.
      {"colour beyond 255", true, [](auto& s) { return s.FillEllipseColor(5, 5, 2, 2, 300, -20, 0, 0); },
       {255, 0, 0, 80}, {150, 0, 0, 80}},
      {"alpha", true, [](auto& s) { return s.FillEllipseAlpha(5, 5, 2, 2, 200, 0); }, {50, 60, 70, 200},
       {50, 60, 70, 100}},
      {"alpha without alpha map", false, [](auto& s) { return s.FillEllipseAlpha(5, 5, 2, 2, 200, 0); }, kGrey,
       kGrey},
      {"colour and alpha", true, [](auto& s) { return s.DrawEllipse(5, 5, 2, 2, 1, 2, 3, 200, 1, 0); },
       {1, 2, 3, 200}, {1, 2, 3, 100}},
      {"colour and alpha without alpha map", false,
       [](auto& s) { return s.FillSector(5, 5, 2, 2, 0, 90, 1, 2, 3, 200, 0); }, {1, 2, 3, 80}, {1, 2, 3, 80}},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface, c.alphaMap);
    ASSERT_TRUE(c.draw(surface)) << c.what;
    EXPECT_EQ(At(surface, 5, 5), c.full) << c.what;
    EXPECT_EQ(At(surface, 7, 5), c.half) << c.what;
    EXPECT_EQ(At(surface, 0, 0), kGrey) << c.what;
  }
}

TEST_F(Shapes, ArcsLinesAndPolylinesGoThroughTheCoverageBuffer) {
  CSpriteSurface surface;
  Make(surface);
  // An arc flushes in mode 1 (colour) or 3 and empties the buffer.
  ASSERT_TRUE(surface.DrawArcColor(5, 5, 2, 2, 0, 90, 200, 100, 0, 3, 0, 0));
  // The colour is scaled by coverage with alpha left at 80: at coverage 128, 200 and 100 become
  // 100 and 50.
  EXPECT_EQ(At(surface, 5, 5), (Rgba{200, 100, 0, 80}));
  EXPECT_EQ(At(surface, 7, 5), (Rgba{100, 50, 0, 80}));
  // The flush leaves the coverage buffer empty for the next shape.
  EXPECT_FALSE(surface.Coverage().HasCells());
  // The rectangle form centres this arc at 8 + 4 / 2 + 0.5 = 10.5, so (10, 10) has full coverage
  // and (12, 10) half; here the colour stays and only alpha 255 scales to 128.
  ASSERT_TRUE(surface.DrawArcInRect(8, 8, 4, 4, 0, 90, 1, 2, 3, 255, 3, 0, 0));
  EXPECT_EQ(At(surface, 10, 10), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(At(surface, 12, 10), (Rgba{1, 2, 3, 128}));

  // The coverage-only arc adds to a buffer its caller prepared and flushes.
  CSpriteSurface accumulated;
  Make(accumulated);
  // DrawArcCoverage only adds to the buffer, so the buffer has to be prepared first and flushed
  // afterwards.
  ASSERT_TRUE(accumulated.PrepareCoverage());
  ASSERT_TRUE(accumulated.DrawArcCoverage(3, 0, 0, 90, 4.5, 4.5, 2.0, 2.0));
  // The centre 4.5 truncates to cell (4, 4), which holds full coverage while the texture is still
  // unchanged.
  EXPECT_EQ(accumulated.Coverage().GetCell(4, 4), 255);
  EXPECT_EQ(At(accumulated, 4, 4), kGrey) << "nothing written yet";
  // Flushing in mode 1 writes white over the full coverage and keeps alpha 80.
  ASSERT_TRUE(accumulated.FlushShape(1, 255, 255, 255, 0));
  EXPECT_EQ(At(accumulated, 4, 4), (Rgba{255, 255, 255, 80}));

  // A line narrower than 2 is the one-pixel line on its truncated ends.
  CSpriteSurface thin;
  Make(thin);
  // Width 1 with ends (0.7, 0.2) and (5.9, 0.9) truncates to a line from (0, 0) to (5, 0), so
  // columns 0 to 5 of row 0 change and the bounds are 6 by 1.
  ASSERT_TRUE(thin.DrawLineColor(9, 8, 7, 1, 1, 1, 0.7, 0.2, 5.9, 0.9));
  for (int32_t x = 0; x < 16; ++x)
    EXPECT_EQ(At(thin, x, 0), (x <= 5 ? Rgba{9, 8, 7, 80} : kGrey)) << x;
  EXPECT_EQ(thin.GetDrawnBounds(), common::CRect(0, 0, 6, 1));
  // The alpha line sets alpha 10 up to and including its end pixel (3, 2) and keeps the colour.
  ASSERT_TRUE(thin.DrawLineAlpha(10, 1, 1, 1, 0.0, 2.0, 3.0, 2.0));
  EXPECT_EQ(At(thin, 3, 2), (Rgba{50, 60, 70, 10}));
  // Both ends are (0, 3): a zero-length line still writes its one pixel.
  ASSERT_TRUE(thin.DrawLineColorAlpha(1, 1, 1, 1, 1, 1, 1, 0.0, 3.0, 0.0, 3.0));
  EXPECT_EQ(At(thin, 0, 3), (Rgba{1, 1, 1, 1}));
  // In mode 4 it only widens the bounds.
  CSpriteSurface bounds;
  Make(bounds);
  ASSERT_TRUE(bounds.DrawLineMode4(1, 1, 1, nullptr, 2.9, 3.1, 12.5, 9.9));
  // The ends truncate to (2, 3) and (12, 9), giving bounds 11 by 7, while no pixel changes.
  EXPECT_EQ(bounds.GetDrawnBounds(), common::CRect(2, 3, 11, 7));
  EXPECT_EQ(At(bounds, 2, 3), kGrey);

  // A wide line fills its band into the buffer, flushes once, empties it.
  CSpriteSurface wide;
  Make(wide);
  ASSERT_TRUE(wide.DrawLineColor(255, 0, 0, 4, 1, 1, 3.0, 8.0, 12.0, 8.0));
  // Width 4 goes through the buffer, which is empty again after the single flush, and the bounds
  // still grow.
  EXPECT_FALSE(wide.Coverage().HasCells());
  EXPECT_FALSE(wide.GetDrawnBounds().size.width == 0);

  // Polylines: one-pixel lines from point to point.
  CSpriteSurface polyline;
  Make(polyline);
  const partsengine::PointList corner = {{0, 0}, {3, 0}, {3, 3}};
  ASSERT_TRUE(polyline.DrawPolylineColor(corner, 0, 0, 0, 9, 9, 9, 9));
  // Pixels on both segments change and (2, 2) off them does not; the bounds cover points 0 to 3 on
  // each axis.
  EXPECT_EQ(At(polyline, 2, 0), (Rgba{0, 0, 0, 80}));
  EXPECT_EQ(At(polyline, 3, 2), (Rgba{0, 0, 0, 80}));
  EXPECT_EQ(At(polyline, 2, 2), kGrey);
  EXPECT_EQ(polyline.GetDrawnBounds(), common::CRect(0, 0, 4, 4));
  const partsengine::PointList down = {{5, 5}, {5, 7}};
  ASSERT_TRUE(polyline.DrawPolylineAlpha(down, 9, 0, 0, 0, 0));
  EXPECT_EQ(At(polyline, 5, 6)[3], 9);
  const partsengine::PointList one = {{5, 5}};
  EXPECT_FALSE(polyline.DrawPolylineColorAlpha(one, 1, 1, 1, 1, 0, 0, 0, 0)) << "one point";
}

TEST_F(Shapes, PolygonsAndRefusals) {
  CSpriteSurface surface;
  Make(surface);
  // Points at pixel centres; the stand-in marks each.
  const partsengine::PointList triangle = {{1, 1}, {9, 1}, {9, 6}};
  // The filled triangle's corner pixel (9, 6) takes the colour with alpha 80, and the kind mark
  // sits at (2, 1).
  ASSERT_TRUE(surface.FillPolygonColor(triangle, 255, 255, 255, true, 360));
  EXPECT_EQ(At(surface, 9, 6), (Rgba{255, 255, 255, 80}));
  EXPECT_EQ(KindAt(surface, 2, 1), partsengine::kStandinPolygonFill);
  const partsengine::PointList two = {{1, 1}, {9, 1}};
  EXPECT_FALSE(surface.FillPolygonAlpha(two, 5, false, 0)) << "two points";
  const partsengine::PointList low = {{1, 12}, {4, 12}, {4, 14}};
  ASSERT_TRUE(surface.FillPolygon(low, 1, 2, 3, 4, false, 0));
  // The colour-and-alpha fill writes both the colour and alpha 4 at the corner (4, 14).
  EXPECT_EQ(At(surface, 4, 14), (Rgba{1, 2, 3, 4}));

  // A surface that was never created refuses every shape call.
  CSpriteSurface none;
  EXPECT_FALSE(none.DrawEllipseColor(1, 1, 2, 2, 0, 0, 0, 1, 0));
  EXPECT_FALSE(none.FillEllipseInRect(0, 0, 4, 4, 0, 0, 0, 0, 0));
  EXPECT_FALSE(none.FillSectorInRect(0, 0, 4, 4, 0, 90, 0, 0, 0, 0, 0));
  EXPECT_FALSE(none.DrawArc(1, 1, 2, 2, 0, 90, 0, 0, 0, 0, 1, 0, 0));
  EXPECT_FALSE(none.DrawLineColor(0, 0, 0, 1, 1, 1, 0, 0, 1, 1));
  EXPECT_FALSE(none.FillPolygonColor(triangle, 0, 0, 0, true, 0));
  EXPECT_FALSE(surface.DrawEllipseColor(1, 1, 0, 0, 0, 0, 0, 1, 0)) << "an empty radius";
}

}  // namespace
}  // namespace spritestest
