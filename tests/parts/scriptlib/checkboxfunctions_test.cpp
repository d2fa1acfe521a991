// "PartsEngine" check box functions through the dispatcher: each setter read
// back with the rebuild mark set only on a change, the checked state that
// moves only while enabled and tells the script, the measured size from the
// normal image or its override, and another view turned into a check box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "parts/core/events.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/checkbox.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class CheckBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  void SetUp() override {
    WidgetFunctionsTest::SetUp();
    // The normal images of a base name and of an override.
    archive->Put("box" + SJIS("／通常"), imagewriters::WriteQNT(pictures.plain, true, true));
    archive->Put("over" + SJIS("／通常"), imagewriters::WriteQNT(pictures.trim, true, true));
  }
  CGUICheckBoxModel& Box(int32_t parts) { return Widget<CGUICheckBoxView>(parts, kPartsTypeCheckBox).Model(); }
  int32_t Width(int32_t parts) { return Int("GetCheckBoxWidth", h.Args().Int(parts)); }
  int32_t Height(int32_t parts) { return Int("GetCheckBoxHeight", h.Args().Int(parts)); }
  void SetChecked(int32_t parts, bool checked) { Call("SetCheckBoxChecked", h.Args().Int(parts).Bool(checked)); }
  bool Checked(int32_t parts) { return Int("IsCheckBoxChecked", h.Args().Int(parts)) != 0; }
};

TEST_F(CheckBoxFunctionsTest, SettersStoreAndMarkOnlyWhenAValueDiffers) {
  struct SCheckBoxCase {
    const char* setter;
    const char* getter;  // a string getter for a string setter
    std::string text;
    int32_t value;
    int32_t answer;
    bool flag;  // a bool argument
  };
  const SCheckBoxCase cases[] = {
      {"SetCheckBoxEnabled", "IsCheckBoxEnabled", "", 0, 0, true},
      {"SetCheckBoxButtonMode", "IsCheckBoxButtonMode", "", 1, 1, true},
      {"SetCheckBoxTextPosition", "GetCheckBoxTextPosition", "", 0x305, 5, false},
      {"SetCheckBoxCharSpacing", "GetCheckBoxCharSpacing", "", 3, 3, false},
      {"SetCheckBoxLineSpacing", "GetCheckBoxLineSpacing", "", -4, -4, false},
      {"SetCheckBoxCGName", "GetCheckBoxCGName", "cg", 0, 0, false},
      {"SetCheckBoxOverrideCGName", "GetCheckBoxOverrideCGName", "cg2", 0, 0, false},
      {"SetCheckBoxOverrideCheckCGName", "GetCheckBoxOverrideCheckCGName", "cg3", 0, 0, false},
      {"SetCheckBoxFlatName", "GetCheckBoxFlatName", "fl", 0, 0, false},
      {"SetCheckBoxOverrideFlatName", "GetCheckBoxOverrideFlatName", "fl2", 0, 0, false},
      {"SetCheckBoxOverrideCheckFlatName", "GetCheckBoxOverrideCheckFlatName", "fl3", 0, 0, false},
      {"SetCheckBoxText", "GetCheckBoxText", SJIS("音声あり"), 0, 0, false},
  };
  for (const SCheckBoxCase& c : cases) {
    SCOPED_TRACE(c.setter);
    const auto set = [&] {
      hllharness::CArgBuilder args = h.Args();
      args.Int(10);
      if (!c.text.empty())
        args.String(c.text);
      else if (c.flag)
        args.Bool(c.value != 0);
      else
        args.Int(c.value);
      Call(c.setter, args);
    };
    const auto check = [&] {
      if (!c.text.empty())
        EXPECT_EQ(Text(c.getter, h.Args().Int(10)), c.text);
      else
        EXPECT_EQ(Int(c.getter, h.Args().Int(10)), c.answer);
    };
    Box(10).SetChanged(false);
    set();
    EXPECT_TRUE(Box(10).IsChanged());
    check();
    Box(10).SetChanged(false);
    set();
    EXPECT_FALSE(Box(10).IsChanged());
    check();
  }
}

TEST_F(CheckBoxFunctionsTest, PairsColoursAndFontsStoreAllValuesWhenAnyDiffers) {
  const std::vector<std::pair<const char*, std::function<void()>>> sets = {
      {"size", [&] { Call("SetCheckBoxSize", h.Args().Int(10).Int(30).Int(16)); }},
      {"colour", [&] { Call("SetCheckBoxColor", h.Args().Int(10).Int(-1).Int(999).Int(200)); }},
      {"font", [&] { SetWidgetFont("SetCheckBoxFont", 10, {1, 12, -9, 128, 400, 2.0f, 1, 2, 3, 0.5f}); }},
  };
  for (const auto& [name, set] : sets) {
    SCOPED_TRACE(name);
    Box(10).SetChanged(false);
    set();
    EXPECT_TRUE(Box(10).IsChanged());
    Box(10).SetChanged(false);
    set();
    EXPECT_FALSE(Box(10).IsChanged());
  }
  EXPECT_EQ(Width(10), 30);
  EXPECT_EQ(Height(10), 16);
  EXPECT_EQ(Int("GetCheckBoxColorR", h.Args().Int(10)), -1);
  EXPECT_EQ(Int("GetCheckBoxColorG", h.Args().Int(10)), 999);
  EXPECT_EQ(Int("GetCheckBoxColorB", h.Args().Int(10)), 200);
  EXPECT_EQ(WidgetFont("GetCheckBoxFont", 10), (STestFont{1, 12, 0, 128, 255, 2.0f, 1, 2, 3, 0.5f}));
  EXPECT_EQ(WidgetFont("GetCheckBoxFont", 10, 7), STestFont{});
}

// The check state moves only while the box is enabled and only on a change;
// each move is a ChangedFlg message of the parts with the new state.
TEST_F(CheckBoxFunctionsTest, CheckingWorksOnlyWhileEnabledAndTellsTheScript) {
  Call("SetCheckBoxEnabled", h.Args().Int(10).Bool(false));
  Box(10).SetChanged(false);
  SetChecked(10, true);
  EXPECT_FALSE(Checked(10));
  EXPECT_FALSE(Box(10).IsChanged());
  EXPECT_TRUE(DrainMessages().empty());

  Call("SetCheckBoxEnabled", h.Args().Int(10).Bool(true));
  Box(10).SetChanged(false);
  SetChecked(10, true);
  EXPECT_TRUE(Checked(10));
  EXPECT_TRUE(Box(10).IsChanged());
  ASSERT_EQ(Int("GetMessageEventID"), kEventChangedFlg);
  EXPECT_EQ(Int("GetMessagePartsNumber"), 10);
  EXPECT_EQ(Int("GetMessageArgBool", h.Args().Int(0)), 1);
  Call("PopMessage");

  SetChecked(10, true);  // already checked
  EXPECT_TRUE(DrainMessages().empty());
  SetChecked(10, false);
  EXPECT_FALSE(Checked(10));
  EXPECT_EQ(Int("GetMessageArgBool", h.Args().Int(0)), 0);
  EXPECT_EQ(DrainMessages(), (std::vector<std::pair<int32_t, int32_t>>{{10, kEventChangedFlg}}));
}

// The measured size: the override's normal image when the override is set,
// else the base name's; the stored size without a base name or for a CG
// that is not found.
TEST_F(CheckBoxFunctionsTest, TheSizeIsMeasuredFromTheNormalImage) {
  Call("SetCheckBoxSize", h.Args().Int(10).Int(21).Int(22));
  struct SMeasureCase {
    const char* base;
    const char* override;
    int32_t width;
    int32_t height;
  };
  const SMeasureCase cases[] = {
      {"", "", 21, 22},
      {"", "over", 21, 22},  // no base name: no image
      {"box", "", pictures.plain.width, pictures.plain.height},
      {"box", "over", pictures.trim.width, pictures.trim.height},
      {"missing", "", 21, 22},
  };
  for (const SMeasureCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + "/" + c.override);
    Call("SetCheckBoxCGName", h.Args().Int(10).String(c.base));
    Call("SetCheckBoxOverrideCGName", h.Args().Int(10).String(c.override));
    EXPECT_EQ(Width(10), c.width);
    EXPECT_EQ(Height(10), c.height);
  }
}

TEST_F(CheckBoxFunctionsTest, AnotherViewIsReplacedByAFreshCheckBox) {
  Call("SetButtonText", h.Args().Int(5).String("b"));
  ASSERT_EQ(ViewCode(5), kPartsTypeButton);
  EXPECT_EQ(Text("GetCheckBoxText", h.Args().Int(5)), "");
  EXPECT_EQ(ViewCode(5), kPartsTypeCheckBox);
  EXPECT_EQ(Width(5), 16);
  EXPECT_EQ(Int("IsCheckBoxEnabled", h.Args().Int(5)), 1);

  for (int32_t parts : {0, -2}) {
    SetChecked(parts, true);
    EXPECT_FALSE(Checked(parts));
    EXPECT_EQ(Width(parts), 0);
    EXPECT_EQ(Text("GetCheckBoxCGName", h.Args().Int(parts)), "");
  }
}

}  // namespace
}  // namespace partstest
