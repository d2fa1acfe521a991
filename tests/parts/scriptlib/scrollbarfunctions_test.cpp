// "PartsEngine" scroll bar functions through the dispatcher, for both
// directions ("V" rows on code 2, "H" rows on code 3): each setter read back
// with the rebuild mark set only on a change, the size across and along
// the bar, the position and rate kept within the range, the amounts read
// from linked parts, and a bar of the other direction replaced.
#include <gtest/gtest.h>

#include <string>

#include "parts/core/partsnumber.h"
#include "parts/gui/scrollbar.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

struct SScrollDirection {
  const char* letter;
  int32_t code;
};
const SScrollDirection kScrollDirections[] = {{"V", kPartsTypeVScrollbar}, {"H", kPartsTypeHScrollbar}};

class ScrollbarFunctionsTest : public WidgetFunctionsTest, public testing::WithParamInterface<SScrollDirection> {
protected:
  // The row of this direction: "Set%sScrollbarPos" names SetVScrollbarPos.
  std::string Row(const char* pattern) {
    std::string name = pattern;
    name.replace(name.find("%s"), 2, GetParam().letter);
    return name;
  }
  CGUIScrollbarView& Bar(int32_t parts) { return Widget<CGUIScrollbarView>(parts, GetParam().code); }
  void SetInt(const char* pattern, int32_t parts, int32_t value) {
    Call(Row(pattern), h.Args().Int(parts).Int(value));
  }
  int32_t GetInt(const char* pattern, int32_t parts) { return Int(Row(pattern), h.Args().Int(parts)); }
  // Total, visible and position in one go, then the position and rate read.
  void Amounts(int32_t total, int32_t visible) {
    SetInt("Set%sScrollbarTotal", 10, total);
    SetInt("Set%sScrollbarVisible", 10, visible);
  }
  int32_t Pos() { return GetInt("Get%sScrollbarPos", 10); }
  float Rate() { return Float(Row("Get%sScrollbarRate"), h.Args().Int(10)); }
};

TEST_P(ScrollbarFunctionsTest, SettersStoreAndMarkOnlyWhenAValueDiffers) {
  struct SScrollCase {
    const char* setter;
    const char* getter;
    int32_t value;  // for an int row
    const char* text;  // for a name row
  };
  const SScrollCase cases[] = {
      {"Set%sScrollbarPrevSize", "Get%sScrollbarPrevSize", 12, nullptr},
      {"Set%sScrollbarNextSize", "Get%sScrollbarNextSize", 14, nullptr},
      {"Set%sScrollbarTotalLink", "Get%sScrollbarTotalLink", 77, nullptr},
      {"Set%sScrollbarVisibleLink", "Get%sScrollbarVisibleLink", 78, nullptr},
      {"Set%sScrollbarCGName", "Get%sScrollbarCGName", 0, "bar"},
      {"Set%sScrollbarPrevCGName", "Get%sScrollbarPrevCGName", 0, "p"},
      {"Set%sScrollbarNextCGName", "Get%sScrollbarNextCGName", 0, "n"},
      {"Set%sScrollbarBarCGName", "Get%sScrollbarBarCGName", 0, "b"},
      {"Set%sScrollbarBackgroundCGName", "Get%sScrollbarBackgroundCGName", 0, "g"},
      {"Set%sScrollbarFlatName", "Get%sScrollbarFlatName", 0, "fbar"},
      {"Set%sScrollbarPrevFlatName", "Get%sScrollbarPrevFlatName", 0, "fp"},
      {"Set%sScrollbarNextFlatName", "Get%sScrollbarNextFlatName", 0, "fn"},
      {"Set%sScrollbarBarFlatName", "Get%sScrollbarBarFlatName", 0, "fb"},
      {"Set%sScrollbarBackgroundFlatName", "Get%sScrollbarBackgroundFlatName", 0, "fg"},
  };
  for (const SScrollCase& c : cases) {
    SCOPED_TRACE(Row(c.setter));
    const auto set = [&] {
      if (c.text)
        Call(Row(c.setter), h.Args().Int(10).String(c.text));
      else
        SetInt(c.setter, 10, c.value);
    };
    for (int round = 0; round < 2; ++round) {
      Bar(10).Model().SetChanged(false);
      set();
      EXPECT_EQ(Bar(10).Model().IsChanged(), round == 0);
      if (c.text)
        EXPECT_EQ(Text(Row(c.getter), h.Args().Int(10)), c.text);
      else
        EXPECT_EQ(GetInt(c.getter, 10), c.value);
    }
  }

  // The click step is stored without the mark.
  Bar(10).Model().SetChanged(false);
  SetInt("Set%sScrollbarClickStep", 10, 9);
  EXPECT_EQ(GetInt("Get%sScrollbarClickStep", 10), 9);
  EXPECT_FALSE(Bar(10).Model().IsChanged());
}

// Width and height as the script gives them: across and along a vertical
// bar, along and across a horizontal one.
TEST_P(ScrollbarFunctionsTest, TheSizeIsAcrossAndAlongTheBar) {
  Call(Row("Set%sScrollbarSize"), h.Args().Int(10).Int(18).Int(300));
  const bool vertical = GetParam().code == kPartsTypeVScrollbar;
  EXPECT_EQ(Bar(10).Model().GetBreadth(), vertical ? 18 : 300);
  EXPECT_EQ(Bar(10).Model().GetLength(), vertical ? 300 : 18);
  EXPECT_EQ(Int("GetPartsWidth", h.Args().Int(10).Int(1)), 18);
  EXPECT_EQ(Int("GetPartsHeight", h.Args().Int(10).Int(1)), 300);

  // One value changed: marked; both equal: not.
  Bar(10).Model().SetChanged(false);
  Call(Row("Set%sScrollbarSize"), h.Args().Int(10).Int(18).Int(301));
  EXPECT_TRUE(Bar(10).Model().IsChanged());
  Bar(10).Model().SetChanged(false);
  Call(Row("Set%sScrollbarSize"), h.Args().Int(10).Int(18).Int(301));
  EXPECT_FALSE(Bar(10).Model().IsChanged());
}

// The position within 0..max(total − visible, 0) and the rate position ÷
// range (1.0 for an empty range); a rate within 0..1 and the position
// range × rate.
TEST_P(ScrollbarFunctionsTest, PositionAndRateStayWithinTheRange) {
  struct SPositionCase {
    int32_t total;
    int32_t visible;
    bool byRate;
    int32_t pos;
    float rate;
    int32_t wantPos;
    float wantRate;
  };
  const SPositionCase cases[] = {
      {100, 20, false, 20, 0, 20, 0.25f},   {100, 20, false, 500, 0, 80, 1.0f},
      {100, 20, false, -4, 0, 0, 0.0f},     {100, 100, false, 30, 0, 0, 1.0f},
      {10, 50, false, 5, 0, 0, 1.0f},       {100, 20, true, 0, 0.5f, 40, 0.5f},
      {100, 20, true, 0, 2.5f, 80, 1.0f},   {100, 20, true, 0, -1.0f, 0, 0.0f},
      {100, 20, true, 0, 0.33f, 26, 0.33f},
  };
  for (const SPositionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " " << c.visible << " " << c.pos << " " << c.rate);
    Amounts(c.total, c.visible);
    if (c.byRate)
      Call(Row("Set%sScrollbarRate"), h.Args().Int(10).Float(c.rate));
    else
      SetInt("Set%sScrollbarPos", 10, c.pos);
    EXPECT_EQ(Pos(), c.wantPos);
    EXPECT_FLOAT_EQ(Rate(), c.wantRate);
    SetInt("Set%sScrollbarPos", 10, 0);
  }
}

TEST_P(ScrollbarFunctionsTest, NewAmountsPullThePositionBackIntoTheRange) {
  Amounts(100, 20);
  SetInt("Set%sScrollbarPos", 10, 70);
  Bar(10).Model().SetChanged(false);
  SetInt("Set%sScrollbarTotal", 10, 100);  // the same: nothing
  EXPECT_FALSE(Bar(10).Model().IsChanged());

  SetInt("Set%sScrollbarTotal", 10, 50);
  EXPECT_TRUE(Bar(10).Model().IsChanged());
  EXPECT_EQ(GetInt("Get%sScrollbarTotal", 10), 50);
  EXPECT_EQ(Pos(), 30);
  EXPECT_FLOAT_EQ(Rate(), 1.0f);

  SetInt("Set%sScrollbarVisible", 10, 45);
  EXPECT_EQ(GetInt("Get%sScrollbarVisible", 10), 45);
  EXPECT_EQ(Pos(), 5);
  SetInt("Set%sScrollbarVisible", 10, 10);  // a wider range keeps the position
  EXPECT_EQ(Pos(), 5);
  EXPECT_FLOAT_EQ(Rate(), 5.0f / 40.0f);
}

// The linked parts' length along the bar while it exists; the stored amount
// otherwise.  The position still works on the stored amounts.
TEST_P(ScrollbarFunctionsTest, LinkedPartsStandForTheAmounts) {
  Amounts(100, 20);
  SetInt("Set%sScrollbarTotalLink", 10, 40);
  SetInt("Set%sScrollbarVisibleLink", 10, 41);
  EXPECT_EQ(GetInt("Get%sScrollbarTotal", 10), 100);  // 40 does not exist
  EXPECT_EQ(GetInt("Get%sScrollbarVisible", 10), 20);
  EXPECT_FALSE(Exists(40));

  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(40).String("plain").Int(1)), 1);
  Call("SetButtonSize", h.Args().Int(41).Int(33).Int(44));
  const bool vertical = GetParam().code == kPartsTypeVScrollbar;
  EXPECT_EQ(GetInt("Get%sScrollbarTotal", 10), vertical ? pictures.plain.height : pictures.plain.width);
  EXPECT_EQ(GetInt("Get%sScrollbarVisible", 10), vertical ? 44 : 33);
  SetInt("Set%sScrollbarPos", 10, 90);
  EXPECT_EQ(Pos(), 80);
}

// A function of one direction on a bar of the other makes a new bar with a
// fresh model.
TEST_P(ScrollbarFunctionsTest, TheOtherDirectionIsReplacedByAFreshBar) {
  const SScrollDirection other = kScrollDirections[GetParam().code == kPartsTypeVScrollbar ? 1 : 0];
  std::string otherRow = std::string("Set") + other.letter + "ScrollbarTotal";
  Call(otherRow, h.Args().Int(10).Int(500));
  ASSERT_EQ(ViewCode(10), other.code);
  EXPECT_EQ(GetInt("Get%sScrollbarTotal", 10), 100);
  EXPECT_EQ(ViewCode(10), GetParam().code);

  for (int32_t parts : {0, -1}) {
    SetInt("Set%sScrollbarPos", parts, 3);
    EXPECT_EQ(GetInt("Get%sScrollbarPos", parts), 0);
    EXPECT_EQ(Float(Row("Get%sScrollbarRate"), h.Args().Int(parts)), 0.0f);
    EXPECT_EQ(Text(Row("Get%sScrollbarCGName"), h.Args().Int(parts)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, ScrollbarFunctionsTest, testing::ValuesIn(kScrollDirections),
                         [](const testing::TestParamInfo<SScrollDirection>& info) {
                           return std::string(info.param.letter == std::string("V") ? "Vertical" : "Horizontal");
                         });

}  // namespace
}  // namespace partstest
