// The form: size bounds, folding, the close steps, the client area and its
// scroll bars against the content's size, placement by origin mode, edges
// shown by resizing and the held button, the wheel, drags on the caption,
// the edges and the icon (injected as the sub-parts' events), the parts
// collected above the layer, and the record, dump and EX reading.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/form.h"
#include "parts/gui/layoutbox.h"
#include "parts/gui/panel.h"
#include "parts/gui/scrollbar.h"
#include "parts/surface/drawstate.h"
#include "platform/keymap.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/partstest.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;
using F = CGUIFormView;

// Counts the closing and scroll events raised on the form; other event types are ignored.
class CClosingLog final : public IEventObserver {
public:
  void OnEvent(IEventSender*, const IEventArgs& args) override {
    if (args.GetEventType() == kEventClosing)
      ++closing;
    if (args.GetEventType() == kEventScroll)
      ++scroll;
  }
  int closing = 0;
  int scroll = 0;
};

// Builds one form in a registry over a 640x480 screen with fake input. The form member holds the
// component that MakeForm made last, and Update and AddContent act on it.
class FormTest : public testing::Test {
protected:
  CGUIFormView& MakeForm(int32_t number = 1) {
    form = registry.GetOrCreateComponent(number);
    form->SetType(kPartsTypeForm, 1);
    return *static_cast<CGUIFormView*>(form->GetView());
  }
  // A layout box child of the form holding one panel of the size.
  void AddContent(int32_t width, int32_t height) {
    // Numbers 50 and 51 are attached both in the component tree and in each model's child number
    // list.
    auto box = registry.GetOrCreateComponent(50);
    box->SetType(kPartsTypeLayoutBox, 1);
    ASSERT_TRUE(form->TreeLink().AttachChild(50));
    form->Model().AddChildNumber(50);
    auto panel = registry.GetOrCreateComponent(51);
    panel->SetType(kPartsTypePanel, 1);
    static_cast<CGUIPanelView*>(panel->GetView())->Model().SetSize(width, height);
    ASSERT_TRUE(box->TreeLink().AttachChild(51));
    box->Model().AddChildNumber(51);
  }
  void Update() { form->Update(16, 16, drawState, 0, 0); }
  // Notifies the sub-part's own subject, so the event reaches the form as though that sub-part had
  // raised it.
  static void Raise(CGUIComponent& part, const IEventArgs& args) { part.Subject().Notify(args); }
  static bool Shown(CGUIFormView& view, int32_t index) { return view.SubPart(index).Model().shown; }

  testsupport::CPartsScreen screen{640, 480};
  partstest::CFakeInput input{screen.System()};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
  std::shared_ptr<CGUIComponent> form;
};

TEST_F(FormTest, SizesStayInTheirBounds) {
  CGUIFormModel model;
  model.SetMinimumSize(10, 10);
  // A minimum of 10 by 10 is raised to the floor of 50 by 24, and a maximum of 5000 is cut to the
  // ceiling of 2000.
  EXPECT_EQ(model.GetMinimumWidth(), 50);
  EXPECT_EQ(model.GetMinimumHeight(), 24);
  model.SetMaximumSize(5000, 5000);
  EXPECT_EQ(model.GetMaximumWidth(), 2000);
  EXPECT_EQ(model.GetMaximumHeight(), 2000);
  struct SCase {
    int32_t width, height, wantWidth, wantHeight;
  } cases[] = {{1, 1, 50, 24}, {3000, 100, 2000, 100}, {120, 2500, 120, 2000}};
  for (const SCase& c : cases) {
    model.SetSize(c.width, c.height);
    EXPECT_EQ(model.GetWidth(), c.wantWidth);
    EXPECT_EQ(model.GetHeight(), c.wantHeight);
  }
  // A maximum below the minimum is raised to it; the size follows.
  model.SetMinimumSize(300, 100);
  model.SetMaximumSize(100, 50);
  EXPECT_EQ(model.GetMaximumWidth(), 300);
  EXPECT_EQ(model.GetMaximumHeight(), 100);
  // After the last case the size is 120 by 2000. The new minimum lifts the width to 300, and the
  // maximum of 300 by 100 then cuts the height to 100.
  EXPECT_EQ(model.GetWidth(), 300);
  EXPECT_EQ(model.GetHeight(), 100);
}

TEST_F(FormTest, ADoubleClickOnTheCaptionFoldsAndUnfolds) {
  CGUIFormView& view = MakeForm();
  view.Model().SetResizeAllowed(true);
  Update();
  Raise(view.SubPart(F::kCaptionBar), SMouseDoubleClickEventArgs(5, 5));
  EXPECT_TRUE(view.Model().IsFolded());
  int32_t width = 0, height = 0;
  // GetSize reports the folded height of 24 right after the double click.
  view.GetSize(width, height, 1);
  EXPECT_EQ(height, 24);
  Update();
  EXPECT_EQ(view.Model().GetHeight(), 24);  // the clamped folded height
  EXPECT_FALSE(Shown(view, F::kTopEdge));
  EXPECT_FALSE(Shown(view, F::kBottomEdge));
  EXPECT_TRUE(Shown(view, F::kLeftEdge));
  EXPECT_FALSE(Shown(view, F::kClient));
  // A double click elsewhere does nothing.
  Raise(view.SubPart(F::kFrame), SMouseDoubleClickEventArgs(5, 5));
  EXPECT_TRUE(view.Model().IsFolded());
  Raise(view.SubPart(F::kCaptionBar), SMouseDoubleClickEventArgs(5, 5));
  EXPECT_FALSE(view.Model().IsFolded());
  // Unfolding brings back the height of 200 that the form had before.
  EXPECT_EQ(view.Model().GetHeight(), 200);
  Update();
  EXPECT_TRUE(Shown(view, F::kTopEdge));
  EXPECT_TRUE(Shown(view, F::kClient));
}

TEST_F(FormTest, TheCloseButtonRaisesClosingOnceThenHides) {
  CGUIFormView& view = MakeForm();
  CClosingLog log;
  form->AddObserver(&log);
  Update();
  // The click only moves the close step to 1; the closing event waits for the next update.
  Raise(view.SubPart(F::kCloseButton), SMouseClickEventArgs(0, 0, 1));
  EXPECT_EQ(view.Model().GetCloseStep(), 1);
  Update();
  // The first update raises closing and moves to step 2 while the form stays shown. The second
  // update hides it, resets the step to 0 and raises nothing.
  EXPECT_EQ(log.closing, 1);
  EXPECT_EQ(view.Model().GetCloseStep(), 2);
  EXPECT_TRUE(form->Model().shown);
  Update();
  EXPECT_EQ(log.closing, 1);
  EXPECT_EQ(view.Model().GetCloseStep(), 0);
  EXPECT_FALSE(form->Model().shown);
  // Cancelled before the second update: the form stays.
  form->Model().shown = true;
  view.Model().SetCloseStep(1);
  Update();
  // Setting step 0 after the first update stops the second update from hiding the form.
  view.Model().SetCloseStep(0);
  Update();
  EXPECT_TRUE(form->Model().shown);
  form->RemoveObserver(&log);
}

TEST_F(FormTest, ScrollBarsFollowTheContent) {
  struct SCase {
    const char* what;
    int32_t formWidth, formHeight, contentWidth, contentHeight;
    bool vertical, horizontal;
    int32_t clientWidth, clientHeight;
  } cases[] = {
      {"fits", 200, 200, 192, 176, false, false, 192, 176},
      {"too tall", 200, 200, 100, 300, true, false, 176, 176},
      {"10 wider with height to spare", 200, 200, 202, 100, false, true, 192, 160},
      {"10 wider and the bar makes it too tall", 200, 200, 202, 170, true, true, 176, 160},
      {"59 pixels wide never shows a bar", 59, 200, 900, 900, false, false, 35, 160},
  };
  for (const SCase& c : cases) {
    // Clears the registry each case, so numbers 1, 50 and 51 are built fresh.
    registry.Clear();
    CGUIFormView& view = MakeForm();
    AddContent(c.contentWidth, c.contentHeight);
    view.SetSizeClamped(c.formWidth, c.formHeight);
    Update();
    Update();
    EXPECT_EQ(Shown(view, F::kVScrollbar), c.vertical) << c.what;
    EXPECT_EQ(Shown(view, F::kHScrollbar), c.horizontal) << c.what;
    const CGUIPanelModel& client = static_cast<CGUIPanelView*>(view.SubPart(F::kClient).GetView())->Model();
    EXPECT_EQ(client.GetWidth(), c.clientWidth) << c.what;
    EXPECT_EQ(client.GetHeight(), c.clientHeight) << c.what;
    if (c.vertical) {
      EXPECT_EQ(view.VerticalScrollbar().Model().GetTotal(), c.contentHeight) << c.what;
      // The vertical bar's total is the content height, and its display amount and length are both
      // the client height.
      EXPECT_EQ(view.VerticalScrollbar().Model().GetDisplay(), c.clientHeight) << c.what;
      EXPECT_EQ(view.VerticalScrollbar().Model().GetLength(), c.clientHeight) << c.what;
    }
  }
}

TEST_F(FormTest, TheContentScrollsUnderTheClientAndTheWheelMovesHalfAPage) {
  CGUIFormView& view = MakeForm();
  AddContent(100, 1000);
  Update();
  Update();
  auto content = registry.FindComponent(50);
  // The offset 4, 20 is the client's corner within the form. The clip is 176 by 176 because the
  // 1000-high content brings the vertical bar.
  EXPECT_EQ(content->layoutOffsetX, 4.0f);
  EXPECT_EQ(content->layoutOffsetY, 20.0f);
  EXPECT_TRUE(content->Model().clipEnabled);
  EXPECT_EQ(content->Model().clipArea, common::CRect(0, 0, 176, 176));
  // One notch toward the user: half of the display amount (176 / 2).
  Raise(view.SubPart(F::kFrame), SMouseWheelEventArgs(0, 1));
  EXPECT_EQ(view.VerticalScrollbar().Model().GetScrollPos(), 88);
  Update();
  EXPECT_EQ(content->Model().y, -88.0f);
  // The content moves up by the scroll position, and its clip moves down by the same 88 so that
  // the same client area stays visible.
  EXPECT_EQ(content->Model().clipArea, common::CRect(0, 88, 176, 176));
  Raise(view.SubPart(F::kFrame), SMouseWheelEventArgs(30, 0));
  // Thirty forward notches overshoot the top and clamp to 0.
  EXPECT_EQ(view.VerticalScrollbar().Model().GetScrollPos(), 0);
}

TEST_F(FormTest, SubPartsSitByTheOriginMode) {
  CGUIFormView& view = MakeForm();
  view.SetSizeClamped(200, 100);
  form->Model().originMode = 5;
  Update();
  auto at = [&](int32_t index) {
    return std::vector<float>{view.SubPart(index).Model().x, view.SubPart(index).Model().y};
  };
  // With origin mode 5, a 200 by 100 form's sub-parts are offset by half its size, -100 and -50.
  // The client sits at -100 + 4, -50 + 20, and the bottom edge sits at -100 - 4, -50 + 100 - 4.
  EXPECT_EQ(at(F::kFrame), (std::vector<float>{-100, -50}));
  EXPECT_EQ(at(F::kCaptionBar), (std::vector<float>{-100, -50}));
  EXPECT_EQ(at(F::kCloseButton), (std::vector<float>{100, -50}));
  EXPECT_EQ(at(F::kClient), (std::vector<float>{-96, -30}));
  EXPECT_EQ(at(F::kBottomEdge), (std::vector<float>{-104, 46}));
  EXPECT_EQ(view.SubPart(F::kCloseButton).Model().originMode, 3);
}

TEST_F(FormTest, EdgesShowForResizingOrWhileTheLeftButtonIsHeld) {
  CGUIFormView& view = MakeForm();
  Update();
  for (int32_t edge : {F::kLeftEdge, F::kRightEdge, F::kTopEdge, F::kBottomEdge}) {
    EXPECT_FALSE(Shown(view, edge));
    EXPECT_TRUE(view.SubPart(edge).Model().pointerPassesThrough);
  }
  // Holding button 1 shows the edges even though resizing is still off.
  partstest::CFakeInput::SetKeys({1}, true);
  Update();
  for (int32_t edge : {F::kLeftEdge, F::kRightEdge, F::kTopEdge, F::kBottomEdge})
    EXPECT_TRUE(Shown(view, edge));
  partstest::CFakeInput::SetKeys({1}, false);
  view.Model().SetResizeAllowed(true);
  Update();
  for (int32_t edge : {F::kLeftEdge, F::kRightEdge, F::kTopEdge, F::kBottomEdge}) {
    EXPECT_TRUE(Shown(view, edge));
    // Only when resizing is allowed do the edges stop letting the pointer through.
    EXPECT_FALSE(view.SubPart(edge).Model().pointerPassesThrough);
  }
  // The edges and the highlights are collected even when the caller draws
  // at once: they go above the layer.  (The other sub-parts are hidden here,
  // so nothing is drawn.)
  for (int32_t index : {F::kFrame, F::kClient, F::kTitle, F::kVScrollbar, F::kHScrollbar, F::kCaptionBar,
                        F::kCloseButton, F::kIcon, F::kDragLine})
    view.SubPart(index).Model().shown = false;
  LLPartsList collected;
  view.CollectDrawParts(collected, false);
  // The four edges are the only shown sub-parts left.
  EXPECT_EQ(collected.size(), 4u);
}

TEST_F(FormTest, DragsMoveResizeAndDrawTheIconLine) {
  CGUIFormView& view = MakeForm();
  view.Model().SetResizeAllowed(true);
  form->Model().x = 100;
  form->Model().y = 100;
  Update();
  // The caption moves the form by the pointer's travel.
  Raise(view.SubPart(F::kCaptionBar), SDragBeginEventArgs(1));
  EXPECT_EQ(view.GetDragSource(), &view.SubPart(F::kCaptionBar));
  Raise(view.SubPart(F::kCaptionBar), SDragingEventArgs(110, 110, 150, 130, 1));
  // The pointer travels 40 right and 20 down, so the form moves from 100, 100 to 140, 120.
  EXPECT_EQ(form->Model().x, 140.0f);
  EXPECT_EQ(form->Model().y, 120.0f);
  Raise(view.SubPart(F::kCaptionBar), SDragEndEventArgs(1, false));
  Update();

  // The left edge, pressed where the pointer is, resizes to the left.
  input.x = 142;
  input.y = 200;
  Raise(view.SubPart(F::kLeftEdge), SKeyTriggerEventArgs(1));
  Raise(view.SubPart(F::kLeftEdge), SDragBeginEventArgs(1));
  Raise(view.SubPart(F::kLeftEdge), SDragingEventArgs(142, 200, 122, 200, 1));
  // Dragging 20 pixels left widens the form from 200 to 220 and moves x from 140 to 120.
  EXPECT_EQ(view.Model().GetWidth(), 220);
  EXPECT_EQ(form->Model().x, 120.0f);
  EXPECT_EQ(form->Model().y, 120.0f);
  Raise(view.SubPart(F::kLeftEdge), SDragEndEventArgs(1, false));
  Update();
  // The bottom-right corner sets two flags.
  input.x = 120 + 220;
  input.y = 120 + 200;
  Raise(view.SubPart(F::kBottomEdge), SKeyTriggerEventArgs(1));
  Raise(view.SubPart(F::kBottomEdge), SDragBeginEventArgs(1));
  Raise(view.SubPart(F::kBottomEdge), SDragingEventArgs(340, 320, 300, 3000, 1));
  // The drag of -40, +2680 narrows the width from 220 to 180 and clamps the height of 2880 to
  // 2000. x stays at 120.
  EXPECT_EQ(view.Model().GetWidth(), 180);
  EXPECT_EQ(view.Model().GetHeight(), 2000);
  EXPECT_EQ(form->Model().x, 120.0f);
  Raise(view.SubPart(F::kBottomEdge), SDragEndEventArgs(1, false));

  // The icon draws a line from the press point to the pointer.
  CGUIComponent& line = view.SubPart(F::kDragLine);
  Raise(view.SubPart(F::kIcon), SDragBeginEventArgs(1));
  Raise(view.SubPart(F::kIcon), SDragingEventArgs(0, 0, 30, 40, 1));
  EXPECT_TRUE(line.Model().shown);
  // The line runs from 0, 0 to 30, 40, so its length is 50 (a 3-4-5 triangle) and its angle is
  // atan(40 / 30), about 53.13 degrees.
  EXPECT_FLOAT_EQ(line.Model().scaleX, 50.0f);
  EXPECT_NEAR(line.Model().rotationZ, 53.13f, 0.01f);
  EXPECT_EQ(form->Model().x, 120.0f);
  Raise(view.SubPart(F::kIcon), SDragingEventArgs(0, 0, 30, 0, 1));
  EXPECT_EQ(line.Model().rotationZ, 0.0f);
  Raise(view.SubPart(F::kIcon), SDragEndEventArgs(1, false));
  EXPECT_FALSE(line.Model().shown);
}

TEST_F(FormTest, RecordsDumpsAndEXText) {
  CGUIFormModel model;
  // The title carries a quote and a newline so the dump's escaping is exercised.
  model.SetTitle("say \"hi\"\nnext = 1");
  model.SetIconName("ic\\on");
  model.SetCaptionColor(1, 2, 3);
  model.SetFolded(true);
  model.SetCloseStep(1);
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(model.Save(saved));
  CGUIFormModel loaded;
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(0, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  fileimage::CFileImageMaker again;
  loaded.Save(again);
  EXPECT_EQ(again.GetBytes(), saved.GetBytes());
  // A record one byte short must fail to load.
  fileimage::CFileImageAnalyser shortReader(saved.GetData(), saved.GetSize() - 1);
  EXPECT_FALSE(CGUIFormModel().Load(0, shortReader));

  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  // The title cannot end its line early.
  EXPECT_NE(dump.find(ToSJIS("タイトル = \"say \\\"hi\\\"\\nnext = 1\"\r\n")), std::string::npos);
  // "S" names the node so the dump lines read back as its children. Reading them must give the
  // same saved bytes.
  const auto tree = partstest::ReadEXText("S\r\n" + dump);
  ASSERT_TRUE(tree);
  CGUIFormModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S"))));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), saved.GetBytes());

  // Without "サイズ": 0 by 0, clamped to the minimum at the first update.
  const auto bare = partstest::ReadEXText(ToSJIS("S\r\n*\tタイトル = \"t\"\r\n"));
  ASSERT_TRUE(bare);
  CGUIFormView& view = MakeForm();
  // With no size key the width reads 0, the close button is enabled and client colour 0 is 120.
  // Only the update then clamps the size to 50 by 24.
  ASSERT_TRUE(view.ReadEX(0, 0, common::CEXTreeReader(bare->GetNode("S")), nullptr));
  EXPECT_EQ(view.Model().GetWidth(), 0);
  EXPECT_TRUE(view.Model().IsCloseButtonEnabled());
  EXPECT_EQ(view.Model().GetClientColor(0), 120);
  Update();
  EXPECT_EQ(view.Model().GetWidth(), 50);
  EXPECT_EQ(view.Model().GetHeight(), 24);
}

}  // namespace
