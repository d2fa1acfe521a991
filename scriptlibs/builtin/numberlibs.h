// The "Int" and "Float" script libraries: a script number as text.
//
// Each function builds a printf-style format from its width and precision
// and hands it, with the number, to the machine's script formatting
// (qeb43vm::FormatIntValue / FormatFloatValue), so the libraries print
// exactly as the machine's own number conversions do.  Argument 1 is a
// reference to the number; one that leads nowhere reads as 0.
#pragma once

#include <cstdint>
#include <string>

#include "vm/hll/hlltable.h"

namespace numberlibs {

// "%d" for a width below 1, otherwise "%0<width>d"; `conversion` in place of
// the letter.
std::string IntFormat(int32_t width, char conversion);
// "%", then "0<width>" for a width of at least 1, then ".<precision>" for a
// precision of at least 0, then the letter.
std::string FloatFormat(int32_t precision, int32_t width, char conversion);

TAZRE_HLL_LIBRARY_DECL(Int);
TAZRE_HLL_LIBRARY_DECL(Float);

}  // namespace numberlibs
