// The parts component: view changes by type code, event bubbling, focus and
// wheel rules, what each view code's view answers the component, origin-mode placement, EX reading and loading with the
// Created marks, and walks that survive damaged or very deep trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "base/sjis.h"
#include "parts/core/component.h"
#include "parts/core/kindtable.h"
#include "parts/core/partsnumber.h"
#include "parts/scriptlib/partskinds.h"
#include "tests/parts/core/recordingview.h"
#include "tests/parts/partstest.h"
#include "tests/support/notices.h"

namespace {

using namespace partsengine;
using partstest::CRecordingView;
using partstest::InstallRecordingView;

// Each test gets a fresh registry built with two null arguments. Make fetches the part with that
// number, or creates it.
class ComponentTest : public testing::Test {
protected:
  std::shared_ptr<CGUIComponent> Make(int32_t number) { return registry.GetOrCreateComponent(number); }
  // Attach links the child both in the tree link and in the model's list of child numbers. The
  // cycle test below sets childNumbers directly to build trees that AttachChild would not make.
  void Attach(int32_t parent, int32_t child) {
    auto p = Make(parent);
    ASSERT_TRUE(p->TreeLink().AttachChild(child));
    p->Model().AddChildNumber(child);
  }

  CPartsListTable registry{nullptr, nullptr};
};

// For the same code, SetType keeps the very same view object, which is why the pointers are
// compared rather than just the view types.
TEST_F(ComponentTest, SetTypeReplacesOrKeepsTheView) {
  auto parts = Make(1);
  // A button becomes a horizontal scrollbar; asking again changes nothing.
  parts->SetType(kPartsTypeButton, 1);
  EXPECT_EQ(parts->GetViewType(), kPartsTypeButton);
  parts->SetType(kPartsTypeHScrollbar, 1);
  CGUIView* scrollbar = parts->GetView();
  EXPECT_EQ(parts->GetViewType(), kPartsTypeHScrollbar);
  parts->SetType(kPartsTypeHScrollbar, 1);
  EXPECT_EQ(parts->GetView(), scrollbar);

  // A text sprite in state 2: a parts view stays, a widget gives way to a
  // new parts view.
  parts->SetType(kPartsTypeLowLevel, 1);
  CGUIView* partsView = parts->GetView();
  // With a low-level view in place, setting a text sprite in state 2 keeps the view, and state 1
  // reads as CG.
  parts->SetType(kPartsTypeText, 2);
  EXPECT_EQ(parts->GetView(), partsView);
  EXPECT_EQ(parts->GetSpriteType(2), kPartsTypeText);
  EXPECT_EQ(parts->GetSpriteType(1), kPartsTypeCG);
  // After a widget such as the check box, a sprite code brings back a low-level view.
  parts->SetType(kPartsTypeCheckBox, 1);
  parts->SetType(kPartsTypeText, 2);
  EXPECT_EQ(parts->GetViewType(), kPartsTypeLowLevel);
  EXPECT_EQ(parts->GetSpriteType(2), kPartsTypeText);

  // Code -1 removes the view, and IsType then answers false even when asked about -1.
  parts->SetType(-1, 1);
  EXPECT_EQ(parts->GetView(), nullptr);
  EXPECT_EQ(parts->GetSpriteType(1), -1);
  EXPECT_FALSE(parts->IsType(kPartsTypeLowLevel, 1));
  EXPECT_FALSE(parts->IsType(-1, 1));
  // Typed accessors put a view back.
  EXPECT_EQ(parts->GetTypedView(kPartsTypeSpinBox)->GetViewType(), kPartsTypeSpinBox);
  // Code 99 has no view kind here, so no view is made.
  EXPECT_EQ(parts->GetTypedView(99), nullptr);
}

// The chain is 1 ← 2 ← 3 ← 4, and each part has a recording low-level view that writes to the
// shared log. The expected log shows the bottom part's own observer first, then each ancestor's
// view from nearest to farthest. Each ancestor line names the part it was reached from.
TEST_F(ComponentTest, EventsReachOwnObserversThenEveryAncestorsView) {
  auto log = std::make_shared<std::vector<std::string>>();
  for (int32_t n : {1, 2, 3, 4})
    InstallRecordingView(*Make(n), kPartsTypeLowLevel, log);
  Attach(1, 2);
  Attach(2, 3);
  Attach(3, 4);
  struct SOwn : IEventObserver {
    std::shared_ptr<std::vector<std::string>> log;
    void OnEvent(IEventSender*, const IEventArgs& args) override {
      log->push_back("own " + std::to_string(args.GetEventType()));
    }
  } own;
  own.log = log;
  Make(4)->AddObserver(&own);
  SMouseClickEventArgs click(0, 0, 1);
  Make(4)->GetView()->OnEvent(nullptr, click);
  EXPECT_EQ(*log, (std::vector<std::string>{"own 4", "child event 4 at 3 from 4", "child event 4 at 2 from 3",
                                            "child event 4 at 1 from 2"}));
}

TEST_F(ComponentTest, WheelAcceptanceByKindFocusOwnerAndFlag) {
  struct SCase {
    int32_t type;
    bool focused;
    bool wheelFlag;
    bool accepts;
  };
  // From the table: list box, multi-line text box and form take the wheel without focus. Combo
  // box, vertical scrollbar and spin box take it only when focused. A focused button never takes
  // it, and a low-level part takes it only when its model's wheel flag is set.
  const SCase cases[] = {
      {kPartsTypeListBox, false, false, true},     {kPartsTypeMultiTextBox, false, false, true},
      {kPartsTypeForm, false, false, true},        {kPartsTypeComboBox, false, false, false},
      {kPartsTypeComboBox, true, false, true},     {kPartsTypeVScrollbar, true, false, true},
      {kPartsTypeSpinBox, true, false, true},      {kPartsTypeButton, true, false, false},
      {kPartsTypeLowLevel, false, false, false},   {kPartsTypeLowLevel, false, true, true},
  };
  for (const SCase& c : cases) {
    // Make(1) returns the same part on every pass, and each installed recording view replaces the
    // previous one.
    auto parts = Make(1);
    CRecordingView* view = InstallRecordingView(*parts, c.type);
    view->focused = c.focused;
    parts->Model().wheelEnabled = c.wheelFlag;
    EXPECT_EQ(parts->AcceptsWheel(), c.accepts) << c.type << " focused " << c.focused;
  }
  // A sub-part of a list box takes the wheel through its owner.
  auto owner = Make(2);
  InstallRecordingView(*owner, kPartsTypeListBox);
  // This sub-part is built with an owner pointer and has no view of its own; it still answers
  // true, through the list-box owner.
  auto sub = std::make_shared<CGUIComponent>(1, &registry, nullptr, owner.get());
  EXPECT_TRUE(sub->AcceptsWheel());
}

// What the node asks the view of each view code, as the real views answer
// it: the wheel without focus, following linked parts, handing a size change
// to the children, and counting as created once loaded or read from EX.
TEST_F(ComponentTest, EachViewCodesViewAnswersTheNodesQuestions) {
  struct SCase {
    int32_t type;
    bool wheel;
    bool scrollsLinked;
    bool showsLinked;
    bool passesSizeChange;
    bool resizesChildren;
    bool createdWhenLoaded;
  };
  const SCase cases[] = {
      {kPartsTypeButton, false, false, true, false, false, true},
      {kPartsTypeCheckBox, false, false, false, false, false, true},  // unchecked
      {kPartsTypeVScrollbar, false, true, true, false, false, false},
      {kPartsTypeHScrollbar, false, true, true, false, false, false},
      {kPartsTypeTextBox, false, false, true, false, false, false},
      {kPartsTypeListBox, true, false, true, false, false, false},
      {kPartsTypeComboBox, false, false, true, false, false, false},
      {kPartsTypeMultiTextBox, true, false, true, false, false, false},
      {kPartsTypeLayoutBox, false, false, true, false, false, true},  // layout type 1
      {kPartsTypeRadioButtonBox, false, false, true, false, false, true},
      {kPartsTypeMessageWindow, false, false, true, false, false, false},
      {kPartsTypeSpinBox, false, false, true, false, false, true},
      {kPartsTypePanel, false, false, true, false, true, true},
      {kPartsTypeForm, true, false, true, false, true, true},
      {kPartsTypeFormGroup, false, false, true, false, false, true},
      {kPartsTypeUserComponent, false, false, true, false, false, true},
      {kPartsTypeLowLevel, false, false, true, false, false, false},
  };
  for (const SCase& c : cases) {
    // Numbering by 100 + type gives every case its own part, so no earlier view is kept.
    auto parts = Make(100 + c.type);
    parts->SetType(c.type, 1);
    CGUIView* view = parts->GetView();
    ASSERT_NE(view, nullptr) << c.type;
    ASSERT_EQ(view->GetViewType(), c.type);
    EXPECT_EQ(view->TakesWheel(), c.wheel) << c.type;
    EXPECT_EQ(view->ScrollsLinkedParts(), c.scrollsLinked) << c.type;
    EXPECT_EQ(view->ShowsLinkedParts(), c.showsLinked) << c.type;
    EXPECT_EQ(view->PassesSizeChangeThrough(), c.passesSizeChange) << c.type;
    // Both sizes start at 7. Only the views that take the child size change (panel and form)
    // overwrite the width, with 0.
    int32_t width = 7, height = 7;
    EXPECT_EQ(view->TakeChildSizeChange(width, height), c.resizesChildren) << c.type;
    EXPECT_EQ(width, c.resizesChildren ? 0 : 7) << c.type << ": the size stored when the view was made";
    EXPECT_EQ(view->IsCreatedWhenLoaded(), c.createdWhenLoaded) << c.type;
  }
}

// Modes 1–9 form a 3 × 3 grid. The horizontal shift is 0, -5 or -10 by (mode - 1) % 3, and the
// vertical shift is 0, -3 or -7 by (mode - 1) / 3. For example, mode 5 gives (-5, -3), since 7 / 2
// truncates to 3. Mode 0 matches mode 1.
TEST_F(ComponentTest, OriginModesPlaceTheRectangle) {
  // A 10 x 7 rectangle: halves truncate toward zero.
  const float expected[10][2] = {{0, 0},  {0, 0},   {-5, 0},  {-10, 0},  {0, -3},
                                 {-5, -3}, {-10, -3}, {0, -7}, {-5, -7}, {-10, -7}};
  for (int32_t mode = 0; mode <= 9; ++mode) {
    // Starting both at 1 shows that the call assigns the position rather than adding to it: mode 0
    // ends at (0, 0), not (1, 1).
    float left = 1, top = 1;
    CGUIComponent::PlaceByOriginMode(mode, 10, 7, left, top);
    EXPECT_EQ(left, expected[mode][0]) << mode;
    EXPECT_EQ(top, expected[mode][1]) << mode;
  }
}

TEST_F(ComponentTest, ClipRectIsSetOnlyWhenItChanges) {
  auto parts = Make(1);
  parts->SetClipRect(0, 0, 0, 0);  // the stored rectangle: clipping stays off
  EXPECT_FALSE(parts->Model().clipEnabled);
  // A rectangle that differs from the stored one is stored and turns clipping on.
  parts->SetClipRect(1, 2, 3, 4);
  EXPECT_TRUE(parts->Model().clipEnabled);
  EXPECT_EQ(parts->Model().clipArea, common::CRect(1, 2, 3, 4));
}

// ReadEX of a parts whose only keys are its type.
bool ReadType(CGUIComponent& parts, int32_t activityVersion, const std::string& typeLine) {
  // The text is converted to SJIS before it is parsed. If parsing yields no reader, a null node is
  // handed to ReadEX. Every name lookup in the callback answers 0.
  const auto reader = partstest::ReadEXText(partstest::ToSJIS("P\r\n*\t種類別情報\r\n*\t*\tパーツタイプ = " + typeLine + "\r\n"));
  EXPECT_TRUE(reader.IsNotNull());
  return parts.ReadEX(4, activityVersion, common::CEXTreeReader(reader ? reader->GetNode("P") : nullptr),
                      [](const std::string&) { return 0; });
}

TEST_F(ComponentTest, ReadEXByTypeNameAndByOldNumber) {
  auto parts = Make(1);
  // An empty quoted type name matches no type, so ReadEX fails.
  ASSERT_TRUE(ReadType(*parts, 4, "\"" + std::string() + "\"") == false);  // no such name
  std::string buttonName;
  // Type names are held in SJIS, so the button's name is converted to UTF-8 before it goes into
  // the text.
  common::SJISToUTF8(buttonName, GetPartsTypeName(kPartsTypeButton));
  ASSERT_TRUE(ReadType(*parts, 4, "\"" + buttonName + "\""));
  EXPECT_EQ(parts->GetViewType(), kPartsTypeButton);
  EXPECT_TRUE(parts->GetView()->Subject().IsCreatedSent());
  // Version 3 numbering: 10 is today's 16, 12 would be 18 and fails.
  ASSERT_TRUE(ReadType(*parts, 3, "10"));
  EXPECT_EQ(parts->GetViewType(), kPartsTypeLowLevel);
  EXPECT_FALSE(ReadType(*parts, 3, "12"));
  // Under version 3 numbering, 5 reads as a list box. Reading from EX also marks the view as
  // having sent Created.
  ASSERT_TRUE(ReadType(*parts, 3, "5"));
  EXPECT_EQ(parts->GetViewType(), kPartsTypeListBox);
  EXPECT_TRUE(parts->GetView()->Subject().IsCreatedSent());
}

TEST_F(ComponentTest, ALoadedButtonHasSentCreatedAMadeOneHasNot) {
  auto source = Make(1);
  source->SetType(kPartsTypeButton, 1);
  fileimage::CFileImageMaker writer;
  // The part is saved, then loaded into part 2. The reader must end exactly at the block's end.
  ASSERT_TRUE(source->Save(writer));
  auto loaded = Make(2);
  fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(loaded->GetViewType(), kPartsTypeButton);
  EXPECT_TRUE(loaded->GetView()->Subject().IsCreatedSent());
  EXPECT_FALSE(source->GetView()->Subject().IsCreatedSent());
  // A view type outside 0-16 refuses the block.
  fileimage::CFileImageMaker bad;
  // The model's bytes are followed directly by 17 as the view type.
  source->Model().Save(bad);
  bad.WriteInt32(17);
  fileimage::CFileImageAnalyser badReader(bad.GetData(), bad.GetSize());
  EXPECT_FALSE(Make(3)->Load(kPartsDataVersion, badReader));
}

// A kind folder may hand in a kind of a code the engine's own kinds do not
// take: the node makes, saves, loads and names it from its row alone.
TEST_F(ComponentTest, AKindOfANewCodeLivesFromItsRowAlone) {
  constexpr int32_t kNewWidget = 40;
  constexpr int32_t kNewSprite = 41;
  // The test works on a copy of the current kind table, which SetPartsKinds then installs.
  CPartsKindTable table = PartsKinds();
  const SViewKindRow views[] = {
      {kNewWidget, "試験ボックス",
       [](int32_t type, SSpriteContext*, CPartsListTable*, CGUIComponent& component) -> CGUIView* {
         return new CRecordingView(type, component);
       }},
      {-1, "負", nullptr},
      {kMaxPartsTypeCode + 1, "大", nullptr},
  };
  // (The new sprite kind borrows the numeral's maker: its sprite reports
  // the numeral's type, which shows the new row made it.)
  const SSpriteKindRow sprites[] = {{kNewSprite, "試験パーツ", table.FindSprite(kPartsTypeNumeral)}};
  table.AddViews(views);
  table.AddSprites(sprites);
  SetPartsKinds(table);
  // The destructor calls StartPartsKinds, so the engine's own kinds come back even when an
  // assertion ends the test early.
  struct SRestore {
    ~SRestore() { StartPartsKinds(); }
  } restore;

  // Count is 42, so only codes up to 41 were added; the rows for -1 and kMaxPartsTypeCode + 1
  // added no code.
  EXPECT_EQ(PartsKinds().Count(), kNewSprite + 1);
  EXPECT_EQ(MakePartsTypeNameList().size(), size_t(kNewSprite + 1));
  EXPECT_EQ(FindPartsTypeCode(SJIS("試験ボックス")), kNewWidget);
  // The "-1" row's name is not found, and a name that is not found answers Count(), which is 42
  // here.
  EXPECT_EQ(FindPartsTypeCode(SJIS("負")), kNewSprite + 1);
  EXPECT_EQ(GetPartsTypeName(kNewSprite), SJIS("試験パーツ"));
  EXPECT_TRUE(IsViewType(kNewWidget) && IsWidgetType(kNewWidget) && !IsSpriteType(kNewWidget));
  EXPECT_TRUE(IsSpriteType(kNewSprite) && !IsViewType(kNewSprite));
  EXPECT_FALSE(IsViewType(kNewWidget + 1));

  auto source = Make(1);
  source->SetType(kNewWidget, 1);
  EXPECT_EQ(source->GetViewType(), kNewWidget);
  EXPECT_TRUE(source->IsType(kNewWidget, 1));
  fileimage::CFileImageMaker writer;
  ASSERT_TRUE(source->Save(writer));
  auto loaded = Make(2);
  fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  EXPECT_EQ(loaded->GetViewType(), kNewWidget);

  // The new sprite kind goes in a low-level parts' state like any other.
  auto sprite = Make(3);
  // Setting the new sprite kind on a part without a view gives it a low-level view. The sprite
  // reports the numeral type of the borrowed maker.
  sprite->SetType(kNewSprite, 2);
  EXPECT_EQ(sprite->GetViewType(), kPartsTypeLowLevel);
  EXPECT_EQ(sprite->GetSpriteType(2), kPartsTypeNumeral);
}

TEST_F(ComponentTest, ParentCyclesFromDamagedDataHangNothing) {
  // 1 -> 2 -> 3 -> 1 through parent numbers, and child lists that lead back.
  for (int32_t n : {1, 2, 3})
    Make(n);
  // Parent numbers form the loop 1 → 3 → 2 → 1, and the child lists lead 1 → 2 → 3 → 1. Only part
  // 1 is given a z value (5).
  registry.FindComponent(1)->Model().parentNumber = 3;
  registry.FindComponent(2)->Model().parentNumber = 1;
  registry.FindComponent(3)->Model().parentNumber = 2;
  registry.FindComponent(1)->Model().z = 5;
  registry.FindComponent(1)->Model().childNumbers = {2};
  registry.FindComponent(2)->Model().childNumbers = {3};
  registry.FindComponent(3)->Model().childNumbers = {1};
  auto parts = registry.FindComponent(2);
  // Starting from part 2, the z values add up to 5, the only z set, as each part in the loop is
  // counted once.
  EXPECT_EQ(parts->GetAbsoluteZ(), 5);
  EXPECT_EQ(parts->GetLayerRoot(), nullptr);
  std::vector<SFlatTransformEntry> chain;
  parts->CollectTransformChain(chain);
  // The chain holds one entry for each of the three parts.
  EXPECT_EQ(chain.size(), 3u);
  SChangedEventArgs changed;
  parts->OnEvent(nullptr, changed);
  testsupport::CNoticeCapture notices;
  std::vector<int32_t> numbers;
  parts->CollectNumbers(numbers);
  EXPECT_LE(numbers.size(), 3u);
  // Update returns, and it emits at least one notice, which the capture collects.
  parts->Update(16, 16, SPartsDrawState(), 0, 0);
  EXPECT_FALSE(notices.Lines().empty());
}

TEST_F(ComponentTest, AChainOfAHundredThousandPartsIsWalked) {
  constexpr int32_t kDepth = 100000;
  // Each part has z = 1, a parent n - 1 and a single child n + 1, so the depth is 100000 levels.
  for (int32_t n = 1; n <= kDepth; ++n) {
    auto parts = Make(n);
    parts->Model().z = 1;
    if (n > 1)
      parts->Model().parentNumber = n - 1;
    if (n < kDepth)
      parts->Model().childNumbers = {n + 1};
  }
  auto top = registry.FindComponent(1);
  auto bottom = registry.FindComponent(kDepth);
  InstallRecordingView(*bottom, kPartsTypeLowLevel);
  // The bottom part's absolute z is the sum of the z values along the chain: 100000 × 1.
  EXPECT_EQ(bottom->GetAbsoluteZ(), kDepth);
  EXPECT_EQ(top->GetMaxAbsoluteZ(), kDepth);
  std::vector<int32_t> numbers;
  top->CollectNumbers(numbers);
  // The collection from the top lists only its descendants, 99999 parts, and the sort keys do the
  // same. The last key, for the bottom part, carries z 100000.
  EXPECT_EQ(numbers.size(), size_t(kDepth - 1));
  std::vector<SSortKey*> keys;
  top->CollectSortKeys(keys);
  ASSERT_EQ(keys.size(), size_t(kDepth - 1));
  EXPECT_EQ(keys.back()->absoluteZ, kDepth);
  top->Update(16, 16, SPartsDrawState(), 0, 0);
  EXPECT_EQ(static_cast<CRecordingView*>(bottom->GetView())->updates, 1);
  SChangedEventArgs changed;
  // The Changed event from the bottom part is passed up through all 99999 ancestors.
  bottom->OnEvent(nullptr, changed);
}

}  // namespace
