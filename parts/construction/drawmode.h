// The five drawing modes of the shape steps and the temporary surface
// through which the two blending modes draw.
//
//   Pixel       colour scaled by coverage, not blended; alpha kept
//   PixelAlpha  colour as it is, alpha scaled by coverage
//   AlphaOnly   alpha scaled by coverage (needs an alpha map)
//   Blend       the shape in PixelAlpha on a transparent surface of the
//               target's size, then blended onto the target by its alpha
//   AlphaBlend  as Blend, the target keeping the larger alpha
#pragma once

#include <functional>

namespace partsengine {

class IShapeTarget;

enum class ConstructionDrawMode { kPixel, kPixelAlpha, kAlphaOnly, kBlend, kAlphaBlend };

// Makes a colour-and-alpha surface of the target's size with every byte 0,
// draws on it, and blends the box it drew (its drawn bounds) onto the
// target at the same place; the blend's own result does not matter.  False
// when the surface cannot be made, the drawing fails or draws no pixel.
bool DrawBlended(IShapeTarget& target, bool alphaBlend, const std::function<bool(IShapeTarget&)>& draw);

}  // namespace partsengine
