// A focused text box drawn through the sprite engine on the surfaceless
// device: its fill and frame, its characters (glyph boxes), the selection
// colour behind the selected ones and the caret read back where the box's
// geometry puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/textbox.h"
#include "tests/parts/core/partsrender.h"
#include "tests/support/glyphboxes.h"

namespace partsrender {
namespace {

using namespace partsengine;

class TextBoxRenderLayer final : public IMakeGUIComponent {
public:
  void OnComponentCreated(CGUIComponent&) override {}
  bool IsActiveLayerRoot(const CGUIComponent& root) override { return &root == layerRoot; }
  const CGUIComponent* layerRoot = nullptr;
};

class TextBoxRender : public PartsRenderTest {};

TEST_F(TextBoxRender, SelectionAndCaretReadBack) {
  glyphboxes::CGlyphBoxes boxes;
  // Low boxes standing on the line's bottom, so the selection shows above
  // the characters.
  for (const char* character : {"a", "b", "c", "d"})
    boxes.heights[character] = 8;
  glyphboxes::CUseGlyphBoxes useBoxes(boxes);
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  TextBoxRenderLayer stack;
  auto layer = std::make_unique<CGUIController>(registry.GetOrCreateComponent(9000),
                                                registry.GetOrCreateComponent(9001), &registry, nullptr);
  stack.layerRoot = layer->GetRoot();
  registry.SetOwnerStack(&stack);
  auto parts = registry.GetOrCreateComponent(1);
  if (layer->GetRoot()->TreeLink().AttachChild(1))
    layer->GetRoot()->Model().AddChildNumber(1);
  parts->SetType(kPartsTypeTextBox, 1);
  auto& view = *static_cast<CGUITextBoxView*>(parts->GetView());
  view.Model().SetSize(100, 30);
  view.Model().SetText("abcd");
  parts->Model().x = 10;
  parts->Model().y = 10;
  view.SetFocus(true);
  SPartsDrawState state;
  state.SetProjection(CGUIModel().projection);
  parts->Update(0, 0, state, 0, 0);
  // Caret to the end, then Shift+Left twice: "cd" selected, the caret
  // after "ab".
  CEventSubject& keys = view.Background().GetPartsView()->GetController()->Subject();
  keys.Notify(SKeyPressEventArgs(35));
  keys.Notify(SKeyDownEventArgs(16));
  keys.Notify(SKeyPressEventArgs(37));
  keys.Notify(SKeyPressEventArgs(37));
  keys.Notify(SKeyUpEventArgs(16));
  parts->Update(0, 0, state, 0, 0);
  parts->Update(0, 0, state, 0, 0);
  ASSERT_TRUE(view.IsCaretShown());
  chipmunk::ClearDrawSprites();
  PushBackground();
  LLPartsList ignored;
  view.CollectDrawParts(ignored, false);
  Surface picture = Render();
  auto expectGrey = [&](int x, int y, int grey, const char* what) {
    const Rgba got = PixelAt(*picture.Get(), x, y);
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(std::abs(got[size_t(i)] - grey), 2)
          << what << " at " << x << "," << y << ": " << got[0] << "," << got[1] << "," << got[2];
  };
  // Text at (13, 13), 12 pixels a character: a 13-25, b 25-37, c 37-49,
  // d 49-61; the caret one pixel wide at x 37.
  expectGrey(10, 20, 100, "outer frame");
  expectGrey(11, 20, 100, "inner frame");
  expectGrey(80, 20, 255, "fill");
  expectGrey(19, 20, 255, "above an unselected character");
  expectGrey(45, 20, 200, "above a selected character");
  expectGrey(37, 20, 0, "caret");
  expectGrey(37, 32, 0, "caret over the characters");
  expectGrey(38, 20, 200, "right of the caret");
  EXPECT_EQ(PixelAt(*picture.Get(), 43, 32)[0], 'c') << "the glyph box of c";
  EXPECT_EQ(PixelAt(*picture.Get(), 19, 32)[0], 'a') << "the glyph box of a";
  EXPECT_EQ(PixelAt(*picture.Get(), 5, 5), kBackground);
  KeepScreenshot("textbox_selection", {picture});
  ExpectNoGLErrors();
  registry.SetOwnerStack(nullptr);
}

}  // namespace
}  // namespace partsrender
