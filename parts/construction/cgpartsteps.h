// The CG part steps of the drawing programs: kinds 11 to 14 and 19 to 22
// cut a rectangle out of a named CG into a temporary holder, the scaled
// kinds (13, 14, 20, 22) stretch it to the destination size (interpolation
// 1 sampling, 2 smooth, any other value unscaled), and each kind puts it at
// the destination position its own way (blend, copy, alpha blend, alpha
// paint); kind 29 blends a whole CG.  The unscaled kinds cut the larger of
// the source and destination sizes.  An empty target fails silently; a
// failed load, stretch or put prints the kind's message with the record's
// own values.
#pragma once

namespace partsengine {

class CConstructionProcess;
class CSpriteSurface;

using CGPartStepFunction = bool (*)(CSpriteSurface& target, const CConstructionProcess& step);

// The function of a kind of this group, or null.
CGPartStepFunction FindCGPartStep(int kind);

}  // namespace partsengine
