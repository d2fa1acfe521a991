// The bases the CG description fuzz target composes over, shared with its
// seed writer so that seeds name bases that exist:
//   "plain"  48 x 48 plain picture
//   "trim"   30 x 20 picture of a trimmed CG: canvas 48 x 40, margins
//            left 4, top 6, right 14, bottom 14
//   "small"  8 x 8 picture whose header claims 64 x 64
// Any other name is the input itself, composed again (two levels at most).
#pragma once

namespace cginfofuzz {

inline constexpr int kPlainSize = 48;
inline constexpr int kTrimCanvasWidth = 48;
inline constexpr int kTrimCanvasHeight = 40;
inline constexpr int kTrimLeft = 4;
inline constexpr int kTrimTop = 6;
inline constexpr int kTrimRight = 14;
inline constexpr int kTrimBottom = 14;
inline constexpr int kSmallSize = 8;
inline constexpr int kSmallClaimedSize = 64;

}  // namespace cginfofuzz
