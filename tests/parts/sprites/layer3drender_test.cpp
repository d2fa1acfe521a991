// A 3D layer parts drawn through the sprite engine on the surfaceless
// device: its plug-in (here one that clears the target green) draws in the
// layer's place, over the parts drawn before it and under the parts drawn
// after it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "tests/parts/core/partsrender.h"
#include "tests/parts/sprites/layer3dtestsupport.h"

namespace partsrender {
namespace {

using namespace partsengine;

class Layer3DRender : public PartsRenderTest {
protected:
  // The sprite engine keeps copies of the sprites it drew, the layer's with
  // its plug-in, until the fixture's tear-down ends the engine: the plug-in
  // outlives it.
  layer3dtest::CRecordingPlugin plugin;
};

TEST_F(Layer3DRender, ThePluginDrawsBetweenThePartsBelowAndAbove) {
  layer3dtest::CRecordingScene scene;
  plugin.onDraw = [&] { return m_engine->Clear(0xFF00FF00); };
  CPartsListTable registry(nullptr, nullptr);
  // What the engine's draw plug-in manager does for the main scene.
  scene.onBind = [&](int32_t, int32_t number) {
    EngineSpriteList list;
    registry.FindComponent(number)->GetPartsView()->GetLLParts()->GetSlot(1)->CollectEngineSprites(list);
    if (list.empty() || !list.front())
      return false;
    list.front()->drawPlugin.Reset(&plugin);
    return true;
  };

  auto below = registry.GetOrCreateComponent(100);
  ASSERT_TRUE(below->GetPartsView()->SetCGName("pattern", 1));
  below->Model().x = 10;
  below->Model().y = 10;
  auto layer = registry.GetOrCreateComponent(101);
  ASSERT_TRUE(layer->GetPartsView()->Create3DLayer(1));
  auto above = registry.GetOrCreateComponent(102);
  ASSERT_TRUE(above->GetPartsView()->SetCGName("pattern", 1));
  above->Model().x = 60;
  above->Model().y = 40;

  SPartsDrawState state;
  state.SetProjection(CGUIModel().projection);
  chipmunk::ClearDrawSprites();
  PushBackground();
  LLPartsList unused;
  for (CGUIComponent* p : {below.get(), layer.get(), above.get()}) {
    p->Update(0, 0, state, 0, 0);
    p->GetView()->CollectDrawParts(unused, false);
  }
  EXPECT_EQ(plugin.builds, 1) << "the update builds the plug-in";
  const Surface picture = Render();
  KeepScreenshot("layer3d", {picture});
  EXPECT_EQ(plugin.draws, 1);
  const Rgba green{0, 255, 0, 255};
  EXPECT_EQ(PixelAt(*picture.Get(), 20, 20), green) << "the parts below is covered";
  EXPECT_EQ(PixelAt(*picture.Get(), 150, 110), green) << "so is the background";
  EXPECT_EQ(PixelAt(*picture.Get(), 60 + 10, 40 + 12), PatternPixel(10, 12)) << "the parts above shows";
  ExpectNoGLErrors();
  layer->GetPartsView()->Release3DLayer(1);
}

}  // namespace
}  // namespace partsrender
