// "PartsEngine" text functions through the dispatcher: the text and its
// edits, the area, highlights, layout flags, the reveal, and the text and
// ruby fonts with their spacings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/sprites/textsprite.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

// Runs text functions on parts 10 through the script dispatcher and checks them against the text
// sprite its view holds; most calls end with state slot 1 as their last argument.
class TextFunctionsTest : public SpriteFunctionsTest {
protected:
  // Dereferences the view's text sprite for one state slot, so it is called only where that slot
  // already holds text.
  CTextSprite& Sprite(int32_t parts, int32_t state) { return *View(parts).GetTextSprite(state); }
  // SetPartsText takes parts, text and slot; this answers true when the call returns nonzero.
  bool SetText(const std::string& text) { return Int("SetPartsText", h.Args().Int(10).String(text).Int(1)) != 0; }
  std::string GetText() { return Text("GetPartsText", h.Args().Int(10).Int(1)); }
};

TEST_F(TextFunctionsTest, TheTextIsReplacedAppendedAndCutAtItsFirstLine) {
  ASSERT_TRUE(SetText("ab"));
  EXPECT_EQ(TypeOf(10, 1), kPartsTypeText);
  EXPECT_EQ(GetText(), "ab");
  // The first segment's address is kept so that a rebuilt layout would show up as a different
  // pointer.
  ASSERT_FALSE(Sprite(10, 1).GetSegments().empty());
  const auto* segment = Sprite(10, 1).GetSegments().front().get();
  // Clearing the mark first means any dirty flag seen after the next call comes from that call
  // alone.
  Sprite(10, 1).ClearDirty();

  // The same text: no new layout, no mark.
  EXPECT_TRUE(SetText("ab"));
  EXPECT_EQ(Sprite(10, 1).GetSegments().front().get(), segment);
  EXPECT_FALSE(Sprite(10, 1).IsDirty());

  EXPECT_TRUE(SetText("first\nsecond"));
  EXPECT_EQ(GetText(), "first\nsecond");
  // Each append returns 1 and adds to the end of the last line, so two of them give "xx".
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Int("AppendPartsText", h.Args().Int(10).String("x").Int(1)), 1);
  EXPECT_EQ(GetText(), "first\nsecondxx");

  // Only the text up to and including the first line feed goes, here "first\n".
  EXPECT_EQ(Int("DeletePartsTextFirstLine", h.Args().Int(10).Int(1)), 1);
  EXPECT_EQ(GetText(), "secondxx");
  // No line feed left: nothing goes, still true.
  EXPECT_EQ(Int("DeletePartsTextFirstLine", h.Args().Int(10).Int(1)), 1);
  EXPECT_EQ(GetText(), "secondxx");
}

TEST_F(TextFunctionsTest, TheAreaRefusesNegativesAndHighlightsAreSetAddedAndCleared) {
  // The arguments are parts, x, y, width, height and slot.
  EXPECT_EQ(Int("SetPartsTextSurfaceArea", h.Args().Int(10).Int(1).Int(2).Int(30).Int(40).Int(1)), 1);
  // With x at -1 the call still returns 1 but stores nothing, so the area read back is the one set
  // before.
  EXPECT_EQ(Int("SetPartsTextSurfaceArea", h.Args().Int(10).Int(-1).Int(5).Int(5).Int(5).Int(1)), 1);
  EXPECT_EQ(Four("GetPartsTextSurfaceArea", 10, 1), (std::vector<int32_t>{1, 2, 30, 40}));

  // Two highlights are added; the last argument is again the slot.
  Call("AddPartsTextHighlight", h.Args().Int(10).Int(0).Int(2).Int(1).Int(2).Int(3).Int(1));
  Call("AddPartsTextHighlight", h.Args().Int(10).Int(4).Int(1).Int(4).Int(5).Int(6).Int(1));
  EXPECT_EQ(Sprite(10, 1).GetHighlights().size(), 2u);
  // Setting replaces both added highlights with one; with 3 and 2 as its first two values it
  // stores start 3 and end 4.
  Call("SetPartsTextHighlight", h.Args().Int(10).Int(3).Int(2).Int(300).Int(-5).Int(128).Int(1));
  ASSERT_EQ(Sprite(10, 1).GetHighlights().size(), 1u);
  const CTextHighlightModel& only = Sprite(10, 1).GetHighlights()[0];
  EXPECT_EQ(only.start, 3);
  EXPECT_EQ(only.end, 4);
  Call("ClearPartsTextHighlights", h.Args().Int(10).Int(1));
  EXPECT_TRUE(Sprite(10, 1).GetHighlights().empty());
}

// Each flag's setter, what its getter then answers, and that setting the
// stored value again leaves no mark.
TEST_F(TextFunctionsTest, LayoutFlagsReadBackAndAnEqualValueLeavesNoMark) {
  // One row per flag: the setter and getter names, the value set, what the getter should answer,
  // and how the value is passed.
  struct SCase {
    const char* setter;
    const char* getter;
    int32_t value;
    int32_t answer;
    bool flag;  // a bool argument
  };
  // 0x103 reads back as 3, so the position getter does not answer the whole value that was set.
  const SCase cases[] = {
      {"SetPartsTextShowNewline", "GetPartsTextShowNewline", 1, 1, true},
      {"SetPartsTextCharDisplayTime", "GetPartsTextCharDisplayTime", 45, 45, false},
      {"SetPartsTextPosition", "GetPartsTextPosition", 0x103, 3, false},
      {"SetPartsTextTagProcessing", "GetPartsTextTagProcessing", 1, 1, true},
      {"SetPartsTextCharSpacing", "GetPartsTextCharSpacing", -3, -3, false},
      {"SetPartsTextLineSpacing", "GetPartsTextLineSpacing", 6, 6, false},
      {"SetPartsTextRubyCharSpacing", "GetPartsTextRubyCharSpacing", 2, 2, false},
  };
  ASSERT_TRUE(SetText("ab"));
  for (const SCase& c : cases) {
    // The call is wrapped so it can be made twice with the same arguments: once to store and read
    // back, once after the mark is cleared.
    const auto set = [&] {
      hllharness::CArgBuilder args = h.Args();
      args.Int(10);
      if (c.flag)
        args.Bool(c.value != 0);
      else
        args.Int(c.value);
      Call(c.setter, args.Int(1));
    };
    set();
    EXPECT_EQ(Int(c.getter, h.Args().Int(10).Int(1)), c.answer) << c.setter;
    // Cleared here so that a mark after the second, equal set could only come from that set.
    Sprite(10, 1).ClearDirty();
    set();
    EXPECT_FALSE(Sprite(10, 1).IsDirty()) << c.setter;
  }
}

TEST_F(TextFunctionsTest, TheRevealEndsForEveryLine) {
  // The display time is set before the text so that the reveal of "abc\ndef" is under way, and the
  // progress reads as not zero until the reset.
  Call("SetPartsTextCharDisplayTime", h.Args().Int(10).Int(50).Int(1));
  ASSERT_TRUE(SetText("abc\ndef"));
  EXPECT_EQ(Int("IsPartsTextLineProgressZero", h.Args().Int(10).Int(1)), 0);
  Call("ResetPartsTextLineProgress", h.Args().Int(10).Int(1));
  EXPECT_EQ(Int("IsPartsTextLineProgressZero", h.Args().Int(10).Int(1)), 1);
}

// The font is first set whole, then each single-value setter changes one field while every later
// row carries the earlier changes forward.
TEST_F(TextFunctionsTest, TheFontIsSetWholeOrOneValueAtATimeWithColoursClamped) {
  // A getter on a CG slot gives it a text sprite with the default font.
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(10).String("plain").Int(2)), 1);
  EXPECT_EQ(Font("GetPartsTextFont", 10, 2), kDefaultTextFont);
  EXPECT_EQ(TypeOf(10, 2), kPartsTypeText);

  // The fields in order are type, size, red, green, blue, weight, edge red, edge green, edge blue
  // and edge; weight and edge are the two floats.
  const STestFont font{1, 24, 10, 20, 30, 1.5f, 40, 50, 60, 2.5f};
  hllharness::CArgBuilder args = h.Args();
  EXPECT_EQ(Int("SetPartsTextFont", FontArgs(args.Int(10), font, 1)), 1);
  EXPECT_EQ(Font("GetPartsTextFont", 10, 1), font);

  struct SCase {
    const char* setter;
    std::vector<int32_t> ints;
    float real;
    STestFont expected;
  };
  // Each expected font keeps what earlier rows set; colours are clamped to 0..255, so 300 becomes
  // 255, -5 becomes 0, -1 becomes 0 and 256 becomes 255.
  const SCase cases[] = {
      {"SetPartsTextFontType", {2}, 0, {2, 24, 10, 20, 30, 1.5f, 40, 50, 60, 2.5f}},
      {"SetPartsTextFontSize", {12}, 0, {2, 12, 10, 20, 30, 1.5f, 40, 50, 60, 2.5f}},
      {"SetPartsTextFontColor", {300, -5, 128}, 0, {2, 12, 255, 0, 128, 1.5f, 40, 50, 60, 2.5f}},
      {"SetPartsTextFontWeight", {}, 3.0f, {2, 12, 255, 0, 128, 3.0f, 40, 50, 60, 2.5f}},
      {"SetPartsTextFontEdgeColor", {-1, 256, 7}, 0, {2, 12, 255, 0, 128, 3.0f, 0, 255, 7, 2.5f}},
      {"SetPartsTextFontEdge", {}, 0.5f, {2, 12, 255, 0, 128, 3.0f, 0, 255, 7, 0.5f}},
  };
  for (const SCase& c : cases) {
    hllharness::CArgBuilder call = h.Args();
    call.Int(10);
    for (int32_t value : c.ints)
      call.Int(value);
    // The weight and edge setters take one float and no ints, which their empty int lists mark.
    if (c.ints.empty())
      call.Float(c.real);
    EXPECT_EQ(Int(c.setter, call.Int(1)), 1) << c.setter;
    EXPECT_EQ(Font("GetPartsTextFont", 10, 1), c.expected) << c.setter;
  }
  // No setter passes an alpha, and both colours keep it at 255 after the clamped values.
  EXPECT_EQ(Sprite(10, 1).GetTextDecoration().property.color.a, 255);
  EXPECT_EQ(Sprite(10, 1).GetTextDecoration().property.edgeColor.a, 255);
}

TEST_F(TextFunctionsTest, TheRubyFontIsReadOnlyIntoTenVariables) {
  // Same field order as the text font above.
  const STestFont ruby{0, 8, 1, 2, 3, 0.0f, 4, 5, 6, 1.0f};
  hllharness::CArgBuilder args = h.Args();
  Call("SetPartsTextRubyFont", FontArgs(args.Int(10), ruby, 1));
  EXPECT_EQ(Font("GetPartsTextRubyFont", 10, 1), ruby);
  // One reference naming no variable: nothing is written.
  EXPECT_EQ(Font("GetPartsTextRubyFont", 10, 1, 3), STestFont{});
  // The text font's getter writes the others.
  EXPECT_EQ(Font("GetPartsTextFont", 10, 1, 3).size, 16);
}

TEST_F(TextFunctionsTest, NoSlotMakesAndWritesNothing) {
  // States -1 and 4 name no slot: the setter returns 0, the font reads back empty and the area's
  // four variables keep -7.
  for (int32_t state : {-1, 4}) {
    EXPECT_EQ(Int("SetPartsText", h.Args().Int(10).String("ab").Int(state)), 0) << state;
    EXPECT_EQ(Font("GetPartsTextFont", 10, state), STestFont{}) << state;
    EXPECT_EQ(Four("GetPartsTextSurfaceArea", 10, state), std::vector<int32_t>(4, -7)) << state;
  }
  // None of the refused calls created parts 10.
  EXPECT_FALSE(Exists(10));
}

}  // namespace
}  // namespace partstest
