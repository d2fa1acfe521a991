// "PartsEngine" radio button box functions through the dispatcher: who may
// join a box, what the list reads back, the exclusivity the members get and
// lose, and the answers for a number below 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/radiobuttonbox.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class RadioBoxFunctionsTest : public SpriteFunctionsTest {
protected:
  static constexpr int32_t kBox = 50;

  // Parts `number` made a check box, checked or not.
  CGUICheckBoxView& MakeCheckBox(int32_t number, bool checked = false) {
    Call("SetPartsType", h.Args().Int(number).Int(kPartsTypeCheckBox).Int(1));
    CGUICheckBoxView& box = CheckBox(number);
    box.SetChecked(checked);
    return box;
  }
  CGUICheckBoxView& CheckBox(int32_t number) {
    return *static_cast<CGUICheckBoxView*>(Stack().FindComponent(number)->GetView());
  }
  void Add(int32_t member) { Call("AddRadioButtonBoxMember", h.Args().Int(kBox).Int(member)); }
  void Remove(int32_t member) { Call("RemoveRadioButtonBoxMember", h.Args().Int(kBox).Int(member)); }
  std::vector<int32_t> Members(int32_t box = kBox) {
    std::vector<int32_t> members;
    const int32_t count = Int("GetRadioButtonBoxMemberCount", h.Args().Int(box));
    for (int32_t i = 0; i < count; ++i)
      members.push_back(Int("GetRadioButtonBoxMember", h.Args().Int(box).Int(i)));
    return members;
  }
  CGUIRadioButtonBoxView& Box() {
    return *static_cast<CGUIRadioButtonBoxView*>(Stack().FindComponent(kBox)->GetView());
  }
  std::vector<bool> Checked(const std::vector<int32_t>& numbers) {
    std::vector<bool> checked;
    for (int32_t number : numbers)
      checked.push_back(CheckBox(number).IsChecked());
    return checked;
  }
};

TEST_F(RadioBoxFunctionsTest, OnlyAnExistingCheckBoxOtherThanTheBoxJoins) {
  // The box's parts showed a CG: it is given the box view first.
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(kBox).String("abc").Int(1)), 1);
  MakeCheckBox(11);
  MakeCheckBox(12);
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(13).String("abc").Int(1)), 1);

  Add(11);
  EXPECT_EQ(TypeOf(kBox, 1), kPartsTypeRadioButtonBox);
  for (int32_t refused : {kBox, 13, 99, 0, -4})
    Add(refused);
  EXPECT_FALSE(Exists(99)) << "a member is never made";
  EXPECT_EQ(TypeOf(13, 1), kPartsTypeCG) << "a CG parts stays what it is";
  Add(12);
  EXPECT_EQ(Members(), (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(Int("IsRadioButtonBoxMember", h.Args().Int(kBox).Int(12)), 1);
  EXPECT_EQ(Int("IsRadioButtonBoxMember", h.Args().Int(kBox).Int(13)), 0);

  // Outside the list: 0.
  for (int32_t index : {-1, 2, 1 << 30})
    EXPECT_EQ(Int("GetRadioButtonBoxMember", h.Args().Int(kBox).Int(index)), 0) << index;

  // A listed number added again moves to the end and is heard once.
  Add(11);
  EXPECT_EQ(Members(), (std::vector<int32_t>{12, 11}));
  EXPECT_EQ(CheckBox(11).CheckSubject().GetObserverCount(), 1u);
  EXPECT_EQ(CheckBox(12).CheckSubject().GetObserverCount(), 1u);
}

TEST_F(RadioBoxFunctionsTest, ACheckedNewcomerIsUncheckedOnlyWhenAMemberIsCheckedAlready) {
  MakeCheckBox(11, true);
  MakeCheckBox(12, true);
  MakeCheckBox(13, false);
  Add(13);
  Add(11);
  EXPECT_TRUE(CheckBox(11).IsChecked()) << "no member was checked";
  Add(12);
  EXPECT_EQ(Checked({11, 12, 13}), (std::vector<bool>{true, false, false}));

  // The members are heard: checking one unchecks the others and the box
  // reports the change.
  CheckBox(13).SetChecked(true);
  EXPECT_EQ(Checked({11, 12, 13}), (std::vector<bool>{false, false, true}));
  CheckBox(12).SetChecked(true);
  EXPECT_EQ(Checked({11, 12, 13}), (std::vector<bool>{false, true, false}));
}

TEST_F(RadioBoxFunctionsTest, RemovingAndClearingStopTheExclusivity) {
  for (int32_t number : {11, 12, 13}) {
    MakeCheckBox(number);
    Add(number);
  }
  Box().Model().SetChanged(false);
  Remove(99);  // no such parts, not listed
  Remove(14);
  EXPECT_FALSE(Exists(99));
  EXPECT_FALSE(Box().Model().IsChanged());

  Remove(12);
  EXPECT_EQ(Members(), (std::vector<int32_t>{11, 13}));
  EXPECT_TRUE(Box().Model().IsChanged());
  EXPECT_EQ(CheckBox(12).CheckSubject().GetObserverCount(), 0u);
  CheckBox(11).SetChecked(true);
  CheckBox(12).SetChecked(true);
  EXPECT_EQ(Checked({11, 12, 13}), (std::vector<bool>{true, true, false})) << "12 left the box";

  // A member retyped meanwhile is a check box again after the clear.
  Call("SetPartsType", h.Args().Int(13).Int(kPartsTypeCG).Int(1));
  Box().Model().SetChanged(false);
  Call("ClearRadioButtonBox", h.Args().Int(kBox));
  EXPECT_EQ(Members(), std::vector<int32_t>{});
  EXPECT_TRUE(Box().Model().IsChanged());
  EXPECT_EQ(TypeOf(13, 1), kPartsTypeCheckBox);
  for (int32_t number : {11, 13})
    EXPECT_EQ(CheckBox(number).CheckSubject().GetObserverCount(), 0u) << number;
  CheckBox(13).SetChecked(true);
  EXPECT_EQ(Checked({11, 13}), (std::vector<bool>{true, true}));

  // An empty box: no change mark.
  Box().Model().SetChanged(false);
  Call("ClearRadioButtonBox", h.Args().Int(kBox));
  EXPECT_FALSE(Box().Model().IsChanged());
}

TEST_F(RadioBoxFunctionsTest, ANumberBelowOneNamesNoBox) {
  MakeCheckBox(11);
  for (int32_t box : {0, -1}) {
    Call("AddRadioButtonBoxMember", h.Args().Int(box).Int(11));
    Call("ClearRadioButtonBox", h.Args().Int(box));
    Call("RemoveRadioButtonBoxMember", h.Args().Int(box).Int(11));
    EXPECT_EQ(Int("IsRadioButtonBoxMember", h.Args().Int(box).Int(11)), 0);
    EXPECT_EQ(Int("GetRadioButtonBoxMemberCount", h.Args().Int(box)), 0);
    EXPECT_EQ(Int("GetRadioButtonBoxMember", h.Args().Int(box).Int(0)), 0);
  }
  EXPECT_EQ(CheckBox(11).CheckSubject().GetObserverCount(), 0u);
  // A box asked about only is made, empty.
  EXPECT_EQ(Members(60), std::vector<int32_t>{});
  EXPECT_EQ(TypeOf(60, 1), kPartsTypeRadioButtonBox);
}

}  // namespace
}  // namespace partstest
