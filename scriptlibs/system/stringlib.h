// The "String" script library: number parsing, lengths, character-wise
// editing, searching, replacing, padding, case mapping, trimming, splitting
// and regular expressions on the script's Shift-JIS strings (see
// sjistext.h and sjisregex.h for the rules).
//
// Argument 1 is always the string worked on.  Functions 5 to 8 change it in
// place (and do nothing when it names no string); all others read it (as ""
// when it names none) and answer a new value.  Indices, counts and positions
// are character indices.  The library keeps no state.
#pragma once

#include "vm/hll/hlltable.h"

namespace stringlib {

TAZRE_HLL_LIBRARY_DECL(String);

}  // namespace stringlib
