// A parts with a CG, updated under a layer's default drawing state and drawn
// through the sprite engine on the surfaceless device: the picture read back
// shows the CG where the parts' model puts it, with its origin mode, flips,
// scale, rotation, alpha, colours, clip rectangle and alpha clipper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

// Where a case expects each CG pixel (u, v) on screen, and in what colour
// given its CG colour; nullopt: that pixel is not shown.
struct SCase {
  // Case label, printed with every failure and assertion of that case.
  const char* what;
  // Runs after the parts has its CG and is placed at (60, 40), and before the update, so a case
  // can change any model field or the clip rectangle.
  std::function<void(CGUIComponent&)> setUp;
  // Screen pixel where CG pixel (u, v) is sampled; the test asserts that each of the 32 x 32
  // results lies inside the picture.
  std::function<std::pair<int, int>(int u, int v)> place;
  // Expected screen colour of a shown CG pixel, given its colour in the CG; only the first three
  // channels are compared.
  std::function<Rgba(int u, int v, Rgba cg)> colour;
  // By default every CG pixel is expected on screen; a pixel this rejects is expected to read back
  // as kBackground at its place.
  std::function<bool(int u, int v)> shown = [](int, int) { return true; };
  // When set, parts 101 with the "mask" CG sits at the same point, hidden, and is named as parts
  // 100's alpha clipper.
  bool withClipper = false;
};

// Each case builds a fresh registry, draws the background and then the parts (and its clipper)
// through the sprite engine, and reads the picture back.
class PartsDraw : public PartsRenderTest {
protected:
  // The drawing state a layer hands its root: fresh, with the root's
  // projection.
  SPartsDrawState LayerState() {
    SPartsDrawState state;
    // The state is default-constructed except for the projection taken from a default CGUIModel.
    state.SetProjection(CGUIModel().projection);
    return state;
  }

  // Order: load the CGs and place the parts, apply the case, update the clipper and then the parts
  // under the same layer state, clear the sprite list, push the background, collect the draw
  // parts, render.
  Surface DrawCase(const SCase& c) {
    // A registry of its own per case, so the parts numbers 100 and 101 start fresh each time.
    CPartsListTable registry(nullptr, nullptr);
    auto parts = registry.GetOrCreateComponent(100);
    // An EXPECT, so a CG that fails to load is reported and the case still draws and checks its
    // pixels.
    EXPECT_TRUE(parts->GetPartsView()->SetCGName("pattern", 1));
    parts->Model().x = 60;
    parts->Model().y = 40;
    std::shared_ptr<CGUIComponent> clipper;
    if (c.withClipper) {
      clipper = registry.GetOrCreateComponent(101);
      EXPECT_TRUE(clipper->GetPartsView()->SetCGName("mask", 1));
      clipper->Model().x = 60;
      clipper->Model().y = 40;
      // Hidden so that its CG only clips parts 100 and is not drawn as a picture itself.
      clipper->Model().shown = false;  // a mask, not a picture
      // Links the clipper by its parts number, 101, which is the number created above.
      parts->Model().alphaClipperNumber = 101;
    }
    // Applied after the default placement, so a case's model changes override the defaults.
    c.setUp(*parts);
    const SPartsDrawState layer = LayerState();
    // The clipper gets the same layer state and zero times as the parts, and is updated first.
    if (clipper)
      clipper->Update(0, 0, layer, 0, 0);
    parts->Update(0, 0, layer, 0, 0);
    // Starts from an empty sprite list, so the background pushed next lies under the collected
    // parts.
    chipmunk::ClearDrawSprites();
    PushBackground();
    // Without a clipper the first pointer is null and is skipped, so only the parts is collected.
    for (auto* p : {clipper.get(), parts.get()}) {
      if (p)
        p->GetView()->CollectDrawParts(m_dummy, false);
    }
    return Render();
  }

  // Parts list that is passed to CollectDrawParts; the test never reads what it holds.
  LLPartsList m_dummy;
};

// Expected colour of a CG pixel drawn at the given alpha over the background: per channel bg + (cg
// - bg) * alpha / 255, in integers, with the alpha channel fixed at 255. For example, background
// 0, CG 200 and alpha 128 give 25600 / 255 = 100.
Rgba Blend(Rgba cg, int alpha) {
  Rgba out;
  for (int i = 0; i < 3; ++i)
    out[size_t(i)] = kBackground[size_t(i)] + (cg[size_t(i)] - kBackground[size_t(i)]) * alpha / 255;
  out[3] = 255;
  return out;
}

TEST_F(PartsDraw, TheCGReadsBackWhereTheModelPutsIt) {
  // Unmoved placement shifted by (dx, dy): CG pixel (u, v) at (60 + dx + u, 40 + dy + v), since
  // the parts stands at (60, 40).
  const auto at = [](int dx, int dy) {
    return [dx, dy](int u, int v) { return std::pair<int, int>{60 + dx + u, 40 + dy + v}; };
  };
  const auto same = [](int, int, Rgba cg) { return cg; };
  // Used only by the scale and rotation cases, which expect each sampled pixel to keep its CG
  // colour.
  const auto point = [](CGUIComponent& p) { p.Model().textureFiltering = 0; };
  // For origin mode 5, the 32 x 32 CG is shifted by half its size, so CG pixel (0, 0) lands at
  // (44, 24). A horizontal flip mirrors it about x = 60, so u = 0 is at 59 and u = 31 is at 28.
  const std::vector<SCase> cases = {
      {"plain", [](CGUIComponent&) {}, at(0, 0), same},
      {"origin mode 5", [](CGUIComponent& p) { p.Model().originMode = 5; }, at(-16, -16), same},
      {"flipped left to right", [](CGUIComponent& p) { p.Model().flipHorizontal = true; },
       [](int u, int v) { return std::pair<int, int>{59 - u, 40 + v}; }, same},
      {"flipped top to bottom", [](CGUIComponent& p) { p.Model().flipVertical = true; },
       [](int u, int v) { return std::pair<int, int>{60 + u, 39 - v}; }, same},
      {"scale 2",
       [&](CGUIComponent& p) {
         point(p);
         // Each CG pixel covers 2 x 2 screen pixels; the check samples the lower right one, so
         // pixel (0, 0) is read at (61, 41).
         p.Model().scaleX = p.Model().scaleY = 2.0f;
       },
       [](int u, int v) { return std::pair<int, int>{60 + 2 * u + 1, 40 + 2 * v + 1}; }, same},
      {"rotation Z 90",
       [&](CGUIComponent& p) {
         point(p);
         // A 90-degree turn maps row v to column 59 - v and column u to row 40 + u, so (31, 0)
         // reads at (59, 71).
         p.Model().rotationZ = 90.0f;
       },
       [](int u, int v) { return std::pair<int, int>{59 - v, 40 + u}; }, same},
      {"alpha 128", [](CGUIComponent& p) { p.Model().alpha = 128; }, at(0, 0),
       [](int, int, Rgba cg) { return Blend(cg, 128); }},
      {"multiply and add colours",
       [](CGUIComponent& p) {
         p.Model().SetMultiplyColor(255, 128, 0);
         // Multiply 255 keeps red and add 50 lifts it up to a cap of 255; green is scaled by 128 /
         // 255; blue is multiplied by 0. So CG green 200 is expected as 25600 / 255 = 100.
         p.Model().SetAddColor(50, 0, 0);
       },
       at(0, 0),
       [](int, int, Rgba cg) { return Rgba{std::min(255, cg[0] + 50), cg[1] * 128 / 255, 0, 255}; }},
      {"clip rectangle", [](CGUIComponent& p) { p.SetClipRect(4, 6, 10, 12); }, at(0, 0), same,
       [](int u, int v) { return u >= 4 && u < 14 && v >= 6 && v < 18; }},
      {"alpha clipper", [](CGUIComponent&) {}, at(0, 0), same, [](int u, int) { return u >= 16; }, true},
  };
  // Every case's picture is kept for the screenshot written after the loop.
  std::vector<Surface> pictures;
  for (const SCase& c : cases) {
    Surface picture = DrawCase(c);
    pictures.push_back(picture);
    // Counts mismatched pixels for the case; only the first three are described, but the total
    // must be zero.
    int wrong = 0;
    for (int v = 0; v < 32; ++v)
      for (int u = 0; u < 32; ++u) {
        const auto [x, y] = c.place(u, v);
        // An ASSERT here ends the whole test, not just this case, so no later case is drawn.
        ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << c.what;
        const Rgba expected = c.shown(u, v) ? c.colour(u, v, PatternPixel(u, v)) : kBackground;
        const Rgba got = PixelAt(*picture.Get(), x, y);
        bool same = true;
        // Compares red, green and blue within 3 levels; alpha is not compared.
        for (int i = 0; i < 3; ++i)
          same = same && std::abs(got[size_t(i)] - expected[size_t(i)]) <= 3;
        // Post-increment: counts 0, 1 and 2 are reported, and further mismatches are only counted.
        if (!same && wrong++ < 3)
          ADD_FAILURE() << c.what << ": CG pixel " << u << "," << v << " at " << x << "," << y << " is " << got[0]
                        << "," << got[1] << "," << got[2] << ", expected " << expected[0] << "," << expected[1]
                        << "," << expected[2];
      }
    EXPECT_EQ(wrong, 0) << c.what;
    // Away from the parts: the background.
    EXPECT_EQ(PixelAt(*picture.Get(), 2, 2), kBackground) << c.what;
  }
  KeepScreenshot("parts_draw_cases", pictures);
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
