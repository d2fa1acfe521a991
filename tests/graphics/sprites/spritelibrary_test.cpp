// The "ChipmunkSpriteEngine" library through its dispatcher: result kinds,
// the switches' defaults and round trips, argument conversion, the wait
// switch's restart and indices outside the table.
#include "graphics/sprites/spritelibrary.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/sprites/spriteengine.h"
#include "platform/clock.h"
#include "tests/support/hllharness.h"

namespace {

using qeb43vm::CHLLValue;

// Each test runs between CreateComponent and DestroyComponent. Call and CallBool build an argument
// list and send it to the dispatcher by function index, with CallBool adding one bool.
class SpriteLibraryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(chipmunk::CreateComponent()); }
  void TearDown() override { chipmunk::DestroyComponent(); }

  CHLLValue Call(int index) {
    auto args = h.Args().Build();
    return h.Call(ChipmunkSpriteEngineDispatcher, index, args);
  }
  CHLLValue CallBool(int index, bool value) {
    auto args = h.Args().Bool(value).Build();
    return h.Call(ChipmunkSpriteEngineDispatcher, index, args);
  }

  hllharness::CHLLHarness h;
};

// Each entry pairs a setter index with its switch's default, and the getter sits at setter + 1.
// For example, setter 10 is read through 11 and starts false.
TEST_F(SpriteLibraryTest, SwitchesStartAtTheirDefaultsAndKeepWhatIsSet) {
  const struct {
    int setter;
    bool byDefault;
  } switches[] = {{6, true}, {8, true}, {10, false}, {12, false}, {14, true}, {16, false}};
  for (const auto& s : switches) {
    CHLLValue initial = Call(s.setter + 1);
    EXPECT_EQ(initial.GetType(), qeb43vm::kTypeBool) << s.setter + 1;
    EXPECT_EQ(initial.GetValue(), s.byDefault ? 1 : 0) << s.setter + 1;
    // The switch is set to the opposite value and then back, so it ends at its default. Only
    // setter 6 answers a bool; the others answer void.
    for (bool value : {!s.byDefault, s.byDefault}) {
      CHLLValue set = CallBool(s.setter, value);
      EXPECT_EQ(set.GetType(), s.setter == 6 ? qeb43vm::kTypeBool : qeb43vm::kTypeVoid) << s.setter;
      EXPECT_EQ(Call(s.setter + 1).GetValue(), value ? 1 : 0) << s.setter;
    }
  }
  // Setting the keep-snapshot switch to what it is answers true too.
  CHLLValue same = CallBool(6, true);
  EXPECT_EQ(same.GetValue(), 1);
}

// Index 1 is a float rate that stays 0 until a frame is counted. Indices 19 and -1 lie outside the
// table and come back typed None.
TEST_F(SpriteLibraryTest, ResultKindsAndIndicesOutsideTheTable) {
  CHLLValue rate = Call(1);
  EXPECT_EQ(rate.GetType(), qeb43vm::kTypeFloat);
  EXPECT_EQ(rate.GetFloatValue(), 0.0f) << "no frame counted yet";
  const struct {
    int index;
    int32_t type;
    int32_t value;
  } cases[] = {
      {0, qeb43vm::kTypeInt, 0},  // no view: not built
      {2, qeb43vm::kTypeBool, 0}, {3, qeb43vm::kTypeBool, 0},  {4, qeb43vm::kTypeBool, 0},
      {18, qeb43vm::kTypeInt, 0}, {19, qeb43vm::kTypeNone, 0}, {-1, qeb43vm::kTypeNone, 0},
  };
  for (const auto& c : cases) {
    CHLLValue result = Call(c.index);
    EXPECT_EQ(result.GetType(), c.type) << c.index;
    // A None result has no value to compare, so only its type is checked.
    if (c.type != qeb43vm::kTypeNone) {
      EXPECT_EQ(result.GetValue(), c.value) << c.index;
    }
  }
}

// The floats 3.7 and -2.2 arrive as the origin (3, -2), so each is cut toward zero rather than
// rounded or floored.
TEST_F(SpriteLibraryTest, ViewOriginTakesIntConversionsOfFloats) {
  auto args = h.Args().Float(3.7f).Float(-2.2f).Build();
  EXPECT_EQ(h.Call(ChipmunkSpriteEngineDispatcher, 5, args).GetType(), qeb43vm::kTypeVoid);
  EXPECT_EQ(chipmunk::GetSpriteEngine()->GetViewOrigin(), common::CPoint(3, -2));
}

TEST_F(SpriteLibraryTest, TheWaitSwitchRestartsThePacingClockOnlyFromOff) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scoped(clock);
  std::vector<uint32_t> sleeps;
  // The sleeper records each sleep and advances the manual clock by it, so WaitFrame sees the time
  // pass without a real wait.
  chipmunk::FSleeper previous = chipmunk::SetSleeper([&](uint32_t ms) {
    sleeps.push_back(ms);
    clock.Advance(ms);
  });
  chipmunk::CFrameSkipper& skipper = chipmunk::GetSpriteEngine()->Skipper();
  skipper.Reset(nullptr, nullptr);
  clock.Advance(10);
  // Turning on a switch that is already on keeps the pacing start at 1000. After 10 ms the wait
  // therefore sleeps 6, which fills out 16 ms.
  CallBool(8, true);  // already on
  EXPECT_TRUE(skipper.WaitFrame());
  CallBool(8, false);
  clock.Advance(300);
  // Turning the switch on from off restarts the pacing at 1310. After 4 ms the wait sleeps 12 and
  // again fills out 16 ms, instead of counting from 1000.
  CallBool(8, true);
  clock.Advance(4);
  EXPECT_TRUE(skipper.WaitFrame());
  EXPECT_EQ(sleeps, (std::vector<uint32_t>{6, 12}));
  // The lambda holds references to the local clock and vector, so the previous sleeper must be put
  // back before they go out of scope.
  chipmunk::SetSleeper(previous);
}

// With no component at all, indices 0 and 9 answer 0, and setter 6 still answers true.
TEST(SpriteLibraryWithoutEngine, AnswersNeutralValues) {
  chipmunk::DestroyComponent();
  hllharness::CHLLHarness h;
  auto none = h.Args().Build();
  EXPECT_EQ(h.Call(ChipmunkSpriteEngineDispatcher, 0, none).GetValue(), 0);
  EXPECT_EQ(h.Call(ChipmunkSpriteEngineDispatcher, 9, none).GetValue(), 0);
  auto one = h.Args().Bool(true).Build();
  EXPECT_EQ(h.Call(ChipmunkSpriteEngineDispatcher, 6, one).GetValue(), 1) << "always true";
}

}  // namespace
