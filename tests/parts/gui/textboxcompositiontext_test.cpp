// The composition the window reports, in the text the boxes draw: at the
// caret of the focused single-line and multi-line box, never in the box's
// own text, and gone once the input method commits or drops it.
#include <gtest/gtest.h>

#include <string>

#include "parts/core/partsview.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/textbox.h"
#include "parts/sprites/textsprite.h"
#include "tests/parts/gui/textboxfixture.h"

namespace {

using namespace partsengine;

class TextBoxCompositionTextTest : public textboxtest::TextBoxFixture {
protected:
  static std::string Drawn(CGUIComponent& textPart) {
    CTextSprite* sprite = textPart.GetPartsView()->GetTextSprite(1);
    return sprite ? sprite->GetText() : "(no sprite)";
  }
};

TEST_F(TextBoxCompositionTextTest, BothBoxesDrawTheCompositionAtTheCaretOnlyWhileFocused) {
  auto single = MakeParts(1, kPartsTypeTextBox);
  auto& singleView = *static_cast<CGUITextBoxView*>(single->GetView());
  singleView.Model().SetSize(200, 30);
  singleView.Model().SetText("abcd");
  auto multi = MakeParts(2, kPartsTypeMultiTextBox);
  auto& multiView = *static_cast<CGUIMultiTextBoxView*>(multi->GetView());
  multiView.Model().SetText("ab\ncd");
  Update(*single);
  Update(*multi);
  ime.composing = true;
  ime.composition = "xy";

  struct SBox {
    CGUIComponent& parts;
    CGUIView& view;
    CGUIComponent& text;
    std::string boxText;
    std::string composed;  // the caret after the second character
  };
  const SBox boxes[] = {
      {*single, singleView, singleView.TextPart(), "abcd", "abxycd"},
      {*multi, multiView, multiView.TextPart(), "ab\ncd", "abxy\ncd"},
  };
  for (const SBox& box : boxes) {
    SCOPED_TRACE(box.boxText);
    // Not focused: the text as it is.
    Update(box.parts);
    EXPECT_EQ(Drawn(box.text), box.boxText);
    box.view.SetFocus(true);
    box.parts.RaiseFocus();
    Update(box.parts);
    // Home, then Right twice: the caret after "ab".
    CGUIComponent& background = box.parts.GetViewType() == kPartsTypeTextBox ? singleView.Background()
                                                                               : multiView.Background();
    ime.composing = false;
    Tap(background, 36);
    Tap(background, 39);
    Tap(background, 39);
    ime.composing = true;
    Update(box.parts);
    EXPECT_EQ(Drawn(box.text), box.composed);
    ime.composing = false;
    Update(box.parts);
    EXPECT_EQ(Drawn(box.text), box.boxText);
    ime.composing = true;
    box.view.SetFocus(false);
    box.parts.RaiseLostFocus();
    Update(box.parts);
    EXPECT_EQ(Drawn(box.text), box.boxText);
  }
  EXPECT_EQ(singleView.Model().GetText(), "abcd");
  EXPECT_EQ(multiView.Model().GetText(), "ab\ncd");
}

}  // namespace
