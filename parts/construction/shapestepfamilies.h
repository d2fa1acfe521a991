// The shape families of the shape steps: how a family draws a step record in
// one direct mode, and the values its failure message prints.
#pragma once

#include <cstdint>
#include <vector>

#include "parts/construction/drawmode.h"

namespace partsengine {

class IShapeTarget;
struct SShapeStep;

enum class EShapeFamily {
  kLine,
  kPolyline,
  kRectangle,
  kPolygon,
  kCircle,
  kCircleInRect,
  kEllipse,
  kEllipseInRect,
  kArc,
  kArcInRect,
  kSector,
  kSectorInRect,
  kFillRectangle,
  kFillPolygon,
  kFillCircle,
  kFillCircleInRect,
  kFillEllipse,
  kFillEllipseInRect,
  kFillSector,
  kFillSectorInRect,
};

// Draws the step's shape on the target in Pixel, PixelAlpha or AlphaOnly.
bool DrawShapeFamily(EShapeFamily family, IShapeTarget& target, const SShapeStep& step, ConstructionDrawMode mode);
// The values of the failure message in the order of its placeholders.
std::vector<int32_t> MessageArguments(EShapeFamily family, ConstructionDrawMode mode, const SShapeStep& step);

}  // namespace partsengine
