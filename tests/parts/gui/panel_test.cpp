// The panel: its setters and their change marks, the construction program a
// rebuild writes (surface, fill, the four fade bands cut to the size), the
// update's size change, the width-0 case, what its children see of its
// growth, and the record, dump and EX reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/panel.h"
#include "parts/gui/widgetfaces.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// Each test gets its own sprite context and a parts table built on it; MakePanel turns parts
// number 1 of that table into a panel and returns its view.
class PanelTest : public testing::Test {
protected:
  CGUIPanelView& MakePanel() {
    parts = registry.GetOrCreateComponent(1);
    parts->SetType(kPartsTypePanel, 1);
    // The static cast relies on the panel type set on the line above.
    return *static_cast<CGUIPanelView*>(parts->GetView());
  }
  // Each step as {kind, x, y, width, height, colour 1 alpha, colour 2 alpha}.
  static std::vector<std::vector<int32_t>> Steps(CGUIPanelView& view) {
    std::vector<std::vector<int32_t>> steps;
    // The program lives in the construction sprite on state 1 of the drawing's parts view; with no
    // such sprite the list comes back empty.
    CConstructionSprite* sprite = GetConstructionSprite(*view.Drawing().GetPartsView(), 1);
    if (sprite == nullptr)
      return steps;
    for (int32_t i = 0; i < sprite->GetStepCount(); ++i) {
      const CConstructionProcess step = sprite->GetStep(i);
      // DestRect slots 0 and 1 are read as the origin, slots 4 and 5 as the size, and index 3 of
      // each colour as its alpha.
      steps.push_back({step.Command, step.DestRect[0], step.DestRect[1], step.DestRect[4], step.DestRect[5],
                       step.Color1[3], step.Color2[3]});
    }
    return steps;
  }

  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
  std::shared_ptr<CGUIComponent> parts;
};

TEST_F(PanelTest, ANewPanelBuildsItsSurfaceAtItsFirstUpdate) {
  CGUIPanelView& view = MakePanel();
  // A new panel starts marked as changed, so its first Update rebuilds and clears the mark.
  EXPECT_TRUE(view.Model().IsChanged());
  view.Update(16, drawState, 0, 0);
  EXPECT_FALSE(view.Model().IsChanged());
  using Steps = std::vector<std::vector<int32_t>>;
  // At the default 200 x 200 the program is the surface (kind 0, no colour) and the fill (kind 6,
  // alpha 255); no band steps appear because no gradient is above zero.
  EXPECT_EQ(PanelTest::Steps(view), (Steps{{0, 0, 0, 200, 200, 0, 0}, {6, 0, 0, 200, 200, 255, 0}}));
  CConstructionSprite* sprite = GetConstructionSprite(*view.Drawing().GetPartsView(), 1);
  ASSERT_NE(sprite, nullptr);
  const CConstructionProcess fill = sprite->GetStep(1);
  // The fill takes the default colour, a light grey at full alpha.
  EXPECT_EQ(std::vector<int32_t>(fill.Color1, fill.Color1 + 4), (std::vector<int32_t>{220, 220, 220, 255}));
  // The drawing follows the owner's origin mode.
  parts->Model().originMode = 5;
  view.Update(16, drawState, 0, 0);
  // Origin mode 5 puts the drawing at minus half the size on each axis: 200 / 2 = 100.
  EXPECT_EQ(view.Drawing().Model().x, -100.0f);
  EXPECT_EQ(view.Drawing().Model().y, -100.0f);
}

TEST_F(PanelTest, BandsAreCutToTheSizeAndRunFromAndToTheAlpha) {
  CGUIPanelView& view = MakePanel();
  // Every band is set to 100, more than either side of 40 x 30, so each band is cut to the whole
  // panel.
  view.Model().SetSize(40, 30);
  view.Model().SetColor(1, 2, 3, 128);
  for (int32_t side = 0; side < 4; ++side)
    view.Model().SetGradient(side, 100);
  view.Update(16, drawState, 0, 0);
  using Steps = std::vector<std::vector<int32_t>>;
  // Bands come in side order, sides 0 and 1 as kind 25 and sides 2 and 3 as kind 26; the first of
  // each pair rises from 0 to the colour's alpha 128, the second falls from 128 to 0.
  EXPECT_EQ(PanelTest::Steps(view), (Steps{{0, 0, 0, 40, 30, 0, 0},
                                           {6, 0, 0, 40, 30, 128, 0},
                                           {25, 0, 0, 40, 30, 0, 128},
                                           {25, 0, 0, 40, 30, 128, 0},
                                           {26, 0, 0, 40, 30, 0, 128},
                                           {26, 0, 0, 40, 30, 128, 0}}));
  // Sides set to 0 add no band, and the others keep their own depth.
  view.Model().SetGradient(0, 0);
  view.Model().SetGradient(1, 10);
  view.Model().SetGradient(2, 0);
  view.Model().SetGradient(3, 5);
  view.Update(16, drawState, 0, 0);
  // Side 1 at depth 10 lies at the far end of the height, y = 30 - 10 = 20 with height 10; side 3
  // at depth 5 lies at x = 40 - 5 = 35 with width 5.
  EXPECT_EQ(PanelTest::Steps(view), (Steps{{0, 0, 0, 40, 30, 0, 0},
                                           {6, 0, 0, 40, 30, 128, 0},
                                           {25, 0, 20, 40, 10, 128, 0},
                                           {26, 35, 0, 5, 30, 128, 0}}));
}

TEST_F(PanelTest, SettersMarkChangesAndGradientsBelowOneStoreZero) {
  CGUIPanelModel model;
  model.SetChanged(false);
  // These are the defaults, so setting them again after the mark is cleared leaves it clear.
  model.SetSize(200, 200);
  model.SetColor(220, 220, 220, 255);
  model.SetGradient(0, 0);
  EXPECT_FALSE(model.IsChanged());
  // -3 differs from the stored 0: marked, and 0 is stored.
  model.SetGradient(0, -3);
  EXPECT_TRUE(model.IsChanged());
  EXPECT_EQ(model.GetGradient(0), 0);
  model.SetChanged(false);
  model.SetColor(300, -1, 0, 255);  // unclamped
  EXPECT_TRUE(model.IsChanged());
  // Out-of-range channels are stored as given, so 300 and -1 come back unchanged.
  EXPECT_EQ(model.GetColor(0), 300);
  EXPECT_EQ(model.GetColor(1), -1);
}

TEST_F(PanelTest, AResizeRebuildsInTheSameUpdateAndWidthZeroKeepsTheSurface) {
  CGUIPanelView& view = MakePanel();
  view.Update(16, drawState, 0, 0);
  // The last two arguments change the size by (10, -20), giving 200 + 10 = 210 wide and 200 - 20 =
  // 180 high; the rebuild happens in this same update, so the mark is already clear.
  view.Update(16, drawState, 10, -20);
  EXPECT_EQ(view.GetWidth(1), 210);
  EXPECT_EQ(view.GetHeight(1), 180);
  EXPECT_FALSE(view.Model().IsChanged());
  EXPECT_EQ(PanelTest::Steps(view)[0], (std::vector<int32_t>{0, 0, 0, 210, 180, 0, 0}));
  // Width 0: nothing new is made; the last program stays.
  view.Model().SetSize(0, 50);
  view.Update(16, drawState, 0, 0);
  // The mark is cleared even though nothing was rebuilt, and the surface step keeps the 210 x 180
  // size.
  EXPECT_FALSE(view.Model().IsChanged());
  EXPECT_EQ(PanelTest::Steps(view)[0], (std::vector<int32_t>{0, 0, 0, 210, 180, 0, 0}));
}

TEST_F(PanelTest, AChildAnchoredRightMovesOnceByWhatThePanelGrew) {
  CGUIPanelView& view = MakePanel();
  // Child 2 is linked both in the tree and in the panel's child numbers, and the test relies on
  // both links.
  auto child = registry.GetOrCreateComponent(2);
  ASSERT_TRUE(parts->TreeLink().AttachChild(2));
  parts->Model().AddChildNumber(2);
  child->Model().anchors[3] = true;  // kept at the right edge
  // The size the panel was made with counts as seen: nothing moves.
  parts->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(child->Model().x, 0.0f);
  // Growing from 200 to 230 wide moves the right-anchored child by the 30 pixels added.
  view.Model().SetSize(230, 200);
  parts->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(child->Model().x, 30.0f);
  // A further update with no size change moves nothing, so each growth is counted once.
  parts->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(child->Model().x, 30.0f);
  // A panel made again starts from its new size.
  parts->SetType(kPartsTypeButton, 1);
  parts->SetType(kPartsTypePanel, 1);
  // The child staying at 30 shows the retyped view counted no growth.
  parts->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(child->Model().x, 30.0f);
}

TEST_F(PanelTest, RecordsDumpsAndEXText) {
  CGUIPanelModel model;
  model.SetSize(10, 20);
  model.SetColor(1, 2, 3, 4);
  for (int32_t side = 0; side < 4; ++side)
    model.SetGradient(side, side + 5);
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(model.Save(saved));
  // Ten values, two for size, four for colour and four for gradients, fill the 40-byte record.
  ASSERT_EQ(saved.GetSize(), 40u);
  CGUIPanelModel loaded;
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(0, reader));
  // Side 3 was set to 3 + 5 = 8.
  EXPECT_EQ(loaded.GetGradient(3), 8);
  CGUIPanelModel shortLoaded;
  // At four bytes a value, 22 bytes hold the size and three colour channels (20 bytes) but not the
  // alpha, which would end at byte 24; Load fails and keeps what it read.
  fileimage::CFileImageAnalyser shortReader(saved.GetData(), 22);
  EXPECT_FALSE(shortLoaded.Load(0, shortReader));
  EXPECT_EQ(shortLoaded.GetColor(2), 3);    // read before the end
  EXPECT_EQ(shortLoaded.GetColor(3), 255);  // not reached

  std::string dump;
  ASSERT_TRUE(model.Dump("", dump));
  // Each key takes one line in Shift JIS, with its values in brackets and a CRLF ending.
  EXPECT_EQ(dump, ToSJIS("サイズ = [10, 20]\r\n色 = [1, 2, 3, 4]\r\nアルファグラデーション = [5, 6, 7, 8]\r\n"));
  // The same dump, indented by "*\t" under a node S, forms EX text; reading it and saving must
  // give the bytes of the direct Save.
  const auto tree = partstest::ReadEXText("S\r\n" + [&] {
    std::string nested;
    model.Dump("*\t", nested);
    return nested;
  }());
  ASSERT_TRUE(tree);
  CGUIPanelModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S"))));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), saved.GetBytes());
  // Without "色": transparent black.
  const auto bare = partstest::ReadEXText(ToSJIS("S\r\n*\tサイズ = [3, 4]\r\n"));
  ASSERT_TRUE(bare);
  CGUIPanelModel fromBare;
  // A missing colour key gives all four channels 0, not the 220 grey and 255 alpha of a new model.
  ASSERT_TRUE(fromBare.ReadEX(common::CEXTreeReader(bare->GetNode("S"))));
  for (int32_t channel = 0; channel < 4; ++channel)
    EXPECT_EQ(fromBare.GetColor(channel), 0);
}

}  // namespace
