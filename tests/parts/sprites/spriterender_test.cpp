// CG sprites drawn through the sprite engine on the surfaceless device and
// read back: mirrored, anchored and cropped trimmed CGs land where their
// pixels belong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "parts/sprites/cgsprite.h"
#include "parts/surface/drawstate.h"
#include "tests/graphics/sprites/spritefixture.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using SpriteRenderPicture = common::CInterfacePtr<testsupport::CTestSurface>;

class CGSpriteRender : public spritetest::SpriteEngineTest {
protected:
  // An opaque blue sprite over the whole view, drawn first.
  void PushBackground() {
    chipmunk::PushDrawSprite(
        NewSprite(spritetest::SolidSurface(kWidth, kHeight, {0, 0, 255, 255}).Get(), 0, 0, kWidth, kHeight));
  }

  void SetUp() override {
    spritetest::SpriteEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    PutFixtureCGs(*m_archive.Get(), m_pictures);
    m_cg = std::make_unique<CCGComponents>(m_archive.Get(), false);
    ASSERT_TRUE(m_cg->ready);
    partsengine::CreateGlobalProjection(kWidth, kHeight);
  }
  void TearDown() override {
    partsengine::DestroyGlobalProjection();
    m_cg.reset();
    spritetest::SpriteEngineTest::TearDown();
  }

  // The canvas pixel (x, y) of "trim" (stored image mirrored left to right
  // when asked; the margins stay where they are) or of "plain".
  Rgba CanvasPixel(const std::string& name, bool mirrored, int32_t x, int32_t y) const {
    const SPicture& stored = name == "trim" ? m_pictures.trim : m_pictures.plain;
    const int32_t left = name == "trim" ? kTrimLeft : 0;
    const int32_t top = name == "trim" ? kTrimTop : 0;
    int32_t sx = x - left;
    const int32_t sy = y - top;
    if (sx < 0 || sy < 0 || sx >= stored.width || sy >= stored.height)
      return kClear;
    if (mirrored)
      sx = stored.width - 1 - sx;
    Rgba p;
    std::memcpy(p.data(), stored.At(sx, sy), 4);
    return p;
  }

  SPictures m_pictures;
  common::CInterfacePtr<CMemoryArchive> m_archive = common::AdoptInterface(new CMemoryArchive);
  std::unique_ptr<CCGComponents> m_cg;
};

TEST_F(CGSpriteRender, MirroredAnchoredCroppedCGsReadBackAtTheirPixels) {
  struct SCase {
    const char* what;
    const char* name;
    int32_t transform;     // the CG sprite's own mirror
    common::CRect area;    // canvas crop
    int32_t width, height; // the cropped canvas
    float x, y;
    int32_t anchor;
    bool flip;             // the drawing state's mirror
  };
  const SCase cases[] = {
      {"state mirror, centre anchor, crop across the margin", "trim", 0, {1, 1, 10, 9}, 10, 9, 12, 8, 5, true},
      {"loaded mirror, bottom-right anchor, crop inside", "trim", 1, {5, 4, 8, 6}, 8, 6, 34, 30, 9, false},
      {"plain CG, crop", "plain", 0, {10, 20, 12, 8}, 12, 8, 44, 2, 1, false},
  };
  PushBackground();
  std::vector<std::unique_ptr<partsengine::CCGSprite, void (*)(partsengine::CCGSprite*)>> sprites;
  for (const SCase& c : cases) {
    sprites.emplace_back(new partsengine::CCGSprite(), [](partsengine::CCGSprite* s) { s->Release(); });
    partsengine::CCGSprite& sprite = *sprites.back();
    ASSERT_TRUE(sprite.SetCG(c.name, c.transform)) << c.what;
    sprite.SetSurfaceArea(c.area.position.x, c.area.position.y, c.area.size.width, c.area.size.height);
    ASSERT_EQ(sprite.GetWidth(), c.width) << c.what;
    partsengine::SPartsDrawState state = StateAt(c.x, c.y, c.flip);
    state.originMode = c.anchor;
    sprite.ApplyDrawState(state);
    sprite.Draw();
  }
  SpriteRenderPicture picture = Render();

  for (const SCase& c : cases) {
    const int32_t ox = partsengine::GetAnchorOffsetX(c.anchor, c.width);
    const int32_t oy = partsengine::GetAnchorOffsetY(c.anchor, c.height);
    int checked = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        // Screen pixel of the cropped canvas pixel (x, y).
        const int32_t sx = c.flip ? static_cast<int32_t>(c.x) - 1 - (ox + x) : static_cast<int32_t>(c.x) + ox + x;
        const int32_t sy = static_cast<int32_t>(c.y) + oy + y;
        ASSERT_TRUE(sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight) << c.what;
        const Rgba texel = CanvasPixel(c.name, c.transform == 1, c.area.position.x + x, c.area.position.y + y);
        const Rgba expected = texel[3] == 0 ? Rgba{0, 0, 255, 255} : texel;
        const std::vector<uint8_t> got = picture->Pixel(sx, sy);
        for (int i = 0; i < 3; ++i)
          ASSERT_LE(std::abs(got[size_t(i)] - expected[size_t(i)]), 2)
              << c.what << ": canvas " << x << "," << y << " at screen " << sx << "," << sy << " channel " << i;
        ++checked;
      }
    EXPECT_EQ(checked, c.width * c.height);
  }
  // Outside every sprite: the background.
  const std::vector<uint8_t> corner = picture->Pixel(0, kHeight - 1);
  EXPECT_EQ((Rgba{corner[0], corner[1], corner[2], corner[3]}), (Rgba{0, 0, 255, 255}));
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace spritestest
