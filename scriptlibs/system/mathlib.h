// The random-generator component and the "Math" script library.
//
// The component owns the two global generators of the scripts: the engine's
// 521-word generator and the Mersenne Twister.  The component manager makes
// both anew at every start and restart (unseeded); the engine initialisation
// then seeds them from the clock, and a script that needs a repeatable
// sequence seeds them itself.  Only the main thread draws from them.
//
// "Math" takes angles of Cos, Sin and Tan in degrees (multiplied by the float
// 0.017453292) and gives the inverse functions in radians; float min and max
// follow IEEE 754 minNum and maxNum (a NaN operand yields the other).  A
// float made an int by Ceil, Floor or Round converts as the machine's own
// conversion does (NaN and values outside the int range give INT32_MIN).
// Without the component the generator functions do nothing and draw 0.
#pragma once

#include <cstdint>

#include "vm/hll/hlltable.h"

namespace math {

struct CRand521;
class CMTRand;

// Replaces both global generators with new unseeded ones; true.  The
// component's start-up and teardown (mathcomponent.h) are these.
bool CreateGenerators();
void DestroyGenerators();

// Seed the global generators with the millisecond clock.
void SeedGlobalRand521FromClock();
void SeedGlobalMTRandFromClock();

// The global generators; null without the component.
CRand521* GetRand521();
CMTRand* GetMTRand();

// The float draws: a 521-word generator word as (double) w * 2^-32, and a
// Mersenne Twister word as (float) w * 2^-32 in float; both can reach 1.0.
float Rand521WordToFloat(uint32_t word);
float MTWordToFloat(uint32_t word);

TAZRE_HLL_LIBRARY_DECL(Math);

}  // namespace math
