// "PartsEngine" numeral functions through the dispatcher: the three glyph
// sources and the display type they set, the number and its layout values,
// equal values leaving no rebuild, and a getter retyping another kind.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "parts/core/partsnumber.h"
#include "parts/sprites/numeralsprite.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class NumeralFunctionsTest : public SpriteFunctionsTest {
protected:
  CNumeralSprite& Sprite(int32_t parts, int32_t state) { return *View(parts).GetNumeralSprite(state); }
  int32_t DisplayType() { return Int("GetPartsNumeralDisplayType", h.Args().Int(10).Int(1)); }
  // The twelve widths into variables that start at -7.
  std::vector<int32_t> Widths(int32_t parts, int32_t state) {
    std::vector<SSlot> slots;
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int i = 0; i < 12; ++i) {
      slots.push_back(h.NewIntVariable(-7));
      args.RefInt(slots.back());
    }
    Call("GetPartsNumeralWidths", args.Int(state));
    std::vector<int32_t> out;
    for (SSlot slot : slots)
      out.push_back(h.ReadSlot(slot));
    return out;
  }
  // SetPartsNumeralCGWithWidths on parts 10, state 1, with the twelve widths.
  int32_t SetCGWithWidths(const std::string& name, const std::vector<int32_t>& widths) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(10).String(name);
    for (int32_t width : widths)
      args.Int(width);
    return Int("SetPartsNumeralCGWithWidths", args.Int(1));
  }
  // The holders of the last build, to tell a rebuild from none.
  std::vector<const CSpriteSurface*> Glyphs() {
    std::vector<const CSpriteSurface*> glyphs;
    for (const auto& glyph : Sprite(10, 1).GetGlyphs())
      glyphs.push_back(glyph.get());
    return glyphs;
  }
};

TEST_F(NumeralFunctionsTest, EachGlyphSourceSetsItsDisplayType) {
  // A fresh numeral keeps twelve widths.
  EXPECT_EQ(Widths(10, 1), std::vector<int32_t>(12, 0));
  EXPECT_EQ(TypeOf(10, 1), kPartsTypeNumeral);

  EXPECT_EQ(SetCGWithWidths("plain", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 1);
  EXPECT_EQ(DisplayType(), 1);
  EXPECT_EQ(Widths(10, 1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Text("GetPartsNumeralCG", h.Args().Int(10).Int(1)), "plain");

  // A font switches a CG numeral to text glyphs.
  const STestFont font{0, 20, 1, 2, 3, 0.0f, 4, 5, 6, 1.0f};
  hllharness::CArgBuilder args = h.Args();
  Call("SetPartsNumeralFont", FontArgs(args.Int(10), font, 1));
  EXPECT_EQ(DisplayType(), 2);
  EXPECT_EQ(Font("GetPartsNumeralFont", 10, 1), font);

  EXPECT_EQ(Int("SetPartsNumeralCG", h.Args().Int(10).String("digit%d").Int(1)), 1);
  EXPECT_EQ(DisplayType(), 0);
  EXPECT_EQ(Text("GetPartsNumeralCG", h.Args().Int(10).Int(1)), "digit%d");

  // Outside 0..2 (compared unsigned) nothing changes.
  for (int32_t type : {3, -1, 256}) {
    Call("SetPartsNumeralDisplayType", h.Args().Int(10).Int(type).Int(1));
    EXPECT_EQ(DisplayType(), 0) << type;
  }
  Call("SetPartsNumeralDisplayType", h.Args().Int(10).Int(2).Int(1));
  EXPECT_EQ(DisplayType(), 2);
}

// Widths reaching out of the 100-pixel CG, or below 0, are cut to it as the
// script gives them (a debug line each); the call still succeeds.
TEST_F(NumeralFunctionsTest, WidthsOutsideTheCGReadBackCutToIt) {
  const std::vector<int32_t> given = {60, 50, -1, INT_MAX, 0, 0, 0, 0, 0, 0, INT_MIN, 0};
  CDebugOutputCapture capture;
  EXPECT_EQ(SetCGWithWidths("plain", given), 1);
  EXPECT_EQ(Widths(10, 1), (std::vector<int32_t>{60, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(capture.Lines().size(), 4u);
  EXPECT_EQ(SetCGWithWidths("plain", given), 1);
  EXPECT_EQ(capture.Lines().size(), 4u) << "the same list again says nothing more";
}

TEST_F(NumeralFunctionsTest, TheNumberAndItsLayoutValuesReadBack) {
  struct SCase {
    const char* setter;
    const char* getter;
    int32_t value;
    int32_t answer;
    bool flag;
  };
  const SCase cases[] = {
      {"SetPartsNumeralValue", "GetPartsNumeralValue", -1234, -1234, false},
      {"SetPartsNumeralComma", "IsPartsNumeralComma", 1, 1, true},
      {"SetPartsNumeralSpacing", "GetPartsNumeralSpacing", 3, 3, false},
      {"SetPartsNumeralDigits", "GetPartsNumeralDigits", 6, 6, false},
      {"SetPartsNumeralDigits", "GetPartsNumeralDigits", -4, 0, false},
      {"SetPartsNumeralFullWidth", "IsPartsNumeralFullWidth", 1, 1, true},
      {"SetPartsNumeralZeroPadding", "IsPartsNumeralZeroPadding", 0, 0, true},
  };
  for (const SCase& c : cases) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(10);
    if (c.flag)
      args.Bool(c.value != 0);
    else
      args.Int(c.value);
    Call(c.setter, args.Int(1));
    EXPECT_EQ(Int(c.getter, h.Args().Int(10).Int(1)), c.answer) << c.setter << " " << c.value;
  }
  EXPECT_EQ(Int("SetPartsNumeralSurfaceArea", h.Args().Int(10).Int(-1).Int(2).Int(3).Int(-4).Int(1)), 1);
  EXPECT_EQ(Four("GetPartsNumeralSurfaceArea", 10, 1), (std::vector<int32_t>{-1, 2, 3, -4}));
}

TEST_F(NumeralFunctionsTest, AnEqualValueRebuildsButOtherEqualSettingsDoNot) {
  hllharness::CArgBuilder font = h.Args();
  Call("SetPartsNumeralFont", FontArgs(font.Int(10), kDefaultTextFont, 1));
  ASSERT_EQ(Int("SetPartsNumeralValue", h.Args().Int(10).Int(75).Int(1)), 1);
  ASSERT_EQ(Sprite(10, 1).GetGlyphs().size(), 2u);
  const std::vector<const CSpriteSurface*> before = Glyphs();
  const int64_t calls = boxes.textCalls;

  Call("SetPartsNumeralSpacing", h.Args().Int(10).Int(0).Int(1));
  Call("SetPartsNumeralZeroPadding", h.Args().Int(10).Bool(true).Int(1));
  Call("SetPartsNumeralSurfaceArea", h.Args().Int(10).Int(0).Int(0).Int(0).Int(0).Int(1));
  hllharness::CArgBuilder same = h.Args();
  Call("SetPartsNumeralFont", FontArgs(same.Int(10), kDefaultTextFont, 1));
  EXPECT_EQ(Glyphs(), before);
  EXPECT_EQ(boxes.textCalls, calls);

  // The glyphs are built again for the value already shown.
  ASSERT_EQ(Int("SetPartsNumeralValue", h.Args().Int(10).Int(75).Int(1)), 1);
  EXPECT_GT(boxes.textCalls, calls);
}

TEST_F(NumeralFunctionsTest, AGetterRetypesTheSlotAndNoSlotMakesNothing) {
  ASSERT_EQ(Int("SetPartsText", h.Args().Int(10).String("ab").Int(2)), 1);
  EXPECT_EQ(Int("GetPartsNumeralValue", h.Args().Int(10).Int(2)), 0);
  EXPECT_EQ(TypeOf(10, 2), kPartsTypeNumeral);
  for (int32_t state : {-1, 4}) {
    EXPECT_EQ(Int("SetPartsNumeralValue", h.Args().Int(20).Int(5).Int(state)), 0);
    EXPECT_EQ(Widths(20, state), std::vector<int32_t>(12, -7));
  }
  EXPECT_FALSE(Exists(20));
}

}  // namespace
}  // namespace partstest
