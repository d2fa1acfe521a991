/*
 * Gives scripts math functions: trigonometry taking degrees, rounding to ints through the
 * machine's float-to-int conversion, absolute values, powers and logarithms, minimum, maximum and
 * clamping. It also owns two process-wide random generators. CreateGenerators makes them and
 * DestroyGenerators drops them, while the seeding functions and script calls use them only when
 * they exist, so before creation or after destruction seeding does nothing and draws answer 0.
 * Each script function reads its arguments by index and returns one CHLLValue.
 */
#include "scriptlibs/system/mathlib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "base/thread.h"
#include "scriptlibs/system/mtrand.h"
#include "base/rand521.h"

namespace math {

namespace {

// Owned here; null outside the component's lifetime.
std::unique_ptr<CRand521> g_rand521;
std::unique_ptr<CMTRand> g_mtRand;

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Applied to the three forward trig functions only; the inverse ones answer in radians.
constexpr float kRadiansPerDegree = 0.017453292f;

float Float(HLLArgs args, size_t index) { return ArgAt(args, index).GetFloat(); }
int32_t Int(HLLArgs args, size_t index) { return ArgAt(args, index).GetInt(); }
CHLLValue FloatValue(float value) { return CHLLValue::ConstructFloat(value); }
CHLLValue IntValue(int32_t value) { return CHLLValue::ConstructInt(value); }

// The machine's float-to-int conversion: truncation, INT32_MIN for NaN and
// for values outside the int range.
int32_t Truncate(float value) {
  // Floats are 256 apart just beyond 2^31, so the lower test admits -2147483648 and nothing below
  // it, and the upper test stops below 2^31.
  if (!(value > -2147483904.0f && value < 2147483648.0f))
    return INT32_MIN;
  return int32_t(value);
}

// ---- trigonometry ---------------------------------------------------------------
CHLLValue Cos(HLLArgs args) { return FloatValue(std::cos(Float(args, 0) * kRadiansPerDegree)); }
CHLLValue Sin(HLLArgs args) { return FloatValue(std::sin(Float(args, 0) * kRadiansPerDegree)); }
CHLLValue Tan(HLLArgs args) { return FloatValue(std::tan(Float(args, 0) * kRadiansPerDegree)); }
CHLLValue Asin(HLLArgs args) { return FloatValue(std::asin(Float(args, 0))); }
CHLLValue Acos(HLLArgs args) { return FloatValue(std::acos(Float(args, 0))); }
CHLLValue Atan(HLLArgs args) { return FloatValue(std::atan(Float(args, 0))); }
// Argument 0 is the first operand of atan2 and argument 1 the second.
CHLLValue Atan2(HLLArgs args) { return FloatValue(std::atan2(Float(args, 0), Float(args, 1))); }

// ---- absolute values, rounding, powers --------------------------------------------
CHLLValue AbsInt(HLLArgs args) {
  // In unsigned arithmetic the most negative int stays itself.
  const int32_t value = Int(args, 0);
  return IntValue(value < 0 ? int32_t(0u - uint32_t(value)) : value);
}
CHLLValue AbsFloat(HLLArgs args) { return FloatValue(std::fabs(Float(args, 0))); }
// Worked: Floor(3e9) is out of range and gives INT32_MIN, while Floor(-2.5) gives -3.
CHLLValue Ceil(HLLArgs args) { return IntValue(Truncate(std::ceil(Float(args, 0)))); }
CHLLValue Floor(HLLArgs args) { return IntValue(Truncate(std::floor(Float(args, 0)))); }
// std::round moves halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
CHLLValue Round(HLLArgs args) { return IntValue(Truncate(std::round(Float(args, 0)))); }
CHLLValue Pow(HLLArgs args) { return FloatValue(std::pow(Float(args, 0), Float(args, 1))); }
CHLLValue Sqrt(HLLArgs args) { return FloatValue(std::sqrt(Float(args, 0))); }
CHLLValue Log(HLLArgs args) { return FloatValue(std::log(Float(args, 0))); }
CHLLValue Log10(HLLArgs args) { return FloatValue(std::log10(Float(args, 0))); }

// ---- generators ---------------------------------------------------------------------
CHLLValue SeedRand521(HLLArgs args) {
  if (g_rand521)
    g_rand521->Seed(Int(args, 0));
  return CHLLValue::ConstructVoid();
}
CHLLValue SeedRand521Now(HLLArgs) {
  SeedGlobalRand521FromClock();
  return CHLLValue::ConstructVoid();
}
// Masking keeps the low 31 bits, so the result is never negative; without a generator it is 0.
CHLLValue Rand521(HLLArgs) { return IntValue(g_rand521 ? int32_t(g_rand521->NextWord() & 0x7FFFFFFF) : 0); }
CHLLValue Rand521Float(HLLArgs) { return FloatValue(g_rand521 ? Rand521WordToFloat(g_rand521->NextWord()) : 0.0f); }
CHLLValue SeedMTRand(HLLArgs args) {
  // The seed's bits are kept: -1 seeds with 0xFFFFFFFF.
  if (g_mtRand)
    g_mtRand->Seed(uint32_t(Int(args, 0)));
  return CHLLValue::ConstructVoid();
}
CHLLValue SeedMTRandNow(HLLArgs) {
  SeedGlobalMTRandFromClock();
  return CHLLValue::ConstructVoid();
}
// Shifting keeps the top 31 bits, so the result is never negative.
CHLLValue MTRand(HLLArgs) { return IntValue(g_mtRand ? int32_t(g_mtRand->Next() >> 1) : 0); }
CHLLValue MTRandFloat(HLLArgs) { return FloatValue(g_mtRand ? MTWordToFloat(g_mtRand->Next()) : 0.0f); }

// ---- minimum, maximum, clamping ---------------------------------------------------
CHLLValue MinInt(HLLArgs args) { return IntValue(std::min(Int(args, 0), Int(args, 1))); }
// fmin ignores one NaN operand: MinFloat(NaN, 2) gives 2.
CHLLValue MinFloat(HLLArgs args) { return FloatValue(std::fmin(Float(args, 0), Float(args, 1))); }
CHLLValue MinInt3(HLLArgs args) { return IntValue(std::min({Int(args, 0), Int(args, 1), Int(args, 2)})); }
CHLLValue MinFloat3(HLLArgs args) {
  return FloatValue(std::fmin(std::fmin(Float(args, 0), Float(args, 1)), Float(args, 2)));
}
CHLLValue MinInt4(HLLArgs args) { return IntValue(std::min({Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)})); }
CHLLValue MinFloat4(HLLArgs args) {
  // Taken in pairs, so a NaN in any one place drops out of the result.
  return FloatValue(std::fmin(std::fmin(Float(args, 0), Float(args, 1)), std::fmin(Float(args, 2), Float(args, 3))));
}
CHLLValue MaxInt(HLLArgs args) { return IntValue(std::max(Int(args, 0), Int(args, 1))); }
CHLLValue MaxFloat(HLLArgs args) { return FloatValue(std::fmax(Float(args, 0), Float(args, 1))); }
CHLLValue MaxInt3(HLLArgs args) { return IntValue(std::max({Int(args, 0), Int(args, 1), Int(args, 2)})); }
CHLLValue MaxFloat3(HLLArgs args) {
  return FloatValue(std::fmax(std::fmax(Float(args, 0), Float(args, 1)), Float(args, 2)));
}
CHLLValue MaxInt4(HLLArgs args) { return IntValue(std::max({Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)})); }
CHLLValue MaxFloat4(HLLArgs args) {
  return FloatValue(std::fmax(std::fmax(Float(args, 0), Float(args, 1)), std::fmax(Float(args, 2), Float(args, 3))));
}

// Low below the low bound, the value below the high bound, otherwise high:
// with low above high every value from low on gives high.
CHLLValue ClampInt(HLLArgs args) {
  const int32_t value = Int(args, 0);
  const int32_t low = Int(args, 1);
  const int32_t high = Int(args, 2);
  // Worked: ClampInt(12, 10, 3) fails both tests and gives 3, and ClampInt(5, 10, 3) gives 10.
  return IntValue(value < low ? low : value < high ? value : high);
}
// The same tests written as "low > value" and "high > value", so a NaN value
// fails both and gives high.
CHLLValue ClampFloat(HLLArgs args) {
  const float value = Float(args, 0);
  const float low = Float(args, 1);
  const float high = Float(args, 2);
  return FloatValue(low > value ? low : high > value ? value : high);
}

// "MTRandFloat2" is a second name for MTRandFloat.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Cos", Cos},
    {"Sin", Sin},
    {"Tan", Tan},
    {"Asin", Asin},
    {"Acos", Acos},
    {"Atan", Atan},
    {"Atan2", Atan2},
    {"AbsInt", AbsInt},
    {"AbsFloat", AbsFloat},
    {"Ceil", Ceil},
    {"Floor", Floor},
    {"Round", Round},
    {"Pow", Pow},
    {"Sqrt", Sqrt},
    {"Log", Log},
    {"Log10", Log10},
    {"SeedRand521", SeedRand521},
    {"SeedRand521FromTime", SeedRand521Now},
    {"Rand521", Rand521},
    {"Rand521Float", Rand521Float},
    {"SeedMTRand", SeedMTRand},
    {"SeedMTRandFromTime", SeedMTRandNow},
    {"MTRand", MTRand},
    {"MTRandFloat", MTRandFloat},
    {"MTRandFloat2", MTRandFloat},
    {"MinInt", MinInt},
    {"MinFloat", MinFloat},
    {"MinInt3", MinInt3},
    {"MinFloat3", MinFloat3},
    {"MinInt4", MinInt4},
    {"MinFloat4", MinFloat4},
    {"MaxInt", MaxInt},
    {"MaxFloat", MaxFloat},
    {"MaxInt3", MaxInt3},
    {"MaxFloat3", MaxFloat3},
    {"MaxInt4", MaxInt4},
    {"MaxFloat4", MaxFloat4},
    {"ClampInt", ClampInt},
    {"ClampFloat", ClampFloat},
};
// Fails the build when a row is added or removed without updating the count.
static_assert(std::size(kRows) == 39);

}  // namespace

bool CreateGenerators() {
  // Replaces any existing generators; they are not seeded here, and the engine seeds them from the
  // clock afterwards.
  g_rand521 = std::make_unique<CRand521>();
  g_mtRand = std::make_unique<CMTRand>();
  return true;
}

void DestroyGenerators() {
  g_rand521.reset();
  g_mtRand.reset();
}

void SeedGlobalRand521FromClock() {
  // The clock value is cut to int32 before seeding.
  if (g_rand521)
    g_rand521->Seed(int32_t(thread::GetMonotonicTime()));
}

void SeedGlobalMTRandFromClock() {
  if (g_mtRand)
    g_mtRand->Seed(thread::GetMonotonicTime());
}

CRand521* GetRand521() { return g_rand521.get(); }
CMTRand* GetMTRand() { return g_mtRand.get(); }

// The word is scaled by 2^-32 in double and then rounded to float.
float Rand521WordToFloat(uint32_t word) { return float(double(word) * (1.0 / 4294967296.0)); }
// float(word) rounds to 24 bits before scaling, so 0xFFFFFFFF becomes 2^32 and gives 1.0f.
float MTWordToFloat(uint32_t word) { return float(word) * (1.0f / 4294967296.0f); }

// Registers the 39 rows as the "Math" library.
TAZRE_HLL_LIBRARY(Math, kRows)

}  // namespace math
