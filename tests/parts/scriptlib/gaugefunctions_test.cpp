// "PartsEngine" gauge functions through the dispatcher, for both gauges
// from one table: the CG, the rate, the reverse flag and the surface area,
// equal values leaving no mark, and one gauge's getter retyping a slot that
// holds the other gauge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/sprites/gaugesprite.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

// One row per gauge lets each test run the same steps on both. The prefix builds every function
// name.
struct SGaugeRows {
  bool vertical;
  int32_t type;
  std::string prefix;  // "PartsHGauge" or "PartsVGauge"
};

// Index 0 is horizontal and index 1 is vertical, which the other-gauge test relies on when it
// picks the other gauge by the vertical flag.
const SGaugeRows kGauges[] = {{false, kPartsTypeHGauge, "PartsHGauge"}, {true, kPartsTypeVGauge, "PartsVGauge"}};

class GaugeFunctionsTest : public SpriteFunctionsTest {
protected:
  // The state argument picks the slot, and the sprite is asked for in the row's direction.
  CGaugeSprite& Sprite(const SGaugeRows& g, int32_t parts, int32_t state) {
    return *View(parts).GetGaugeSprite(g.vertical, state);
  }
  // Uses parts 10, slot 1, and a numerator and denominator. Any nonzero result counts as true.
  bool SetRate(const SGaugeRows& g, float numerator, float denominator) {
    return Int("Set" + g.prefix + "Rate", h.Args().Int(10).Float(numerator).Float(denominator).Int(1)) != 0;
  }
  float Numerator(const SGaugeRows& g, int32_t state) {
    return Float("Get" + g.prefix + "Numerator", h.Args().Int(10).Int(state));
  }
  float Denominator(const SGaugeRows& g, int32_t state) {
    return Float("Get" + g.prefix + "Denominator", h.Args().Int(10).Int(state));
  }
};

TEST_F(GaugeFunctionsTest, TheCGRateReverseAndAreaReadBack) {
  for (const SGaugeRows& g : kGauges) {
    SCOPED_TRACE(g.prefix);
    EXPECT_EQ(Int("Set" + g.prefix + "CG", h.Args().Int(10).String("plain").Int(1)), 1);
    EXPECT_EQ(TypeOf(10, 1), g.type);
    EXPECT_EQ(Text("Get" + g.prefix + "CG", h.Args().Int(10).Int(1)), "plain");
    // A CG the archive does not hold: false, the old CG stays.
    EXPECT_EQ(Int("Set" + g.prefix + "CG", h.Args().Int(10).String("missing").Int(1)), 0);
    EXPECT_EQ(Text("Get" + g.prefix + "CG", h.Args().Int(10).Int(1)), "plain");
    EXPECT_EQ(Sprite(g, 10, 1).Surface().GetWidth(), 100);

    EXPECT_TRUE(SetRate(g, 30.0f, 60.0f));
    EXPECT_EQ(Numerator(g, 1), 30.0f);
    EXPECT_EQ(Denominator(g, 1), 60.0f);
    // After clearing the dirty mark, an equal rate leaves the sprite clean even though the call
    // still returns true.
    Sprite(g, 10, 1).ClearDirty();
    EXPECT_TRUE(SetRate(g, 30.0f, 60.0f));
    EXPECT_FALSE(Sprite(g, 10, 1).IsDirty());
    // The same numerator with a new denominator stores both.
    EXPECT_TRUE(SetRate(g, 30.0f, 90.0f));
    EXPECT_TRUE(Sprite(g, 10, 1).IsDirty());
    EXPECT_EQ(Denominator(g, 1), 90.0f);

    Call("Set" + g.prefix + "Reverse", h.Args().Int(10).Bool(true).Int(1));
    EXPECT_EQ(Int("Is" + g.prefix + "Reverse", h.Args().Int(10).Int(1)), 1);

    // A negative origin and a negative height are stored as given and read back unchanged.
    EXPECT_EQ(Int("Set" + g.prefix + "SurfaceArea", h.Args().Int(10).Int(-2).Int(3).Int(40).Int(-1).Int(1)), 1);
    EXPECT_EQ(Four("Get" + g.prefix + "SurfaceArea", 10, 1), (std::vector<int32_t>{-2, 3, 40, -1}));
    Sprite(g, 10, 1).ClearDirty();
    // Setting the same four values again leaves no dirty mark.
    Call("Set" + g.prefix + "SurfaceArea", h.Args().Int(10).Int(-2).Int(3).Int(40).Int(-1).Int(1));
    EXPECT_FALSE(Sprite(g, 10, 1).IsDirty());
  }
}

TEST_F(GaugeFunctionsTest, OneGaugesGetterOnTheOtherGaugeGivesANewGaugesDefaults) {
  for (const SGaugeRows& g : kGauges) {
    SCOPED_TRACE(g.prefix);
    const SGaugeRows& other = kGauges[g.vertical ? 0 : 1];
    // The other gauge takes slot 1 with a rate of 1 over 4. This gauge's getter then reads 100 for
    // both numerator and denominator, and the slot's type becomes this gauge.
    ASSERT_TRUE(SetRate(other, 1.0f, 4.0f));
    EXPECT_EQ(Numerator(g, 1), 100.0f);
    EXPECT_EQ(TypeOf(10, 1), g.type);
    EXPECT_EQ(Denominator(g, 1), 100.0f);
    EXPECT_EQ(Text("Get" + g.prefix + "CG", h.Args().Int(10).Int(1)), "");
  }
}

TEST_F(GaugeFunctionsTest, NoSlotMakesAndWritesNothing) {
  for (const SGaugeRows& g : kGauges)
    for (int32_t state : {-1, 4}) {
      EXPECT_EQ(Int("Set" + g.prefix + "CG", h.Args().Int(10).String("plain").Int(state)), 0);
      EXPECT_EQ(Numerator(g, state), 0.0f);
      EXPECT_EQ(Four("Get" + g.prefix + "SurfaceArea", 10, state), std::vector<int32_t>(4, -7));
    }
  // None of these calls made parts 10.
  EXPECT_FALSE(Exists(10));
}

}  // namespace
}  // namespace partstest
