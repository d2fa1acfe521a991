// A construction sprite drawn through the sprite engine on the GL device and
// read back: a gradient panel with a framed, half-transparent fill, built on
// the worker thread and shown with a surface area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "parts/construction/constructionsprite.h"
#include "parts/construction/constructionworker.h"
#include "parts/surface/drawstate.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/graphics/sprites/spritefixture.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

class ConstructionRender : public spritetest::SpriteEngineTest {
protected:
  // The early return when the base fixture skipped or failed keeps the CG components and the
  // projection from being set up on a broken device.
  void SetUp() override {
    spritetest::SpriteEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_cg = std::make_unique<CCGComponents>(m_archive.Get(), false);
    ASSERT_TRUE(m_cg->ready);
    // The global projection matches the screen size. TearDown destroys it before the CG components
    // and the base fixture are torn down, reversing this order.
    partsengine::CreateGlobalProjection(kWidth, kHeight);
  }
  void TearDown() override {
    partsengine::DestroyGlobalProjection();
    m_cg.reset();
    spritetest::SpriteEngineTest::TearDown();
  }

  // An in-memory archive that the CG components are built over.
  common::CInterfacePtr<CMemoryArchive> m_archive = common::AdoptInterface(new CMemoryArchive);
  std::unique_ptr<CCGComponents> m_cg;
};

TEST_F(ConstructionRender, ABuiltPanelReadsBackWhereItIsPlaced) {
  partsengine::CConstructionWorker worker;
  auto* sprite = new partsengine::CConstructionSprite(&worker);
  std::unique_ptr<partsengine::CConstructionSprite, void (*)(partsengine::CConstructionSprite*)> hold(
      sprite, [](partsengine::CConstructionSprite* s) { s->Release(); });
  ASSERT_TRUE(sprite->AddCreateSurface(40, 20));
  ASSERT_TRUE(sprite->AddGradient(40, 20, 0, 0, 0, 0, 200, 0));
  ASSERT_TRUE(sprite->AddRectangle(0, 0, 40, 20, 255, 255, 255));
  ASSERT_TRUE(sprite->AddAlphaMapGradientHorizontal(20, 20, 20, 128, 128));
  // Hands the queued steps to the worker thread. WaitIdle then makes sure the surface exists
  // before its width is read.
  ASSERT_TRUE(sprite->BuildAsync());
  worker.WaitIdle();
  ASSERT_EQ(sprite->GetWidth(), 40);
  // Shows only the first 30 of the panel's 40 columns.
  sprite->SetSurfaceArea(0, 0, 30, 20);

  chipmunk::PushDrawSprite(
      NewSprite(spritetest::SolidSurface(kWidth, kHeight, {0, 0, 255, 255}).Get(), 0, 0, kWidth, kHeight));
  // Places the sprite's top left corner at screen position (5, 4).
  partsengine::SPartsDrawState state = StateAt(5, 4);
  sprite->ApplyDrawState(state);
  sprite->Draw();
  auto picture = Render();
  graphtest::WriteScreenshot(picture.Get(), "construction_panel", 8);

  auto near = [&](int x, int y, Rgba want) {
    const std::vector<uint8_t> p = picture->Pixel(x, y);
    for (size_t k = 0; k < 3; ++k)
      if (std::abs(int(p[k]) - int(want[k])) > 2)
        return ::testing::AssertionFailure()
               << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(near(5, 4, {255, 255, 255, 255})) << "the frame's corner";
  // The test expects a green of 100 at row 10, halfway between the gradient's 0 and 200.
  EXPECT_TRUE(near(10, 4 + 10, {0, 100, 0, 255})) << "row 10 of the gradient";
  // Right half at alpha 128 over blue.
  EXPECT_TRUE(near(5 + 25, 4 + 10, {0, 50, 127, 255}));
  // The area cuts the panel at 30 columns.
  EXPECT_TRUE(near(5 + 32, 4 + 10, {0, 0, 255, 255}));
  // The screen's corner is outside the panel, so it shows the background.
  EXPECT_TRUE(near(0, 0, {0, 0, 255, 255}));
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace spritestest
