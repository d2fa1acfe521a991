// The layout box: stacks with their arrangements, forced layouts, wraps,
// hidden children, margins, the rate flag over the window size, the free
// layout's offset and measure, and the record (old and current versions),
// dump and EX reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/layoutbox.h"
#include "parts/gui/panel.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/partstest.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// Size and shown flag of one panel child that MakeBox creates; children start shown unless a case
// says otherwise.
struct SLayoutChild {
  int32_t width;
  int32_t height;
  bool shown = true;
};

class LayoutBoxTest : public testing::Test {
protected:
  // A layout box (number 1) with panel children 2, 3, ... of the sizes.
  CGUILayoutBoxView& MakeBox(const std::vector<SLayoutChild>& children) {
    // The box is always number 1 and its children take 2, 3, ... in list order, which Places
    // counts on when it reads them back.
    box = registry.GetOrCreateComponent(1);
    box->SetType(kPartsTypeLayoutBox, 1);
    int32_t number = 2;
    for (const SLayoutChild& c : children) {
      auto child = registry.GetOrCreateComponent(number);
      child->SetType(kPartsTypePanel, 1);
      // The panel's size is the measure the layout stacks and wraps by.
      static_cast<CGUIPanelView*>(child->GetView())->Model().SetSize(c.width, c.height);
      child->Model().shown = c.shown;
      // A child is both attached in the tree and added to the box's child number list; the layout
      // needs both.
      EXPECT_TRUE(box->TreeLink().AttachChild(number));
      box->Model().AddChildNumber(number);
      ++number;
    }
    return *static_cast<CGUILayoutBoxView*>(box->GetView());
  }
  // Each place is x, y and the origin mode as a float, so one vector compares all three against a
  // case's expected row.
  std::vector<std::vector<float>> Places(int32_t count) {
    std::vector<std::vector<float>> places;
    for (int32_t n = 2; n < 2 + count; ++n) {
      const CGUIModel& m = registry.FindComponent(n)->Model();
      places.push_back({m.x, m.y, float(m.originMode)});
    }
    return places;
  }
  void Update() { box->Update(16, 16, drawState, 0, 0); }

  testsupport::CPartsScreen screen{1280, 720};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
  std::shared_ptr<CGUIComponent> box;
};

// With padding 5, 0, 10, 0 the first child of an unwrapped stack sits at (10, 5), and the measured
// size includes that padding: the vertical case is 10 + 100 = 110 wide and 5 + 20 + 30 = 55 high.
// With a wrap size of 40 the second child cannot fit below the first, so it starts a new column at
// x 10 + 100 = 110, making the size 190 by 35.
TEST_F(LayoutBoxTest, StacksPlaceTheirChildrenByArrangementAndWrap) {
  struct SCase {
    const char* what;
    uint8_t type;
    uint8_t arrangement;
    bool wrap;
    float wrapSize;
    std::vector<SLayoutChild> children;
    std::vector<std::vector<float>> places;  // x, y, origin mode
    int32_t width, height;
  } cases[] = {
      {"vertical", 1, 1, false, 200, {{100, 20}, {80, 30}}, {{10, 5, 1}, {10, 25, 1}}, 110, 55},
      {"vertical wrapped", 1, 1, true, 40, {{100, 20}, {80, 30}}, {{10, 5, 1}, {110, 5, 1}}, 190, 35},
      {"a hidden child takes no room and causes no wrap", 1, 1, true, 40,
       {{100, 20}, {50, 50, false}, {80, 30}}, {{10, 5, 1}, {10, 25, 1}, {110, 5, 1}}, 190, 35},
      {"horizontal, arrangement 5 places as 1", 2, 5, false, 200, {{100, 20}, {80, 30}},
       {{10, 5, 1}, {110, 5, 1}}, 190, 35},
      {"horizontal, arrangement 4 centres on the middle line", 2, 4, false, 200, {{100, 20}, {80, 30}},
       {{10, 17, 4}, {110, 17, 4}}, 190, 35},
      {"horizontal, arrangement 4 with wrap places as 1", 2, 4, true, 500, {{100, 20}, {80, 30}},
       {{10, 5, 1}, {110, 5, 1}}, 190, 35},
      {"horizontal, arrangement 9 from the right edge", 2, 9, false, 200, {{100, 20}, {80, 30}},
       {{190, 35, 9}, {90, 35, 9}}, 190, 35},
      {"horizontal, arrangement 9 wraps upward", 2, 9, true, 120, {{100, 20}, {80, 30}},
       {{110, 55, 9}, {110, 35, 9}}, 110, 55},
      {"vertical, arrangement 3 with wrap", 1, 3, true, 40, {{100, 20}, {80, 30}},
       {{190, 5, 3}, {90, 5, 3}}, 190, 35},
      {"a layout type without a layout leaves the children", 3, 1, false, 200, {{100, 20}}, {{0, 0, 1}}, 0, 0},
  };
  for (const SCase& c : cases) {
    // Clearing the registry gives each case fresh components, so numbers 1, 2, ... are free for
    // MakeBox again.
    registry.Clear();
    CGUILayoutBoxView& view = MakeBox(c.children);
    view.Model().SetLayoutType(c.type);
    view.Model().SetArrangement(c.arrangement);
    view.Model().SetWrap(c.wrap, c.wrapSize);
    view.Model().SetPadding(5, 0, 10, 0);
    Update();
    EXPECT_EQ(Places(int32_t(c.children.size())), c.places) << c.what;
    int32_t width = 0, height = 0;
    view.GetSize(width, height, 1);
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
    // Laying out must not leave the box's model marked as changed.
    EXPECT_FALSE(view.Model().IsChanged());
  }
}

TEST_F(LayoutBoxTest, MarginsAndTheOwnersOriginMode) {
  CGUILayoutBoxView& view = MakeBox({{100, 20}, {80, 30}});
  // Margins in stored order: top, bottom, left, right.
  auto first = registry.FindComponent(2);
  const int32_t margins[4] = {1, 2, 3, 4};
  std::copy(margins, margins + 4, first->Model().margins);
  // Origin mode 5 centres the 107 by 53 box on its origin; the expected top-left of (-53, -26)
  // shows each half is cut toward zero. The second child's y of 23 is the first child's top
  // margin, height and bottom margin: 1 + 20 + 2.
  box->Model().originMode = 5;
  Update();
  int32_t width = 0, height = 0;
  view.GetSize(width, height, 1);
  EXPECT_EQ(width, 107);        // 100 + 3 + 4
  EXPECT_EQ(height, 53);        // 20 + 1 + 2 + 30
  // Centred on the box's origin: (-53, -26) is the top-left corner.
  EXPECT_EQ(Places(2), (std::vector<std::vector<float>>{{-53 + 3, -26 + 1, 1}, {-53, -26 + 23, 1}}));
}

TEST_F(LayoutBoxTest, TheRateFlagTakesTheWindowWidth) {
  // Three 300-pixel-wide children stacked horizontally: two fit in 600 pixels, a third would need
  // 900.
  CGUILayoutBoxView& view = MakeBox({{300, 10}, {300, 10}, {300, 10}});
  view.Model().SetLayoutType(2);
  view.Model().SetWrapSizeIsRate(true);
  view.Model().SetWrap(true, 0.5f);
  // The 1280-wide screen times the rate 0.5 gives 640 pixels, so the third child wraps to y 10
  // below the first row.
  EXPECT_EQ(view.GetWrapSizePixels(), 640.0f);
  Update();
  EXPECT_EQ(Places(3), (std::vector<std::vector<float>>{{0, 0, 1}, {300, 0, 1}, {0, 10, 1}}));
  // SetWrap takes pixels and stores the rate.
  view.SetWrap(true, 320.0f);
  // 320 pixels over the 1280-pixel width is stored as the rate 0.25.
  EXPECT_EQ(view.Model().GetWrapSize(), 0.25f);
  // A resize along the stack moves the wrap with it.
  view.Update(16, drawState, 64, 0);
  EXPECT_EQ(view.Model().GetWrapSize(), 0.3f);
}

// No test screen is made here, so there is no window width to convert pixels against.
TEST(LayoutBoxWithoutWindow, SetWrapKeepsTheRateWhenThereIsNoWindowSize) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto box = registry.GetOrCreateComponent(1);
  box->SetType(kPartsTypeLayoutBox, 1);
  auto& view = *static_cast<CGUILayoutBoxView*>(box->GetView());
  view.Model().SetWrapSizeIsRate(true);
  view.Model().SetWrap(false, 0.5f);
  // The allow flag still turns on, but the pixel value cannot become a rate, so the old rate 0.5
  // stays and the pixel size reads 0.
  view.SetWrap(true, 300.0f);
  EXPECT_TRUE(view.Model().IsWrapAllowed());
  EXPECT_EQ(view.Model().GetWrapSize(), 0.5f);
  EXPECT_EQ(view.GetWrapSizePixels(), 0.0f);
}

TEST_F(LayoutBoxTest, TheFreeLayoutOffsetsAndMeasuresShownChildren) {
  // Both children start hidden, so the free layout measures nothing and the size is 0 by 0.
  CGUILayoutBoxView& view = MakeBox({{40, 20, false}, {30, 30, false}});
  view.Model().SetLayoutType(0);
  Update();
  int32_t width = -1, height = -1;
  view.GetSize(width, height, 1);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  // Shown: the right and bottom edges from the box's origin, with each
  // child's own origin mode.
  auto a = registry.FindComponent(2);
  auto b = registry.FindComponent(3);
  a->Model().shown = b->Model().shown = true;
  a->Model().x = 10;
  a->Model().y = 5;
  b->Model().x = 50;
  b->Model().y = 50;
  b->Model().originMode = 5;  // (-15, -15)
  box->Model().originMode = 9;
  // Child 2 reaches x 50 and y 25; child 3, offset by (-15, -15), spans 35 to 65 on both axes, so
  // the box measures 65 by 65. Origin mode 9 on the box shifts every child by the whole size,
  // giving offsets of -65 while x and y stay.
  Update();
  view.GetSize(width, height, 1);
  EXPECT_EQ(width, 65);
  EXPECT_EQ(height, 65);
  // Positions stay; each child is offset by the box's origin mode.
  EXPECT_EQ(a->Model().x, 10.0f);
  EXPECT_EQ(a->layoutOffsetX, -65.0f);
  EXPECT_EQ(b->layoutOffsetY, -65.0f);
}

TEST_F(LayoutBoxTest, HiddenBoxesLayOutOnlyForAnAlphaClipper) {
  CGUILayoutBoxView& view = MakeBox({{100, 20}, {80, 30}});
  view.Model().SetPadding(5, 0, 0, 0);
  // With the draw state hidden, the box skips its layout and child 3 keeps y 0.
  drawState.shown = 0;
  view.Update(16, drawState, 0, 0);
  EXPECT_EQ(registry.FindComponent(3)->Model().y, 0.0f);
  // Once child 3 is an alpha clipper the hidden box lays out again, and child 3 lands at 5 + 20 =
  // 25.
  registry.AlphaClippers().AddClipper(3);
  view.Update(16, drawState, 0, 0);
  EXPECT_EQ(registry.FindComponent(3)->Model().y, 25.0f);
}

TEST_F(LayoutBoxTest, TheViewReadsTheRateFlagByTheActivityVersion) {
  CGUILayoutBoxView& view = MakeBox({});
  const auto tree = partstest::ReadEXText(ToSJIS("S\r\n*\t折り返しサイズをレートとして認識する = 1\r\n"));
  ASSERT_TRUE(tree);
  struct SCase {
    int32_t partsVersion;
    int32_t activityVersion;
    bool rate;
  };
  // In these cases the flag is read exactly when the activity version is 5 or more, whatever the
  // parts version; the last case reads false after a true on the same view, so a read that skips
  // the flag also clears it.
  for (const SCase& c : {SCase{45, 4, false}, SCase{45, 5, true}, SCase{4, 5, true}, SCase{5, 3, false}}) {
    ASSERT_TRUE(
        view.ReadEX(c.partsVersion, c.activityVersion, common::CEXTreeReader(tree->GetNode("S")), PartsNumberOf()));
    EXPECT_EQ(view.Model().IsWrapSizeRate(), c.rate) << c.partsVersion << " " << c.activityVersion;
  }
}

TEST_F(LayoutBoxTest, RecordsDumpsAndEXText) {
  CGUILayoutBoxModel model;
  model.SetLayoutType(2);
  model.SetWrap(true, 12.5f);
  model.SetWrapSizeIsRate(true);
  model.SetArrangement(9);
  model.SetPadding(1, -2, 3, 4);
  fileimage::CFileImageMaker saved;
  model.Save(saved);
  // One byte each for the type, the wrap flag, the rate flag and the arrangement, four bytes for
  // the float wrap size, and four int32 paddings.
  EXPECT_EQ(saved.GetSize(), 1 + 1 + 4 + 1 + 1 + 16u);
  CGUILayoutBoxModel loaded;
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(kPartsDataVersion, reader));
  fileimage::CFileImageMaker again;
  loaded.Save(again);
  EXPECT_EQ(again.GetBytes(), saved.GetBytes());

  // Before version 39 the type and the arrangement are int32 (low byte).
  fileimage::CFileImageMaker old;
  old.WriteInt32(0x102);
  old.WriteU8(2);  // not 1: false
  old.WriteFloat(7.0f);
  // The rate flag byte: 1, so the old record reads it as true.
  old.WriteU8(1);
  old.WriteInt32(0x306);
  for (int32_t p : {1, 2, 3, 4})
    old.WriteInt32(p);
  CGUILayoutBoxModel fromOld;
  fileimage::CFileImageAnalyser oldReader(old.GetData(), old.GetSize());
  ASSERT_TRUE(fromOld.Load(38, oldReader));
  EXPECT_TRUE(oldReader.IsAtEnd());
  EXPECT_EQ(fromOld.GetLayoutType(), 2);
  EXPECT_FALSE(fromOld.IsWrapAllowed());
  EXPECT_TRUE(fromOld.IsWrapSizeRate());
  EXPECT_EQ(fromOld.GetArrangement(), 6);
  EXPECT_EQ(fromOld.GetPadding(3), 4);
  // One byte short cuts the last padding int, and Load must fail rather than read past the end.
  fileimage::CFileImageAnalyser shortReader(old.GetData(), old.GetSize() - 1);
  EXPECT_FALSE(CGUILayoutBoxModel().Load(38, shortReader));

  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  EXPECT_NE(dump.find(ToSJIS("パディング = [1, -2, 3, 4]")), std::string::npos);
  EXPECT_NE(dump.find(ToSJIS("折り返しサイズ = 12.500000")), std::string::npos);
  const auto tree = partstest::ReadEXText("S\r\n" + dump);
  ASSERT_TRUE(tree);
  CGUILayoutBoxModel read;
  // Version 5 reads the rate flag back, so the bytes saved from the text match the original
  // record.
  ASSERT_TRUE(read.ReadEX(5, common::CEXTreeReader(tree->GetNode("S"))));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), saved.GetBytes());
  // The rate flag only above version 4; a missing type is the free layout.
  CGUILayoutBoxModel early;
  ASSERT_TRUE(early.ReadEX(4, common::CEXTreeReader(tree->GetNode("S"))));
  EXPECT_FALSE(early.IsWrapSizeRate());
  // This text holds only the arrangement; the type and the wrap size default to 0.
  const auto bare = partstest::ReadEXText(ToSJIS("S\r\n*\t配置 = 5\r\n"));
  ASSERT_TRUE(bare);
  CGUILayoutBoxModel fromBare;
  ASSERT_TRUE(fromBare.ReadEX(5, common::CEXTreeReader(bare->GetNode("S"))));
  EXPECT_EQ(fromBare.GetLayoutType(), 0);
  EXPECT_EQ(fromBare.GetWrapSize(), 0.0f);
  EXPECT_EQ(fromBare.GetArrangement(), 5);
}

}  // namespace
