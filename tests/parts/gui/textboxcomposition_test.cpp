// The composition being typed, drawn by a focused text box at its caret:
// the glyphs of the composition read back between the text before and
// after the caret, the caret behind the composition, and the box's own
// text untouched until the input method commits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/textbox.h"
#include "tests/parts/core/partsrender.h"
#include "tests/support/glyphboxes.h"
#include "tests/support/recordingtextinput.h"

namespace partsrender {
namespace {

using namespace partsengine;

class CompositionRenderLayer final : public IMakeGUIComponent {
public:
  void OnComponentCreated(CGUIComponent&) override {}
  bool IsActiveLayerRoot(const CGUIComponent& root) override { return &root == layerRoot; }
  const CGUIComponent* layerRoot = nullptr;
};

class TextBoxCompositionRender : public PartsRenderTest {};

TEST_F(TextBoxCompositionRender, TheCompositionIsDrawnAtTheCaret) {
  glyphboxes::CGlyphBoxes boxes;
  glyphboxes::CUseGlyphBoxes useBoxes(boxes);
  testsupport::CRecordingTextInput input;
  m_system.Serve<IInputString>(&input);
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  CompositionRenderLayer stack;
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
  // The caret after "ab".
  CEventSubject& keys = view.Background().GetPartsView()->GetController()->Subject();
  keys.Notify(SKeyPressEventArgs(36));
  keys.Notify(SKeyPressEventArgs(39));
  keys.Notify(SKeyPressEventArgs(39));
  input.composing = true;
  input.composition = "xy";
  parts->Update(0, 0, state, 0, 0);
  parts->Update(0, 0, state, 0, 0);
  EXPECT_EQ(view.Model().GetText(), "abcd") << "a composition is not text yet";
  ASSERT_TRUE(view.IsCaretShown());

  auto draw = [&] {
    chipmunk::ClearDrawSprites();
    PushBackground();
    LLPartsList ignored;
    view.CollectDrawParts(ignored, false);
    return Render();
  };
  Surface composing = draw();
  // Text at (13, 13), 12 pixels a character: a, b, then the composition
  // x 37-49 and y 49-61, then c and d; the caret behind the composition.
  EXPECT_EQ(PixelAt(*composing.Get(), 19, 32)[0], 'a');
  EXPECT_EQ(PixelAt(*composing.Get(), 31, 32)[0], 'b');
  EXPECT_EQ(PixelAt(*composing.Get(), 43, 32)[0], 'x') << "the composition's first glyph";
  EXPECT_EQ(PixelAt(*composing.Get(), 55, 32)[0], 'y');
  EXPECT_EQ(PixelAt(*composing.Get(), 67, 32)[0], 'c');
  EXPECT_EQ(PixelAt(*composing.Get(), 61, 20)[0], 0) << "the caret after the composition";
  // The input method's own window is put where the composition starts.
  EXPECT_EQ(input.Last("SetCompositionPos"), "SetCompositionPos(37,13)");

  // Committed or dropped: the text as it is.
  input.composing = false;
  parts->Update(0, 0, state, 0, 0);
  Surface done = draw();
  EXPECT_EQ(PixelAt(*done.Get(), 43, 32)[0], 'c');
  EXPECT_EQ(PixelAt(*done.Get(), 37, 20)[0], 0) << "the caret after b";
  KeepScreenshot("textbox_composition", {composing, done});
  ExpectNoGLErrors();
  registry.SetOwnerStack(nullptr);
}

}  // namespace
}  // namespace partsrender
