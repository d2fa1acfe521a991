// The sprite surface's shape operations and its coverage buffer: each
// operation draws what the construction shape of its family and mode draws
// on a plain surface of the same pixels, the rectangle and centre forms
// reach the same geometry, and FlushShape writes the holder's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/surface/surface.h"
#include "parts/surface/ellipsepointset.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/shapetarget.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CSpriteSurface;
using partsengine::CSurfaceShapeTarget;
using partsengine::IShapeTarget;

// Side of every square surface in the shape tests; Bytes reads kSize * 4 bytes per row, so each
// pixel is taken as four bytes.
constexpr int32_t kSize = 24;
// Background for every surface, with colour and alpha all different, so a mode that writes only
// colour or only alpha shows up in the bytes.
constexpr Rgba kGrey{50, 60, 70, 80};

// Builds a sprite surface and a plain shape target that start with the same pixels, so a holder
// call and the free shape function can be compared byte for byte.
class HolderShapes : public CGTest {
protected:
  // With an alpha map the surface is created already filled; without one it is created pixel-only
  // and then filled, so both kinds start as kGrey in every pixel.
  static void Make(CSpriteSurface& surface, bool alpha) {
    if (alpha) {
      ASSERT_TRUE(surface.CreateSurface(kSize, kSize, kGrey[0], kGrey[1], kGrey[2], kGrey[3]));
    } else {
      ASSERT_TRUE(surface.CreatePixelOnlySurface(kSize, kSize));
      ASSERT_TRUE(surface.FillRectWithAlpha(0, 0, kSize, kSize, kGrey[0], kGrey[1], kGrey[2], kGrey[3]));
    }
  }
  // Wraps a fresh CSurface of the same size in a shape target, passing the alpha flag through,
  // then copies the four kGrey bytes into each pixel so it matches what Make produces.
  static std::unique_ptr<CSurfaceShapeTarget> MakePlain(bool alpha) {
    auto plain = std::make_unique<CSurfaceShapeTarget>(
        common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(kSize, kSize, true, alpha)));
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x)
        std::memcpy(plain->GetSurface()->GetPixelAddress(x, y), kGrey.data(), 4);
    return plain;
  }
  // Joins the rows, starting each at GetPixelAddress(0, y), so any padding between rows is left
  // out of the comparison.
  static std::string Bytes(ISurface* s) {
    std::string out;
    for (int32_t y = 0; y < kSize; ++y)
      out.append(reinterpret_cast<const char*>(s->GetPixelAddress(0, y)), kSize * 4);
    return out;
  }
};

// Every family and mode on the holder against the shape the holder stands
// for, drawn on a plain surface: same result, same pixels, same bounds.
TEST_F(HolderShapes, EachOperationDrawsItsConstructionShape) {
  using namespace partsengine;
  // Pairs a holder operation with the free shape function it must match; both return a success
  // flag and the two flags are compared.
  struct SCase {
    const char* what;
    std::function<bool(CSpriteSurface&)> holder;
    std::function<bool(IShapeTarget&)> shape;
  };
  // The holder methods take a PointList; starFlat holds the same four points as flat x, y pairs
  // for the shape functions.
  const PointList star = {{2, 2}, {20, 4}, {8, 20}, {12, 1}};
  const std::vector<int32_t> starFlat = {2, 2, 20, 4, 8, 20, 12, 1};
  // Some pairs differ in arguments and are still expected to give equal pixels: the two circle
  // cases pass 45 or 90 as the last holder argument against 0, and the arc cases pass an integer
  // (1 or 2 against true, 0 against false) where the shape takes a bool.
  const std::vector<SCase> cases = {
      {"circle outline", [](auto& s) { return s.DrawEllipseColor(11, 11, 7, 7, 255, 200, 100, 3, 45); },
       [](auto& t) { return DrawEllipsePixel(t, 11, 11, 7, 7, 255, 200, 100, 3, 0); }},
      {"ellipse outline, alpha", [](auto& s) { return s.DrawEllipseAlpha(11, 11, 9, 5, 200, 2, 30); },
       [](auto& t) { return DrawEllipseAlphaOnly(t, 11, 11, 9, 5, 200, 2, 30); }},
      {"ellipse outline, both", [](auto& s) { return s.DrawEllipse(11, 11, 9, 5, 1, 2, 3, 250, 1, 0); },
       [](auto& t) { return DrawEllipse(t, 11, 11, 9, 5, 1, 2, 3, 250, 1, 0); }},
      // (2, 2, 18, 18): the circle of radius 9 about (11.5, 11.5).
      {"circle in a square", [](auto& s) { return s.DrawEllipseColorInRect(2, 2, 18, 18, 255, 255, 255, 2, 0); },
       [](auto& t) { return DrawEllipseInRectPixel(t, 2, 2, 18, 18, 255, 255, 255, 2, 0); }},
      {"ellipse in a rectangle, alpha",
       [](auto& s) { return s.DrawEllipseAlphaInRect(1, 3, 19, 12, 99, 2, 10); },
       [](auto& t) { return DrawEllipseInRectAlphaOnly(t, 1, 3, 19, 12, 99, 2, 10); }},
      {"ellipse in a rectangle, both", [](auto& s) { return s.DrawEllipseInRect(1, 3, 19, 12, 9, 8, 7, 200, 3, 0); },
       [](auto& t) { return DrawEllipseInRect(t, 1, 3, 19, 12, 9, 8, 7, 200, 3, 0); }},
      {"circle fill", [](auto& s) { return s.FillEllipseColor(11, 11, 8, 8, 255, 0, 0, 90); },
       [](auto& t) { return FillEllipsePixel(t, 11, 11, 8, 8, 255, 0, 0, 0); }},
      {"ellipse fill, alpha", [](auto& s) { return s.FillEllipseAlpha(11, 11, 9, 4, 180, 20); },
       [](auto& t) { return FillEllipseAlphaOnly(t, 11, 11, 9, 4, 180, 20); }},
      {"ellipse fill, both", [](auto& s) { return s.FillEllipse(11, 11, 9, 4, 1, 2, 3, 180, 20); },
       [](auto& t) { return FillEllipse(t, 11, 11, 9, 4, 1, 2, 3, 180, 20); }},
      {"ellipse fill in a rectangle", [](auto& s) { return s.FillEllipseColorInRect(0, 2, 21, 9, 9, 9, 9, 0); },
       [](auto& t) { return FillEllipseInRectPixel(t, 0, 2, 21, 9, 9, 9, 9, 0); }},
      {"ellipse fill in a rectangle, alpha", [](auto& s) { return s.FillEllipseAlphaInRect(0, 2, 21, 9, 9, 0); },
       [](auto& t) { return FillEllipseInRectAlphaOnly(t, 0, 2, 21, 9, 9, 0); }},
      {"ellipse fill in a rectangle, both",
       [](auto& s) { return s.FillEllipseInRect(0, 2, 21, 9, 200, 100, 0, 77, 0); },
       [](auto& t) { return FillEllipseInRect(t, 0, 2, 21, 9, 200, 100, 0, 77, 0); }},
      {"sector", [](auto& s) { return s.FillSectorColor(11, 11, 9, 6, 30, 200, 255, 255, 0, 15); },
       [](auto& t) { return FillSectorPixel(t, 11, 11, 9, 6, 30, 200, 255, 255, 0, 15); }},
      {"sector, both", [](auto& s) { return s.FillSector(11, 11, 9, 6, 30, 200, 255, 255, 0, 128, 15); },
       [](auto& t) { return FillSector(t, 11, 11, 9, 6, 30, 200, 255, 255, 0, 128, 15); }},
      {"sector in a rectangle",
       [](auto& s) { return s.FillSectorColorInRect(1, 1, 20, 20, 315, 90, 255, 255, 255, 0); },
       [](auto& t) { return FillSectorInRectPixel(t, 1, 1, 20, 20, 315, 90, 255, 255, 255, 0); }},
      {"sector in a rectangle, both",
       [](auto& s) { return s.FillSectorInRect(1, 1, 20, 20, 315, 90, 255, 255, 255, 3, 0); },
       [](auto& t) { return FillSectorInRect(t, 1, 1, 20, 20, 315, 90, 255, 255, 255, 3, 0); }},
      {"arc with rounded ends", [](auto& s) { return s.DrawArcColor(11, 11, 8, 6, 0, 270, 250, 0, 0, 4, 1, 0); },
       [](auto& t) { return DrawArcPixel(t, 11, 11, 8, 6, 0, 270, 250, 0, 0, 4, true, 0); }},
      {"arc, both", [](auto& s) { return s.DrawArc(11, 11, 8, 6, 0, 270, 250, 0, 0, 90, 3, 0, 30); },
       [](auto& t) { return DrawArc(t, 11, 11, 8, 6, 0, 270, 250, 0, 0, 90, 3, false, 30); }},
      {"arc in a rectangle", [](auto& s) { return s.DrawArcColorInRect(2, 2, 18, 14, 90, 180, 1, 2, 3, 5, 0, 0); },
       [](auto& t) { return DrawArcInRectPixel(t, 2, 2, 18, 14, 90, 180, 1, 2, 3, 5, false, 0); }},
      {"arc in a rectangle, both",
       [](auto& s) { return s.DrawArcInRect(2, 2, 18, 14, 90, 180, 1, 2, 3, 4, 5, 2, 0); },
       [](auto& t) { return DrawArcInRect(t, 2, 2, 18, 14, 90, 180, 1, 2, 3, 4, 5, true, 0); }},
      {"thick line", [](auto& s) { return s.DrawLineColor(255, 128, 0, 5, 1, 2, 2.0, 3.0, 20.5, 17.0); },
       [](auto& t) { return DrawLineColor(t, 255, 128, 0, 5, 1, 2, 2.0, 3.0, 20.5, 17.0); }},
      {"thick line, alpha", [](auto& s) { return s.DrawLineAlpha(128, 4, 0, 3, 2.0, 3.0, 20.5, 17.0); },
       [](auto& t) { return DrawLineAlpha(t, 128, 4, 0, 3, 2.0, 3.0, 20.5, 17.0); }},
      {"one-pixel line, both", [](auto& s) { return s.DrawLineColorAlpha(1, 2, 3, 4, 1, 0, 0, 0.7, 0.2, 5.9, 9.9); },
       [](auto& t) { return DrawLineColorAlpha(t, 1, 2, 3, 4, 1, 0, 0, 0.7, 0.2, 5.9, 9.9); }},
      {"polygon with chamfers", [&](auto& s) { return s.FillPolygonColor(star, 255, 255, 255, true, 0); },
       [&](auto& t) { return FillPolygonPixel(t, starFlat, 255, 255, 255, true, 0); }},
      {"turned polygon, alpha", [&](auto& s) { return s.FillPolygonAlpha(star, 40, false, 90); },
       [&](auto& t) { return FillPolygonAlphaOnly(t, starFlat, 40, false, 90); }},
      {"polygon, both", [&](auto& s) { return s.FillPolygon(star, 1, 2, 3, 200, false, 0); },
       [&](auto& t) { return FillPolygon(t, starFlat, 1, 2, 3, 200, false, 0); }},
      {"one-pixel polyline", [&](auto& s) { return s.DrawPolylineColor(star, 9, 8, 7, 1, 1, 1, 1); },
       [&](auto& t) {
         // The polyline shape takes a path rather than a flat list, so the x, y pairs are added
         // one point at a time; the i + 1 bound skips any unpaired trailing value.
         CPolygonPath path;
         for (size_t i = 0; i + 1 < starFlat.size(); i += 2)
           path.AddPoint(starFlat[i], starFlat[i + 1], false);
         return DrawPolylinePixel(t, path, 9, 8, 7);
       }},
  };
  // Every case runs with and without an alpha map. A new holder and plain target are built for
  // each run, so nothing carries over from one case to the next.
  for (bool alpha : {true, false}) {
    for (const SCase& c : cases) {
      const std::string what = std::string(c.what) + (alpha ? "" : ", no alpha map");
      CSpriteSurface surface;
      Make(surface, alpha);
      const std::unique_ptr<CSurfaceShapeTarget> plain = MakePlain(alpha);
      const bool want = c.shape(*plain);
      // The plain target is drawn first so that its return value becomes the result the holder
      // call must also give.
      EXPECT_EQ(c.holder(surface), want) << what;
      EXPECT_EQ(Bytes(surface.GetTexture().Get()), Bytes(plain->GetSurface())) << what;
      EXPECT_EQ(surface.GetDrawnBounds(), plain->GetDrawnBounds()) << what;
      // Checked only with an alpha map: on a colour-only texture an alpha-mode shape may leave
      // every pixel as it was, as the next test shows.
      if (alpha)
        EXPECT_NE(Bytes(surface.GetTexture().Get()), Bytes(MakePlain(true)->GetSurface())) << what << ": drew";
    }
  }
}

// Covers the rectangle and centre forms reaching the same circle, colour-mode pixel values, alpha
// mode on a colour-only texture, coverage kept apart from pixels until a flush, mode 4 touching
// bounds only, and calls that must fail.
TEST_F(HolderShapes, FormsModesAndRefusals) {
  // (0, 0, 10, 10) in the rectangle form is the circle of radius 5 about
  // (5.5, 5.5): the centre form (5, 5, 5, 5).
  CSpriteSurface inRect, centred;
  Make(inRect, true);
  Make(centred, true);
  ASSERT_TRUE(inRect.FillEllipseColorInRect(0, 0, 10, 10, 255, 255, 255, 0));
  ASSERT_TRUE(centred.FillEllipseColor(5, 5, 5, 5, 255, 255, 255, 0));
  EXPECT_EQ(Bytes(inRect.GetTexture().Get()), Bytes(centred.GetTexture().Get()));
  // Colour mode darkens by coverage and keeps alpha; a whole pixel is the colour.
  EXPECT_EQ(PixelOf(centred.GetTexture().Get(), 5, 5), (Rgba{255, 255, 255, kGrey[3]}));
  // (20, 20) lies outside the radius-5 circle about (5.5, 5.5), so it keeps the background.
  EXPECT_EQ(PixelOf(centred.GetTexture().Get(), 20, 20), kGrey);

  // An alpha-mode shape on a colour-only texture succeeds and changes nothing.
  CSpriteSurface colourOnly;
  Make(colourOnly, false);
  const std::string before = Bytes(colourOnly.GetTexture().Get());
  EXPECT_TRUE(colourOnly.FillEllipseAlpha(11, 11, 6, 6, 200, 0));
  EXPECT_EQ(Bytes(colourOnly.GetTexture().Get()), before);

  // The coverage-only arc adds to a buffer its caller prepared and flushes.
  CSpriteSurface accumulated;
  Make(accumulated, true);
  // The point set is sized, given its kind and angle range, then generated for the same centre and
  // radii that are passed to DrawArcCoverage below.
  partsengine::CEllipsePointSet points;
  points.ResizeQuadrants();
  points.SetKind(partsengine::CEllipsePointSet::kArc);
  points.SetAngles(0, 180);
  ASSERT_TRUE(points.Generate(11.5, 11.5, 8.0, 8.0));
  // The buffer must be prepared before the coverage-only arc is drawn; the arc writes cells only.
  ASSERT_TRUE(accumulated.PrepareCoverage());
  ASSERT_TRUE(accumulated.DrawArcCoverage(3, 0, points, 11.5, 11.5, 8.0, 8.0));
  // (11, 19) lies below the centre, inside the half ring 0..180 degrees.
  EXPECT_GT(accumulated.GetCoverageBuffer().GetCell(11, 19), 0);
  // -1 is what GetCell gives for a cell the arc never reached. This is kept apart from a coverage
  // of 0, which the Flush cases treat as a touched cell.
  EXPECT_EQ(accumulated.GetCoverageBuffer().GetCell(11, 3), -1) << "above: outside the range";
  EXPECT_EQ(PixelOf(accumulated.GetTexture().Get(), 11, 19), kGrey) << "nothing written yet";
  // Mode 1 with white turns the accumulated cells into pixels, so (11, 19) now differs from the
  // background.
  ASSERT_TRUE(accumulated.FlushShape(1, 255, 255, 255, 0));
  EXPECT_NE(PixelOf(accumulated.GetTexture().Get(), 11, 19), kGrey);

  // In mode 4 a thin line only widens the bounds.
  CSpriteSurface bounds;
  Make(bounds, true);
  // The end points truncate to (2, 3) and (12, 9), so the bounds run x 2..12 and y 3..9: width 11
  // and height 7, with both ends included.
  ASSERT_TRUE(bounds.DrawLineMode4(1, 1, 1, nullptr, 2.9, 3.1, 12.5, 9.9));
  EXPECT_EQ(bounds.GetDrawnBounds(), common::CRect(2, 3, 11, 7));
  // Mode 4 writes no pixels, so even the start point keeps the background.
  EXPECT_EQ(PixelOf(bounds.GetTexture().Get(), 2, 3), kGrey);

  const partsengine::PointList triangle = {{1, 1}, {9, 1}, {9, 6}};
  const partsengine::PointList one = {{5, 5}};
  // No surface was ever created here, so each shape call and PrepareCoverage below returns false.
  CSpriteSurface none;
  EXPECT_FALSE(none.DrawEllipseColor(1, 1, 2, 2, 0, 0, 0, 1, 0));
  EXPECT_FALSE(none.FillEllipseInRect(0, 0, 4, 4, 0, 0, 0, 0, 0));
  EXPECT_FALSE(none.FillSectorInRect(0, 0, 4, 4, 0, 90, 0, 0, 0, 0, 0));
  EXPECT_FALSE(none.DrawArc(1, 1, 2, 2, 0, 90, 0, 0, 0, 0, 1, 0, 0));
  EXPECT_FALSE(none.DrawLineColor(0, 0, 0, 1, 1, 1, 0, 0, 1, 1));
  // Width 4 fails on the empty holder just as width 1 does.
  EXPECT_FALSE(none.DrawLineColor(0, 0, 0, 4, 1, 1, 0, 0, 1, 1));
  EXPECT_FALSE(none.FillPolygonColor(triangle, 0, 0, 0, true, 0));
  EXPECT_FALSE(none.PrepareCoverage());
  // This holder does have a surface; it is the single point that makes the polyline fail.
  EXPECT_FALSE(bounds.DrawPolylineColorAlpha(one, 1, 1, 1, 1, 0, 0, 0, 0)) << "one point";
}

// A 6 x 4 holder of (9, 9, 9, 99) with coverage 128 at (1, 1), 0 at (2, 1)
// and 255 at (4, 2).
class Flush : public CGTest {
protected:
  // Prepares the buffer and adds the three cells. Adding 0 at (2, 1) still marks that cell as
  // touched, so flushes write it with zero coverage instead of skipping it.
  void Make(CSpriteSurface& surface, bool alpha) {
    if (alpha) {
      ASSERT_TRUE(surface.CreateSurface(6, 4, 9, 9, 9, 99));
    } else {
      ASSERT_TRUE(surface.CreatePixelOnlySurface(6, 4));
      ASSERT_TRUE(surface.FillRectWithAlpha(0, 0, 6, 4, 9, 9, 9, 99));
    }
    ASSERT_TRUE(surface.PrepareCoverage());
    surface.GetCoverageBuffer().Add(1, 1, 128);
    surface.GetCoverageBuffer().Add(2, 1, 0);
    surface.GetCoverageBuffer().Add(4, 2, 255);
  }
};

// Each case flushes the same three cells and checks the pixels, the cells left alone, the bounds
// and that the buffer is kept.
TEST_F(Flush, ModesWriteTouchedCellsOnly) {
  struct SCase {
    const char* what;
    bool alphaMap;
    int32_t mode;
    int32_t r, g, b, a;
    bool done;
    Rgba half, zero, full;  // pixels (1, 1), (2, 1), (4, 2)
  };
  // The fill colour from Make, expected wherever a flush writes nothing.
  constexpr Rgba kUntouched{9, 9, 9, 99};
  // Mode 1 scales colour by coverage and keeps alpha: 200 * 128 / 255 gives 100, 100 gives 50, and
  // 50 gives 25. Input is clamped first, so 300 becomes 255 and then 128 at coverage 128. Mode 2
  // scales only alpha (200 gives 100), and mode 3 writes the colour as it is with alpha scaled.
  // With no alpha map, mode 2 succeeds and writes nothing, and mode 3 acts as mode 1. Modes 0 and
  // 5 fail.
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
    // (3, 1) lies inside the bounding box of the touched cells but was never added, so no flush
    // writes it.
    EXPECT_EQ(PixelOf(texture.Get(), 3, 1), kUntouched) << c.what << ": untouched inside the box";
    // (1, 1) to (4, 2) with ends included gives width 4 and height 2. A failed flush leaves the
    // bounds empty.
    EXPECT_EQ(surface.GetDrawnBounds(), c.done ? common::CRect(1, 1, 4, 2) : common::CRect()) << c.what;
    // The flush leaves the buffer's cells in place.
    EXPECT_TRUE(surface.GetCoverageBuffer().HasCells()) << c.what << ": the flush keeps the cells";
  }
}

// Steps through the order the calls need: a surface before PrepareCoverage, PrepareCoverage before
// FlushShape, and a texture at flush time.
TEST_F(Flush, NeedsAPreparedBufferAndATexture) {
  CSpriteSurface surface;
  // No surface has been created yet, so there is no size to give the buffer.
  EXPECT_FALSE(surface.PrepareCoverage()) << "no size";
  ASSERT_TRUE(surface.CreateSurface(4, 4, 0, 0, 0, 0));
  // A texture alone is not enough; the flush fails until the buffer has been prepared.
  EXPECT_FALSE(surface.FlushShape(1, 1, 1, 1, 1)) << "never prepared";
  ASSERT_TRUE(surface.PrepareCoverage());
  // The prepared buffer takes the surface's width.
  EXPECT_EQ(surface.GetCoverageBuffer().GetWidth(), 4);
  // Flushing a buffer with no touched cells succeeds and leaves the bounds empty.
  EXPECT_TRUE(surface.FlushShape(1, 1, 1, 1, 1)) << "an untouched buffer";
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect());
  // With the texture removed, the prepared buffer no longer lets the flush succeed.
  surface.SetSurface(nullptr);
  EXPECT_FALSE(surface.FlushShape(1, 1, 1, 1, 1)) << "no texture";

  // The bounds of a region's points are truncated toward zero.
  CSpriteSurface bounded;
  ASSERT_TRUE(bounded.CreateSurface(10, 10, 0, 0, 0, 0));
  // x values 1.9, 7.2 and -0.5 truncate to 1, 7 and 0, so -0.5 gives 0 rather than -1 and the span
  // is 0..7, width 8. y values 2.5, 3.99 and 6.0 give 2, 3 and 6, so the span is 2..6, height 5.
  partsengine::CPolygonPath region;
  region.AddPointF(1.9, 2.5, false);
  region.AddPointF(7.2, 3.99, false);
  region.AddPointF(-0.5, 6.0, false);
  bounded.ExtendBoundsByPoints(region);
  EXPECT_EQ(bounded.GetDrawnBounds(), common::CRect(0, 2, 8, 5));
}

}  // namespace
}  // namespace spritestest
