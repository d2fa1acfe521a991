// The random-generator component and the "Math" library through its
// dispatcher.
#include "scriptlibs/system/mathlib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "scriptlibs/system/mtrand.h"
#include "base/rand521.h"
#include "tests/support/hllharness.h"

namespace {

using hllharness::CHLLHarness;
using math::MathDispatcher;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

// Dispatcher indices counted from 0; kClampFloat is 38, so 39 is the first index with no function.
enum EFunction {
  kCos = 0,
  kSin,
  kTan,
  kAsin,
  kAcos,
  kAtan,
  kAtan2,
  kAbsInt,
  kAbsFloat,
  kCeil,
  kFloor,
  kRound,
  kPow,
  kSqrt,
  kLog,
  kLog10,
  kSeedRand521,
  kSeedRand521FromTime,
  kRand521,
  kRand521Float,
  kSeedMTRand,
  kSeedMTRandFromTime,
  kMTRand,
  kMTRandFloat,
  kMTRandFloat2,
  kMinInt,
  kMinFloat,
  kMinInt3,
  kMinFloat3,
  kMinInt4,
  kMinFloat4,
  kMaxInt,
  kMaxFloat,
  kMaxInt3,
  kMaxFloat3,
  kMaxInt4,
  kMaxFloat4,
  kClampInt,
  kClampFloat,
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds every argument as an int, in the order given; CallFloats does the same with floats.
CHLLValue CallInts(CHLLHarness& h, int index, std::initializer_list<int32_t> values) {
  auto builder = h.Args();
  for (int32_t value : values)
    builder.Int(value);
  std::vector<CHLLArg> args = builder.Build();
  return h.Call(MathDispatcher, index, args);
}

CHLLValue CallFloats(CHLLHarness& h, int index, std::initializer_list<float> values) {
  auto builder = h.Args();
  for (float value : values)
    builder.Float(value);
  std::vector<CHLLArg> args = builder.Build();
  return h.Call(MathDispatcher, index, args);
}

// Creates the component for one test and removes it afterwards.
class MathLibrary : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(math::CreateGenerators()); }
  void TearDown() override { math::DestroyGenerators(); }

  CHLLHarness h;
};

// Sin, cos and tan take degrees while the inverse functions answer radians; Atan2 takes y first,
// so (1, -1) lands in the second quadrant.
TEST_F(MathLibrary, FloatFunctions) {
  struct SCase {
    int index;
    std::initializer_list<float> arguments;
    float expected;
  };
  const SCase cases[] = {
      {kSin, {30.0f}, 0.5f},
      {kCos, {60.0f}, 0.5f},
      {kTan, {45.0f}, 1.0f},
      {kAsin, {1.0f}, 1.5707964f},
      {kAcos, {-1.0f}, 3.1415927f},
      {kAtan, {1.0f}, 0.7853982f},
      {kAtan2, {1.0f, -1.0f}, 2.3561945f},    // second quadrant
      {kAtan2, {-1.0f, -1.0f}, -2.3561945f},  // third quadrant
      {kAbsFloat, {-2.5f}, 2.5f},
      {kPow, {10.0f, -6.0f / 20.0f}, 0.5011872f},  // -6 dB as an amplitude
      {kPow, {2.0f, 10.0f}, 1024.0f},
      {kSqrt, {2.0f}, 1.4142135f},
      {kLog, {std::exp(1.0f)}, 1.0f},
      {kLog10, {1000.0f}, 3.0f},
      {kMinFloat, {1.0f, -2.0f}, -2.0f},
      {kMinFloat, {kNaN, 3.0f}, 3.0f},  // a NaN operand yields the other
      {kMaxFloat, {3.0f, kNaN}, 3.0f},
      {kMinFloat3, {4.0f, kNaN, 2.0f}, 2.0f},
      {kMinFloat4, {4.0f, 3.0f, kNaN, 5.0f}, 3.0f},
      {kMaxFloat3, {1.0f, 7.0f, 2.0f}, 7.0f},
      {kMaxFloat4, {1.0f, 2.0f, kNaN, -9.0f}, 2.0f},
      {kClampFloat, {5.0f, 0.0f, 3.0f}, 3.0f},
      {kClampFloat, {-1.0f, 0.0f, 3.0f}, 0.0f},
      {kClampFloat, {1.5f, 0.0f, 3.0f}, 1.5f},
      {kClampFloat, {kNaN, 0.0f, 3.0f}, 3.0f},  // a NaN value gives high
  };
  for (const SCase& c : cases) {
    CHLLValue result = CallFloats(h, c.index, c.arguments);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeFloat) << c.index;
    EXPECT_FLOAT_EQ(result.GetFloatValue(), c.expected) << c.index;
  }
  // The float degree factor leaves cos 90 a little off zero.
  const float cos90 = CallFloats(h, kCos, {90.0f}).GetFloatValue();
  EXPECT_NE(cos90, 0.0f);
  EXPECT_NEAR(cos90, 0.0f, 1e-6f);
  // abs of -0.0 must clear the sign bit, not merely compare equal to zero.
  EXPECT_FALSE(std::signbit(CallFloats(h, kAbsFloat, {-0.0f}).GetFloatValue()));
}

TEST_F(MathLibrary, IntFunctions) {
  struct SCase {
    int index;
    std::initializer_list<int32_t> arguments;
    int32_t expected;
  };
  // The int functions answer kTypeInt; abs of INT32_MIN has no positive int, so it answers
  // INT32_MIN.
  const SCase cases[] = {
      {kAbsInt, {-7}, 7},
      {kAbsInt, {INT32_MIN}, INT32_MIN},  // stays negative
      {kMinInt, {3, -4}, -4},
      {kMinInt3, {3, 1, 2}, 1},
      {kMinInt4, {3, 1, 2, -8}, -8},
      {kMaxInt, {3, -4}, 3},
      {kMaxInt3, {3, 9, 2}, 9},
      {kMaxInt4, {3, 1, 12, -8}, 12},
      {kClampInt, {7, 0, 5}, 5},
      {kClampInt, {-1, 0, 5}, 0},
      {kClampInt, {3, 0, 5}, 3},
      // Low above high: below low gives low, anything else high.
      {kClampInt, {7, 10, 5}, 10},
      {kClampInt, {12, 10, 5}, 5},
  };
  for (const SCase& c : cases) {
    CHLLValue result = CallInts(h, c.index, c.arguments);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeInt) << c.index;
    EXPECT_EQ(result.GetValue(), c.expected) << c.index;
  }
}

TEST_F(MathLibrary, FloatToIntRounding) {
  struct SCase {
    int index;
    float value;
    int32_t expected;
  };
  // Round takes halves away from zero; NaN and values beyond the int32 range give INT32_MIN, and
  // -2147483648.0 floors to the same INT32_MIN as a true result.
  const SCase cases[] = {
      {kRound, 2.5f, 3},
      {kRound, -2.5f, -3},
      {kRound, 2.49f, 2},
      {kFloor, -0.5f, -1},
      {kFloor, 1.9f, 1},
      {kCeil, -0.5f, 0},
      {kCeil, 1.1f, 2},
      {kRound, kNaN, INT32_MIN},
      {kCeil, 3e9f, INT32_MIN},
      {kFloor, -3e9f, INT32_MIN},
      {kFloor, -2147483648.0f, INT32_MIN},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(CallFloats(h, c.index, {c.value}).GetValue(), c.expected) << c.index << " " << c.value;
}

TEST_F(MathLibrary, GeneratorsAfterStartUpAndSeeding) {
  // Unseeded, the Mersenne Twister gives the sequence of seed 5489.
  std::vector<CHLLArg> none;
  EXPECT_EQ(h.Call(MathDispatcher, kMTRand, none).GetValue(), 1749605806);

  // Equal seeds give equal sequences; the ints are never negative.
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  // Both passes reseed the same way and draw 600 interleaved pairs, so equal vectors show that
  // each seed sets a generator's whole state.
  for (std::vector<int32_t>* run : {&first, &second}) {
    CallInts(h, kSeedRand521, {1234});
    CallInts(h, kSeedMTRand, {99});
    for (int i = 0; i < 600; ++i) {
      run->push_back(h.Call(MathDispatcher, kRand521, none).GetValue());
      run->push_back(h.Call(MathDispatcher, kMTRand, none).GetValue());
    }
  }
  EXPECT_EQ(first, second);
  for (int32_t value : first)
    EXPECT_GE(value, 0);

  // A separate CMTRand seeded with 99 predicts the library's words; MTRandFloat and MTRandFloat2
  // each use one word, in turn.
  math::CMTRand reference;
  reference.Seed(99);
  CallInts(h, kSeedMTRand, {99});
  const uint32_t word = reference.Next();
  EXPECT_EQ(h.Call(MathDispatcher, kMTRandFloat, none).GetFloatValue(), math::MTWordToFloat(word));
  EXPECT_EQ(h.Call(MathDispatcher, kMTRandFloat2, none).GetFloatValue(), math::MTWordToFloat(reference.Next()));

  math::CRand521 reference521;
  reference521.Seed(1234);
  CallInts(h, kSeedRand521, {1234});
  EXPECT_EQ(h.Call(MathDispatcher, kRand521Float, none).GetFloatValue(),
            math::Rand521WordToFloat(reference521.NextWord()));

  // Seeding from the clock answers and changes nothing else.
  EXPECT_EQ(h.Call(MathDispatcher, kSeedRand521FromTime, none).GetType(), qeb43vm::kTypeVoid);
  EXPECT_EQ(h.Call(MathDispatcher, kSeedMTRandFromTime, none).GetType(), qeb43vm::kTypeVoid);
}

// Both ends of the word-to-float mappings are reached: the all-ones word maps to exactly 1.0, 0
// maps to 0.0, and the middle word stays below 0.5000001.
TEST_F(MathLibrary, FloatDrawsReachOne) {
  EXPECT_EQ(math::Rand521WordToFloat(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(math::MTWordToFloat(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(math::Rand521WordToFloat(0), 0.0f);
  EXPECT_LT(math::Rand521WordToFloat(0x7FFFFFFFu), 0.5000001f);
}

// Runs without the fixture, so no generators exist; generator functions still answer a value of 0,
// and only indices out of range, -1 and 39, answer none.
TEST(MathComponent, LifecycleAndCallsWithoutIt) {
  math::DestroyGenerators();
  EXPECT_EQ(math::GetRand521(), nullptr);
  EXPECT_EQ(math::GetMTRand(), nullptr);
  CHLLHarness h;
  // Without the component the generators draw 0 and seeding does nothing.
  for (int index : {kSeedRand521, kSeedRand521FromTime, kRand521, kRand521Float, kSeedMTRand, kSeedMTRandFromTime,
                    kMTRand, kMTRandFloat}) {
    std::vector<CHLLArg> none;
    CHLLValue result = h.Call(MathDispatcher, index, none);
    EXPECT_FALSE(result.IsNone()) << index;
    EXPECT_EQ(result.GetValue(), 0) << index;
  }
  // A restart makes fresh, unseeded generators.
  ASSERT_TRUE(math::CreateGenerators());
  std::vector<CHLLArg> none;
  h.Call(MathDispatcher, kMTRand, none);
  // A second CreateGenerators without a destroy in between still replaces the generator that was
  // drawn from, so the next draw is again 1749605806.
  ASSERT_TRUE(math::CreateGenerators());
  EXPECT_EQ(h.Call(MathDispatcher, kMTRand, none).GetValue(), 1749605806);
  math::DestroyGenerators();

  for (int index : {-1, 39}) {
    std::vector<CHLLArg> args;
    EXPECT_TRUE(h.Call(MathDispatcher, index, args).IsNone()) << index;
  }
}

}  // namespace
