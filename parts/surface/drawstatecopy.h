// Copying a drawing state onto one that is kept and refilled every update
// (a component's own state, a sprite's scratch copy).  The result equals a
// plain copy; the three shared pointers are assigned only when they point
// elsewhere, so refilling a state from an alike one touches no reference
// count.
#pragma once

#include "parts/surface/drawstate.h"

namespace partsengine {

void AssignDrawState(SPartsDrawState& target, const SPartsDrawState& source);

}  // namespace partsengine
