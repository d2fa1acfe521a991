// "PartsEngine" CG detection functions through the dispatcher: the CG that
// shapes the hit area, a missing CG keeping the old one, the surface area,
// and a getter retyping another kind.
#include <gtest/gtest.h>

#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/sprites/cgdetectionsprite.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class CGDetectionFunctionsTest : public SpriteFunctionsTest {
protected:
  // Callers use it only after a call has made that state's slot a CG detection sprite.
  CCGDetectionSprite& Sprite(int32_t parts, int32_t state) { return *View(parts).GetCGDetectionSprite(state); }
  // Every call acts on parts 10; the state defaults to 1, and the answer is 1 on success and 0 on
  // failure.
  int32_t SetCG(const char* name, int32_t state = 1) {
    return Int("SetPartsCGDetectionCG", h.Args().Int(10).String(name).Int(state));
  }
  std::string CGName(int32_t state = 1) { return Text("GetPartsCGDetectionCG", h.Args().Int(10).Int(state)); }
};

TEST_F(CGDetectionFunctionsTest, TheCGIsLoadedAndAMissingOneKeepsTheOld) {
  EXPECT_EQ(SetCG("abc"), 1);
  EXPECT_EQ(TypeOf(10, 1), kPartsTypeCGDetection);
  EXPECT_EQ(CGName(), "abc");
  EXPECT_EQ(Sprite(10, 1).Surface().GetWidth(), 3);
  // The dirty mark is cleared first, so the check after it shows that loading the same name again
  // does not mark the sprite.
  Sprite(10, 1).ClearDirty();
  EXPECT_EQ(SetCG("abc"), 1);
  EXPECT_FALSE(Sprite(10, 1).IsDirty());

  // A CG that is not found answers 0 and keeps the old name and surface.
  EXPECT_EQ(SetCG("missing"), 0);
  EXPECT_EQ(CGName(), "abc");
  EXPECT_EQ(Sprite(10, 1).Surface().GetWidth(), 3);

  // The state comes last here: state 1 gets the area 1, -2, 3, 4, which the getter reads back in
  // the same order.
  EXPECT_EQ(Int("SetPartsCGDetectionSurfaceArea", h.Args().Int(10).Int(1).Int(-2).Int(3).Int(4).Int(1)), 1);
  EXPECT_EQ(Four("GetPartsCGDetectionSurfaceArea", 10, 1), (std::vector<int32_t>{1, -2, 3, 4}));
  Sprite(10, 1).ClearDirty();
  Call("SetPartsCGDetectionSurfaceArea", h.Args().Int(10).Int(1).Int(-2).Int(3).Int(4).Int(1));
  EXPECT_FALSE(Sprite(10, 1).IsDirty());
}

TEST_F(CGDetectionFunctionsTest, AGetterRetypesTheSlotAndNoSlotMakesNothing) {
  ASSERT_EQ(Int("SetPartsDetectionRectSize", h.Args().Int(10).Int(5).Int(5).Int(3)), 1);
  EXPECT_EQ(CGName(3), "");
  EXPECT_EQ(TypeOf(10, 3), kPartsTypeCGDetection);
  // States -1 and 4 have no slot, so the setter fails and the getter leaves all four outputs at
  // -7.
  for (int32_t state : {-1, 4}) {
    EXPECT_EQ(SetCG("abc", state), 0);
    EXPECT_EQ(Four("GetPartsCGDetectionSurfaceArea", 10, state), std::vector<int32_t>(4, -7));
  }
}

}  // namespace
}  // namespace partstest
