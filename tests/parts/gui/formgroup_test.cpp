// The form group: depth and entries from the child list, docking by icon
// drops on the four edges, undocking, snapping to the screen edges during a
// caption drag, hidden forms leaving their columns, focus to the front, the
// model's operations and its record, dump and EX reading.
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
#include "parts/gui/form.h"
#include "parts/gui/formgroup.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/partstest.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;
using GroupForm = CGUIFormView;
using Columns = std::vector<std::vector<int32_t>>;

class FormGroupTest : public testing::Test {
protected:
  void SetUp() override {
    group = registry.GetOrCreateComponent(1);
    group->SetType(kPartsTypeFormGroup, 1);
  }
  CGUIFormGroupView& Group() { return *static_cast<CGUIFormGroupView*>(group->GetView()); }
  CGUIFormView& AddForm(int32_t number, float x = 0, float y = 0) {
    auto form = registry.GetOrCreateComponent(number);
    form->SetType(kPartsTypeForm, 1);
    form->Model().x = x;
    form->Model().y = y;
    EXPECT_TRUE(group->TreeLink().AttachChild(number));
    group->Model().AddChildNumber(number);
    return FormOf(number);
  }
  CGUIFormView& FormOf(int32_t number) {
    return *static_cast<CGUIFormView*>(registry.FindComponent(number)->GetView());
  }
  CGUIModel& ModelOf(int32_t number) { return registry.FindComponent(number)->Model(); }
  std::vector<Columns> Entries() {
    std::vector<Columns> entries;
    for (const CGUIFormGroupEntry& entry : Group().Model().Entries())
      entries.push_back(entry.columns);
    return entries;
  }
  void Update() { group->Update(16, 16, drawState, 0, 0); }
  static void Raise(CGUIComponent& part, const IEventArgs& args) { part.Subject().Notify(args); }
  // Drops the icon of `moving` on the sub-part of `target`.
  void DropIcon(int32_t moving, int32_t target, int32_t onPart, int32_t x = 0, int32_t y = 0) {
    CGUIFormView& dragged = FormOf(moving);
    dragged.SetFocus(true);
    Raise(dragged.SubPart(GroupForm::kIcon), SDragBeginEventArgs(1));
    if (onPart >= 0)
      Raise(FormOf(target).SubPart(onPart), SDroppedEventArgs(moving, x, y));
    Raise(dragged.SubPart(GroupForm::kIcon), SDraggedEventArgs(target, x, y));
    Raise(dragged.SubPart(GroupForm::kIcon), SDragEndEventArgs(1, false));
  }

  testsupport::CPartsScreen screen{1280, 720};
  partstest::CFakeInput input{screen.System()};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
  std::shared_ptr<CGUIComponent> group;
};

TEST_F(FormGroupTest, FormsGetDepthsAndEntriesInChildOrder) {
  AddForm(2);
  AddForm(3);
  auto child = registry.GetOrCreateComponent(9);
  ASSERT_TRUE(registry.FindComponent(2)->TreeLink().AttachChild(9));
  ModelOf(2).AddChildNumber(9);
  child->Model().z = 7;  // A's subtree spans 7 depth steps
  Update();
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2}}, {{3}}}));
  EXPECT_EQ(ModelOf(2).z, 1);
  EXPECT_EQ(ModelOf(3).z, 1 + 7 + 10);
  // A form that gets the focus moves to the end and in front.
  registry.FindComponent(2)->RaiseFocus();
  EXPECT_EQ(group->Model().childNumbers, (std::vector<int32_t>{3, 2}));
  Update();
  EXPECT_EQ(ModelOf(3).z, 1);
  EXPECT_EQ(ModelOf(2).z, 11);
}

TEST_F(FormGroupTest, IconDropsDockOnEdgesAndElsewhereUndock) {
  AddForm(2, 50, 60);
  AddForm(3, 400, 400).SetSizeClamped(150, 100);
  AddForm(4, 600, 10).Model().SetMinimumSize(250, 24);
  Update();
  // B on A's right edge: a column of its own after A, keeping its width.
  DropIcon(3, 2, GroupForm::kRightEdge);
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2}, {3}}, {{4}}}));
  Update();
  EXPECT_EQ(ModelOf(3).x, 250.0f);
  EXPECT_EQ(ModelOf(3).y, 60.0f);
  EXPECT_EQ(FormOf(3).Model().GetWidth(), 150);
  // C below A: A's column, as wide as C's minimum, C directly below A.
  DropIcon(4, 2, GroupForm::kBottomEdge);
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2, 4}, {3}}}));
  Update();
  EXPECT_EQ(FormOf(4).Model().GetWidth(), 250);
  EXPECT_EQ(FormOf(2).Model().GetWidth(), 250);
  EXPECT_EQ(ModelOf(4).x, 50.0f);
  EXPECT_EQ(ModelOf(4).y, 260.0f);
  EXPECT_EQ(ModelOf(3).x, 300.0f);
  // A drop on the caption of a form docks nothing; a drop on a parts that
  // is no form undocks at the drop point.
  DropIcon(3, 2, GroupForm::kCaptionBar);
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2, 4}, {3}}}));
  registry.GetOrCreateComponent(20);
  DropIcon(3, 20, -1, 700, 500);
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2, 4}}}));
  EXPECT_EQ(ModelOf(3).x, 700.0f);
  EXPECT_EQ(ModelOf(3).y, 500.0f);
  Update();
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2, 4}}, {{3}}}));
  EXPECT_EQ(ModelOf(3).x, 700.0f);
  // Hiding a docked form: the forms below it move up.
  DropIcon(3, 4, GroupForm::kBottomEdge);
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2, 4, 3}}}));
  Update();
  EXPECT_EQ(ModelOf(3).y, 460.0f);
  EXPECT_EQ(FormOf(3).Model().GetWidth(), 250);
  ModelOf(4).shown = false;
  Update();
  EXPECT_EQ(Entries(), (std::vector<Columns>{{{2, 3}}}));
  EXPECT_EQ(ModelOf(3).y, 260.0f);
}

TEST_F(FormGroupTest, CaptionDragsSnapToTheScreenEdges) {
  CGUIFormView& form = AddForm(2, 300, 100);
  Update();
  form.SetFocus(true);
  CGUIComponent& caption = form.SubPart(GroupForm::kCaptionBar);
  Raise(caption, SDragBeginEventArgs(1));
  Raise(caption, SDragingEventArgs(310, 110, 20, 110, 1));
  EXPECT_TRUE(Group().Model().IsSnappedLeft(2));
  Update();
  EXPECT_EQ(ModelOf(2).x, 0.0f);
  Raise(caption, SDragingEventArgs(310, 110, 100, 110, 1));
  EXPECT_FALSE(Group().Model().IsSnappedLeft(2));
  Update();
  EXPECT_EQ(ModelOf(2).x, 90.0f);
  // The bottom-right corner pins both edges.
  Raise(caption, SDragingEventArgs(310, 110, 1280, 720, 1));
  Update();
  EXPECT_TRUE(Group().Model().IsSnappedBottom(2));
  EXPECT_TRUE(Group().Model().IsSnappedRight(2));
  EXPECT_EQ(ModelOf(2).x, 1080.0f);
  EXPECT_EQ(ModelOf(2).y, 520.0f);
  // A drag cut short gives the entry back the flags it had at the start.
  Raise(caption, SDragEndEventArgs(1, true));
  EXPECT_FALSE(Group().Model().IsSnappedBottom(2));
  EXPECT_FALSE(Group().Model().IsSnappedRight(2));
}

TEST_F(FormGroupTest, ModelOperations) {
  CGUIFormGroupModel model;
  model.DockBelow(1, 2);  // no entry holds 1: a new one
  model.DockAbove(1, 3);
  model.DockLeft(2, 4);
  model.DockRight(1, 5);
  EXPECT_EQ(model.Entries().size(), 1u);
  EXPECT_EQ(model.Entries()[0].columns, (Columns{{4}, {3, 1, 2}, {5}}));
  EXPECT_EQ(model.GetEntryHeadNumber(2), 4);
  EXPECT_EQ(model.GetColumnHeadNumber(2), 3);
  EXPECT_EQ(model.GetColumnHeadNumber(99), 0);
  model.SetSnapOf(1, true, true, true, true);
  bool top = true, bottom = false, left = true, right = false;
  model.GetEntryFlags(0, top, bottom, left, right);
  EXPECT_FALSE(top);
  EXPECT_TRUE(bottom);
  EXPECT_FALSE(left);
  EXPECT_TRUE(right);
  model.GetEntryFlags(5, top, bottom, left, right);
  EXPECT_FALSE(bottom || right);
  // An entry index outside the list changes nothing, not even the old place.
  model.AddMember(3, 0, 2);
  EXPECT_EQ(model.GetMember(0, 1, 2), 2);
  model.AddMember(0, 9, 2);  // the column is outside: 2 leaves and goes nowhere
  EXPECT_FALSE(model.Contains(2));
  model.RemoveMember(4);
  model.RemoveMember(5);
  EXPECT_EQ(model.Entries()[0].columns, (Columns{{3, 1}}));
  EXPECT_EQ(model.GetMemberCount(0, 3), 0);
  EXPECT_EQ(model.GetMember(-1, 0, 0), 0);
}

TEST_F(FormGroupTest, EnabledEdgesFollowTheColumnAndTheSnap) {
  CGUIFormGroupModel& model = Group().Model();
  model.DockBelow(2, 3);
  model.DockRight(2, 4);
  struct SCase {
    int32_t number;
    bool top, bottom, left, right;
  } cases[] = {{2, true, true, true, true}, {3, false, true, true, true}, {4, true, true, false, true},
               {7, true, true, true, true}};
  for (const SCase& c : cases) {
    bool top = false, bottom = false, left = false, right = false;
    Group().GetEnabledEdges(c.number, top, bottom, left, right);
    EXPECT_EQ(std::vector<bool>({top, bottom, left, right}), std::vector<bool>({c.top, c.bottom, c.left, c.right}))
        << c.number;
  }
  model.SetSnapOf(2, false, true, false, true);
  bool top = false, bottom = true, left = false, right = true;
  Group().GetEnabledEdges(3, top, bottom, left, right);
  EXPECT_EQ(std::vector<bool>({top, bottom, left, right}), std::vector<bool>({true, false, true, false}));
}

TEST_F(FormGroupTest, RecordsDumpsAndEXText) {
  CGUIFormGroupModel model;
  model.DockBelow(3, 5);
  model.DockRight(3, 8);
  model.SetSnapOf(3, true, false, false, true);
  model.AddEntry();
  model.AddMemberList(1);  // an empty column
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(model.Save(saved));
  CGUIFormGroupModel loaded;
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(0, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  fileimage::CFileImageMaker again;
  loaded.Save(again);
  EXPECT_EQ(again.GetBytes(), saved.GetBytes());

  // Negative counts and short records fail.
  for (const std::vector<int32_t>& ints : {std::vector<int32_t>{-1}, std::vector<int32_t>{1}}) {
    fileimage::CFileImageMaker bad;
    for (int32_t value : ints)
      bad.WriteInt32(value);
    CGUIFormGroupModel read;
    fileimage::CFileImageAnalyser in(bad.GetData(), bad.GetSize());
    EXPECT_FALSE(read.Load(0, in));
  }
  fileimage::CFileImageMaker hugeColumn;
  hugeColumn.WriteInt32(1);
  for (int i = 0; i < 4; ++i)
    hugeColumn.WriteU8(0);
  hugeColumn.WriteInt32(0x7FFFFFFF);  // columns counted, none there
  fileimage::CFileImageAnalyser hugeReader(hugeColumn.GetData(), hugeColumn.GetSize());
  CGUIFormGroupModel fromHuge;
  EXPECT_FALSE(fromHuge.Load(0, hugeReader));

  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  EXPECT_NE(dump.find(ToSJIS("*\t*\t*\tフォーム番号 = [3, 5, ]\r\n")), std::string::npos);
  EXPECT_NE(dump.find(ToSJIS("*\t*\t画面スナップ = [1, 0, 0, 1]\r\n")), std::string::npos);
  // The empty column writes its group line only.
  EXPECT_EQ(dump.find(ToSJIS("フォーム番号 = []")), std::string::npos);
  const auto tree = partstest::ReadEXText("S\r\n" + dump);
  ASSERT_TRUE(tree);
  CGUIFormGroupModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S"))));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), saved.GetBytes());

  // Counts past the groups the text holds end at the first missing group:
  // two entries, of which the second holds its first two columns (an empty
  // one between two others keeps its place).
  const auto claiming = partstest::ReadEXText(
      ToSJIS("S\r\n*\tテーブルリスト数 = 100000\r\n*\tテーブルリスト0\r\n*\t*\t縦リスト数 = 0\r\n"
             "*\tテーブルリスト1\r\n*\t*\t縦リスト数 = 100000\r\n*\t*\t縦リスト0\r\n*\t*\t縦リスト1\r\n"
             "*\t*\t縦リスト2\r\n*\t*\t*\tフォーム番号 = [7, ]\r\n*\t*\t縦リスト4\r\n*\t*\t*\tフォーム番号 = [9, ]\r\n"
             "*\tテーブルリスト3\r\n*\t*\t縦リスト数 = 1\r\n"));
  ASSERT_TRUE(claiming);
  CGUIFormGroupModel fromClaiming;
  ASSERT_TRUE(fromClaiming.ReadEX(common::CEXTreeReader(claiming->GetNode("S"))));
  ASSERT_EQ(fromClaiming.GetEntryCount(), 2);
  EXPECT_TRUE(fromClaiming.Entries()[0].columns.empty());
  EXPECT_EQ(fromClaiming.Entries()[1].columns, (std::vector<std::vector<int32_t>>{{}, {}, {7}}));

  const auto negative = partstest::ReadEXText(ToSJIS("S\r\n*\tテーブルリスト数 = -4\r\n"));
  ASSERT_TRUE(negative);
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(negative->GetNode("S"))));
  EXPECT_EQ(read.GetEntryCount(), 0);
}

}  // namespace
