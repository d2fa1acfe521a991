// A construction sprite kept in the parts data: the parts shows the same
// pixels after the scene was saved and loaded again (the load rebuilds the
// picture from the saved steps).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

class ConstructionPartsData : public PartsRenderTest {
protected:
  Surface DrawParts(CGUIComponent& parts) {
    SPartsDrawState layer;
    layer.SetProjection(CGUIModel().projection);
    parts.Update(0, 0, layer, 0, 0);
    chipmunk::ClearDrawSprites();
    PushBackground();
    LLPartsList unused;
    parts.GetView()->CollectDrawParts(unused, false);
    return Render();
  }
};

TEST_F(ConstructionPartsData, ASavedAndLoadedConstructionSpriteShowsTheSamePixels) {
  CGUIEngine engine;
  std::shared_ptr<CGUIComponent> parts = engine.GetComponent(5);
  parts->Model().x = 20;
  parts->Model().y = 10;
  SpritePtr slot = parts->GetPartsView()->GetLLParts()->GetSprite(kPartsTypeConstruction, 1);
  auto* sprite = static_cast<CConstructionSprite*>(slot.Get());
  ASSERT_TRUE(sprite->AddCreateSurface(40, 20));
  ASSERT_TRUE(sprite->AddGradient(40, 20, 0, 0, 0, 0, 200, 0));
  ASSERT_TRUE(sprite->AddRectangle(0, 0, 40, 20, 255, 255, 255));
  ASSERT_TRUE(sprite->AddAlphaMapGradientHorizontal(20, 20, 20, 128, 128));
  ASSERT_TRUE(sprite->BuildAsync());
  engine.SpriteContext().constructionWorker.WaitIdle();
  sprite->SetSurfaceArea(0, 0, 30, 20);
  const Surface before = DrawParts(*parts);
  // The panel is there to compare: its white frame and not the background.
  EXPECT_EQ(PixelAt(*before.Get(), 20, 10), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(*before.Get(), 20 + 32, 15), kBackground);

  std::vector<int32_t> words;
  ASSERT_TRUE(engine.SaveAll(words, true));
  slot.Release();
  parts.reset();
  ASSERT_TRUE(engine.LoadAll(words));
  std::shared_ptr<CGUIComponent> loaded = engine.FindComponent(5);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetSpriteType(1), kPartsTypeConstruction);
  engine.SpriteContext().constructionWorker.WaitIdle();
  const Surface after = DrawParts(*loaded);
  KeepScreenshot("construction_partsdata", {before, after});
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(PixelAt(*after.Get(), x, y), PixelAt(*before.Get(), x, y)) << x << "," << y;
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
