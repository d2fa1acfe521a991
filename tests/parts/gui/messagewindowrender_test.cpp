// A message window drawn through the sprite engine on the surfaceless device
// with real fonts: the grey plain face's gradient and frame rows read back,
// and a message revealed over stepped frames shows more glyphs each frame
// and all of them once Rebuild shows it whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/text/textsurfacemanager.h"
#include "media/surface/graph.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/messagewindow.h"
#include "tests/parts/core/partsrender.h"
#include "tests/support/fontenv.h"

namespace partsrender {
namespace {

using namespace partsengine;

class MessageWindowRender : public PartsRenderTest {
protected:
  void SetUp() override {
    fontenv::UseSystemFontConfig();
    PartsRenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(textsurface::CreateComponent());
    ASSERT_TRUE(textsurface::InitializeServices("code.ain", surfacefactory::GetSurfaceFactory(),
                                                common::AdoptInterface<IGraph>(new graph::CGraphImplement)));
  }
  void TearDown() override {
    textsurface::DestroyComponent();
    PartsRenderTest::TearDown();
  }

  Surface Draw(CGUIComponent& window, int32_t elapsed) {
    SPartsDrawState layer;
    layer.SetProjection(CGUIModel().projection);
    window.Update(elapsed, elapsed, layer, 0, 0);
    chipmunk::ClearDrawSprites();
    PushBackground();
    LLPartsList ignored;
    window.GetView()->CollectDrawParts(ignored, false);
    return Render();
  }
  // Pixels of the text band that are white (the face is at most 240 grey).
  static int32_t WhitePixels(testsupport::CTestSurface& picture) {
    int32_t count = 0;
    for (int y = 12; y < 60; ++y)
      for (int x = 4; x < kWidth - 4; ++x) {
        const Rgba p = PixelAt(picture, x, y);
        if (p[0] >= 248 && p[1] >= 248 && p[2] >= 248)
          ++count;
      }
    return count;
  }
};

TEST_F(MessageWindowRender, ThePlainFaceRevealsAMessageOverFrames) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto window = registry.GetOrCreateComponent(1);
  window->SetType(kPartsTypeMessageWindow, 1);
  auto& view = *static_cast<CGUIMessageWindowView*>(window->GetView());
  // 100 ms a character (no machine: the rate is 1), white on the grey face.
  view.Model().SetCharSpeed(100);
  view.SetMessage("MMMM", 1, "", 0, 0);

  std::vector<Surface> pictures;
  std::vector<int32_t> white;
  for (int32_t elapsed : {0, 250, 200, 2000}) {
    pictures.push_back(Draw(*window, elapsed));
    white.push_back(WhitePixels(*pictures.back().Get()));
  }
  view.SetMessage("MMMMMMMM", 2, "", 0, 0);
  view.Rebuild();
  pictures.push_back(Draw(*window, 0));
  const int32_t whole = WhitePixels(*pictures.back().Get());
  KeepScreenshot("message_window_reveal", pictures);

  // Character i fades in from i x 100 ms to 200 ms later.
  EXPECT_EQ(white[0], 0) << "nothing whole at the start";
  EXPECT_GT(white[1], 0) << "the first character whole after 250 ms";
  EXPECT_GT(white[2], white[1]) << "three whole after 450 ms";
  EXPECT_GT(white[3], white[2]) << "all four at the end";
  EXPECT_GT(whole, white[3]) << "Rebuild shows the longer message whole at once";
  EXPECT_TRUE(view.IsTextDisplayFinished());

  // The face: light top frame rows, then a gradient that darkens downward;
  // the text never reaches the right edge.
  const Surface& face = pictures.front();
  const Rgba top = PixelAt(*face.Get(), 150, 0);
  const Rgba upper = PixelAt(*face.Get(), 150, 10);
  const Rgba lower = PixelAt(*face.Get(), 150, 115);
  EXPECT_NEAR(top[0], 240, 3);
  EXPECT_NEAR(upper[0], 210, 3);
  EXPECT_GT(upper[0], lower[0]);
  EXPECT_GE(lower[0], 195);
  EXPECT_EQ(upper[0], upper[2]) << "grey";
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
