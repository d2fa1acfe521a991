// The scroll bar: position and rate over the range, the bar's length, the
// four sub-parts as built and placed, Scroll once per change, drags and
// track presses by injected key events at known mouse points, the arrow
// buttons' steps, links to other parts' sizes, and the record (versions 36
// and 37 and the current one), dump and EX reading.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/button.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/widgetfaces.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/partstest.h"
#include "tests/support/partsscreen.h"
#include "tests/support/widgetrecordwriter.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// The Scroll events the script hears, as (position, range).
class CScrollLog final : public IEventObserver {
public:
  // Records each Scroll as {position, largest} in the order heard and counts Created. The
  // static_cast is valid only because the event type was checked first. Any other event type is
  // ignored.
  void OnEvent(IEventSender*, const IEventArgs& args) override {
    if (args.GetEventType() == kEventScroll) {
      const auto& scroll = static_cast<const SScrollEventArgs&>(args);
      scrolls.push_back({scroll.position, scroll.largest});
    } else if (args.GetEventType() == kEventCreated) {
      ++created;
    }
  }
  // Swaps the list out, so each call returns only the events since the previous Take and leaves
  // the log empty. This lets each test compare the exact sequence produced by one step.
  std::vector<std::vector<int32_t>> Take() {
    std::vector<std::vector<int32_t>> taken;
    taken.swap(scrolls);
    return taken;
  }
  // A vector of vectors so that tests can compare against brace lists such as {{5, 99}}.
  std::vector<std::vector<int32_t>> scrolls;
  // Take does not reset this count, so checks of it add up over the whole test.
  int created = 0;
};

// Members are built in declaration order. The screen exists before the fake input that takes its
// system, and the context exists before the registry that holds its address.
class ScrollbarTest : public testing::Test {
protected:
  // GetOrCreateComponent returns the existing part for a number already in use. Tests that need
  // separate bars therefore pass distinct numbers.
  std::shared_ptr<CGUIComponent> MakeBar(int32_t number = 1, int32_t type = kPartsTypeVScrollbar) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(type, 1);
    return parts;
  }
  // Unchecked cast: it holds only for parts whose type was set to a vertical or horizontal scroll
  // bar, as MakeBar does.
  static CGUIScrollbarView& ViewOf(CGUIComponent& parts) {
    return *static_cast<CGUIScrollbarView*>(parts.GetView());
  }
  // Scroll and Created events, and the placing of the sub-parts, show up only after this call, so
  // tests call it before checking them.
  void Update(CGUIComponent& parts) { parts.Update(16, 16, drawState, 0, 0); }
  // The EXPECT records a wrong view type as a failure, but the cast still runs afterwards.
  static CGUIButtonView& ButtonOf(CGUIComponent& part) {
    EXPECT_EQ(part.GetViewType(), kPartsTypeButton);
    return *static_cast<CGUIButtonView*>(part.GetView());
  }
  // Notifying this subject injects an input event into the part as if it came from the engine's
  // input.
  static CEventSubject& InputOf(CGUIComponent& part) {
    return part.GetPartsView()->GetController()->Subject();
  }

  testsupport::CPartsScreen screen{640, 480};
  partstest::CFakeInput input{screen.System()};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
};

// Each position case sets total, then display, then position. The check is that the stored
// position is clamped to the range and that the rate is position over range.
TEST_F(ScrollbarTest, PositionAndRateOverTheRange) {
  struct SPosCase {
    int32_t total, display, set, position;
    float rate;
  } positions[] = {
      {100, 1, 150, 99, 1.0f}, {100, 1, -5, 0, 0.0f}, {100, 1, 33, 33, 33.0f / 99.0f},
      {10, 10, 3, 0, 1.0f},    {10, 20, 0, 0, 1.0f},
  };
  // With total 100 and display 1 the range is 99, so 150 clamps to 99, -5 to 0, and 33 gives a
  // rate of 33/99. With display 10 or 20 against total 10 the range is 0: the position stays 0 and
  // the rate reads 1.
  for (const SPosCase& c : positions) {
    CGUIScrollbarModel model;
    model.SetTotal(c.total);
    model.SetDisplay(c.display);
    model.SetScrollPos(c.set);
    EXPECT_EQ(model.GetScrollPos(), c.position) << c.total << "/" << c.display << " " << c.set;
    EXPECT_EQ(model.GetScrollRate(), c.rate) << c.total << "/" << c.display << " " << c.set;
  }
  struct SRateCase {
    int32_t total;
    float set;
    int32_t position;
    float rate;
  } rates[] = {
      {4, 0.5f, 1, 0.5f}, {4, 2.0f, 3, 1.0f}, {4, -1.0f, 0, 0.0f}, {4, NAN, 3, 1.0f}, {1, 0.7f, 0, 0.7f},
  };
  // Total 4 gives a range of 3 here. Rate 0.5 gives position 1 (1.5 cut down) and keeps 0.5
  // instead of 1/3. Rate 2 clamps to 1 and position 3. NaN reads as 1. -1 clamps to 0. With total
  // 1 the range is 0, so position 0, yet the set rate 0.7 is kept.
  for (const SRateCase& c : rates) {
    CGUIScrollbarModel model;
    model.SetTotal(c.total);
    model.SetScrollRate(c.set);
    EXPECT_EQ(model.GetScrollPos(), c.position) << c.set;
    EXPECT_EQ(model.GetScrollRate(), c.rate) << c.set;
  }
  // Amounts at the ends of int32 give a saturated range, not an overflow.
  CGUIScrollbarModel wide;
  wide.SetTotal(INT32_MAX);
  wide.SetDisplay(-5);
  // INT32_MAX minus -5 would not fit in int32, so the range is held at INT32_MAX.
  EXPECT_EQ(wide.GetRange(), INT32_MAX);
  wide.SetScrollRate(1.0f);
  // float cannot hold INT32_MAX exactly and rounds it up to 2^31. The position must still come out
  // at INT32_MAX, not past it.
  EXPECT_EQ(wide.GetScrollPos(), INT32_MAX);
}

// Created is raised once, at the first update, and without a Scroll. Later, Scroll is raised only
// when the position differs from the one last reported.
TEST_F(ScrollbarTest, OneScrollPerChangeAtTheNextUpdate) {
  auto parts = MakeBar();
  CGUIScrollbarView& view = ViewOf(*parts);
  CScrollLog log;
  parts->AddObserver(&log);
  Update(*parts);
  EXPECT_EQ(log.created, 1);
  EXPECT_TRUE(log.Take().empty());
  view.Model().SetScrollPos(5);
  // Two sets to the same value and two updates must give a single Scroll. The 99 is this fresh
  // bar's range.
  view.Model().SetScrollPos(5);
  Update(*parts);
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::vector<int32_t>>{{5, 99}}));
  view.Model().SetScrollPos(7);
  // Going to 7 and back to 5 before an update leaves nothing to report, because the comparison is
  // with the last reported value and not with the steps in between.
  view.Model().SetScrollPos(5);
  Update(*parts);
  EXPECT_TRUE(log.Take().empty());
  // The total re-clamps the position.
  view.SetTotal(4);
  Update(*parts);
  // With total 4 the range is 3, so position 5 clamps to 3, and both reported numbers are 3.
  EXPECT_EQ(log.Take(), (std::vector<std::vector<int32_t>>{{3, 3}}));
  EXPECT_EQ(log.created, 1);
  // The registry keeps the part alive after log goes out of scope, so the observer must be removed
  // here or the part would keep a dangling pointer.
  parts->RemoveObserver(&log);
}

// Without a base CG name, every derived name is empty, including an explicit bar name.
TEST_F(ScrollbarTest, DerivedNamesNeedABaseName) {
  auto parts = MakeBar();
  CGUIScrollbarModel& model = ViewOf(*parts).Model();
  model.SetBarCGName("over");
  EXPECT_EQ(model.GetBarCGNameDerived(), "");
  EXPECT_EQ(model.GetPrevButtonCGName(), "");
  model.SetCGName("N");
  // Once a base is set, an explicit bar name wins over the derived one.
  EXPECT_EQ(model.GetBarCGNameDerived(), "over");
  model.SetBarCGName("");
  // Appending the same suffix to both sides shows that the derived bar name is the base followed
  // by "／バー".
  EXPECT_EQ(model.GetBarCGNameDerived() + ToSJIS("／通常"), "N" + ToSJIS("／バー／通常"));
  EXPECT_EQ(model.GetPrevButtonCGName(), "N" + ToSJIS("／上ボタン"));
  EXPECT_EQ(model.GetNextButtonCGName(), "N" + ToSJIS("／下ボタン"));
  EXPECT_EQ(ViewOf(*parts).GetBackgroundCGName(), "N" + ToSJIS("／背景"));
  model.SetFlatName("F");
  model.SetNextFlatName("nf");
  // An explicit next-button flat name wins, while the previous button still derives its name from
  // the flat base.
  EXPECT_EQ(model.GetNextButtonFlatName(), "nf");
  EXPECT_EQ(model.GetPrevButtonFlatName(), "F" + ToSJIS("／上ボタン"));
  // Horizontal bars name their buttons left and right; the buttons take the
  // derived names.
  auto horizontal = MakeBar(2, kPartsTypeHScrollbar);
  CGUIScrollbarView& h = ViewOf(*horizontal);
  EXPECT_EQ(horizontal->GetViewType(), kPartsTypeHScrollbar);
  EXPECT_FALSE(h.IsVertical());
  h.Model().SetCGName("H");
  Update(*horizontal);
  EXPECT_EQ(ButtonOf(h.PrevButton()).Model().GetCGName(), "H" + ToSJIS("／左ボタン"));
  EXPECT_EQ(ButtonOf(h.NextButton()).Model().GetCGName(), "H" + ToSJIS("／右ボタン"));
  int32_t w = 0, hh = 0;
  // The horizontal bar reports its length as width: 256 by 24.
  h.GetSize(w, hh, 2);
  EXPECT_EQ(std::vector<int32_t>({w, hh}), std::vector<int32_t>({256, 24}));
}

// The track is the length minus the two 24-pixel buttons. At length 256 it is 208 pixels. The bar
// is track × display / total, but at least 16, and 0 when the range is 0. Proportional: 208 ×
// 10/100 = 20.8, cut to 20. With display 1 the result is 2.08, raised to 16.
TEST_F(ScrollbarTest, TheBarsLengthAndTheSubPartsAsBuilt) {
  struct SLengthCase {
    const char* what;
    int32_t length, total, display, bar;
  } cases[] = {
      {"proportional", 256, 100, 10, 20},
      {"at least 16", 256, 100, 1, 16},
      {"range 0", 256, 10, 10, 0},
      {"no total, negative display", 256, 0, -40, 0},
      {"track below 0", 40, 100, 10, 16},
  };
  // Each case gets a fresh bar number so that no state carries over from the previous case.
  int32_t number = 1;
  for (const SLengthCase& c : cases) {
    auto parts = MakeBar(number++);
    CGUIScrollbarView& view = ViewOf(*parts);
    view.Model().SetLength(c.length);
    view.SetTotal(c.total);
    view.SetDisplay(c.display);
    // Rate 1 puts the bar at the far end of the track, which the placement checks below rely on.
    view.Model().SetScrollRate(1.0f);
    Update(*parts);
    EXPECT_EQ(view.GetBarLength(), c.bar) << c.what;
    const bool range = view.Model().GetRange() != 0;
    // A bar length of 0 (no range) hides the bar.
    EXPECT_EQ(view.Bar().Model().shown, c.bar > 0) << c.what;
    // Both buttons shown, enabled exactly when there is a range, 24 x 24.
    for (CGUIComponent* button : {&view.PrevButton(), &view.NextButton()}) {
      EXPECT_TRUE(button->Model().shown) << c.what;
      EXPECT_EQ(ButtonOf(*button).Model().IsEnabled(), range) << c.what;
      EXPECT_EQ(ButtonOf(*button).Model().GetWidth(), 24) << c.what;
      EXPECT_EQ(ButtonOf(*button).Model().GetHeight(), 24) << c.what;
    }
    // The track: a blend-filled surface of 24 x track, none for no track.
    CGUIPartsView& background = *view.Background().GetPartsView();
    const std::vector<CConstructionProcess> steps =
        GetConstructionSprite(background, 1)->GetSteps().Steps();
    // For the case "track below 0" this is 40 − 48 = −8. No track surface is built, yet the bar is
    // still 16 because there is a range.
    const int32_t track = c.length - 48;
    if (track > 0) {
      // A positive track yields two construction steps. The first step's DestRect entries 4 and 5
      // hold 24 and the track length.
      ASSERT_EQ(steps.size(), 2u) << c.what;
      EXPECT_EQ(steps[0].DestRect[4], 24);
      EXPECT_EQ(steps[0].DestRect[5], track);
    } else {
      EXPECT_TRUE(steps.empty()) << c.what;
    }
    EXPECT_TRUE(view.Background().Model().clickAllowed);
    // Placed along the axis: the bar at the end of the track when the rate
    // is 1, never before it.
    EXPECT_EQ(view.PrevButton().Model().y, 0.0f);
    // The next button sits at the end: y = length − 24, e.g. 232 for length 256.
    EXPECT_EQ(view.NextButton().Model().y, float(c.length - 24)) << c.what;
    EXPECT_EQ(view.Background().Model().y, 24.0f);
    if (c.bar > 0)
      EXPECT_EQ(view.Bar().Model().y, float(24 + std::max(track - c.bar, 0))) << c.what;
  }
}

// A previous size of 0 hides that button, but the button keeps the 30 it had. The track then
// starts at y 0.
TEST_F(ScrollbarTest, APreviousSizeOf0HidesThatButtonAndKeepsItsSize) {
  auto parts = MakeBar();
  CGUIScrollbarView& view = ViewOf(*parts);
  view.Model().SetPrevSize(30);
  Update(*parts);
  EXPECT_EQ(ButtonOf(view.PrevButton()).Model().GetHeight(), 30);
  view.Model().SetPrevSize(0);
  Update(*parts);
  EXPECT_FALSE(view.PrevButton().Model().shown);
  EXPECT_TRUE(view.NextButton().Model().shown);
  EXPECT_EQ(ButtonOf(view.PrevButton()).Model().GetHeight(), 30);
  EXPECT_EQ(view.Background().Model().y, 0.0f);
}

// With display 10 the range is 90. The bar is 208 × 10/100, cut to 20, and the free track is 208 −
// 20 = 188 pixels.
TEST_F(ScrollbarTest, DragsAndTrackPressesFollowTheMouse) {
  auto parts = MakeBar();
  CGUIScrollbarView& view = ViewOf(*parts);
  view.SetDisplay(10);  // range 90, bar 20, free track 188
  Update(*parts);
  Update(*parts);
  ASSERT_EQ(view.GetBarLength(), 20);
  CScrollLog log;
  parts->AddObserver(&log);
  // Mouse positions are absolute screen y, so they are taken from the track's screen top.
  const int32_t top = int32_t(view.Background().GetScreenY());

  // A press on the track puts the bar's middle under the mouse.
  input.y = top + 10 + 94;
  // The bar's middle goes under the mouse, so its top lands 94 into the track: 94/188 = 0.5, and
  // 0.5 × 90 = 45.
  InputOf(view.Background()).Notify(SKeyTriggerEventArgs(1));
  EXPECT_EQ(view.Model().GetScrollRate(), 0.5f);
  EXPECT_EQ(view.Model().GetScrollPos(), 45);
  EXPECT_TRUE(view.IsDragging());
  EXPECT_TRUE(view.Bar().Model().stateHold);
  // The press starts a drag: the bar is held in its current state, which here reads 3.
  EXPECT_EQ(view.Bar().GetPartsView()->GetLLParts()->GetCurrentState(), 3);
  // Held and moved: the rate follows from where the drag began.
  input.y += 47;
  InputOf(view.Background()).Notify(SKeyDownEventArgs(1));
  // Moving 47 more pixels adds 47/188 = 0.25 to the rate from where the drag began, giving 0.75.
  // The position is 67.5, cut to 67.
  EXPECT_EQ(view.Model().GetScrollRate(), 0.75f);
  EXPECT_EQ(view.Model().GetScrollPos(), 67);
  // Another key moves nothing.
  input.y += 100;
  // Only key 1 drives the drag, so this key-down moves nothing even though the mouse has moved.
  InputOf(view.Bar()).Notify(SKeyDownEventArgs(2));
  EXPECT_EQ(view.Model().GetScrollPos(), 67);
  InputOf(view.Bar()).Notify(SKeyDownEventArgs(1));
  // 0.75 + 147/188 goes past 1 and clamps, so the position is the full range, 90.
  EXPECT_EQ(view.Model().GetScrollRate(), 1.0f);
  EXPECT_EQ(view.Model().GetScrollPos(), 90);
  InputOf(view.Bar()).Notify(SKeyUpEventArgs(1));
  EXPECT_FALSE(view.IsDragging());
  EXPECT_FALSE(view.Bar().Model().stateHold);
  // Not dragging: a held button over the bar moves nothing.
  input.y = top;
  InputOf(view.Bar()).Notify(SKeyDownEventArgs(1));
  EXPECT_EQ(view.Model().GetScrollPos(), 90);
  Update(*parts);
  // All the drag steps since the last update collapse into one Scroll with the final value. The
  // largest value is the range, 90.
  EXPECT_EQ(log.Take(), (std::vector<std::vector<int32_t>>{{90, 90}}));

  // The arrow buttons step by the step amount, through their faces.
  view.Model().SetStep(7);
  auto& prevFace = ButtonOf(view.PrevButton()).Face();
  // Each press on the previous button's face steps back 7: 90 − 7 − 7 = 76. The next button then
  // goes to 83.
  InputOf(prevFace).Notify(SKeyPressEventArgs(1));
  InputOf(prevFace).Notify(SKeyPressEventArgs(1));
  EXPECT_EQ(view.Model().GetScrollPos(), 76);
  InputOf(ButtonOf(view.NextButton()).Face()).Notify(SKeyPressEventArgs(1));
  EXPECT_EQ(view.Model().GetScrollPos(), 83);
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::vector<int32_t>>{{83, 90}}));
  parts->RemoveObserver(&log);
}

// Display equal to the total leaves a range of 0, so a press on the track starts no drag and holds
// no bar.
TEST_F(ScrollbarTest, WithoutARangeTheTrackTakesNoPress) {
  auto parts = MakeBar();
  CGUIScrollbarView& view = ViewOf(*parts);
  view.SetDisplay(100);
  Update(*parts);
  input.y = 100;
  InputOf(view.Background()).Notify(SKeyTriggerEventArgs(1));
  EXPECT_FALSE(view.IsDragging());
  EXPECT_FALSE(view.Bar().Model().stateHold);
  EXPECT_EQ(view.Model().GetScrollPos(), 0);
}

// A linked part's length is its height for a vertical bar: the button is 30 high. Number 0 and
// part 6, which was never created, fall back to the given 7.
TEST_F(ScrollbarTest, AmountsFollowLinkedPartsAndOtherPartsFollowTheBar) {
  auto parts = MakeBar();
  CGUIScrollbarView& view = ViewOf(*parts);
  auto content = registry.GetOrCreateComponent(5);
  content->SetType(kPartsTypeButton, 1);  // 200 x 30
  EXPECT_EQ(view.GetLinkedPartsLength(5, 7), 30);
  EXPECT_EQ(view.GetLinkedPartsLength(0, 7), 7);
  EXPECT_EQ(view.GetLinkedPartsLength(6, 7), 7);
  view.Model().SetTotalLink(5);
  // GetTotal on the view reads the link at once, while the model keeps 100 until the next update
  // copies it in.
  EXPECT_EQ(view.GetTotal(), 30);
  EXPECT_EQ(view.Model().GetTotal(), 100);
  view.Model().SetScrollPos(80);
  Update(*parts);
  EXPECT_EQ(view.Model().GetTotal(), 30);
  // After the update the total is 30 and the range 29, so position 80 clamps to 29.
  EXPECT_EQ(view.Model().GetScrollPos(), 29);

  // The core reads the bar for scroll links.
  auto follower = registry.GetOrCreateComponent(8);
  // Part 8 reads bar 1's position and its rate, which is 29/29 = 1.
  EXPECT_EQ(follower->GetLinkedScrollPos(1), 29);
  EXPECT_EQ(follower->GetLinkedScrollRate(1), 1.0f);
  auto horizontal = MakeBar(2, kPartsTypeHScrollbar);
  ViewOf(*horizontal).Model().SetScrollPos(12);
  EXPECT_EQ(follower->GetLinkedScrollPos(2), 12);
  // A horizontal bar measures linked parts by width: the button is 200 wide.
  EXPECT_EQ(ViewOf(*horizontal).GetLinkedPartsLength(5, 0), 200);
}

// Version 36 has no bar CG name and no background flat name; those are read only from version 37
// on. The rate matches position over range: 30/(50 − 5).
TEST_F(ScrollbarTest, TheRecordAtVersions36And37AndNow) {
  widgetrecordwriter::SScrollbarRecord record;
  record.length = 300;
  record.total = 50;
  record.display = 5;
  record.position = 30;
  record.rate = 30.0f / 45.0f;
  record.step = 3;
  record.cgNames[0] = "cg";
  record.cgNames[3] = "barover";
  record.flatNames[0] = "flat";
  record.flatNames[4] = "backover";
  record.totalLink = 4;
  record.displayLink = 6;
  for (int32_t version : {36, 37, kPartsDataVersion}) {
    const widgetrecordwriter::Bytes bytes = widgetrecordwriter::WriteScrollbarRecord(version, record);
    CGUIScrollbarModel model;
    model.SetChanged(false);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(model.Load(version, reader)) << version;
    EXPECT_TRUE(reader.IsAtEnd()) << version;
    // Loading marks the model changed even after it was explicitly cleared.
    EXPECT_TRUE(model.IsChanged());
    EXPECT_EQ(model.GetLength(), 300);
    EXPECT_EQ(model.GetScrollPos(), 30);
    EXPECT_EQ(model.GetStep(), 3);
    EXPECT_EQ(model.GetCGName(), "cg");
    EXPECT_EQ(model.GetFlatName(), "flat");
    EXPECT_EQ(model.GetBarCGName(), version >= 37 ? "barover" : "") << version;
    EXPECT_EQ(model.GetBackgroundFlatName(), version >= 37 ? "backover" : "") << version;
    EXPECT_EQ(model.GetDisplayLink(), 6);
    fileimage::CFileImageMaker saved;
    // Save always writes the current layout. An older record must save as the current record with
    // the fields it lacked left empty.
    model.Save(saved);
    widgetrecordwriter::SScrollbarRecord expected = record;
    if (version < 37)
      expected.cgNames[3] = expected.flatNames[4] = "";
    EXPECT_EQ(saved.GetBytes(), widgetrecordwriter::WriteScrollbarRecord(kPartsDataVersion, expected)) << version;
  }
  const widgetrecordwriter::Bytes whole = widgetrecordwriter::WriteScrollbarRecord(kPartsDataVersion, record);
  // Every cut shorter than the whole record must make Load fail instead of reading past the data.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    CGUIScrollbarModel model;
    fileimage::CFileImageAnalyser reader(whole.data(), cut);
    EXPECT_FALSE(model.Load(kPartsDataVersion, reader)) << cut;
  }
}

TEST_F(ScrollbarTest, ALoadedBarRaisesNeitherCreatedNorScroll) {
  auto parts = MakeBar();
  ViewOf(*parts).Model().SetScrollPos(40);
  // A saved rate that is no number places the bar at the start of the
  // track, not at an undefined offset.
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(parts->Save(saved));
  auto loaded = registry.GetOrCreateComponent(2);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  // Loaded into a different part number, the position comes back as 40.
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  EXPECT_EQ(ViewOf(*loaded).Model().GetScrollPos(), 40);
  CScrollLog log;
  loaded->AddObserver(&log);
  Update(*loaded);
  Update(*loaded);
  EXPECT_TRUE(log.Take().empty());
  // A loaded part counts as already created: neither Created nor Scroll is raised, even over two
  // updates.
  EXPECT_EQ(log.created, 0);
  loaded->RemoveObserver(&log);

  widgetrecordwriter::SScrollbarRecord odd;
  odd.rate = NAN;
  odd.position = 5;
  const widgetrecordwriter::Bytes bytes = widgetrecordwriter::WriteScrollbarRecord(kPartsDataVersion, odd);
  fileimage::CFileImageAnalyser oddReader(bytes.data(), bytes.size());
  CGUIScrollbarView& view = ViewOf(*loaded);
  // A reload through the view also raises no Scroll. With the NaN rate, the bar sits at y 24,
  // right after the 24-pixel previous button.
  ASSERT_TRUE(view.Load(kPartsDataVersion, oddReader));
  loaded->AddObserver(&log);
  Update(*loaded);
  Update(*loaded);
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(view.Bar().Model().y, 24.0f);
  loaded->RemoveObserver(&log);
}

TEST_F(ScrollbarTest, TheDumpReadsBackAndMissingKeysReadAs0) {
  CGUIScrollbarModel model;
  model.SetLength(120);
  model.SetScrollRate(0.25f);
  // The quote in the name must survive the dump and read back, which the byte comparison of the
  // two saves below checks.
  model.SetCGName("c\"g");
  model.SetNextFlatName(ToSJIS("次"));
  model.SetTotalLink(4);
  const PartsNameOf nameOf = [](int32_t number) { return number ? "p" + std::to_string(number) : std::string(); };
  std::string dump;
  // The rate is dumped with six decimals, and the total link is written as the linked part's name
  // given by nameOf, here "p4".
  ASSERT_TRUE(model.Dump("*\t", dump, nameOf));
  EXPECT_NE(dump.find(ToSJIS("スクロールレート = 0.250000")), std::string::npos);
  EXPECT_NE(dump.find(ToSJIS("全体スクロール量サイズ連動 = \"p4\"")), std::string::npos);
  // The header line "S" makes the dump's "*\t" lines the children of node S.
  const auto tree = partstest::ReadEXText("S\r\n" + dump);
  ASSERT_TRUE(tree);
  // Inverse of nameOf: "p4" reads back as 4, and an empty name as 0.
  const PartsNumberOf numberOf = [](const std::string& name) { return name.empty() ? 0 : std::stoi(name.substr(1)); };
  CGUIScrollbarModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S")), numberOf));
  fileimage::CFileImageMaker a, b;
  model.Save(a);
  read.Save(b);
  EXPECT_EQ(a.GetBytes(), b.GetBytes());

  // Without "長さ" and the rest: 0, not the fresh bar's values.
  const auto bare = partstest::ReadEXText(ToSJIS("S\r\n*\t幅 = 10\r\n"));
  ASSERT_TRUE(bare);
  auto parts = MakeBar();
  CScrollLog log;
  parts->AddObserver(&log);
  CGUIScrollbarView& view = ViewOf(*parts);
  // The text has only the breadth, so length, total, step and previous size read as 0. Reading
  // through the view raises neither Created nor Scroll.
  ASSERT_TRUE(view.ReadEX(0, 0, common::CEXTreeReader(bare->GetNode("S")), numberOf));
  EXPECT_EQ(view.Model().GetLength(), 0);
  EXPECT_EQ(view.Model().GetBreadth(), 10);
  EXPECT_EQ(view.Model().GetTotal(), 0);
  EXPECT_EQ(view.Model().GetStep(), 0);
  EXPECT_EQ(view.Model().GetPrevSize(), 0);
  Update(*parts);
  EXPECT_EQ(log.created, 0);
  EXPECT_TRUE(log.Take().empty());
  parts->RemoveObserver(&log);
}

}  // namespace
