// "PartsEngine" panel, form, form group and user component functions
// through the dispatcher: panel colours and fade bands, the form's close
// steps over two frame updates, its size bounds and folding, its scroll bar
// children, the form group's lists with the order members leave and join
// them, the user component's data, and the answers for a number below 1.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/gui/form.h"
#include "parts/gui/formgroup.h"
#include "parts/gui/panel.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/usercomponent.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

// Parts numbers for the four widgets these tests use; all are above 0, since the last test shows
// that a number below 1 names no widget.
constexpr int32_t kPanelParts = 60;
constexpr int32_t kFormParts = 61;
constexpr int32_t kFormGroupParts = 62;
constexpr int32_t kUserComponentParts = 63;

using FormGroupLists = std::vector<std::vector<std::vector<int32_t>>>;

// Each accessor passes a parts number with its view type to Widget, so a test can reach the model
// behind the widget that the script functions act on and compare it with what the getters report.
class FormFunctionsTest : public WidgetFunctionsTest {
protected:
  CGUIPanelModel& Panel() { return Widget<CGUIPanelView>(kPanelParts, kPartsTypePanel).Model(); }
  CGUIFormView& Form() { return Widget<CGUIFormView>(kFormParts, kPartsTypeForm); }
  CGUIFormGroupModel& Group() { return Widget<CGUIFormGroupView>(kFormGroupParts, kPartsTypeFormGroup).Model(); }
  // Calls an int getter whose only argument is the parts number.
  int32_t Get(const char* getter, int32_t parts) { return Int(getter, h.Args().Int(parts)); }
  // Uses the same fixed arguments for every call, so updates differ only in when they happen. The
  // form's close steps advance once per call.
  void UpdateFrame() { Call("UpdateFrame", h.Args().Int(16).Int(16).Bool(true).Float(1.0f).Float(1.0f)); }
  // Reads the width and height straight from the model, so the checks see the stored size rather
  // than a getter's answer.
  std::pair<int32_t, int32_t> FormSize() { return {Form().Model().GetWidth(), Form().Model().GetHeight()}; }
  // SetFormSize, SetFormMinSize and SetFormMaxSize all take the parts number, a width and a
  // height, so this one helper serves all three.
  void SetSize(const char* setter, int32_t width, int32_t height) {
    Call(setter, h.Args().Int(kFormParts).Int(width).Int(height));
  }

  // The groups as the script reads them back, list by list.
  FormGroupLists ReadGroups() {
    // Sizes the outer vector from the group count, then asks for each group's list count and each
    // list's length before reading members by index.
    FormGroupLists groups(size_t(Get("GetFormGroupCount", kFormGroupParts)));
    for (int32_t g = 0; g < int32_t(groups.size()); ++g) {
      groups[size_t(g)].resize(size_t(Int("GetFormGroupListCount", h.Args().Int(kFormGroupParts).Int(g))));
      for (int32_t l = 0; l < int32_t(groups[size_t(g)].size()); ++l) {
        // Members are read one index at a time, from 0 up to the length the script reported.
        const int32_t length = Int("GetFormGroupListLength", h.Args().Int(kFormGroupParts).Int(g).Int(l));
        for (int32_t i = 0; i < length; ++i)
          groups[size_t(g)][size_t(l)].push_back(
              Int("GetFormGroupMember", h.Args().Int(kFormGroupParts).Int(g).Int(l).Int(i)));
      }
    }
    return groups;
  }
  // Writes the model directly rather than through AddFormGroupMember, so each case starts from
  // exactly the lists it names. Clearing first keeps earlier cases from carrying over.
  void SetGroups(const FormGroupLists& lists) {
    Group().Entries().clear();
    for (const auto& columns : lists) {
      // Adds one entry per outer element and gives it that element's lists.
      Group().AddEntry();
      Group().Entries().back().columns = columns;
    }
  }
  // Argument order is parts, group, list, member.
  void AddMember(int32_t group, int32_t list, int32_t member) {
    Call("AddFormGroupMember", h.Args().Int(kFormGroupParts).Int(group).Int(list).Int(member));
  }
  // The four flags into variables that start at 7; `missing` names none.
  std::vector<int32_t> Flags(int32_t parts, int32_t group, int missing = -1) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts).Int(group);
    std::vector<SSlot> slots;
    for (int i = 0; i < 4; ++i) {
      // A starting value of 7 shows whether a variable was written at all, since a written flag
      // reads 0 or 1. The missing index gets a reference that names no variable.
      slots.push_back(i == missing ? NoVariable() : h.NewIntVariable(7));
      args.Ref(qeb43vm::kTypeRefBool, slots.back());
    }
    Call("GetFormGroupFlags", args);
    std::vector<int32_t> out;
    for (int i = 0; i < 4; ++i)
      out.push_back(i == missing ? -1 : h.ReadSlot(slots[size_t(i)]));
    return out;
  }
};

// ---- panel -------------------------------------------------------------------------------

TEST_F(FormFunctionsTest, APanelStoresItsColourAndFadeBands) {
  // Arguments are R, G, B, A. The values 300 and -1 lie outside a byte's range but come back
  // unchanged.
  Call("SetPanelColor", h.Args().Int(kPanelParts).Int(300).Int(-1).Int(20).Int(128));
  EXPECT_EQ((std::vector<int32_t>{Get("GetPanelColorR", kPanelParts), Get("GetPanelColorG", kPanelParts),
                                  Get("GetPanelColorB", kPanelParts), Get("GetPanelColorA", kPanelParts)}),
            (std::vector<int32_t>{300, -1, 20, 128}))
      << "not clamped";
  Call("SetPanelSize", h.Args().Int(kPanelParts).Int(90).Int(30));
  EXPECT_EQ(Panel().GetWidth(), 90);
  EXPECT_EQ(Panel().GetHeight(), 30);

  // Setters and getters are parallel arrays indexed by side, 0 to 3.
  const char* setters[] = {"SetPanelAlphaGradation1", "SetPanelAlphaGradation2", "SetPanelAlphaGradation3",
                           "SetPanelAlphaGradation4"};
  const char* getters[] = {"GetPanelAlphaGradation1", "GetPanelAlphaGradation2", "GetPanelAlphaGradation3",
                           "GetPanelAlphaGradation4"};
  struct SBandCase {
    int32_t given;
    int32_t stored;
    bool changed;
  };
  // From 0: a value, the same again, below 1, 0 itself.
  const SBandCase cases[] = {{7, 7, true}, {7, 7, false}, {-5, 0, true}, {0, 0, false}, {1, 1, true}};
  // Each side runs the five cases in order on one panel, so each changed flag depends on what the
  // case before left. A second 7 is no change. -5 stores 0, a change from 7. 0 after that is no
  // change. 1 is a change.
  for (int side = 0; side < 4; ++side) {
    for (const SBandCase& c : cases) {
      // Clearing the mark before each call makes IsChanged reflect that call alone.
      Panel().SetChanged(false);
      Call(setters[side], h.Args().Int(kPanelParts).Int(c.given));
      EXPECT_EQ(Get(getters[side], kPanelParts), c.stored) << setters[side] << " " << c.given;
      EXPECT_EQ(Panel().IsChanged(), c.changed) << setters[side] << " " << c.given;
    }
    // The last case left 1, so reading 1 for this side shows its setter wrote its own band.
    EXPECT_EQ(Panel().GetGradient(side), 1) << "band " << side << " is its own";
  }
}

// ---- form --------------------------------------------------------------------------------

TEST_F(FormFunctionsTest, ClosingRaisesClosingAtTheNextUpdateAndHidesTheFormOneLater) {
  // Gets the form, then runs one update and drains the messages so the close checks start with no
  // pending messages and no changed mark.
  Form();
  UpdateFrame();
  DrainMessages();
  Form().Model().SetChanged(false);

  // Twice before an update: still one request, no changed mark.
  Call("CloseForm", h.Args().Int(kFormParts));
  Call("CloseForm", h.Args().Int(kFormParts));
  // Step 1 means a close is requested but Closing has not yet been raised.
  EXPECT_EQ(Form().Model().GetCloseStep(), 1);
  EXPECT_FALSE(Form().Model().IsChanged());

  // The first update raises Closing and moves to step 2 while the form is still shown.
  UpdateFrame();
  EXPECT_EQ(DrainMessages(), (std::vector<std::pair<int32_t, int32_t>>{{kFormParts, kEventClosing}}));
  EXPECT_EQ(Form().Model().GetCloseStep(), 2);
  EXPECT_EQ(Get("IsPartsShow", kFormParts), 1) << "still shown in the update that raised Closing";

  // The second update hides the form, resets the step to 0 and raises no further message.
  UpdateFrame();
  EXPECT_EQ(Form().Model().GetCloseStep(), 0);
  EXPECT_EQ(Get("IsPartsShow", kFormParts), 0);
  EXPECT_TRUE(DrainMessages().empty());

  // Cancelled before the next update: no Closing, the form stays.
  Call("SetPartsShow", h.Args().Int(kFormParts).Bool(true));
  Call("CloseForm", h.Args().Int(kFormParts));
  Call("CancelFormClose", h.Args().Int(kFormParts));
  EXPECT_FALSE(Form().Model().IsChanged());
  // Two updates are enough to pass both close steps, so the form staying shown proves the cancel
  // took effect.
  UpdateFrame();
  UpdateFrame();
  EXPECT_TRUE(DrainMessages().empty());
  EXPECT_EQ(Get("IsPartsShow", kFormParts), 1);

  // Cancelled after Closing: the form is not hidden.
  Call("CloseForm", h.Args().Int(kFormParts));
  UpdateFrame();
  // That one message is the Closing raised by the first update.
  EXPECT_EQ(DrainMessages().size(), 1u);
  // The cancel comes at step 2, after Closing was raised but before the hiding update.
  Call("CancelFormClose", h.Args().Int(kFormParts));
  UpdateFrame();
  EXPECT_EQ(Get("IsPartsShow", kFormParts), 1);
}

TEST_F(FormFunctionsTest, TheSizeStaysBetweenTheMinimumAndTheMaximum) {
  SetSize("SetFormSize", 300, 200);
  EXPECT_EQ(FormSize(), std::pair(300, 200));
  struct SSizeCase {
    const char* setter;
    int32_t width, height;
    int32_t minW, minH, maxW, maxH;
    std::pair<int32_t, int32_t> size;
  };
  // Rows run in order on one form, so each row's bounds and size follow from the row before. 3000
  // x 10 becomes 2000 x 24 under the starting bounds. A minimum of 10 x -4 stays 50 x 24, and a
  // maximum of 5000 x 9999 stays 2000 x 2000. A maximum of 400 x 300 pulls the width to 400, and a
  // minimum of 100 x 120 lifts the height to 120. A minimum of 900 x 900 is held to 400 x 300 and
  // the size follows.
  const SSizeCase cases[] = {
      {"SetFormSize", 3000, 10, 50, 24, 2000, 2000, {2000, 24}},
      {"SetFormMinSize", 10, -4, 50, 24, 2000, 2000, {2000, 24}},
      {"SetFormMaxSize", 5000, 9999, 50, 24, 2000, 2000, {2000, 24}},
      {"SetFormMaxSize", 400, 300, 50, 24, 400, 300, {400, 24}},
      {"SetFormMinSize", 100, 120, 100, 120, 400, 300, {400, 120}},
      // Not above the maximum, nor the maximum below the minimum.
      {"SetFormMinSize", 900, 900, 400, 300, 400, 300, {400, 300}},
      {"SetFormMaxSize", 10, 10, 400, 300, 400, 300, {400, 300}},
      {"SetFormSize", 1, 1, 400, 300, 400, 300, {400, 300}},
  };
  // Both the four bounds and the size are checked after each call, with the setter and its
  // arguments in the failure message.
  for (const SSizeCase& c : cases) {
    SetSize(c.setter, c.width, c.height);
    EXPECT_EQ((std::vector<int32_t>{Get("GetFormMinWidth", kFormParts), Get("GetFormMinHeight", kFormParts),
                                    Get("GetFormMaxWidth", kFormParts), Get("GetFormMaxHeight", kFormParts)}),
              (std::vector<int32_t>{c.minW, c.minH, c.maxW, c.maxH}))
        << c.setter << " " << c.width << "x" << c.height;
    EXPECT_EQ(FormSize(), c.size) << c.setter << " " << c.width << "x" << c.height;
  }

  // Folding keeps the height, unfolding gives it back.
  SetSize("SetFormMinSize", 50, 24);
  SetSize("SetFormMaxSize", 2000, 2000);
  SetSize("SetFormSize", 320, 240);
  // While folded, the displayed height is kFormFoldedHeight, whatever the stored height is.
  Call("SetFormFolded", h.Args().Int(kFormParts).Bool(true));
  EXPECT_EQ(Get("IsFormFolded", kFormParts), 1);
  EXPECT_EQ(Form().Model().GetDisplayedHeight(), kFormFoldedHeight);
  Form().Model().SetChanged(false);
  // Folding a form that is already folded leaves no changed mark.
  Call("SetFormFolded", h.Args().Int(kFormParts).Bool(true));
  EXPECT_FALSE(Form().Model().IsChanged());
  // The size is changed to 320 x 500 while folded.
  SetSize("SetFormSize", 320, 500);
  // Unfolding gives back 240, the height held when the form was folded, not the 500 set since. The
  // width keeps 320.
  Call("SetFormFolded", h.Args().Int(kFormParts).Bool(false));
  EXPECT_EQ(Get("IsFormFolded", kFormParts), 0);
  EXPECT_EQ(FormSize(), std::pair(320, 240));
}

TEST_F(FormFunctionsTest, FormSettersStoreAndMarkOnlyOnAChange) {
  struct SFormCase {
    const char* setter;
    std::vector<int32_t> values;
    std::vector<const char*> getters;
    bool marks;
  };
  // Each setter runs twice with the same values, and each getter reads back the value at its
  // index. Only the first pass may mark. SetFormResizable leaves no mark even on the first pass.
  // The caption colours 300 and -2 come back unchanged.
  const SFormCase cases[] = {
      {"SetFormResizable", {1}, {"IsFormResizable"}, false},
      {"SetFormTitleBarExtra", {6}, {"GetFormTitleBarExtra"}, true},
      {"SetFormCaptionColor", {1, 300, -2}, {"GetFormCaptionColorR", "GetFormCaptionColorG", "GetFormCaptionColorB"},
       true},
      {"SetFormClientColor", {4, 5, 6}, {"GetFormClientColorR", "GetFormClientColorG", "GetFormClientColorB"}, true},
      {"SetFormCloseButtonEnabled", {0}, {"IsFormCloseButtonEnabled"}, true},
  };
  for (const SFormCase& c : cases) {
    for (int pass = 0; pass < 2; ++pass) {
      Form().Model().SetChanged(false);
      hllharness::CArgBuilder args = h.Args();
      args.Int(kFormParts);
      for (int32_t value : c.values)
        args.Int(value);
      Call(c.setter, args);
      for (size_t i = 0; i < c.getters.size(); ++i)
        EXPECT_EQ(Get(c.getters[i], kFormParts), c.values[i]) << c.getters[i];
      EXPECT_EQ(Form().Model().IsChanged(), c.marks && pass == 0) << c.setter << " pass " << pass;
    }
  }
  // Icon and title are set together, so the first pass only shows that one of them marked, while
  // the second pass shows that neither marks on equal text.
  for (int pass = 0; pass < 2; ++pass) {
    Form().Model().SetChanged(false);
    Call("SetFormIcon", h.Args().Int(kFormParts).String("icon"));
    Call("SetFormTitle", h.Args().Int(kFormParts).String("Title"));
    EXPECT_EQ(Form().Model().IsChanged(), pass == 0);
  }
  EXPECT_EQ(Text("GetFormIcon", h.Args().Int(kFormParts)), "icon");
  EXPECT_EQ(Text("GetFormTitle", h.Args().Int(kFormParts)), "Title");
}

TEST_F(FormFunctionsTest, TheScrollRowsReachTheFormsTwoBars) {
  struct SBarCase {
    const char* letter;
    int32_t code;
  };
  // The same steps run for both bars. The letter builds each function name, and the code picks
  // which child view to drive.
  for (const SBarCase& bar : {SBarCase{"V", kPartsTypeVScrollbar}, SBarCase{"H", kPartsTypeHScrollbar}}) {
    const std::string d = bar.letter;
    CGUIScrollbarView& view =
        bar.code == kPartsTypeVScrollbar ? Form().VerticalScrollbar() : Form().HorizontalScrollbar();
    // A total of 100 with 30 shown limits the position to 0 through 70.
    view.SetTotal(100);
    view.SetDisplay(30);
    // 500 is held to 70, which is 100 minus 30, and -5 is held to 0.
    for (const auto& [given, stored] : {std::pair{50, 50}, std::pair{500, 70}, std::pair{-5, 0}}) {
      Call("SetForm" + d + "ScrollPos", h.Args().Int(kFormParts).Int(given));
      EXPECT_EQ(Get(("GetForm" + d + "ScrollPos").c_str(), kFormParts), stored) << d << " " << given;
    }
    EXPECT_EQ(Get(("GetForm" + d + "ScrollTotal").c_str(), kFormParts), 100) << d;
    EXPECT_EQ(Get(("GetForm" + d + "ScrollVisible").c_str(), kFormParts), 30) << d;

    // Linked amounts read the linked parts' length along the bar: a panel
    // of 140 x 260.
    Call("SetPanelSize", h.Args().Int(kPanelParts).Int(140).Int(260));
    // Linking both amounts to the panel makes the getters report the panel's size rather than the
    // 100 and 30 set above.
    view.Model().SetTotalLink(kPanelParts);
    view.Model().SetDisplayLink(kPanelParts);
    // The vertical bar reads the panel's height (260) and the horizontal bar reads its width
    // (140).
    const int32_t along = bar.code == kPartsTypeVScrollbar ? 260 : 140;
    EXPECT_EQ(Get(("GetForm" + d + "ScrollTotal").c_str(), kFormParts), along) << d;
    EXPECT_EQ(Get(("GetForm" + d + "ScrollVisible").c_str(), kFormParts), along) << d;
  }

  // A bar child given another view is made a bar of its direction again.
  CGUIComponent& vertical = Form().SubPart(CGUIFormView::kVScrollbar);
  // Asks the vertical child for a horizontal view.
  vertical.GetTypedView(kPartsTypeHScrollbar);
  // After the position is read through the form, the child reports the vertical type again.
  EXPECT_EQ(Get("GetFormVScrollPos", kFormParts), 0);
  EXPECT_EQ(vertical.GetViewType(), kPartsTypeVScrollbar);
}

// ---- form group --------------------------------------------------------------------------

TEST_F(FormFunctionsTest, FormGroupListsReadBackWithZeroOutside) {
  // Group 0 holds lists {11} and {12, 13}, and group 1 holds {14}.
  SetGroups({{{11}, {12, 13}}, {{14}}});
  EXPECT_EQ(ReadGroups(), (FormGroupLists{{{11}, {12, 13}}, {{14}}}));
  struct SOutsideCase {
    int32_t group, list, index;
  };
  // The rows cover a group, a list and an index that are each one below the range and one past it.
  // Every one reads 0.
  for (const SOutsideCase& c : {SOutsideCase{-1, 0, 0}, SOutsideCase{2, 0, 0}, SOutsideCase{0, -1, 0},
                                SOutsideCase{0, 2, 0}, SOutsideCase{0, 1, -1}, SOutsideCase{0, 1, 2}}) {
    EXPECT_EQ(Int("GetFormGroupMember", h.Args().Int(kFormGroupParts).Int(c.group).Int(c.list).Int(c.index)), 0)
        << c.group << " " << c.list << " " << c.index;
  }
  EXPECT_EQ(Int("GetFormGroupListCount", h.Args().Int(kFormGroupParts).Int(2)), 0);
  EXPECT_EQ(Int("GetFormGroupListLength", h.Args().Int(kFormGroupParts).Int(0).Int(2)), 0);

  // Clearing one group empties its lists and keeps it; clearing all
  // removes every group.
  Call("ClearFormGroup", h.Args().Int(kFormGroupParts).Int(5));
  // Group 0 stays as a group with no lists, so group 1 keeps its index.
  Call("ClearFormGroup", h.Args().Int(kFormGroupParts).Int(0));
  EXPECT_EQ(ReadGroups(), (FormGroupLists{{}, {{14}}}));
  Call("ClearFormGroups", h.Args().Int(kFormGroupParts));
  EXPECT_EQ(Get("GetFormGroupCount", kFormGroupParts), 0);
}

TEST_F(FormFunctionsTest, FormGroupFlagsLetBottomAndRightWin) {
  SetGroups({{{11}}, {{12}}});
  struct SFlagCase {
    bool top, bottom, left, right;
    std::vector<int32_t> flags;
  };
  // When top and bottom are both true, only bottom reads true. When left and right are both true,
  // only right reads true.
  const SFlagCase cases[] = {
      {true, false, true, false, {1, 0, 1, 0}},
      {true, true, true, true, {0, 1, 0, 1}},
      {false, true, false, false, {0, 1, 0, 0}},
      {false, false, false, true, {0, 0, 0, 1}},
  };
  for (const SFlagCase& c : cases) {
    Call("SetFormGroupFlags",
         h.Args().Int(kFormGroupParts).Int(1).Bool(c.top).Bool(c.bottom).Bool(c.left).Bool(c.right));
    EXPECT_EQ(Flags(kFormGroupParts, 1), c.flags);
  }
  // Group 0 was never set, so it reads all false.
  EXPECT_EQ(Flags(kFormGroupParts, 0), (std::vector<int32_t>{0, 0, 0, 0}));
  // Outside the list: nothing stored, all four read false.
  Call("SetFormGroupFlags", h.Args().Int(kFormGroupParts).Int(2).Bool(true).Bool(true).Bool(true).Bool(true));
  // All four variables are overwritten with 0, not left at 7, for a group past the end and for a
  // negative group.
  for (int32_t group : {2, -1})
    EXPECT_EQ(Flags(kFormGroupParts, group), (std::vector<int32_t>{0, 0, 0, 0})) << group;

  // A reference that names no variable is skipped; the others are written.
  Call("SetFormGroupFlags", h.Args().Int(kFormGroupParts).Int(1).Bool(false).Bool(true).Bool(false).Bool(true));
  // Missing index 1 skips bottom, and missing index 3 skips right. The variables that are present
  // still receive true for bottom and right.
  EXPECT_EQ(Flags(kFormGroupParts, 1, 1), (std::vector<int32_t>{0, -1, 0, 1}));
  EXPECT_EQ(Flags(kFormGroupParts, 1, 3), (std::vector<int32_t>{0, 1, 0, -1}));
  // No group parts: nothing written.
  EXPECT_EQ(Flags(0, 1), (std::vector<int32_t>{7, 7, 7, 7}));
}

TEST_F(FormFunctionsTest, AddingAMemberTakesItFromItsFirstPlaceFirst) {
  struct SAddCase {
    const char* what;
    FormGroupLists before;
    int32_t group, list, member;
    FormGroupLists after;
  };
  // The member leaves its first place before the target list is looked up, and emptied lists and
  // groups are removed. So in the fifth case, removing 11 drops group 0, and target (0, 1) lands
  // in the former group 1's {13}. A group that is outside beforehand stops everything, but a list
  // outside only blocks the join. When the only member leaves, group 0 no longer exists, so
  // nothing joins and the result is empty.
  const SAddCase cases[] = {
      {"a move within a group", {{{11, 12}, {13}}}, 0, 1, 11, {{{12}, {13, 11}}}},
      {"the first occurrence leaves", {{{11}, {12, 13}}, {{13}}}, 1, 0, 13, {{{11}, {12}}, {{13, 13}}}},
      {"a new number joins", {{{11}}}, 0, 0, 20, {{{11, 20}}}},
      {"an emptied list goes", {{{11}, {12}}}, 0, 0, 12, {{{11, 12}}}},
      {"an emptied group goes and the next moves down",
       {{{11}}, {{12}, {13}}},
       0,
       1,
       11,
       {{{12}, {13, 11}}}},
      {"the only member of the only group", {{{11}}}, 0, 0, 11, {}},
      {"a list outside: the member only leaves", {{{11, 12}}}, 0, 3, 12, {{{11}}}},
      {"a negative list", {{{11, 12}}}, 0, -1, 11, {{{12}}}},
      {"a group outside: nothing", {{{11, 12}}}, 1, 0, 11, {{{11, 12}}}},
      {"a negative group: nothing", {{{11, 12}}}, -1, 0, 12, {{{11, 12}}}},
  };
  // Each case rebuilds the groups, so the cases do not affect one another.
  for (const SAddCase& c : cases) {
    SetGroups(c.before);
    AddMember(c.group, c.list, c.member);
    EXPECT_EQ(ReadGroups(), c.after) << c.what;
  }
}

// ---- user component ----------------------------------------------------------------------

TEST_F(FormFunctionsTest, AUserComponentKeepsANameAndStringData) {
  Call("SetUserComponentName", h.Args().Int(kUserComponentParts).String("slider"));
  EXPECT_EQ(Text("GetUserComponentName", h.Args().Int(kUserComponentParts)), "slider");
  Call("SetUserComponentData", h.Args().Int(kUserComponentParts).String("max").String("10"));
  Call("SetUserComponentData", h.Args().Int(kUserComponentParts).String("min").String("0"));
  // A second write to "max" replaces "10" with "20".
  Call("SetUserComponentData", h.Args().Int(kUserComponentParts).String("max").String("20"));
  EXPECT_EQ(Text("GetUserComponentData", h.Args().Int(kUserComponentParts).String("max")), "20");
  EXPECT_EQ(Text("GetUserComponentData", h.Args().Int(kUserComponentParts).String("min")), "0");
  // A key that was never set reads as empty text.
  EXPECT_EQ(Text("GetUserComponentData", h.Args().Int(kUserComponentParts).String("step")), "");
  const CGUIUserComponentModel& model =
      Widget<CGUIUserComponentView>(kUserComponentParts, kPartsTypeUserComponent).Model();
  // Only "max" and "min" are held. Asking for "step" added nothing.
  EXPECT_EQ(model.GetAllData().size(), 2u) << "a key asked for is not added";
}

TEST_F(FormFunctionsTest, ANumberBelowOneNamesNoWidget) {
  // 0 and -2 each run every setter first, then every getter. Each getter reads 0 or empty text.
  for (int32_t parts : {0, -2}) {
    Call("SetPanelColor", h.Args().Int(parts).Int(1).Int(2).Int(3).Int(4));
    Call("CloseForm", h.Args().Int(parts));
    Call("SetFormSize", h.Args().Int(parts).Int(100).Int(100));
    Call("AddFormGroupMember", h.Args().Int(parts).Int(0).Int(0).Int(11));
    Call("SetUserComponentData", h.Args().Int(parts).String("k").String("v"));
    EXPECT_EQ(Get("GetPanelColorR", parts), 0);
    EXPECT_EQ(Get("GetPanelAlphaGradation2", parts), 0);
    EXPECT_EQ(Get("GetFormMinWidth", parts), 0);
    EXPECT_EQ(Get("IsFormCloseButtonEnabled", parts), 0);
    EXPECT_EQ(Get("GetFormVScrollTotal", parts), 0);
    EXPECT_EQ(Text("GetFormTitle", h.Args().Int(parts)), "");
    EXPECT_EQ(Get("GetFormGroupCount", parts), 0);
    EXPECT_EQ(Int("GetFormGroupMember", h.Args().Int(parts).Int(0).Int(0).Int(0)), 0);
    EXPECT_EQ(Text("GetUserComponentData", h.Args().Int(parts).String("k")), "");
  }
  // The calls above made no widget for parts number 0.
  EXPECT_FALSE(Exists(0));
}

}  // namespace
}  // namespace partstest
