// The widget view accessor the widget families share: codes outside the
// widgets and numbers below 1 give nothing and make no parts; any other
// view, the other scroll direction and a parts view included, gives way to
// a fresh view of the asked code, and a view of the code is kept.
#include <gtest/gtest.h>

#include "parts/core/partsnumber.h"
#include "parts/gui/button.h"
#include "parts/gui/scrollbar.h"
#include "parts/scriptlib/widgetaccess.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class WidgetAccessTest : public WidgetFunctionsTest {};

TEST_F(WidgetAccessTest, OnlyWidgetCodesAndPartsNumbersGiveAView) {
  for (int32_t code : {-1, int32_t(kPartsTypeLowLevel), int32_t(kPartsTypeCG), 1000})
    EXPECT_EQ(script::WidgetViewOf(12, code), nullptr) << code;
  for (int32_t number : {0, -5})
    EXPECT_EQ(script::WidgetViewOf(number, kPartsTypeButton), nullptr) << number;
  EXPECT_FALSE(Exists(12));
  EXPECT_EQ(Engine().FindComponent(0), nullptr);

  // Every widget code gives a view of that code.
  for (int32_t code = kPartsTypeButton; code <= kPartsTypeUserComponent; ++code) {
    CGUIView* view = script::WidgetViewOf(12, code);
    ASSERT_NE(view, nullptr) << code;
    EXPECT_EQ(view->GetViewType(), code);
  }
}

TEST_F(WidgetAccessTest, AnotherViewGivesWayToAFreshOneAndTheSameCodeIsKept) {
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(12).String("plain").Int(1)), 1);
  CGUIButtonView* button = script::WidgetViewAs<CGUIButtonView>(12, kPartsTypeButton);
  ASSERT_NE(button, nullptr);
  button->Model().SetText("kept");
  EXPECT_EQ(script::WidgetViewAs<CGUIButtonView>(12, kPartsTypeButton), button);
  EXPECT_EQ(button->Model().GetText(), "kept");
  // The class of another code answers nothing (and the view stays).
  EXPECT_EQ(script::WidgetViewAs<CGUIScrollbarView>(12, kPartsTypeButton), nullptr);
  EXPECT_EQ(ViewCode(12), kPartsTypeButton);

  CGUIScrollbarView* vertical = script::WidgetViewAs<CGUIScrollbarView>(12, kPartsTypeVScrollbar);
  ASSERT_NE(vertical, nullptr);
  EXPECT_TRUE(vertical->IsVertical());
  vertical->Model().SetScrollPos(50);
  CGUIScrollbarView* horizontal = script::WidgetViewAs<CGUIScrollbarView>(12, kPartsTypeHScrollbar);
  ASSERT_NE(horizontal, nullptr);
  EXPECT_FALSE(horizontal->IsVertical());
  EXPECT_EQ(horizontal->Model().GetScrollPos(), 0);
}

}  // namespace
}  // namespace partstest
