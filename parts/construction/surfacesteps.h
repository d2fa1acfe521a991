// The steps that make the drawing target's surface and fill, shade and
// filter it: kinds 0 to 6, 9, 15 to 17 and 25 to 28 of the drawing programs.
//
// Kinds 0 to 2 release whatever the target holds and make a new picture: an
// opaque black surface with alpha map, a colour-only surface (not filled),
// or a CG (an empty name leaves the target empty and succeeds).  The others
// work on the step rectangle: with Whole the target's whole size, else
// DestRect x, y, width [4], height [5], normalised and clipped by the
// target's rectangle operations.  On an empty target they fail without a
// message; every other failure prints the kind's message ("【構築手順】...")
// with the values the step used (the resolved rectangle, the record's
// unclamped values) through DebugPrint.
//
// Arithmetic on script values (positions plus sizes, gradient products) is
// made in 64 bits; a strip that lands beyond the 32-bit range lies off the
// surface and fails as such.
#pragma once

namespace partsengine {

class CConstructionProcess;
class CSpriteSurface;

using ConstructionStepFunction = bool (*)(CSpriteSurface& target, const CConstructionProcess& step);

// The function of a kind of this group, or null.
ConstructionStepFunction FindSurfaceStep(int kind);

}  // namespace partsengine
