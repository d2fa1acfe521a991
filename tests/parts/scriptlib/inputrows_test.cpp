// "PartsEngine" rows of the focus, the type, the position offset, the
// deepest z and the corners through the dispatcher, and a construction step
// whose float array carries NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "parts/construction/constructionsprite.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/support/partsscreen.h"

namespace partstest {
namespace {

using namespace partsengine;

// Fixture that sends "PartsEngine" rows through the script-engine fixture it derives from, over a
// parts screen of fixed size; Call, Int and h come from that base.
class InputRowsTest : public ScriptEngineTest {
protected:
  // A 320 x 240 view at scale 1, so parts have a place on the screen.
  void SetUp() override {
    // The screen is made before the base SetUp and dropped after the base TearDown, so it is there
    // for every parts call the test makes; a screen that is not ready ends the test at once.
    m_screen = std::make_unique<testsupport::CPartsScreen>(320, 240);
    ASSERT_TRUE(m_screen->ready);
    ScriptEngineTest::SetUp();
  }
  void TearDown() override {
    ScriptEngineTest::TearDown();
    m_screen.reset();
  }
  // One frame of 16 by 16 with true and both floats at 1; the tests run it between setting a
  // position, offset or focus and reading corners or the active component.
  void Frame() { Call("UpdateFrame", h.Args().Int(16).Int(16).Bool(true).Float(1.0f).Float(1.0f)); }
  bool Focused(int32_t parts) { return Int("IsPartsFocused", h.Args().Int(parts)) != 0; }
  // The eight floats come back as x, y pairs: top-left, top-right, bottom-left, bottom-right. For
  // example, a 40 x 20 rectangle at (100, 50) gives 100,50 140,50 100,70 140,70. The state
  // defaults to 1.
  std::vector<float> Corners(int32_t parts, int32_t state = 1) {
    std::vector<SSlot> slots;
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int i = 0; i < 8; ++i) {
      // Each slot starts out holding the int pattern 0x5a5a5a5a. A slot that still holds it after
      // the call was never written, and it reads as -999, so a result of eight -999 values means
      // the row wrote nothing.
      slots.push_back(h.NewIntVariable(0x5a5a5a5a));
      args.Ref(qeb43vm::kTypeRefFloat, slots.back());
    }
    args.Int(state);
    Call("GetPartsCorners", args);
    std::vector<float> out;
    for (const SSlot& slot : slots)
      out.push_back(h.ReadSlot(slot) == 0x5a5a5a5a ? -999.0f : SlotFloat(h, slot));
    return out;
  }

  // The projection rounds: corners within a hundredth of a pixel.
  static void ExpectCorners(const std::vector<float>& got, const std::vector<float>& expected) {
    // A length mismatch stops the test before any index is read.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], expected[i], 0.01f) << i;
  }

  std::unique_ptr<testsupport::CPartsScreen> m_screen;
};

TEST_F(InputRowsTest, GetPartsTypeAnswersMinusOneWithoutAPartsOrAState) {
  Call("SetButtonSize", h.Args().Int(10).Int(50).Int(20));
  Call("SetPartsDetectionRectSize", h.Args().Int(11).Int(5).Int(5).Int(2));
  struct SCase {
    int32_t parts;
    int32_t state;
    int32_t type;
  };
  // Parts 10 is a button, and it answers its type in states 0, 1 and 3 alike, while parts 11 got a
  // rectangle only for state 2. States -1 and 4, and parts 0 and -5, answer -1.
  const SCase cases[] = {
      {10, 1, kPartsTypeButton},  {10, 0, kPartsTypeButton}, {10, 3, kPartsTypeButton},
      {11, 2, kPartsTypeRectangleDetection},
      {10, -1, -1},  {10, 4, -1},  // no such state
      {0, 1, -1},    {-5, 1, -1},  // no such parts
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Int("GetPartsType", h.Args().Int(c.parts).Int(c.state)), c.type) << c.parts << " " << c.state;
}

TEST_F(InputRowsTest, TheFocusGoesWhereTheScriptSaysAndLeavesWhenNotAllowed) {
  Call("SetButtonSize", h.Args().Int(10).Int(50).Int(20));
  Call("SetButtonSize", h.Args().Int(11).Int(50).Int(20));
  Frame();
  Call("SetPartsFocus", h.Args().Int(10));
  EXPECT_TRUE(Focused(10));
  // The layer lets its focus go first: one focused parts at a time.
  Call("SetPartsFocus", h.Args().Int(11));
  EXPECT_TRUE(Focused(11));
  EXPECT_FALSE(Focused(10));
  Frame();
  // The active component is read after a frame has passed since the focus moved.
  EXPECT_EQ(Int("GetActiveComponent"), 11);
  // No parts: nothing moves.
  Call("SetPartsFocus", h.Args().Int(0));
  EXPECT_TRUE(Focused(11));

  EXPECT_EQ(Int("IsPartsFocusable", h.Args().Int(11)), 1);
  Call("SetPartsFocusable", h.Args().Int(11).Bool(false));
  EXPECT_EQ(Int("IsPartsFocusable", h.Args().Int(11)), 0);
  EXPECT_FALSE(Focused(11)) << "a parts no longer focusable lets the focus go";
  Call("SetPartsFocusable", h.Args().Int(11).Bool(true));
  EXPECT_EQ(Int("IsPartsFocusable", h.Args().Int(11)), 1);
  // Making the parts focusable again does not bring the focus back; only SetPartsFocus does.
  EXPECT_FALSE(Focused(11));
  Call("SetPartsFocusable", h.Args().Int(0).Bool(false));  // no parts: nothing
}

TEST_F(InputRowsTest, TheOffsetMovesTheCornersAndTheDeepestZCountsTheTree) {
  ASSERT_EQ(Int("SetPartsDetectionRectSize", h.Args().Int(10).Int(40).Int(20).Int(1)), 1);
  Call("SetPartsPos", h.Args().Int(10).Float(100.0f).Float(50.0f));
  Frame();
  // The 40 x 20 rectangle at (100, 50) spans 100 to 140 in x and 50 to 70 in y; the offset (5,
  // -10) then shifts every corner to span 105 to 145 and 40 to 60.
  ExpectCorners(Corners(10), {100, 50, 140, 50, 100, 70, 140, 70});
  Call("SetPartsPositionOffset", h.Args().Int(10).Float(5.0f).Float(-10.0f));
  Frame();
  ExpectCorners(Corners(10), {105, 40, 145, 40, 105, 60, 145, 60});
  // No parts or no state: nothing written.
  EXPECT_EQ(Corners(0), std::vector<float>(8, -999.0f));
  EXPECT_EQ(Corners(10, 4), std::vector<float>(8, -999.0f));

  // z adds up along the tree; the deepest sum counts, the parts' own
  // included.
  Call("SetPartsZ", h.Args().Int(20).Int(5));
  Call("SetPartsZ", h.Args().Int(21).Int(3));
  Call("SetPartsZ", h.Args().Int(22).Int(-10));
  Call("SetPartsZ", h.Args().Int(23).Int(1));
  Call("AddPartsChild", h.Args().Int(20).Int(21));
  Call("AddPartsChild", h.Args().Int(20).Int(22));
  Call("AddPartsChild", h.Args().Int(21).Int(23));
  // Summed along the tree: 20 alone gives 5, 20 to 21 gives 8, 20 to 21 to 23 gives 9, and 20 to
  // 22 gives -5, so 20 answers 9. Parts 22's own sum takes in its parent: 5 - 10 = -5. Parts 0
  // answers 0.
  EXPECT_EQ(Int("GetPartsMaxAbsoluteZ", h.Args().Int(20)), 9);
  EXPECT_EQ(Int("GetPartsMaxAbsoluteZ", h.Args().Int(22)), -5);
  EXPECT_EQ(Int("GetPartsMaxAbsoluteZ", h.Args().Int(0)), 0);
}

// One step on parts 10, state 1, made of forty zero ints, two NaN floats, two empty strings and an
// empty int array. Whichever float feeds the weight and the edge width, the step must store 0 for
// both.
TEST_F(InputRowsTest, ANaNFontWeightOrEdgeWidthOfAStepReadsAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<int32_t> ints(40, 0);
  ints[0] = 0;
  hllharness::CArgBuilder args = h.Args();
  args.Int(10)
      .Page(RefArrayOf(qeb43vm::kTypeInt), h.NewIntArray(ints))
      .Page(RefArrayOf(qeb43vm::kTypeFloat), NewFloatArray(h, {nan, nan}))
      .Page(RefArrayOf(qeb43vm::kTypeString), h.NewStringArray({"", ""}))
      .Page(RefArrayOf(qeb43vm::kTypeInt), h.NewIntArray({}))
      .Int(1);
  Call("AddPartsConstructionStep", args);
  // The step is read straight from the stack's parts view, not through the dispatcher.
  CConstructionSprite* sprite = Stack().GetPartsView(10)->GetConstructionSprite(1);
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->GetStepCount(), 1);
  EXPECT_EQ(sprite->GetStep(0).TextProperty.weight, 0.0f);
  EXPECT_EQ(sprite->GetStep(0).TextProperty.edgeWidth, 0.0f);
}

}  // namespace
}  // namespace partstest
