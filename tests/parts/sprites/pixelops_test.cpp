// The sprite surface's pixel operations on in-memory surfaces: rectangle
// fills and filters, surfaces drawn onto the texture, scaling, single pixels
// and one-pixel lines, and the edges of holders whose shown size is larger
// than their texture.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "media/surface/graph.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CSpriteSurface;

// Every holder that Make builds starts with this colour and alpha, so Changed finds written pixels
// by comparing against it. Its alpha of 40 appears in expected results wherever an operation
// writes only colour.
constexpr Rgba kBase{10, 20, 30, 40};

// T[i][j] of the pixel engine's product table.
int T(int i, int j) { return (2 * i * j + 1) / 510; }

// Fixture helpers build 10 x 8 holders and read their texture back, so each case compares whole
// pixels or the set of coordinates that were written.
class PixelOps : public CGTest {
protected:
  // A holder showing a 10 x 8 surface of kBase (colour and alpha, or colour
  // only).
  void Make(CSpriteSurface& surface, bool alpha = true) {
    if (alpha) {
      ASSERT_TRUE(surface.CreateSurface(10, 8, kBase[0], kBase[1], kBase[2], kBase[3]));
    } else {
      // A colour-only holder has no fill colour at creation, so it is filled afterwards. PixelOf
      // still reads an alpha byte of 40 from it, which the colour-only MultiplyAlpha check relies
      // on.
      ASSERT_TRUE(surface.CreatePixelOnlySurface(10, 8));
      ASSERT_TRUE(surface.FillRectWithAlpha(0, 0, 10, 8, kBase[0], kBase[1], kBase[2], kBase[3]));
    }
  }
  // Fetches a new texture reference on every call, so a pixel read after a Stretch comes from the
  // replacing surface.
  static Rgba At(CSpriteSurface& surface, int32_t x, int32_t y) { return PixelOf(surface.GetTexture().Get(), x, y); }
  // The pixels that differ from kBase, as "x,y" texts.
  static std::set<std::string> Changed(CSpriteSurface& surface) {
    std::set<std::string> changed;
    // Scans the texture's own width and height, not the holder's shown size.
    common::CInterfacePtr<ISurface> texture = surface.GetTexture();
    for (int32_t y = 0; y < texture->GetHeight(); ++y)
      for (int32_t x = 0; x < texture->GetWidth(); ++x)
        if (PixelOf(texture.Get(), x, y) != kBase)
          changed.insert(std::to_string(x) + "," + std::to_string(y));
    return changed;
  }
  // Both corners are inclusive: Box(2, 3, 3, 3) is the two pixels 2,3 and 3,3.
  static std::set<std::string> Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::set<std::string> box;
    for (int32_t y = top; y <= bottom; ++y)
      for (int32_t x = left; x <= right; ++x)
        box.insert(std::to_string(x) + "," + std::to_string(y));
    return box;
  }
};

TEST_F(PixelOps, RectanglesClipToTheHolderAndExtendLeftOrUp) {
  struct SCase {
    const char* what;
    int32_t x, y, w, h;
    bool done;
    std::set<std::string> changed;
  };
  // A negative size counts back from x or y. For example, x = 9 with width -4 covers columns 5..8,
  // and y = 8 with height -2 covers rows 6..7. "partly outside" spans columns -3..1 and rows
  // 6..15, which clip to 0..1 and 6..7. A rectangle that ends up empty, or has a zero size,
  // returns false and writes nothing.
  const std::vector<SCase> cases = {
      {"inside", 2, 3, 2, 1, true, Box(2, 3, 3, 3)},
      {"negative width extends left", 9, 0, -4, 1, true, Box(5, 0, 8, 0)},
      {"negative height extends up", 0, 8, 1, -2, true, Box(0, 6, 0, 7)},
      {"partly outside", -3, 6, 5, 10, true, Box(0, 6, 1, 7)},
      {"wholly outside", 10, 0, 5, 5, false, {}},
      {"left of it", -5, 0, 5, 5, false, {}},
      {"empty", 3, 3, 0, 4, false, {}},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface);
    EXPECT_EQ(surface.FillRect(c.x, c.y, c.w, c.h, 1, 2, 3), c.done) << c.what;
    EXPECT_EQ(Changed(surface), c.changed) << c.what;
  }
  CSpriteSurface none;
  // A holder without a surface refuses even a rectangle that would be inside a 1 x 1 image.
  EXPECT_FALSE(none.FillRect(0, 0, 1, 1, 0, 0, 0));
  // A holder wider than 20 pixels: columns 10..19 for x = 20, width -10.
  CSpriteSurface wide;
  ASSERT_TRUE(wide.CreateSurface(30, 2, 0, 0, 0, 0));
  ASSERT_TRUE(wide.FillRect(20, 0, -10, 1, 255, 255, 255));
  // Columns outside 10..19 keep the 0 they were created with, on both sides of the filled span.
  for (int32_t x = 0; x < 30; ++x)
    EXPECT_EQ(At(wide, x, 0)[0], x >= 10 && x < 20 ? 255 : 0) << x;
}

TEST_F(PixelOps, FillsAndFiltersPerPixel) {
  struct SCase {
    const char* what;
    Rgba before;
    std::function<bool(CSpriteSurface&)> operation;
    Rgba after;
  };
  // Results traced from the cases. FillRect clamps 300 to 255 and -5 to 0, while FillAlpha keeps
  // only the low byte: 256 gives 0 and 511 gives 255. The blend weights the new colour by 100 and
  // the old by 155, so red is T(100, 200) + T(155, 100) = 78 + 60 = 138, and alpha stays 9.
  // MultiplyAlpha also takes the low byte: 307 becomes 51, and 200 x 51 / 255 = 40. AddColor
  // treats -50 as 0. MultiplyColor gives T(128, 100) = 50.
  const std::vector<SCase> cases = {
      {"fill clamps", kBase, [](auto& s) { return s.FillRect(0, 0, 10, 8, 300, -5, 128); }, {255, 0, 128, 40}},
      {"alpha fill keeps the low byte", kBase, [](auto& s) { return s.FillAlpha(0, 0, 10, 8, 256); }, {10, 20, 30, 0}},
      {"alpha fill 511", kBase, [](auto& s) { return s.FillAlpha(0, 0, 10, 8, 511); }, {10, 20, 30, 255}},
      {"fill with alpha clamps all four",
       kBase,
       [](auto& s) { return s.FillRectWithAlpha(0, 0, 10, 8, -1, 256, 7, 999); },
       {0, 255, 7, 255}},
      {"blend fill",
       {100, 0, 255, 9},
       [](auto& s) { return s.BlendFillRect(0, 0, 10, 8, 200, 300, 0, 100); },
       {uint8_t(T(100, 200) + T(155, 100)), uint8_t(T(100, 255) + T(155, 0)), uint8_t(T(155, 255)), 9}},
      {"multiply alpha 128", {1, 2, 3, 255}, [](auto& s) { return s.MultiplyAlpha(0, 0, 10, 8, 128); }, {1, 2, 3, 128}},
      {"multiply alpha 0", {1, 2, 3, 255}, [](auto& s) { return s.MultiplyAlpha(0, 0, 10, 8, 0); }, {1, 2, 3, 0}},
      {"multiply alpha by the low byte", {1, 2, 3, 200}, [](auto& s) { return s.MultiplyAlpha(0, 0, 10, 8, 256 + 51); },
       {1, 2, 3, 40}},
      {"grey of red", {255, 0, 0, 7}, [](auto& s) { return s.Grayscale(0, 0, 10, 8); }, {76, 76, 76, 7}},
      {"grey of green", {0, 255, 0, 7}, [](auto& s) { return s.Grayscale(0, 0, 10, 8); }, {149, 149, 149, 7}},
      {"grey of blue", {0, 0, 255, 7}, [](auto& s) { return s.Grayscale(0, 0, 10, 8); }, {29, 29, 29, 7}},
      {"add colour", {100, 0, 255, 7}, [](auto& s) { return s.AddColor(0, 0, 10, 8, 200, 200, 200); },
       {255, 200, 255, 7}},
      {"add colour clamps", {100, 0, 255, 7}, [](auto& s) { return s.AddColor(0, 0, 10, 8, -50, 300, 0); },
       {100, 255, 255, 7}},
      {"multiply colour", {100, 200, 255, 7}, [](auto& s) { return s.MultiplyColor(0, 0, 10, 8, 128, 255, 0); },
       {uint8_t(T(128, 100)), 200, 0, 7}},
  };
  // Checking both (0, 0) and (9, 7) confirms that the operation covered the whole 10 x 8
  // rectangle.
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    ASSERT_TRUE(surface.CreateSurface(10, 8, c.before[0], c.before[1], c.before[2], c.before[3]));
    ASSERT_TRUE(c.operation(surface)) << c.what;
    EXPECT_EQ(At(surface, 0, 0), c.after) << c.what;
    EXPECT_EQ(At(surface, 9, 7), c.after) << c.what;
  }

  // Colour-only surfaces: the alpha scaling writes their alpha byte too.
  CSpriteSurface colour;
  Make(colour, false);
  ASSERT_TRUE(colour.MultiplyAlpha(0, 0, 1, 1, 128));
  // Alpha 40 scaled by 128 gives 5120 / 255 = 20 in integer arithmetic.
  EXPECT_EQ(At(colour, 0, 0)[3], 40 * 128 / 255);
}

TEST_F(PixelOps, BlursClampTheirRadiusAndReadASnapshot) {
  // A row of 0 and one pixel of 255: a radius-1 blur spreads it over three.
  auto make = [](CSpriteSurface& s, int32_t width) {
    ASSERT_TRUE(s.CreateSurface(width, 3, 0, 0, 0, 255));
    // The white column is at width / 2: column 8 of 16, or column 2 of 4.
    ASSERT_TRUE(s.FillRect(width / 2, 0, 1, 3, 255, 255, 255));
  };
  struct SCase {
    int32_t width, radius, spread;
  };
  // Radius 0 spreads as far as radius 1. Radius 100 on width 16 lights 15 columns and radius 3 on
  // width 4 lights 3, so a large radius never reaches every column.
  const SCase cases[] = {{16, 0, 3}, {16, 1, 3}, {16, 2, 5}, {16, 100, 15}, {4, 3, 3}};
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    make(surface, c.width);
    ASSERT_TRUE(surface.BlurHorizontal(0, 0, c.width, 3, c.radius));
    int spread = 0;
    for (int32_t x = 0; x < c.width; ++x)
      spread += At(surface, x, 1)[0] != 0;
    EXPECT_EQ(spread, c.spread) << "width " << c.width << " radius " << c.radius;
    // The blur writes colour only; the opaque alpha of the white column survives.
    EXPECT_EQ(At(surface, c.width / 2, 1)[3], 255) << "alpha untouched";
  }
  CSpriteSurface tall;
  ASSERT_TRUE(tall.CreateSurface(3, 16, 0, 0, 0, 255));
  ASSERT_TRUE(tall.FillRect(0, 8, 3, 1, 255, 255, 255));
  // If the blur read rows it had already written, row 9 would mix in the blurred row 8 and differ
  // from row 7. Equal values of 255 / 3 = 85 on both sides show it reads the unblurred input.
  ASSERT_TRUE(tall.BlurVertical(0, 0, 3, 16, 1));
  EXPECT_EQ(At(tall, 1, 7)[0], 85);
  EXPECT_EQ(At(tall, 1, 9)[0], 85);
  EXPECT_EQ(At(tall, 1, 6)[0], 0);
}

TEST_F(PixelOps, SurfacesDrawOntoTheClippedDestination) {
  // The source: column i has red i x 20, alpha 255 - i x 20.
  CSpriteSurface sourceHolder;
  // Created with alpha 0, but every column is then overwritten by the loop below.
  ASSERT_TRUE(sourceHolder.CreateSurface(10, 8, 0, 0, 0, 0));
  for (int32_t i = 0; i < 10; ++i)
    ASSERT_TRUE(sourceHolder.FillRectWithAlpha(i, 0, 1, 8, i * 20, 255, 0, 255 - i * 20));
  common::CInterfacePtr<ISurface> source = sourceHolder.GetTexture();

  struct SCase {
    const char* what;
    std::function<bool(CSpriteSurface&)> operation;
    int32_t x;     // destination column checked
    Rgba after;
  };
  // "copy at -3" is given width 10, so it reaches destination column 6. Column 6 takes source
  // column 6 (red 120, alpha 135), and column 7 keeps kBase. In the alpha and colour copies,
  // destination column 3 takes source column 1 (red 20, alpha 235). The blend's red is 10 + ((235
  // x 10) >> 8) = 19. The alpha blend at column 9 takes the source alpha 75 over the destination's
  // 40. "no source" negates the refusal so the case passes, and the pixel stays kBase.
  const std::vector<SCase> cases = {
      // Copies read the source from (0, 0) whatever the position given; a
      // destination clipped at the left does not move the source.
      {"copy at -3", [&](auto& s) { return s.CopySurface(-3, 0, source.Get(), 5, 5, 10, 8); }, 6, {120, 255, 0, 135}},
      {"copy at -3, last column", [&](auto& s) { return s.CopySurface(-3, 0, source.Get(), 0, 0, 10, 8); }, 7, kBase},
      {"alpha copy", [&](auto& s) { return s.CopySurfaceAlpha(2, 0, source.Get(), 4, 4, 3, 8); }, 3, {10, 20, 30, 235}},
      {"colour copy", [&](auto& s) { return s.CopySurfaceColor(2, 0, source.Get(), 4, 4, 3, 8); }, 3, {20, 255, 0, 40}},
      // Blends read from (sx, sy), not moved by the clip either: column 0
      // of the destination takes source column 1.
      {"blend at -3", [&](auto& s) { return s.BlendSurface(-3, 0, source.Get(), 1, 0, 5, 8); }, 0,
       {uint8_t(10 + ((235 * (20 - 10)) >> 8)), uint8_t(20 + ((235 * (255 - 20)) >> 8)),
        uint8_t(30 + ((235 * (0 - 30)) >> 8)), 40}},
      {"alpha blend keeps the larger alpha", [&](auto& s) { return s.AlphaBlendSurface(0, 0, source.Get(), 0, 0, 10, 8); },
       9, {uint8_t(10 + ((75 * (180 - 10)) >> 8)), uint8_t(20 + ((75 * (255 - 20)) >> 8)),
           uint8_t(30 + ((75 * (0 - 30)) >> 8)), 75}},
      {"no source", [](auto& s) { return !s.CopySurface(0, 0, nullptr, 0, 0, 10, 8); }, 0, kBase},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface);
    ASSERT_TRUE(c.operation(surface)) << c.what;
    // Row 4 lies inside every destination rectangle above.
    EXPECT_EQ(At(surface, c.x, 4), c.after) << c.what;
  }

  // White over black at alpha 255 gives 254: (255 x 255) >> 8.
  CSpriteSurface black;
  ASSERT_TRUE(black.CreateSurface(2, 2, 0, 0, 0, 255));
  CSpriteSurface white;
  ASSERT_TRUE(white.CreateSurface(2, 2, 255, 255, 255, 255));
  ASSERT_TRUE(black.BlendSurface(0, 0, white.GetTexture().Get(), 0, 0, 2, 2));
  EXPECT_EQ(At(black, 1, 1), (Rgba{254, 254, 254, 255}));
  // Source alpha 100 onto destination alpha 200 keeps 200.
  CSpriteSurface low;
  ASSERT_TRUE(low.CreateSurface(2, 2, 0, 0, 0, 100));
  CSpriteSurface high;
  ASSERT_TRUE(high.CreateSurface(2, 2, 0, 0, 0, 200));
  ASSERT_TRUE(high.AlphaBlendSurface(0, 0, low.GetTexture().Get(), 0, 0, 2, 2));
  EXPECT_EQ(At(high, 0, 0)[3], 200);
}

TEST_F(PixelOps, StretchesMakeANewSurfaceOfTheSameKind) {
  CSpriteSurface surface;
  ASSERT_TRUE(surface.CreateSurface(2, 2, 0, 0, 0, 255));
  ASSERT_TRUE(surface.FillRectWithAlpha(1, 0, 1, 1, 255, 0, 0, 255));
  ASSERT_TRUE(surface.FillRectWithAlpha(0, 1, 1, 1, 0, 255, 0, 128));
  // The raw pointer is used only to compare identities with the texture present after Stretch.
  ISurface* before = surface.GetTexture().Get();
  ASSERT_TRUE(surface.Stretch(4, 4));
  EXPECT_NE(surface.GetTexture().Get(), before);
  ASSERT_EQ(surface.GetWidth(), 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      // Nearest stretching doubles each source pixel into a 2 x 2 block, including the green
      // pixel's alpha of 128.
      const Rgba expected = x >= 2 && y < 2 ? Rgba{255, 0, 0, 255}
                                            : (x < 2 && y >= 2 ? Rgba{0, 255, 0, 128} : Rgba{0, 0, 0, 255});
      EXPECT_EQ(At(surface, x, y), expected) << x << "," << y;
    }
  ASSERT_TRUE(surface.StretchSmooth(8, 2));
  EXPECT_EQ(surface.GetWidth(), 8);
  EXPECT_EQ(surface.GetHeight(), 2);
  // A zero or negative size is refused before the current 8 x 2 texture is replaced.
  EXPECT_FALSE(surface.Stretch(0, 4));
  EXPECT_FALSE(surface.StretchSmooth(4, -1));
  EXPECT_EQ(surface.GetWidth(), 8) << "a refused size keeps the texture";

  CSpriteSurface colour;
  ASSERT_TRUE(colour.CreatePixelOnlySurface(3, 3));
  ASSERT_TRUE(colour.Stretch(6, 6));
  // Stretching keeps the holder's kind: a colour-only source stays without an alpha map.
  EXPECT_FALSE(colour.HasAlphaMap());
  CSpriteSurface none;
  EXPECT_FALSE(none.Stretch(4, 4));
}

TEST_F(PixelOps, PixelsWidenTheDrawnBounds) {
  struct SCase {
    const char* what;
    bool alphaMap;
    std::function<bool(CSpriteSurface&)> operation;
    bool done;
    Rgba after;  // pixel (3, 4)
    common::CRect bounds;
  };
  // SetPixelColor clamps 300 to 255 and -1 to 0, keeping alpha 40. SetPixelAlpha clamps 999 to
  // 255, unlike FillAlpha's low byte. Without an alpha map, SetPixelAlpha reports success but
  // changes nothing and leaves the bounds empty. In the same situation, SetPixel writes the colour
  // and widens the bounds. Coordinates past the right edge or above the top return false.
  const std::vector<SCase> cases = {
      {"colour", true, [](auto& s) { return s.SetPixelColor(3, 4, 300, -1, 5); }, true, {255, 0, 5, 40}, {3, 4, 1, 1}},
      {"alpha", true, [](auto& s) { return s.SetPixelAlpha(3, 4, 999); }, true, {10, 20, 30, 255}, {3, 4, 1, 1}},
      {"both", true, [](auto& s) { return s.SetPixel(3, 4, 1, 2, 3, 4); }, true, {1, 2, 3, 4}, {3, 4, 1, 1}},
      {"alpha without alpha map", false, [](auto& s) { return s.SetPixelAlpha(3, 4, 0); }, true, kBase, {}},
      {"both without alpha map", false, [](auto& s) { return s.SetPixel(3, 4, 1, 2, 3, 4); }, true, {1, 2, 3, 40},
       {3, 4, 1, 1}},
      {"right of it", true, [](auto& s) { return s.SetPixelColor(10, 4, 0, 0, 0); }, false, kBase, {}},
      {"above it", true, [](auto& s) { return s.SetPixel(3, -1, 0, 0, 0, 0); }, false, kBase, {}},
      // One-pixel lines leave the bounds to their callers.
      {"line", true, [](auto& s) { return s.DrawThinLine(0, 4, 9, 4, 0, 0, 0); }, true, {0, 0, 0, 40}, {}},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface, c.alphaMap);
    EXPECT_EQ(c.operation(surface), c.done) << c.what;
    EXPECT_EQ(At(surface, 3, 4), c.after) << c.what;
    // The empty CRect expected for the alpha-only, outside and line cases means the drawn bounds
    // were not widened.
    EXPECT_EQ(surface.GetDrawnBounds(), c.bounds) << c.what;
  }
  CSpriteSurface none;
  EXPECT_FALSE(none.SetPixel(0, 0, 0, 0, 0, 0));
}

TEST_F(PixelOps, OnePixelLinesStepInFixedPoint) {
  struct SCase {
    int32_t x0, y0, x1, y1;
    std::set<std::string> pixels;
  };
  // Reversed end points give the same pixels as the forward line: (2, 5)-(2, 1) covers rows 1..5
  // and (9, 3)-(4, 3) covers columns 4..9. The line from (-4, 0) to (4, 4) has a slope of 0.5, so
  // clipping at x = 0 starts it at row 2. Lines lying wholly outside the holder still return true
  // and write nothing.
  const std::vector<SCase> cases = {
      // The step is 85 and 255 >> 8 is 0: all four on row 0.
      {0, 0, 3, 1, {"0,0", "1,0", "2,0", "3,0"}},
      {3, 1, 0, 0, {"0,0", "1,0", "2,0", "3,0"}},
      {2, 5, 2, 1, Box(2, 1, 2, 5)},
      {9, 3, 4, 3, Box(4, 3, 9, 3)},
      // Steep: x in 8.8 steps of 85 per row never reaches 2 (6 x 85 = 510).
      {0, 0, 2, 6, {"0,0", "0,1", "0,2", "0,3", "1,4", "1,5", "1,6"}},
      // Clipped at the left edge: y moves along the line.
      {-4, 0, 4, 4, {"0,2", "1,2", "2,3", "3,3", "4,4"}},
      {-5, -5, -1, -1, {}},
      {20, 0, 30, 7, {}},
  };
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    Make(surface);
    EXPECT_TRUE(surface.DrawThinLine(c.x0, c.y0, c.x1, c.y1, 0, 0, 0))
        << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    EXPECT_EQ(Changed(surface), c.pixels) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
  CSpriteSurface surface;
  Make(surface, false);
  // Without an alpha map there is nothing to write, yet the call still succeeds.
  EXPECT_TRUE(surface.DrawThinLineAlpha(0, 0, 9, 7, 0)) << "no alpha map: nothing to do";
  EXPECT_TRUE(Changed(surface).empty());
  // Rebuilds the same holder with an alpha map and kBase.
  Make(surface);
  // The alpha of 300 clamps to 255, and the line's colour is left untouched.
  ASSERT_TRUE(surface.DrawThinLineAlpha(0, 0, 0, 2, 300));
  EXPECT_EQ(At(surface, 0, 1), (Rgba{10, 20, 30, 255}));
  CSpriteSurface none;
  EXPECT_FALSE(none.DrawThinLine(0, 0, 1, 1, 0, 0, 0));
  int32_t x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  // With no surface, ClipLine reports -1 instead of clipping the coordinates.
  EXPECT_EQ(none.ClipLine(x0, y0, x1, y1), -1);
}

TEST_F(PixelOps, WithoutPixelEngineOperationsSucceedAndChangeNothing) {
  CSpriteSurface surface;
  Make(surface);
  // Removes the pixel engine. The earlier holder keeps its texture, and only holders created
  // afterwards run without one.
  graph::DestroyComponent();
  CSpriteSurface blind;  // takes no pixel engine
  ASSERT_TRUE(blind.CreateSurface(10, 8, 0, 0, 0, 0));
  EXPECT_TRUE(blind.FillRect(0, 0, 10, 8, 255, 255, 255));
  EXPECT_TRUE(blind.CopySurface(0, 0, surface.GetTexture().Get(), 0, 0, 10, 8));
  // The fill and the copy both report success, yet the pixel keeps the clear colour it was created
  // with.
  EXPECT_EQ(At(blind, 5, 5), kClear);
  // Even without an engine, Stretch replaces the texture with a blank surface of the new size.
  EXPECT_TRUE(blind.Stretch(3, 3)) << "installs the blank surface";
  EXPECT_EQ(blind.GetWidth(), 3);
  // Restores the engine so that later tests in the same run have it again.
  graph::CreateComponent();
}

// A trimmed CG kept with its margins shows a 20 x 16 canvas over a 12 x 10
// texture; a packed holder whose area is larger than its page likewise.
// Whatever reaches past the texture must be dropped (AddressSanitizer
// watches the last row; the other rows must not wrap into the next).
TEST_F(PixelOps, HoldersLargerThanTheirTextureWriteOnlyInsideIt) {
  struct SCase {
    const char* what;
    std::function<void(CSpriteSurface&)> make;
  };
  const SCase holders[] = {
      {"trimmed CG", [](CSpriteSurface& s) { ASSERT_TRUE(s.LoadCG("trim", true)); }},
      {"packed page",
       [](CSpriteSurface& s) {
         ASSERT_TRUE(s.CreateSurface(12, 10, 9, 9, 9, 9));
         // The area is x, y, width, height, so the holder shows 20 x 16 over a 12 x 10 texture.
         s.SetArea(common::CRect(0, 0, 20, 16));
       }},
  };
  for (const SCase& h : holders) {
    SCOPED_TRACE(h.what);
    CSpriteSurface surface;
    h.make(surface);
    ASSERT_EQ(surface.GetWidth(), 20);
    ASSERT_EQ(surface.GetHeight(), 16);
    // Every operation at every edge of the shown size.
    for (int32_t y : {0, 9, 10, 15})
      for (int32_t x : {0, 11, 12, 19}) {
        surface.SetPixelColor(x, y, 1, 1, 1);
        surface.SetPixelAlpha(x, y, 1);
        surface.SetPixel(x, y, 1, 1, 1, 1);
      }
    // Column 12 is the first one past the 12-wide texture, so the write is refused.
    EXPECT_FALSE(surface.SetPixel(12, 0, 1, 1, 1, 1)) << "past the texture";
    // Results are not checked here; these calls only have to stay inside the texture. The
    // Grayscale rectangle reaches past every edge.
    surface.DrawThinLine(0, 0, 19, 15, 2, 2, 2);
    surface.DrawThinLine(19, 0, 0, 15, 2, 2, 2);
    surface.DrawThinLine(15, 0, 15, 15, 2, 2, 2);
    surface.DrawThinLineAlpha(0, 12, 19, 12, 2);
    surface.MultiplyAlpha(0, 0, 20, 16, 128);
    surface.Grayscale(-5, -5, 40, 40);
    surface.FillRect(0, 0, 20, 16, 3, 3, 3);
    surface.FillAlpha(10, 8, 10, 8, 3);
    surface.AddColor(0, 0, 20, 16, 1, 1, 1);
    surface.BlurVertical(0, 0, 20, 16, 3);
    // The canvas-sized buffer of a shape flushes only inside the texture:
    // cells past its right edge must not wrap into the next row.
    common::CInterfacePtr<ISurface> texture = surface.GetTexture();
    // Read before the coverage work, so the row-1 check after the flush can detect anything that
    // wrapped into that row.
    const Rgba rowStart = PixelOf(texture.Get(), 0, 1);
    texture.Release();
    ASSERT_TRUE(surface.PrepareCoverage());
    // Columns 12..19 of row 0 lie past the texture. If they wrapped, they would land at the start
    // of row 1.
    for (int32_t x = 12; x < 20; ++x)
      surface.GetCoverageBuffer().Add(x, 0, 255);
    surface.GetCoverageBuffer().Add(19, 15, 255);
    // The only covered cell inside the texture; it should become opaque colour 7.
    surface.GetCoverageBuffer().Add(0, 0, 255);
    EXPECT_TRUE(surface.FlushShape(3, 7, 7, 7, 255));
    texture = surface.GetTexture();
    EXPECT_EQ(PixelOf(texture.Get(), 0, 0), (Rgba{7, 7, 7, 255}));
    EXPECT_EQ(PixelOf(texture.Get(), 0, 1), rowStart);
    // The flush leaves the texture at its own width; it is not grown to the 20-wide canvas.
    EXPECT_EQ(texture->GetWidth(), 12);
  }
}

}  // namespace
}  // namespace spritestest
