// "PartsEngine" per-parts values: what a new parts answers, that a getter
// with number 0 makes nothing while a fresh number makes the parts, the
// clamps and 8-bit stores, the clip area's equal-value rule, the alpha
// clipper's use counts, the state lock, and the sprite state outside 0..3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "tests/parts/scriptlib/scriptengine.h"

namespace partstest {
namespace {

using namespace partsengine;

// Runs each getter and setter by name through ScriptEngineTest's Call, with the parts number as
// the first argument, so every case reaches the functions the way a program's call does.
class PropertyFunctionsTest : public ScriptEngineTest {
protected:
  // A getter of the parts (and a state when it takes one), read as a
  // double whatever its kind.
  double Get(const char* name, int32_t parts, int32_t state = -99) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    // -99 marks a getter that takes no state; any other value, even an out-of-range one such as -1
    // or 4, is passed as a second argument.
    if (state != -99)
      args.Int(state);
    const qeb43vm::CHLLValue value = Call(name, args);
    // Positions, scales and rotations come back as floats and are widened; every other kind is
    // read through GetValue, so flags answer 0 or 1 and EXPECT_EQ can compare both kinds against
    // the tables' doubles.
    return value.GetType() == qeb43vm::kTypeFloat ? double(value.GetFloatValue()) : double(value.GetValue());
  }
  // Every value goes in as an int, so only setters whose arguments are all ints fit here; float
  // and bool setters are called directly through Call.
  void Set(const char* name, int32_t parts, std::vector<int32_t> values) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int32_t v : values)
      args.Int(v);
    Call(name, args);
  }
};

// One row of the defaults table: a getter, its answer for a parts it has just made, and its answer
// for a number that names no parts.
struct SDefault {
  const char* getter;
  double fresh;   // a new parts
  double noParts; // number 0
  // -99 means the getter takes no state; GetPartsType and GetPartsWidth read state 1.
  int32_t state = -99;
};

// Each row is checked on its own new parts number, so no getter sees what another row set; the 37
// rows also fix the component count asserted after the loop, 4 + 37 = 41.
const SDefault kDefaults[] = {
    {"IsPartsFocusable", 1, 0},
    {"IsPartsInputAllowed", 1, 0},
    {"IsPartsStateLocked", 0, 0},
    {"GetPartsOriginMode", 1, 0},
    {"GetPartsPosX", 0, 0},
    {"GetPartsPosY", 0, 0},
    {"GetPartsZ", 0, 0},
    {"GetPartsType", 17, -1, 1},  // a parts view with CG sprites; -1 for none
    {"IsPartsFocusWidget", 0, 0},
    {"GetPartsWidth", 0, 0, 1},
    {"IsPartsShow", 1, 0},
    {"IsPartsEditorShow", 1, 0},
    {"IsPartsMessageWindowShowLink", 0, 0},
    {"IsPartsMessageWindowEffectLink", 0, 0},
    {"GetPartsAlpha", 255, 0},
    {"GetPartsAddColorR", 0, 0},
    {"GetPartsAddColorB", 0, 0},
    {"IsPartsSubtractColorMode", 0, 0},
    {"GetPartsMultiplyColorR", 255, 0},
    {"GetPartsMultiplyColorG", 255, 0},
    {"GetPartsMultiplyColorB", 255, 0},
    {"GetPartsDrawFilter", 0, 0},
    {"GetPartsScaleX", 1.0, 0},
    {"GetPartsScaleY", 1.0, 0},
    {"GetPartsRotateZ", 0, 0},
    {"IsPartsClipEnabled", 0, 0},
    {"GetPartsClipWidth", 0, 0},
    {"IsPartsReverseTB", 0, 0},
    {"IsPartsReverseLR", 0, 0},
    {"GetPartsMargin4", 0, 0},
    {"GetPartsAlphaClipper", 0, -1},
    {"GetPartsOnCursorShowLink", 0, 0},
    {"GetPartsScrollXLink", 0, 0},
    {"GetPartsCheckBoxShowLink", 0, 0},
    {"GetPartsTextureFilter", 1, 0},
    {"GetPartsTextureAddressing", 0, 0},
    {"IsPartsMipmap", 0, 0},
};

TEST_F(PropertyFunctionsTest, ANewPartsAnswersItsDefaultsAndNumberZeroMakesNothing) {
  // Numbers start at 100 and go up by one per row, so every row begins with an unused number.
  int32_t number = 100;
  for (const SDefault& d : kDefaults) {
    // Both 0 and a negative number give the no-parts answer, which is 0 for most getters and -1
    // for GetPartsType and GetPartsAlphaClipper.
    EXPECT_EQ(Get(d.getter, 0, d.state), d.noParts) << d.getter;
    EXPECT_EQ(Get(d.getter, -5, d.state), d.noParts) << d.getter;
    // Checking that the number is still unused right before the getter means the Exists check
    // after it proves the getter itself made the parts.
    ASSERT_FALSE(Exists(number));
    EXPECT_EQ(Get(d.getter, number, d.state), d.fresh) << d.getter;
    EXPECT_TRUE(Exists(number)) << d.getter << " makes the parts";
    ++number;
  }
  // The base layer's two and the two of the layer the first parts joined.
  EXPECT_EQ(Stack().Registry().GetComponentCount(), 4 + int32_t(std::size(kDefaults)));
}

TEST_F(PropertyFunctionsTest, SettersStoreWhatTheGettersAnswer) {
  struct SCase {
    const char* setter;
    std::vector<int32_t> values;
    const char* getter;
    double expected;
  };
  // Each expected value traces a store rule: alpha and colour channels clamp to 0..255 (300 gives
  // 255, -5 gives 0, 999 gives 255), while draw filter, texture filter, texture addressing and
  // origin mode keep only the low 8 bits (0x1FF gives 0xFF, 258 gives 2, -1 gives 255, 0x10A gives
  // 10).
  const SCase cases[] = {
      {"SetPartsAlpha", {300}, "GetPartsAlpha", 255},
      {"SetPartsAlpha", {-5}, "GetPartsAlpha", 0},
      {"SetPartsAlpha", {128}, "GetPartsAlpha", 128},
      {"SetPartsAddColor", {-1, 128, 999}, "GetPartsAddColorR", 0},
      {"SetPartsAddColor", {-1, 128, 999}, "GetPartsAddColorG", 128},
      {"SetPartsAddColor", {-1, 128, 999}, "GetPartsAddColorB", 255},
      {"SetPartsMultiplyColor", {256, -3, 7}, "GetPartsMultiplyColorR", 255},
      {"SetPartsMultiplyColor", {256, -3, 7}, "GetPartsMultiplyColorG", 0},
      {"SetPartsMultiplyColor", {256, -3, 7}, "GetPartsMultiplyColorB", 7},
      {"SetPartsDrawFilter", {0x1FF}, "GetPartsDrawFilter", 0xFF},
      {"SetPartsTextureFilter", {258}, "GetPartsTextureFilter", 2},
      {"SetPartsTextureAddressing", {-1}, "GetPartsTextureAddressing", 255},
      {"SetPartsOriginMode", {0x10A}, "GetPartsOriginMode", 10},
      {"SetPartsMargin", {1, 2, 3, 4}, "GetPartsMargin1", 1},
      {"SetPartsMargin", {1, 2, 3, 4}, "GetPartsMargin3", 3},
      {"SetPartsZ", {-40}, "GetPartsZ", -40},
      {"SetPartsScrollYLink", {33}, "GetPartsScrollYLink", 33},
      {"SetPartsScrollAlphaLink", {34}, "GetPartsScrollAlphaLink", 34},
      {"SetPartsCheckBoxShowLink", {35}, "GetPartsCheckBoxShowLink", 35},
  };
  for (const SCase& c : cases) {
    // Every case writes parts 50, so a later case sees the values of earlier ones; each getter is
    // read right after its own setter.
    Set(c.setter, 50, c.values);
    EXPECT_EQ(Get(c.getter, 50), c.expected) << c.setter;
    // Repeating the setter with number 0 shows that 0 stores nothing and makes no parts, which is
    // asserted after the loop.
    Set(c.setter, 0, c.values);  // nothing
  }
  EXPECT_FALSE(Exists(0));
}

TEST_F(PropertyFunctionsTest, TheSameClipRectangleLeavesTheEnabledFlagAlone) {
  Set("SetPartsClipArea", 50, {1, 2, 30, 40});
  EXPECT_EQ(Get("IsPartsClipEnabled", 50), 1);
  EXPECT_EQ(Get("GetPartsClipX", 50), 1);
  EXPECT_EQ(Get("GetPartsClipY", 50), 2);
  EXPECT_EQ(Get("GetPartsClipWidth", 50), 30);
  EXPECT_EQ(Get("GetPartsClipHeight", 50), 40);
  // With the flag turned off, the same rectangle set again must not switch clipping back on.
  Call("SetPartsClipEnabled", h.Args().Int(50).Bool(false));
  Set("SetPartsClipArea", 50, {1, 2, 30, 40});
  // A second identical call shows the rule holds on every equal write, not only the first.
  Set("SetPartsClipArea", 50, {1, 2, 30, 40});
  EXPECT_EQ(Get("IsPartsClipEnabled", 50), 0);
  // Changing only the height, 40 to 41, makes a new rectangle, and that turns clipping on again.
  Set("SetPartsClipArea", 50, {1, 2, 30, 41});
  EXPECT_EQ(Get("IsPartsClipEnabled", 50), 1);
}

TEST_F(PropertyFunctionsTest, AnAlphaClipperUseMovesFromTheOldNumberToTheNew) {
  // A reference into the registry, so each count read below shows the setter calls made up to that
  // point.
  const CAlphaClipperManager& clippers = Stack().Registry().AlphaClippers();
  Set("SetPartsAlphaClipper", 50, {9});
  Set("SetPartsAlphaClipper", 51, {9});
  EXPECT_EQ(clippers.GetUseCount(9), 2);
  Set("SetPartsAlphaClipper", 50, {9});  // the same number: no count changes
  EXPECT_EQ(clippers.GetUseCount(9), 2);
  // Moving parts 50 from 9 to 10 gives up one use of 9 and takes one of 10: 9 goes from 2 to 1, 10
  // from 0 to 1.
  Set("SetPartsAlphaClipper", 50, {10});
  EXPECT_EQ(clippers.GetUseCount(9), 1);
  EXPECT_EQ(clippers.GetUseCount(10), 1);
  Set("SetPartsAlphaClipper", 50, {0});  // 0 is not counted
  // Switching to 0 still gives up parts 50's use of 10.
  EXPECT_EQ(clippers.GetUseCount(10), 0);
  EXPECT_FALSE(clippers.HasEntry(0));
  // Parts 51 keeps clipper 9 while parts 50 answers 0.
  EXPECT_EQ(Get("GetPartsAlphaClipper", 50), 0);
  EXPECT_EQ(Get("GetPartsAlphaClipper", 51), 9);
}

TEST_F(PropertyFunctionsTest, AnOnCursorLinkStartsItsFadeAgain) {
  // A non-zero fade is set first so that the reset to 0 after the link is set can be seen.
  Engine().GetComponent(50)->Model().onCursorFade = 1.0f;
  Set("SetPartsOnCursorShowLink", 50, {60});
  EXPECT_EQ(Get("GetPartsOnCursorShowLink", 50), 60);
  EXPECT_EQ(Engine().GetComponent(50)->Model().onCursorFade, 0.0f);
}

// Each float value (0.25, -3.5, 2.5, -90) is exact in float, so once Get widens it to double it
// compares equal.
TEST_F(PropertyFunctionsTest, FloatsAndFlagsAreStoredAsGiven) {
  Call("SetPartsPos", h.Args().Int(50).Float(0.25f).Float(-3.5f));
  Call("SetPartsScaleX", h.Args().Int(50).Float(2.5f));
  Call("SetPartsRotateY", h.Args().Int(50).Float(-90.0f));
  Call("SetPartsShow", h.Args().Int(50).Bool(false));
  Call("SetPartsReverseLR", h.Args().Int(50).Bool(true));
  Call("SetPartsMipmap", h.Args().Int(50).Bool(true));
  Call("SetPartsSubtractColorMode", h.Args().Int(50).Bool(true));
  Call("SetPartsInputAllowed", h.Args().Int(50).Bool(false));
  EXPECT_EQ(Get("GetPartsPosX", 50), 0.25);
  EXPECT_EQ(Get("GetPartsPosY", 50), -3.5);
  EXPECT_EQ(Get("GetPartsScaleX", 50), 2.5);
  EXPECT_EQ(Get("GetPartsRotateY", 50), -90.0);
  EXPECT_EQ(Get("IsPartsShow", 50), 0);
  EXPECT_EQ(Get("IsPartsReverseLR", 50), 1);
  // ReverseTB was never set; setting ReverseLR leaves it at its default 0.
  EXPECT_EQ(Get("IsPartsReverseTB", 50), 0);
  EXPECT_EQ(Get("IsPartsMipmap", 50), 1);
  EXPECT_EQ(Get("IsPartsSubtractColorMode", 50), 1);
  EXPECT_EQ(Get("IsPartsInputAllowed", 50), 0);
}

TEST_F(PropertyFunctionsTest, TheStateLockHoldsTheShownState) {
  // State 2 of parts 50 is made a rectangle detection parts.
  Call("SetPartsType", h.Args().Int(50).Int(kPartsTypeRectangleDetection).Int(2));
  EXPECT_EQ(Get("GetPartsType", 50, 2), kPartsTypeRectangleDetection);
  Stack().GetPartsView(50)->GetDetectionSprite(2);  // a sprite to show in state 2
  // While the lock is on, SetPartsState has no effect and the state stays at 1.
  Call("SetPartsStateLocked", h.Args().Int(50).Bool(true));
  Call("SetPartsState", h.Args().Int(50).Int(2));
  EXPECT_EQ(Get("GetPartsState", 50), 1);
  Call("SetPartsStateLocked", h.Args().Int(50).Bool(false));
  // Once unlocked, the same call takes effect and the state reads 2.
  Call("SetPartsState", h.Args().Int(50).Int(2));
  EXPECT_EQ(Get("GetPartsState", 50), 2);
}

// A state names one of four slots: another makes no parts, retypes nothing
// and writes no reference.
TEST_F(PropertyFunctionsTest, AStateOutsideTheFourSlotsActsAsNoView) {
  // -1, 4 and 1 << 30 all lie outside 0..3, so the large value is turned away just as the two near
  // ones are.
  for (int32_t state : {-1, 4, 1 << 30}) {
    Call("SetPartsType", h.Args().Int(60).Int(kPartsTypeCG).Int(state));
    EXPECT_EQ(Get("GetPartsType", 60, state), -1) << state;
    EXPECT_EQ(Get("GetPartsWidth", 60, state), 0) << state;
    EXPECT_EQ(Get("GetPartsScreenLeft", 60, state), 0) << state;
    // The variables start at -7 and -8 so that an untouched variable can be told apart from a
    // written size.
    const SSlot w = h.NewIntVariable(-7), hh = h.NewIntVariable(-8);
    Call("GetPartsSize", h.Args().Int(60).RefInt(w).RefInt(hh).Int(state));
    EXPECT_EQ(h.ReadSlot(w), -7);
    EXPECT_EQ(h.ReadSlot(hh), -8);
    // -1.5 and -2.5 do the same job for the float references.
    const SSlot x = h.NewFloatVariable(-1.5f), y = h.NewFloatVariable(-2.5f);
    Call("GetPartsScreenTopLeft", h.Args().Int(60).Ref(qeb43vm::kTypeRefFloat, x).Ref(qeb43vm::kTypeRefFloat, y).Int(state));
    EXPECT_EQ(SlotFloat(h, x), -1.5f);
    EXPECT_EQ(SlotFloat(h, y), -2.5f);
    // SetPartsCG answers 0 when it sets nothing.
    EXPECT_EQ(Int("SetPartsCG", h.Args().Int(60).String("x").Int(state)), 0);
    // After every call in this pass, parts 60 still does not exist.
    EXPECT_FALSE(Exists(60)) << state;
  }
}

TEST_F(PropertyFunctionsTest, TheScreenPositionIsWrittenOnlyForAParts) {
  const SSlot x = h.NewFloatVariable(-1.5f), y = h.NewFloatVariable(-2.5f);
  // Number 0 names no parts, so both variables keep -1.5 and -2.5.
  Call("GetPartsScreenPos", h.Args().Int(0).Ref(qeb43vm::kTypeRefFloat, x).Ref(qeb43vm::kTypeRefFloat, y));
  EXPECT_EQ(SlotFloat(h, x), -1.5f);
  EXPECT_EQ(SlotFloat(h, y), -2.5f);
  // For number 70 a position is written, so both variables change from their starting values.
  Call("GetPartsScreenPos", h.Args().Int(70).Ref(qeb43vm::kTypeRefFloat, x).Ref(qeb43vm::kTypeRefFloat, y));
  EXPECT_NE(SlotFloat(h, x), -1.5f);
  EXPECT_NE(SlotFloat(h, y), -2.5f);
}

}  // namespace
}  // namespace partstest
