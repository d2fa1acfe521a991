// Kept in a file of its own: nothing else refers to these functions, so the
// component manager's references alone decide whether they are linked.
#include "scriptlibs/system/mathcomponent.h"

#include "scriptlibs/system/mathlib.h"

namespace math {

bool CreateComponent() { return CreateGenerators(); }

void DestroyComponent() { DestroyGenerators(); }

bool ComponentExists() { return GetRand521() != nullptr; }

void SeedRand521FromTime() { SeedGlobalRand521FromClock(); }

void SeedMTRandFromTime() { SeedGlobalMTRandFromClock(); }

}  // namespace math
