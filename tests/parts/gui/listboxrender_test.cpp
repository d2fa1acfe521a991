// A list box of ten items drawn through the sprite engine on the
// surfaceless device: the white background, the selection highlight and the
// keyboard cursor's highlight read back on their rows, the scroll bar at the
// right edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/listbox.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

class ListBoxRender : public PartsRenderTest {};

TEST_F(ListBoxRender, SelectionAndCursorHighlightsOnTheirRows) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto parts = registry.GetOrCreateComponent(1);
  parts->SetType(kPartsTypeListBox, 1);
  auto& view = *static_cast<CGUIListBoxView*>(parts->GetView());
  // 120 x 100 at (10, 10): six rows of 16 show, the scroll bar takes
  // x 114 to 129.
  view.Model().SetSize(120, 100);
  for (int i = 0; i < 10; ++i)
    view.Model().AddItem("i" + std::to_string(i));
  view.Model().SetSelection(2);
  view.MoveCursor(4);
  parts->Model().x = 10;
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
  // A highlight of alpha 200 over white.
  auto blended = [](int channel) { return (channel * 200 + 255 * 55 + 127) / 255; };
  auto expectColour = [](const Surface& picture, int x, int y, Rgba want, const char* what) {
    const Rgba got = PixelAt(*picture.Get(), x, y);
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(std::abs(got[size_t(i)] - want[size_t(i)]), 3)
          << what << " at " << x << "," << y << ": " << got[0] << "," << got[1] << "," << got[2];
  };

  Surface first = draw();
  const int right = 10 + 100;  // past the short texts, left of the bar
  expectColour(first, right, 10 + 16 * 1 + 8, {255, 255, 255, 255}, "row 1, white");
  expectColour(first, right, 10 + 16 * 2 + 8, {255, blended(100), blended(100), 255}, "row 2, selected");
  expectColour(first, right, 10 + 16 * 3 + 8, {255, 255, 255, 255}, "row 3, white");
  expectColour(first, right, 10 + 16 * 4 + 8, {255, blended(200), blended(200), 255}, "row 4, cursor");
  expectColour(first, 10 + 2, 10 + 16 * 4 + 1, {255, blended(200), blended(200), 255}, "row 4's left edge");
  expectColour(first, right, 10 + 16 * 5 + 8, {255, 255, 255, 255}, "row 5, white");
  EXPECT_EQ(PixelAt(*first.Get(), 9, 50), kBackground);
  EXPECT_NE(PixelAt(*first.Get(), 120, 50), kBackground) << "the scroll bar";

  // Scrolled by three rows the selection leaves the window and the cursor
  // highlight moves up with its item.
  view.SetScrollPos(3);
  Surface scrolled = draw();
  expectColour(scrolled, right, 10 + 16 * 1 + 8, {255, blended(200), blended(200), 255}, "item 4, cursor");
  expectColour(scrolled, right, 10 + 8, {255, 255, 255, 255}, "item 3, white");
  KeepScreenshot("listbox_highlights", pictures);
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
