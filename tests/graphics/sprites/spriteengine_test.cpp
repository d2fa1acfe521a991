// The sprite engine on the surfaceless device: pushed sprites rendered by
// DrawToSurface and read back, draw calls per run of equal state, the view's
// build rules, textures and their messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/graphics/sprites/spritefixture.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"

namespace spritetest {
namespace {

using Rgba = std::array<uint8_t, 4>;
using Surface = common::CInterfacePtr<testsupport::CTestSurface>;

// RGBA byte colours for the solid test surfaces; each has alpha 255, so a sprite filled with one
// of them covers what lies beneath it.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

::testing::AssertionResult ColourNear(const std::vector<uint8_t>& pixel, Rgba expected, int tolerance = 2) {
  // Only the first three channels (red, green, blue) are compared and alpha is ignored. The
  // tolerance of 2 absorbs blending rounding, for example half-alpha white over blue landing on
  // 127 or 128.
  for (int i = 0; i < 3; ++i)
    if (std::abs(pixel[i] - expected[i]) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << ") expected ("
             << int(expected[0]) << "," << int(expected[1]) << "," << int(expected[2]) << ")";
  return ::testing::AssertionSuccess();
}

// A 3D draw plug-in that notes the draw count of the device when it draws.
class CFakeD3DPlugin final : public common::UncountedInterface<IDrawD3DPlugin> {
public:
  // Lets a test make BuildD3DPlugin fail by setting buildResult to false.
  bool Build() override { return buildResult; }
  bool Draw() override {
    // Records the device's draw count at the moment the layer draws, or 0 when no onDraw is set. A
    // test can then tell which sprite runs were drawn before the plug-in.
    drawnAt.push_back(onDraw ? onDraw() : 0);
    return drawResult;
  }
  bool buildResult = true;
  bool drawResult = true;
  // In OneDrawCallPerRunOfEqualState this returns the draws since the case started, so a recorded
  // value of 1 means exactly one run was drawn before the layer.
  std::function<uint64_t()> onDraw;
  std::vector<uint64_t> drawnAt;
};

// Adds a recording 3D plug-in and an opaque background helper to the engine fixture.
class SpriteRenderTest : public SpriteEngineTest {
protected:
  // Outlives the engine's lists, which may still hold it at the end.
  CFakeD3DPlugin m_plugin;

  // A full-view opaque blue sprite. Pushed first, it is drawn below every later push, so kBlue
  // marks any pixel that no case sprite reached.
  void PushBackground() {
    chipmunk::PushDrawSprite(NewSprite(SolidSurface(kWidth, kHeight, kBlue).Get(), 0, 0, kWidth, kHeight));
  }
};

// Each case gets one 8 x 8 cell of the 64 x 32 view and draws a 6 x 6 sprite
// one pixel inside it over an opaque blue background.
TEST_F(SpriteRenderTest, DrawToSurfaceShowsEachSpriteAtItsPixelsWithItsColour) {
  // surface fills the 4 x 4 picture, arrange adjusts the sprite given its cell origin (null leaves
  // it as made), and inside is the expected colour of the covered pixels.
  struct SCase {
    const char* name;
    Rgba surface;
    std::function<void(chipmunk::CSprite&, int cellX, int cellY)> arrange;
    Rgba inside;
  };
  // Expected colours traced over the blue background: half-alpha white gives about (128,128,255);
  // white times a zero green gives (255,0,255); white minus green 100 gives (255,155,255); grey
  // 128 multiplied with blue gives (0,0,128); red added or screened onto blue gives (255,0,255).
  const std::vector<SCase> cases = {
      {"opaque", kRed, nullptr, {255, 0, 0, 255}},
      {"half alpha", kWhite, [](auto& s, int, int) { s.alpha = 128; }, {128, 128, 255, 255}},
      {"multiply colour", kWhite, [](auto& s, int, int) { s.multiplyColor[1] = 0; }, {255, 0, 255, 255}},
      {"add colour", {0, 0, 0, 255}, [](auto& s, int, int) { s.addColor[1] = 100; }, {0, 100, 0, 255}},
      {"subtract colour",
       kWhite,
       [](auto& s, int, int) {
         s.addColor[1] = 100;
         s.subtract = true;
       },
       {255, 155, 255, 255}},
      {"additive", kRed, [](auto& s, int, int) { s.drawMode = 1; }, {255, 0, 255, 255}},
      {"multiply", {128, 128, 128, 255}, [](auto& s, int, int) { s.drawMode = 2; }, {0, 0, 128, 255}},
      {"screen", kRed, [](auto& s, int, int) { s.drawMode = 3; }, {255, 0, 255, 255}},
      {"transparent texels", {255, 0, 0, 0}, nullptr, kBlue},
      {"source rectangle keeps the left part",
       kRed,
       [](auto& s, int x, int y) {
         // The checks below read this rectangle as left cellX+1, top cellY+1, three pixels wide
         // and six high. It keeps columns cellX+1 to cellX+3 and leaves the rest of the sprite to
         // the background.
         s.sourceRectOn = true;
         s.sourceRect = common::CRect(x + 1, y + 1, 3, 6);
       },
       {255, 0, 0, 255}},
  };
  // The background must be pushed before the cases so that it ends up underneath them.
  PushBackground();
  for (size_t i = 0; i < cases.size(); ++i) {
    // Eight cells across and rows 16 apart. Case 9 lands at x 8, y 16, and the ten cases fit
    // inside the 64 x 32 view.
    const int cellX = static_cast<int>(i % 8) * 8;
    const int cellY = static_cast<int>(i / 8) * 16;
    // The 4 x 4 surface is stretched to 6 x 6, covering columns and rows cell+1 through cell+6.
    auto sprite = NewSprite(SolidSurface(4, 4, cases[i].surface).Get(), cellX + 1, cellY + 1, 6, 6);
    if (cases[i].arrange)
      cases[i].arrange(*sprite, cellX, cellY);
    chipmunk::PushDrawSprite(sprite);
  }
  Surface picture = Render();
  for (size_t i = 0; i < cases.size(); ++i) {
    const int cellX = static_cast<int>(i % 8) * 8;
    const int cellY = static_cast<int>(i / 8) * 16;
    // Probes: the sprite's top-left pixel, a pixel on its bottom row, the cell's left column just
    // outside it, and (cell+7, cell+7) just past its far corner.
    EXPECT_TRUE(ColourNear(picture->Pixel(cellX + 1, cellY + 1), cases[i].inside)) << cases[i].name << " top left";
    EXPECT_TRUE(ColourNear(picture->Pixel(cellX + 3, cellY + 6), cases[i].inside)) << cases[i].name << " bottom";
    EXPECT_TRUE(ColourNear(picture->Pixel(cellX, cellY + 3), kBlue)) << cases[i].name << " left of it";
    EXPECT_TRUE(ColourNear(picture->Pixel(cellX + 7, cellY + 7), kBlue)) << cases[i].name << " below right";
  }
  // The source rectangle (the tenth case: cell 8, 16) leaves its right part
  // to the background.
  EXPECT_TRUE(ColourNear(picture->Pixel(8 + 5, 16 + 3), kBlue));
  // Pixel (40, 24) lies below every case cell, so it shows only the background, whose alpha must
  // stay 255.
  EXPECT_EQ(picture->Pixel(40, 24)[3], 255) << "the background is opaque";
  ExpectNoGLErrors();
}

TEST_F(SpriteRenderTest, TexelRectangleAndRepeatPickTheirPartOfTheSurface) {
  // Left half red, right half green.
  Surface halves = SolidSurface(4, 2, kRed);
  // Columns 2 and 3 become green, so the texel rectangle picks the colour.
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x)
      halves->SetPixel(x, y, 0, 255, 0, 255);
  auto right = std::make_shared<chipmunk::CSprite>();
  right->SetSurface(halves.Get());
  // With texels starting at column 2 and two wide, only the green half is stretched over the 8 x 8
  // square, so pixel (4, 4) reads green.
  PlaceSprite(*right, 0, 0, 8, 8, kWidth, kHeight, 2, 0, 2, 2);
  // Texels 0..2 scaled by 2 cover the whole surface twice across.
  auto repeated = std::make_shared<chipmunk::CSprite>();
  repeated->SetSurface(halves.Get());
  repeated->repeat = true;
  // Nearest sampling keeps pixels at the red/green seams pure instead of blended, so the probes at
  // 21, 24 and 31 compare exactly within tolerance.
  repeated->linearFilter = false;
  repeated->repeatScale[0] = 2.0f;
  // Sixteen pixels wide at repeat scale 2 gives two 8-pixel repetitions: red 16 to 19, green 20 to
  // 23, red 24 to 27, green 28 to 31.
  PlaceSprite(*repeated, 16, 0, 16, 8, kWidth, kHeight, 0, 0, 4, 2);
  chipmunk::PushDrawSprite(right);
  chipmunk::PushDrawSprite(repeated);
  Surface picture = Render();
  EXPECT_TRUE(ColourNear(picture->Pixel(4, 4), {0, 255, 0, 255}));
  EXPECT_TRUE(ColourNear(picture->Pixel(16, 4), kRed));
  EXPECT_TRUE(ColourNear(picture->Pixel(21, 4), {0, 255, 0, 255}));
  EXPECT_TRUE(ColourNear(picture->Pixel(24, 4), kRed)) << "the second repetition";
  EXPECT_TRUE(ColourNear(picture->Pixel(31, 4), {0, 255, 0, 255}));
}

TEST_F(SpriteRenderTest, PushingOrderIsDrawingOrderAndATwicePushedSpriteIsDrawnTwice) {
  PushBackground();
  auto red = NewSprite(SolidSurface(2, 2, kRed).Get(), 0, 0, 8, 8);
  // Green covers x 4 to 11 and red covers x 0 to 7. Red is pushed after green, so it wins over x 4
  // to 7 while x 8 to 11 stays green.
  auto green = NewSprite(SolidSurface(2, 2, {0, 255, 0, 255}).Get(), 4, 0, 8, 8);
  auto veil = NewSprite(SolidSurface(2, 2, kWhite).Get(), 16, 0, 8, 8);
  veil->alpha = 128;
  chipmunk::PushDrawSprite(green);
  chipmunk::PushDrawSprite(red);
  chipmunk::PushDrawSprite(veil);
  chipmunk::PushDrawSprite(veil);
  // The null push adds no entry: background, green, red and veil twice make the five counted next.
  chipmunk::PushDrawSprite(nullptr);
  EXPECT_EQ(View()->current.Sprites().size(), 5u);
  Surface picture = Render();
  EXPECT_TRUE(ColourNear(picture->Pixel(6, 4), kRed)) << "pushed last, drawn on top";
  EXPECT_TRUE(ColourNear(picture->Pixel(10, 4), {0, 255, 0, 255}));
  // The first half-alpha white pass over blue gives about (128,128,255); the second gives about
  // half of 255 plus half of that, roughly (191,191,255).
  EXPECT_TRUE(ColourNear(picture->Pixel(20, 4), {191, 191, 255, 255})) << "white at half alpha, twice";

  chipmunk::ClearDrawSprites();
  EXPECT_TRUE(View()->current.Sprites().empty());
}

// The parts may push again between the step and the draw: a sprite of the
// build is drawn from its own vertices, one the build never saw is not.
TEST_F(SpriteRenderTest, SpritesPushedAfterTheBuildDrawOnlyWhatWasBuilt) {
  Surface red = SolidSurface(2, 2, kRed);
  auto a = NewSprite(red.Get(), 0, 0, 8, 8);
  auto b = NewSprite(SolidSurface(2, 2, kBlue).Get(), 16, 0, 8, 8);
  chipmunk::PushDrawSprite(a);
  chipmunk::PushDrawSprite(b);
  // The build sees only a and b. Everything pushed after it goes to the current list but has no
  // vertices of its own.
  ASSERT_TRUE(chipmunk::FrameStep());
  chipmunk::ClearDrawSprites();
  chipmunk::PushDrawSprite(b);
  chipmunk::PushDrawSprite(NewSprite(red.Get(), 32, 0, 8, 8));
  chipmunk::PushDrawSprite(a);
  const uint64_t before = Draws();
  // BeginFrame followed by the plug-in's Draw follows the order the window's draw uses. The new
  // sprite at x 32 is not drawn because the build never saw it.
  ASSERT_TRUE(Engine().BeginFrame());
  EXPECT_TRUE(Sprites().Plugin()->Draw());
  EXPECT_EQ(Draws() - before, 2u) << "b and a, each from its own place";
  ExpectNoGLErrors();
}

TEST_F(SpriteRenderTest, AnAlphaClipperMasksBySpritePixels) {
  PushBackground();
  // Left half opaque white, right half fully transparent. It is placed exactly over the red
  // sprite, so x 8 to 15 shows red and x 16 to 23 shows the background.
  Surface mask = SolidSurface(16, 8, kWhite);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x)
      mask->SetPixel(x, y, 255, 255, 255, 0);
  auto clipper = NewSprite(mask.Get(), 8, 8, 16, 8);
  auto sprite = NewSprite(SolidSurface(16, 8, kRed).Get(), 8, 8, 16, 8);
  sprite->SetClipper(clipper);
  chipmunk::PushDrawSprite(sprite);
  Surface picture = Render();
  EXPECT_TRUE(ColourNear(picture->Pixel(10, 12), kRed));
  EXPECT_TRUE(ColourNear(picture->Pixel(20, 12), kBlue)) << "where the clipper is transparent";
}

TEST_F(SpriteRenderTest, OneDrawCallPerRunOfEqualState) {
  const uint64_t before = Draws();
  // Nothing has been pushed yet, not even a background, so the render issues no draw call.
  Render();
  const uint64_t empty = Draws() - before;
  EXPECT_EQ(empty, 0u) << "an empty list draws nothing";

  Surface red = SolidSurface(2, 2, kRed);
  auto a = NewSprite(red.Get(), 0, 0, 8, 8);
  // a and b share one surface and all state, so they can form one run. tinted differs only in its
  // multiply colour, and red with blue zeroed still reads red.
  auto b = NewSprite(red.Get(), 16, 0, 8, 8);
  auto tinted = NewSprite(red.Get(), 32, 0, 8, 8);
  tinted->multiplyColor[2] = 0;
  CFakeD3DPlugin& plugin = m_plugin;
  uint64_t start = 0;
  plugin.onDraw = [&]() { return Draws() - start; };
  // A sprite carrying only the draw plug-in stands in for a 3D layer between 2D runs.
  auto layer = std::make_shared<chipmunk::CSprite>();
  layer->drawPlugin.Reset(&plugin);

  const struct {
    const char* name;
    std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;
    uint64_t draws;
    std::vector<uint64_t> pluginDrawnAt;
    bool secondShown;
  } cases[] = {
      {"two equal sprites", {a, b}, 1, {}, true},
      {"a different colour between", {a, tinted, b}, 3, {}, true},
      {"a 3D layer between", {a, layer, b}, 2, {1}, true},
      {"the same sprite twice", {a, a}, 1, {}, false},
  };
  for (const auto& c : cases) {
    // Clearing per case keeps earlier cases' sprites out of the count.
    chipmunk::ClearDrawSprites();
    for (const auto& sprite : c.sprites)
      chipmunk::PushDrawSprite(sprite);
    plugin.drawnAt.clear();
    // Resetting start here makes onDraw report draws within this render only.
    start = Draws();
    Surface picture = Render();
    EXPECT_EQ(Draws() - start, c.draws) << c.name;
    EXPECT_EQ(plugin.drawnAt, c.pluginDrawnAt) << c.name;
    EXPECT_TRUE(ColourNear(picture->Pixel(4, 4), kRed)) << c.name;
    if (c.secondShown) {
      EXPECT_TRUE(ColourNear(picture->Pixel(20, 4), kRed)) << c.name << ": the second sprite of the run is drawn";
    }
  }
}

TEST_F(SpriteRenderTest, AFailing3DLayerFailsTheDrawAndABuildFailureIsReported) {
  testsupport::CNoticeCapture notices;
  CFakeD3DPlugin& plugin = m_plugin;
  auto layer = std::make_shared<chipmunk::CSprite>();
  layer->drawPlugin.Reset(&plugin);
  // Draw now returns false. DrawToSurface must return false and report exactly one error notice.
  plugin.drawResult = false;
  chipmunk::PushDrawSprite(layer);
  // AdoptRef makes the pointer take over the reference the new surface starts with.
  common::CInterfacePtr<testsupport::CTestSurface> picture(new testsupport::CTestSurface(kWidth, kHeight),
                                                           common::AdoptRef);
  EXPECT_FALSE(chipmunk::DrawToSurface(picture.Get()));
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"ビューの描画に失敗しました"});

  notices.Clear();
  plugin.buildResult = false;
  // With Build returning false, BuildD3DPlugin fails and reports its own notice.
  EXPECT_FALSE(layer->BuildD3DPlugin());
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"Direct3Dプラグインのビルドに失敗しました"});
  // Releasing only happens when the given plug-in is the one held. Null does not match, so the
  // layer keeps it.
  layer->ReleaseDrawPluginIfSame(nullptr);
  EXPECT_TRUE(layer->drawPlugin.IsNotNull()) << "another plug-in is kept";
  layer->ReleaseDrawPluginIfSame(&plugin);
  EXPECT_TRUE(layer->drawPlugin.IsNull());
  // Without a plug-in, building the layer succeeds.
  EXPECT_TRUE(layer->BuildD3DPlugin());
}

// ---------------------------------------------------------------------------
// The view's build rules

TEST_F(SpriteEngineTest, FrameStepBuildsTheViewAndKeepsCopiesAsTheSnapshot) {
  Surface red = SolidSurface(2, 2, kRed);
  auto sprite = NewSprite(red.Get(), 0, 0, 8, 8);
  sprite->zValue = 7;
  chipmunk::PushDrawSprite(sprite);
  ASSERT_TRUE(chipmunk::FrameStep());
  EXPECT_TRUE(View()->built);
  ASSERT_EQ(View()->snapshot.Sprites().size(), 1u);
  const auto& copy = View()->snapshot.Sprites()[0];
  // The snapshot holds its own record, which shares the surface object and copies fields such as
  // the Z value.
  EXPECT_NE(copy.get(), sprite.get());
  EXPECT_EQ(copy->surface.Get(), sprite->surface.Get()) << "the picture is shared";
  EXPECT_EQ(copy->zValue, 7);
  EXPECT_FALSE(copy->HasTexture()) << "a copy builds its own texture";
  // Five is the size of the view's ring of lists.
  EXPECT_EQ(View()->current.RingSize(), 5u);

  // The owner writes its record after the step: the snapshot keeps the
  // stepped values until the next step.  A copy someone still holds is not
  // rewritten by that step.
  std::shared_ptr<chipmunk::CSprite> held = copy;
  sprite->zValue = 8;
  // Changing the owner after the step leaves the snapshot at the stepped value 7 until the next
  // step.
  EXPECT_EQ(View()->snapshot.Sprites()[0]->zValue, 7);
  ASSERT_TRUE(chipmunk::FrameStep());
  EXPECT_EQ(View()->snapshot.Sprites()[0]->zValue, 8);
  EXPECT_EQ(held->zValue, 7);
  held.reset();
  // Once the extra holder is gone, the next step shows the owner's new value 9 again.
  sprite->zValue = 9;
  ASSERT_TRUE(chipmunk::FrameStep());
  EXPECT_EQ(View()->snapshot.Sprites()[0]->zValue, 9);

  // Drawing keeps the built flag: every draw until the next step shows the
  // built view.
  EXPECT_TRUE(Engine().BeginFrame());
  EXPECT_TRUE(Sprites().Plugin()->Draw());
  EXPECT_TRUE(View()->built);

  // Switched off, the snapshot is emptied at once and stays empty.
  EXPECT_TRUE(chipmunk::SetKeepSnapshot(false));
  EXPECT_TRUE(View()->snapshot.Sprites().empty());
  ASSERT_TRUE(chipmunk::FrameStep());
  EXPECT_TRUE(View()->snapshot.Sprites().empty());
  EXPECT_TRUE(chipmunk::SetKeepSnapshot(false)) << "unchanged still answers true";
}

// Frames stepped but never drawn (a long load, a pause screen drawn once)
// let go of the textures their view no longer holds: a new picture each
// step leaves only the latest one's texture.  (The view's ring of five
// lists has its buffers once five steps are done.)
TEST_F(SpriteEngineTest, StepsWithoutDrawsKeepOnlyTheTexturesTheirViewHolds) {
  int afterFirstSteps = 0;
  // Twelve steps, each with a fresh surface alternating red and blue. The byte count is taken
  // after the sixth step, once the ring of five lists has its buffers, and must not grow
  // afterwards.
  for (int step = 0; step < 12; ++step) {
    chipmunk::ClearDrawSprites();
    Surface picture = SolidSurface(16, 16, step % 2 != 0 ? kRed : kBlue);
    chipmunk::PushDrawSprite(NewSprite(picture.Get(), 0, 0, 16, 16));
    ASSERT_TRUE(chipmunk::FrameStep()) << step;
    if (step == 5)
      afterFirstSteps = Engine().GetResourceBytes();
  }
  EXPECT_EQ(Engine().GetResourceBytes(), afterFirstSteps);
}

// Within one frame every render of the screen shows that frame: the window's
// draw, then two screenshots straight from the graphics engine, then a
// capture through the sprite engine.
TEST_F(SpriteEngineTest, EveryRenderBetweenTwoStepsShowsTheBuiltFrame) {
  Surface red = SolidSurface(2, 2, kRed);
  // Covers x 8 to 23 and y 4 to 11. The probes check that corner, the last covered pixel and the
  // first uncovered pixel to the right.
  chipmunk::PushDrawSprite(NewSprite(red.Get(), 8, 4, 16, 8));
  ASSERT_TRUE(chipmunk::FrameStep());
  EXPECT_TRUE(Engine().BeginFrame());
  EXPECT_TRUE(Sprites().Plugin()->Draw());
  for (int shot = 0; shot < 3; ++shot) {
    // Shots 0 and 1 render into this surface through the graphics engine; shot 2 replaces it with
    // the sprite engine's own capture.
    Surface picture(new testsupport::CTestSurface(kWidth, kHeight), common::AdoptRef);
    if (shot < 2)
      ASSERT_TRUE(Engine().RenderToSurface(picture.Get())) << shot;
    else
      picture = Render();
    // Exact equality works here because an opaque sprite over nothing involves no blending.
    // Uncovered pixels stay transparent black.
    EXPECT_EQ(picture->Pixel(8, 4), (std::vector<uint8_t>{255, 0, 0, 255})) << "render " << shot;
    EXPECT_EQ(picture->Pixel(23, 11), (std::vector<uint8_t>{255, 0, 0, 255})) << "render " << shot;
    EXPECT_EQ(picture->Pixel(24, 4), (std::vector<uint8_t>{0, 0, 0, 0})) << "render " << shot;
  }
}

// Steps reuse the snapshot's records while the list grows and shrinks; each
// entry shows its own sprite's stepped values, and a copy held across a
// shrinking step keeps the values it had.
TEST_F(SpriteEngineTest, SnapshotCopiesFollowTheListAcrossSteps) {
  Surface red = SolidSurface(2, 2, kRed);
  std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;
  for (int i = 0; i < 4; ++i)
    sprites.push_back(NewSprite(red.Get(), 8.0f * i, 0, 8, 8));
  std::shared_ptr<chipmunk::CSprite> held;
  int step = 0;
  // The counts shrink (3 to 1), grow past the earlier size (to 4), repeat (4), then shrink again
  // (to 2), covering each way a step can reuse records.
  for (size_t count : {3u, 1u, 4u, 4u, 2u}) {
    ++step;
    chipmunk::ClearDrawSprites();
    for (size_t i = 0; i < count; ++i) {
      // The values encode step and entry, for example 12 for entry 2 of step 1. A mix-up between
      // records would show a wrong value.
      sprites[i]->zValue = step * 10 + static_cast<int>(i);
      chipmunk::PushDrawSprite(sprites[i]);
    }
    ASSERT_TRUE(chipmunk::FrameStep());
    const auto& copies = View()->snapshot.Sprites();
    ASSERT_EQ(copies.size(), count) << "step " << step;
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(copies[i]->zValue, step * 10 + static_cast<int>(i)) << "step " << step << " entry " << i;
      for (size_t j = 0; j < i; ++j)
        EXPECT_NE(copies[i].get(), copies[j].get());
    }
    if (step == 1)
      held = copies[2];
  }
  EXPECT_EQ(held->zValue, 12) << "the held copy is neither rewritten nor freed";
  EXPECT_EQ(held->surface.Get(), red.Get());
}

TEST_F(SpriteEngineTest, WithoutTransitionObjectOrAfterReleaseNothingIsBuilt) {
  chipmunk::PushDrawSprite(NewSprite(SolidSurface(2, 2, kRed).Get(), 0, 0, 8, 8));
  // With no transition object the step still succeeds but builds nothing, and the render stays
  // uniformly transparent black.
  View()->transition.Release();
  EXPECT_TRUE(chipmunk::FrameStep()) << "no failing list: the step succeeds";
  EXPECT_FALSE(View()->built);
  Surface picture = Render();
  EXPECT_TRUE(picture->IsUniform(0, 0, 0, 0));

  // After the drawing is released the current list is empty. The step, both draws (even into a
  // valid surface) and starting a transition all fail.
  Sprites().ReleaseDrawing();
  EXPECT_TRUE(View()->current.Sprites().empty());
  EXPECT_FALSE(chipmunk::FrameStep());
  common::CInterfacePtr<testsupport::CTestSurface> surface(new testsupport::CTestSurface(4, 4), common::AdoptRef);
  EXPECT_FALSE(chipmunk::DrawToSurface(surface.Get()));
  EXPECT_FALSE(chipmunk::DrawToSurface(nullptr));
  EXPECT_FALSE(chipmunk::StartTransition(1));
}

TEST_F(SpriteEngineTest, TransitionHooksStartStepAndEndAnEffect) {
  // Each hook answers false when it has nothing to act on: an end with no effect running, or a
  // second start while one runs.
  EXPECT_FALSE(chipmunk::EndTransition()) << "nothing runs";
  EXPECT_TRUE(chipmunk::StartTransition(1));
  EXPECT_FALSE(chipmunk::StartTransition(8)) << "one runs already";
  EXPECT_TRUE(chipmunk::StepTransition(0.5f)) << "the view is built for the step";
  EXPECT_TRUE(View()->built);
  EXPECT_TRUE(chipmunk::EndTransition());
  EXPECT_FALSE(chipmunk::EndTransition());
  EXPECT_FALSE(chipmunk::StartTransition(53));
}

TEST_F(SpriteEngineTest, TexturesFollowTheSurfaceObjectAndTheirMessagesAreShownOnce) {
  testsupport::CNoticeCapture notices;
  // The large-texture notice is shown once per process; resetting it lets this test see it however
  // the tests are ordered.
  chipmunk::ResetLargeTextureNoticeForTest();
  // 2049 pixels is one past 2048, so the first build both warns and still makes the texture. The
  // same build with mipmapping on stays silent.
  Surface wide = SolidSurface(2049, 10, kRed);
  Surface empty(new testsupport::CTestSurface(0, 0), common::AdoptRef);
  auto first = NewSprite(wide.Get(), 0, 0, 8, 8);
  auto second = NewSprite(wide.Get(), 0, 0, 8, 8);
  // A 0 x 0 surface builds successfully with no texture and no notice.
  auto blank = NewSprite(empty.Get(), 0, 0, 8, 8);
  IGraphEngine* engine = &Engine();

  const std::string large = SJIS("テクスチャの幅または高さが2048pxを超えています。");
  EXPECT_TRUE(first->BuildTexture(engine));
  EXPECT_TRUE(first->HasTexture()) << "built anyway";
  EXPECT_TRUE(notices.Saw(large));
  notices.Clear();
  second->mipmap = true;
  EXPECT_TRUE(second->BuildTexture(engine));
  EXPECT_TRUE(second->HasTexture());
  EXPECT_TRUE(notices.SawNothing()) << "once per process";
  EXPECT_TRUE(blank->BuildTexture(engine));
  EXPECT_FALSE(blank->HasTexture());
  EXPECT_EQ(blank->GetSurfaceWidth(), 0);
  EXPECT_TRUE(notices.SawNothing()) << "an empty surface is no fault";

  // The texture stays until the surface object or the mipmap flag changes.
  ITexture* texture = first->GetTexture();
  EXPECT_TRUE(first->BuildTexture(engine));
  EXPECT_EQ(first->GetTexture(), texture);
  // Handing back the same surface object builds its texture again.
  first->SetSurface(wide.Get());
  EXPECT_FALSE(first->HasTexture());
  EXPECT_TRUE(first->BuildTexture(engine));
  EXPECT_TRUE(first->HasTexture());

  // Released, the sprite keeps its surface but gets no texture until the
  // owner clears the flag.
  first->ReleaseTexture();
  EXPECT_TRUE(first->BuildTexture(engine));
  EXPECT_FALSE(first->HasTexture());
  EXPECT_EQ(first->GetSurfaceWidth(), 2049);
  first->noTexture = false;
  EXPECT_TRUE(first->BuildTexture(engine));
  EXPECT_TRUE(first->HasTexture());

  // A sprite whose surface went: two messages naming its Z value, no texture.
  first->zValue = 12;
  // With no surface the build still succeeds but makes no texture and shows the two messages, the
  // second carrying the Z value 12. Without an engine the build fails.
  first->SetSurface(nullptr);
  EXPECT_TRUE(first->BuildTexture(engine));
  EXPECT_FALSE(first->HasTexture());
  EXPECT_TRUE(notices.Saw(SJIS("テクスチャが存在しませんでした。")));
  EXPECT_TRUE(notices.Saw(SJIS("テクスチャを作成しません。正しいデータを使用してください。【Ｚ値：12】")));
  EXPECT_FALSE(first->BuildTexture(nullptr));
}

TEST_F(SpriteEngineTest, ATextureTheDeviceCannotHoldFailsTheBuildWithItsMessages) {
  testsupport::CNoticeCapture notices;
  // A surface 40000 pixels wide that the device cannot hold. The step fails with two errors in
  // order: the texture's, then the view build's.
  Surface huge = SolidSurface(40000, 1, kRed);
  chipmunk::PushDrawSprite(NewSprite(huge.Get(), 0, 0, 8, 8));
  EXPECT_FALSE(chipmunk::FrameStep());
  EXPECT_EQ(notices.Errors(),
            (std::vector<std::string>{"テクスチャの作成に失敗しました", "ビューの構築に失敗しました"}));
}

TEST_F(SpriteEngineTest, VerticesMapCornersThroughTheListRectangle) {
  Surface surface = SolidSurface(4, 2, kRed);
  auto sprite = std::make_shared<chipmunk::CSprite>();
  sprite->SetSurface(surface.Get());
  // The sprite covers the whole 64 x 32 view with the full 4 x 2 texel area; repeat scales 2 and 3
  // become the far u and v.
  PlaceSprite(*sprite, 0, 0, kWidth, kHeight, kWidth, kHeight, 0, 0, 4, 2);
  sprite->repeat = true;
  sprite->repeatScale[0] = 2.0f;
  sprite->repeatScale[1] = 3.0f;
  ASSERT_TRUE(sprite->BuildTexture(&Engine()));

  chipmunk::SSpriteVertex vertices[6];
  chipmunk::SSpriteVertex* out = vertices;
  // count comes in as 12. Writing six vertices advances it to 18 and moves out by six, and the
  // sprite records 12 as its first vertex.
  int count = 12;
  sprite->WriteVertices(out, count, common::CRect(8, 0, kWidth, kHeight));
  EXPECT_EQ(out, vertices + 6);
  EXPECT_EQ(count, 18);
  EXPECT_EQ(sprite->GetFirstVertex(), 12);
  const struct {
    int vertex;
    float x, y, u, v;
  } expected[] = {
      {0, -0.75f, 1.0f, 0.0f, 0.0f},  // top-left, moved right by the origin's 8 of 64 pixels
      {1, 1.25f, 1.0f, 2.0f, 0.0f},  {2, -0.75f, -1.0f, 0.0f, 3.0f}, {3, -0.75f, -1.0f, 0.0f, 3.0f},
      {4, 1.25f, 1.0f, 2.0f, 0.0f},  {5, 1.25f, -1.0f, 2.0f, 3.0f},
  };
  for (const auto& e : expected) {
    EXPECT_FLOAT_EQ(vertices[e.vertex].x, e.x) << e.vertex;
    EXPECT_FLOAT_EQ(vertices[e.vertex].y, e.y) << e.vertex;
    EXPECT_FLOAT_EQ(vertices[e.vertex].u, e.u) << e.vertex;
    EXPECT_FLOAT_EQ(vertices[e.vertex].v, e.v) << e.vertex;
    EXPECT_FLOAT_EQ(vertices[e.vertex].w, 1.0f) << e.vertex;
  }

  // Without texture nothing is written.
  auto bare = std::make_shared<chipmunk::CSprite>();
  out = vertices;
  // A sprite with no texture writes nothing and leaves both out and count unchanged.
  bare->WriteVertices(out, count, common::CRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(out, vertices);
  EXPECT_EQ(count, 18);
}

TEST(SpriteEngineFiles, SaveSurfaceAsQNTWritesTheEncodedPicture) {
  testsupport::CTempSaveFolder folder;  // the game folder too: where a script may write
  Surface picture = SolidSurface(3, 2, kRed);
  // The written file starts with the three bytes QNT.
  ASSERT_TRUE(chipmunk::SaveSurfaceAsQNT(folder.EngineAt("thumb.qnt"), picture.Get()));
  const std::vector<uint8_t> bytes = folder.Get("thumb.qnt");
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "QNT");
  // A null surface fails and leaves no file behind. A path into a missing subfolder fails as well.
  EXPECT_FALSE(chipmunk::SaveSurfaceAsQNT(folder.EngineAt("none.qnt"), nullptr));
  EXPECT_FALSE(folder.Exists("none.qnt"));
  EXPECT_FALSE(chipmunk::SaveSurfaceAsQNT(folder.EngineAt("missing\\thumb.qnt"), picture.Get()));
}

}  // namespace
}  // namespace spritetest

namespace spritetest {
namespace {

// A transition that logs each call and runs an effect once one is selected.
class CRecordingTransition final : public common::SuicideRefCounter<IViewTransition> {
public:
  // The log vector is held by reference and must outlive every call on this transition.
  explicit CRecordingTransition(std::vector<std::string>& log) : m_log(log) {}
  bool CreateTargets(IGraphEngine*, int width, int height, int option) override {
    return Note("CreateTargets " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(option));
  }
  bool SelectEffect(int code) override {
    // Selecting an effect marks it running; EndEffect clears the mark.
    running = true;
    return Note("SelectEffect " + std::to_string(code));
  }
  bool EndEffect() override {
    const bool was = running;
    running = false;
    // Note always returns true, so EndEffect answers whether an effect was running: true the first
    // time, false on a repeat.
    return Note("EndEffect") && was;
  }
  bool BeginFirstTarget(IGraphEngine*) override { return Note("BeginFirst"); }
  bool EndFirstTarget() override { return Note("EndFirst"); }
  bool BeginSecondTarget(IGraphEngine*) override { return Note("BeginSecond"); }
  bool EndSecondTarget() override { return Note("EndSecond"); }
  bool DrawEffect(IGraphEngine*) override { return Note("DrawEffect"); }
  bool IsRunning() override { return running; }
  // std::to_string gives six decimals; keeping four characters turns 0.250000 into 0.25.
  void SetProgress(float value) override { Note("SetProgress " + std::to_string(value).substr(0, 4)); }
  bool running = false;

private:
  bool Note(const std::string& call) {
    m_log.push_back(call);
    return true;
  }
  std::vector<std::string>& m_log;
};

TEST_F(SpriteEngineTest, ATransitionDrawsTheSnapshotAndTheCurrentListIntoItsTargets) {
  std::vector<std::string> log;
  auto* transition = new CRecordingTransition(log);
  View()->transition.Attach(transition);
  // The option value reaches CreateTargets as its last argument, next to the view size 64 x 32.
  m_option.value = 2;
  Surface red = SolidSurface(2, 2, kRed);
  auto sprite = NewSprite(red.Get(), 0, 0, 8, 8);
  chipmunk::PushDrawSprite(sprite);
  ASSERT_TRUE(chipmunk::FrameStep());  // the old screen
  ASSERT_EQ(View()->snapshot.Sprites().size(), 1u);

  ASSERT_TRUE(chipmunk::StartTransition(12));
  EXPECT_EQ(log, (std::vector<std::string>{"CreateTargets 64x32 2", "SelectEffect 12"}));
  log.clear();
  // The new screen: another sprite pushed; the step builds both lists.
  chipmunk::ClearDrawSprites();
  chipmunk::PushDrawSprite(NewSprite(red.Get(), 16, 0, 8, 8));
  chipmunk::PushDrawSprite(NewSprite(red.Get(), 32, 0, 8, 8));
  // The step hands the progress to the transition and builds both lists, including textures for
  // the snapshot's old sprite.
  ASSERT_TRUE(chipmunk::StepTransition(0.25f));
  EXPECT_EQ(log, std::vector<std::string>{"SetProgress 0.25"});
  EXPECT_TRUE(View()->snapshot.Sprites()[0]->HasTexture()) << "the old screen is built too";
  log.clear();
  const uint64_t before = Draws();
  EXPECT_TRUE(Engine().BeginFrame());
  EXPECT_TRUE(Sprites().Plugin()->Draw());
  // The current list is drawn into the second target before the snapshot goes into the first, and
  // then the effect is drawn. Each list is a single run, giving the two draw calls.
  EXPECT_EQ(log, (std::vector<std::string>{"BeginSecond", "EndSecond", "BeginFirst", "EndFirst", "DrawEffect"}));
  EXPECT_EQ(Draws() - before, 2u) << "one run in each list";

  // Switched off while it runs, the snapshot goes at once.
  EXPECT_TRUE(chipmunk::SetKeepSnapshot(false));
  EXPECT_TRUE(View()->snapshot.Sprites().empty());
  log.clear();
  EXPECT_TRUE(chipmunk::EndTransition());
  EXPECT_FALSE(chipmunk::EndTransition()) << "nothing runs any more";
  // Both ends call EndEffect. The second one returns false because the first cleared the running
  // mark.
  EXPECT_EQ(log, (std::vector<std::string>{"EndEffect", "EndEffect"}));
}

}  // namespace
}  // namespace spritetest
