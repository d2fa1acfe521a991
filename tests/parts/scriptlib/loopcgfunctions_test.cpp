// "PartsEngine" loop CG functions through the dispatcher: the frames a
// series loads, a failing frame keeping the old values, equal values
// restarting without a reload, frame-name formats a script may pass, and
// the surface area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/sprites/loopcgsprite.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class LoopCGFunctionsTest : public SpriteFunctionsTest {
protected:
  bool SetLoop(int32_t parts, const std::string& name, int32_t start, int32_t count, int32_t time, int32_t state) {
    return Int("SetPartsLoopCG", h.Args().Int(parts).String(name).Int(start).Int(count).Int(time).Int(state)) != 0;
  }
  // Name, start, count and time as the getters answer them.
  std::vector<std::string> Values(int32_t parts, int32_t state) {
    return {Text("GetPartsLoopCGName", h.Args().Int(parts).Int(state)),
            std::to_string(Int("GetPartsLoopCGStart", h.Args().Int(parts).Int(state))),
            std::to_string(Int("GetPartsLoopCGCount", h.Args().Int(parts).Int(state))),
            std::to_string(Int("GetPartsLoopCGTime", h.Args().Int(parts).Int(state)))};
  }
  CLoopCGSprite& Sprite(int32_t parts, int32_t state) { return *View(parts).GetLoopCGSprite(state); }
};

TEST_F(LoopCGFunctionsTest, ASeriesLoadsEveryFrameAndAFailingFrameKeepsTheOldValues) {
  ASSERT_TRUE(SetLoop(10, "frame%d", 1, 2, 100, 1));
  EXPECT_EQ(TypeOf(10, 1), kPartsTypeLoopCG);
  EXPECT_EQ(Values(10, 1), (std::vector<std::string>{"frame%d", "1", "2", "100"}));
  ASSERT_EQ(Sprite(10, 1).GetFrames().size(), 2u);
  EXPECT_EQ(Sprite(10, 1).GetFrames()[1]->GetWidth(), 100);  // frame2 is "plain"

  // Frame 3 does not exist: frames 1 and 2 are loaded again and stay, the
  // stored values are the old ones.
  EXPECT_FALSE(SetLoop(10, "frame%d", 1, 3, 50, 1));
  EXPECT_EQ(Sprite(10, 1).GetFrames().size(), 2u);
  EXPECT_EQ(Values(10, 1), (std::vector<std::string>{"frame%d", "1", "2", "100"}));

  // Count 0 loads nothing and stores the values.
  EXPECT_TRUE(SetLoop(10, "none%d", 5, 0, 20, 1));
  EXPECT_TRUE(Sprite(10, 1).GetFrames().empty());
  EXPECT_EQ(Values(10, 1), (std::vector<std::string>{"none%d", "5", "0", "20"}));
}

TEST_F(LoopCGFunctionsTest, EqualValuesRestartTheAnimationWithoutLoadingAgain) {
  ASSERT_TRUE(SetLoop(10, "frame%d", 1, 2, 100, 1));
  CLoopCGSprite& sprite = Sprite(10, 1);
  const CSpriteSurface* first = sprite.GetFrames()[0].get();
  sprite.AdvanceTime(0);  // clears the restart
  sprite.AdvanceTime(150);
  ASSERT_EQ(sprite.GetCurrentFrame(), 1);
  sprite.ClearDirty();

  EXPECT_TRUE(SetLoop(10, "frame%d", 1, 2, 100, 1));
  EXPECT_EQ(sprite.GetFrames()[0].get(), first);
  EXPECT_EQ(sprite.GetCurrentFrame(), 0);
  EXPECT_EQ(sprite.GetRemainder(), 0);
  EXPECT_TRUE(sprite.IsDirty());
}

// The name is a format for the one frame number; a conversion that would
// want another argument loads nothing.
TEST_F(LoopCGFunctionsTest, ANameThatIsNoFrameNumberFormatFails) {
  for (const std::string name : {"frame%s", "frame%d%d", "frame%*d", "frame%n", "frame%f", "%"}) {
    EXPECT_FALSE(SetLoop(10, name, 1, 1, 100, 1)) << name;
    EXPECT_TRUE(Sprite(10, 1).GetFrames().empty()) << name;
    EXPECT_EQ(Text("GetPartsLoopCGName", h.Args().Int(10).Int(1)), "") << name;
  }
  EXPECT_TRUE(SetLoop(10, "frame%01d", 1, 2, 100, 1));
  EXPECT_TRUE(SetLoop(10, "frame%i", 1, 2, 100, 1));
}

TEST_F(LoopCGFunctionsTest, TheSurfaceAreaTakesAnyValuesAndAnEqualAreaLeavesNoMark) {
  EXPECT_EQ(Int("SetPartsLoopCGSurfaceArea", h.Args().Int(10).Int(-1).Int(2).Int(30).Int(-4).Int(1)), 1);
  EXPECT_EQ(Four("GetPartsLoopCGSurfaceArea", 10, 1), (std::vector<int32_t>{-1, 2, 30, -4}));
  Sprite(10, 1).ClearDirty();
  EXPECT_EQ(Int("SetPartsLoopCGSurfaceArea", h.Args().Int(10).Int(-1).Int(2).Int(30).Int(-4).Int(1)), 1);
  EXPECT_FALSE(Sprite(10, 1).IsDirty());
}

TEST_F(LoopCGFunctionsTest, AGetterRetypesTheSlotAndNoSlotMakesNothing) {
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(10).String("plain").Int(2)), 1);
  EXPECT_EQ(Int("GetPartsLoopCGCount", h.Args().Int(10).Int(2)), 0);
  EXPECT_EQ(TypeOf(10, 2), kPartsTypeLoopCG);
  EXPECT_EQ(Four("GetPartsLoopCGSurfaceArea", 10, 2), std::vector<int32_t>(4, 0));
  for (int32_t state : {-1, 4}) {
    EXPECT_FALSE(SetLoop(10, "frame%d", 1, 2, 100, state)) << state;
    EXPECT_EQ(Four("GetPartsLoopCGSurfaceArea", 10, state), std::vector<int32_t>(4, -7)) << state;
  }
  EXPECT_FALSE(SetLoop(0, "frame%d", 1, 2, 100, 1));
}

}  // namespace
}  // namespace partstest
