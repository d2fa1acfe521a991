// The random generators as an engine component: made anew by the component
// manager at every start and restart, seeded from the clock by the engine
// initialisation (the 521-word generator first).
#pragma once

namespace math {

bool CreateComponent();
void DestroyComponent();
bool ComponentExists();

void SeedRand521FromTime();
void SeedMTRandFromTime();

}  // namespace math
