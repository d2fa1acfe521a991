// A plain vertical scroll bar drawn through the sprite engine on the
// surfaceless device: its track, its bar and its two arrow buttons read back
// where the bar's geometry puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/scrollbar.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

class ScrollbarRender : public PartsRenderTest {};

TEST_F(ScrollbarRender, TrackBarAndArrowsReadBack) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto parts = registry.GetOrCreateComponent(1);
  parts->SetType(kPartsTypeVScrollbar, 1);
  auto& view = *static_cast<CGUIScrollbarView*>(parts->GetView());
  // 20 wide, 100 long, 20-pixel buttons: the track runs 60 pixels from
  // y 30; total 100 and display 10 give a 16-pixel bar.
  view.SetSize(20, 100);
  view.Model().SetPrevSize(20);
  view.Model().SetNextSize(20);
  view.SetDisplay(10);
  parts->Model().x = 20;
  parts->Model().y = 10;
  std::vector<Surface> pictures;
  auto draw = [&] {
    SPartsDrawState layer;
    layer.SetProjection(CGUIModel().projection);
    parts->Update(0, 0, layer, 0, 0);
    parts->Update(0, 0, layer, 0, 0);
    chipmunk::ClearDrawSprites();
    PushBackground();
    LLPartsList ignored;
    view.CollectDrawParts(ignored, false);
    pictures.push_back(Render());
    return pictures.back();
  };
  auto expectGrey = [](const Surface& picture, int x, int y, int grey, int tolerance, const char* what) {
    const Rgba got = PixelAt(*picture.Get(), x, y);
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(std::abs(got[size_t(i)] - grey), tolerance)
          << what << " at " << x << "," << y << ": " << got[0] << "," << got[1] << "," << got[2];
  };

  Surface top = draw();
  ASSERT_EQ(view.GetBarLength(), 16);
  expectGrey(top, 30, 80, 200, 2, "track");
  expectGrey(top, 30, 38, 150, 12, "bar middle");
  expectGrey(top, 30, 30, 190, 3, "bar top frame");
  expectGrey(top, 30, 20, 0, 2, "up arrow");
  expectGrey(top, 30, 100, 0, 2, "down arrow");
  expectGrey(top, 23, 22, 200, 12, "up button face");
  EXPECT_EQ(PixelAt(*top.Get(), 19, 50), kBackground);
  EXPECT_EQ(PixelAt(*top.Get(), 40, 50), kBackground);

  // At the end of the range the bar sits at the bottom of the track and the
  // track shows where it was.
  view.Model().SetScrollRate(1.0f);
  Surface bottom = draw();
  expectGrey(bottom, 30, 38, 200, 2, "track where the bar was");
  expectGrey(bottom, 30, 30 + 44 + 8, 150, 12, "bar middle at the end");
  KeepScreenshot("scrollbar_vertical", pictures);
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
