// Small shared conversions between numbers and text, and a multi-key text
// replacement over Shift-JIS text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/types.h"

namespace common {

// Reads one decimal integer as "%d" does: leading blanks and an optional sign
// are allowed, and so is trailing text.  False, with `out` unchanged, when
// the text does not begin with a number.  Values beyond 32 bits keep their
// low 32 bits.
bool ParseInt(const char* text, int& out);
inline bool ParseInt(const std::string& text, int& out) { return ParseInt(text.c_str(), out); }
// The same reading, but 0 when the text does not begin with a number, and
// values beyond 32 bits saturate to INT32_MIN or INT32_MAX.
int32_t ScanIntSaturated(const char* text);

// "%d".
std::string IntToString(int value);
// "%f" (six decimals).
std::string FloatToString(float value);

using ReplacePairs = std::vector<std::pair<std::string, std::string>>;

// Applies each (key, replacement) pair in order to the previous pair's
// result.  One pair is one left-to-right scan over whole characters: a key
// matches only where a character begins (never at the trail byte of a
// two-byte character), and replaced text is not scanned again by the same
// pair.  A pair with an empty key changes nothing.
std::string ReplaceAll(const std::string& text, const ReplacePairs& pairs);

// Whether the processor offers SSE and SSE2 (false when it answers no
// feature query).  The software pixel operations choose their code path by
// them.
bool IsSSESupported();
bool IsSSE2Supported();

// The point of two floats truncated toward zero (NaN gives 0; values beyond
// the 32-bit range give its nearest end).
CPoint PointFromFloats(float x, float y);

}  // namespace common
