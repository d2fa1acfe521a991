/*
 * Draws one recorded SShapeStep for its shape family in one of the construction draw modes, and
 * builds the flat int32 argument list that describes the same step. DrawShapeFamily switches on
 * the family and hands the step to a helper. Each helper reads DestRect, Radius, ArcAngles,
 * Rounding, LineWidth, RotationAngle and Color1 from the step. It then picks the kPixel, the
 * kAlphaOnly or, for any other mode, the pixel-and-alpha variant of a shape object or free
 * function. MessageArguments reads the same fields per family, ordered as geometry, arc angles,
 * the mode's colour channels, then width, rounding and rotation.
 */
#include "parts/construction/shapestepfamilies.h"

#include <algorithm>

#include "parts/construction/shapesteps.h"
#include "parts/surface/fillshapes.h"
#include "parts/surface/outlineshapes.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/shapetarget.h"
#include "parts/surface/strokeshapes.h"

namespace partsengine {

namespace {

using Mode = ConstructionDrawMode;

// One step's four colour channels, in Color1 order.
struct SColour {
  int32_t r, g, b, a;
};

// Copies Color1[0..3] as r, g, b, a without range checks; each helper then passes on only the
// channels its mode's variant takes.
SColour ColourOf(const SShapeStep& s) { return SColour{s.Color1[0], s.Color1[1], s.Color1[2], s.Color1[3]}; }

// Lines use the first four DestRect entries and Rounding[0]. Any mode other than kPixel and
// kAlphaOnly takes the pixel-and-alpha variant, as in every mode switch of this file.
bool DrawLine(IShapeTarget& t, const SShapeStep& s, Mode mode) {
  const int32_t* d = s.DestRect;
  const SColour c = ColourOf(s);
  CLineShape line(&t);
  switch (mode) {
    case Mode::kPixel:
      return line.DrawPixel(d[0], d[1], d[2], d[3], c.r, c.g, c.b, s.LineWidth, s.Rounding[0], s.RotationAngle);
    case Mode::kAlphaOnly:
      return line.DrawAlphaOnly(d[0], d[1], d[2], d[3], c.a, s.LineWidth, s.Rounding[0], s.RotationAngle);
    default:
      return line.DrawPixelAlpha(d[0], d[1], d[2], d[3], c.r, c.g, c.b, c.a, s.LineWidth, s.Rounding[0],
                                 s.RotationAngle);
  }
}

// Polylines pass the step's Points as they stand, with both rounding entries, Rounding[0] then
// Rounding[1].
bool DrawPolyline(IShapeTarget& t, const SShapeStep& s, Mode mode) {
  const SColour c = ColourOf(s);
  CPolylineShape polyline(&t);
  switch (mode) {
    case Mode::kPixel:
      return polyline.DrawPixel(s.Points, c.r, c.g, c.b, s.LineWidth, s.Rounding[0], s.Rounding[1],
                                s.RotationAngle);
    case Mode::kAlphaOnly:
      return polyline.DrawAlphaOnly(s.Points, c.a, s.LineWidth, s.Rounding[0], s.Rounding[1], s.RotationAngle);
    default:
      return polyline.DrawPixelAlpha(s.Points, c.r, c.g, c.b, c.a, s.LineWidth, s.Rounding[0], s.Rounding[1],
                                     s.RotationAngle);
  }
}

// Rectangles take DestRect entries 0, 1, 4 and 5, unlike lines, and read only Rounding[1].
bool DrawRectangle(IShapeTarget& t, const SShapeStep& s, Mode mode) {
  const int32_t* d = s.DestRect;
  const SColour c = ColourOf(s);
  CClosedOutlineShape outline(&t);
  switch (mode) {
    case Mode::kPixel:
      return outline.DrawRectanglePixel(d[0], d[1], d[4], d[5], c.r, c.g, c.b, s.LineWidth, s.Rounding[1],
                                        s.RotationAngle);
    case Mode::kAlphaOnly:
      return outline.DrawRectangleAlphaOnly(d[0], d[1], d[4], d[5], c.a, s.LineWidth, s.Rounding[1],
                                            s.RotationAngle);
    default:
      return outline.DrawRectanglePixelAlpha(d[0], d[1], d[4], d[5], c.r, c.g, c.b, c.a, s.LineWidth,
                                             s.Rounding[1], s.RotationAngle);
  }
}

// Same arguments as a rectangle, with Points in place of the four DestRect entries.
bool DrawPolygon(IShapeTarget& t, const SShapeStep& s, Mode mode) {
  const SColour c = ColourOf(s);
  CClosedOutlineShape outline(&t);
  switch (mode) {
    case Mode::kPixel:
      return outline.DrawPolygonPixel(s.Points, c.r, c.g, c.b, s.LineWidth, s.Rounding[1], s.RotationAngle);
    case Mode::kAlphaOnly:
      return outline.DrawPolygonAlphaOnly(s.Points, c.a, s.LineWidth, s.Rounding[1], s.RotationAngle);
    default:
      return outline.DrawPolygonPixelAlpha(s.Points, c.r, c.g, c.b, c.a, s.LineWidth, s.Rounding[1],
                                           s.RotationAngle);
  }
}

// Gives the writer mode for the circle families, which write through their own CShapeWriter; the
// default branch matches the draw switches.
EWriterMode WriterOf(Mode mode) {
  switch (mode) {
    case Mode::kPixel:
      return EWriterMode::kPixel;
    case Mode::kAlphaOnly:
      return EWriterMode::kAlphaOnly;
    default:
      return EWriterMode::kPixelAlpha;
  }
}

// Circles by radius: centre (x + 0.5, y + 0.5); by rectangle: the larger side
// as the diameter, the circle's box at the rectangle's corner.
struct SCircle {
  double centreX;
  double centreY;
  // Half the larger rectangle side in the rectangle form, otherwise Radius[0] as a double.
  double radius;
};

// Example: DestRect starting 10, 20 with entries 4 and 5 of 6 and 4 gives radius 3 and centre
// (13.5, 23.5). By radius, the same step gives centre (10.5, 20.5) and radius Radius[0]. Entries 2
// and 3 are not read.
SCircle CircleOf(const SShapeStep& s, bool inRect) {
  const int32_t* d = s.DestRect;
  if (!inRect)
    return SCircle{d[0] + 0.5, d[1] + 0.5, double(s.Radius[0])};
  const double r = std::max(d[4], d[5]) * 0.5;
  return SCircle{d[0] + 0.5 + r, d[1] + 0.5 + r, r};
}

// The colour a writer of the mode takes: A is 0 in Pixel, R, G, B 0 in
// AlphaOnly.
SColour ModeColour(const SShapeStep& s, Mode mode) {
  // Any mode other than those two keeps all four channels.
  SColour c = ColourOf(s);
  if (mode == Mode::kPixel)
    c.a = 0;
  if (mode == Mode::kAlphaOnly)
    c.r = c.g = c.b = 0;
  return c;
}

// The mode's colour goes both into the shape's fields and into the writer, so the two agree.
// Rasterize sends every covered pixel through that writer.
bool DrawCircle(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const SCircle geometry = CircleOf(s, inRect);
  const SColour c = ModeColour(s, mode);
  CCircleOutlineShape circle(&t);
  circle.centreX = geometry.centreX;
  circle.centreY = geometry.centreY;
  circle.radius = geometry.radius;
  circle.r = c.r, circle.g = c.g, circle.b = c.b, circle.a = c.a;
  circle.lineWidth = s.LineWidth;
  CShapeWriter writer(t, WriterOf(mode), c.r, c.g, c.b, c.a);
  return circle.Rasterize(writer);
}

// Ellipses take width and height from DestRect 4 and 5 in the rectangle form and from Radius[0]
// and Radius[1] otherwise. The same pair goes to either function; only the function chosen tells
// the two forms apart.
bool DrawEllipseStep(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const int32_t* d = s.DestRect;
  const int32_t w = inRect ? d[4] : s.Radius[0];
  const int32_t h = inRect ? d[5] : s.Radius[1];
  const SColour c = ColourOf(s);
  switch (mode) {
    case Mode::kPixel:
      return inRect ? DrawEllipseInRectPixel(t, d[0], d[1], w, h, c.r, c.g, c.b, s.LineWidth, s.RotationAngle)
                    : DrawEllipsePixel(t, d[0], d[1], w, h, c.r, c.g, c.b, s.LineWidth, s.RotationAngle);
    case Mode::kAlphaOnly:
      return inRect ? DrawEllipseInRectAlphaOnly(t, d[0], d[1], w, h, c.a, s.LineWidth, s.RotationAngle)
                    : DrawEllipseAlphaOnly(t, d[0], d[1], w, h, c.a, s.LineWidth, s.RotationAngle);
    default:
      return inRect ? DrawEllipseInRect(t, d[0], d[1], w, h, c.r, c.g, c.b, c.a, s.LineWidth, s.RotationAngle)
                    : DrawEllipse(t, d[0], d[1], w, h, c.r, c.g, c.b, c.a, s.LineWidth, s.RotationAngle);
  }
}

// Arcs add the start and sweep from ArcAngles and a rounded flag from Rounding[0], where any
// nonzero value is true. kAlphaOnly calls CArcShape methods, while the other modes call free
// functions with the target.
bool DrawArcStep(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const int32_t* d = s.DestRect;
  const int32_t w = inRect ? d[4] : s.Radius[0];
  const int32_t h = inRect ? d[5] : s.Radius[1];
  const int32_t start = s.ArcAngles[0];
  const int32_t sweep = s.ArcAngles[1];
  const SColour c = ColourOf(s);
  const bool rounded = s.Rounding[0];
  CArcShape arc(&t);
  switch (mode) {
    case Mode::kPixel:
      return inRect ? DrawArcInRectPixel(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, s.LineWidth, rounded,
                                         s.RotationAngle)
                    : DrawArcPixel(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, s.LineWidth, rounded,
                                   s.RotationAngle);
    case Mode::kAlphaOnly:
      return inRect ? arc.DrawAlphaOnlyInRect(d[0], d[1], w, h, start, sweep, c.a, s.LineWidth, rounded,
                                              s.RotationAngle)
                    : arc.DrawAlphaOnly(d[0], d[1], w, h, start, sweep, c.a, s.LineWidth, rounded, s.RotationAngle);
    default:
      return inRect ? DrawArcInRect(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, c.a, s.LineWidth, rounded,
                                    s.RotationAngle)
                    : DrawArc(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, c.a, s.LineWidth, rounded,
                              s.RotationAngle);
  }
}

// Sector outlines use CSectorOutlineShape in every mode, choosing the InRect method for the
// rectangle form; no rounding entry is read.
bool DrawSectorOutline(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const int32_t* d = s.DestRect;
  const int32_t w = inRect ? d[4] : s.Radius[0];
  const int32_t h = inRect ? d[5] : s.Radius[1];
  const int32_t start = s.ArcAngles[0];
  const int32_t sweep = s.ArcAngles[1];
  const SColour c = ColourOf(s);
  CSectorOutlineShape sector(&t);
  switch (mode) {
    case Mode::kPixel:
      return inRect ? sector.DrawPixelInRect(d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, s.LineWidth,
                                             s.RotationAngle)
                    : sector.DrawPixel(d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, s.LineWidth, s.RotationAngle);
    case Mode::kAlphaOnly:
      return inRect ? sector.DrawAlphaOnlyInRect(d[0], d[1], w, h, start, sweep, c.a, s.LineWidth, s.RotationAngle)
                    : sector.DrawAlphaOnly(d[0], d[1], w, h, start, sweep, c.a, s.LineWidth, s.RotationAngle);
    default:
      return inRect ? sector.DrawPixelAlphaInRect(d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, c.a, s.LineWidth,
                                                  s.RotationAngle)
                    : sector.DrawPixelAlpha(d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, c.a, s.LineWidth,
                                            s.RotationAngle);
  }
}

// The path is built from DestRect 0, 1, 4 and 5 with Rounding[1] and rotated in place. It is then
// filled by the shared region fills, which refuse a target without a sprite.
bool FillRectangleStep(IShapeTarget& t, const SShapeStep& s, Mode mode) {
  const int32_t* d = s.DestRect;
  const SColour c = ColourOf(s);
  CPolygonPath path;
  path.AddRectangle(d[0], d[1], d[4], d[5], s.Rounding[1]);
  path.RotateDegrees(s.RotationAngle);
  switch (mode) {
    case Mode::kPixel:
      return FillRegionPixel(t, path, c.r, c.g, c.b);
    case Mode::kAlphaOnly:
      return FillRegionAlphaOnly(t, path, c.a);
    default:
      return FillRegion(t, path, c.r, c.g, c.b, c.a);
  }
}

// Unlike the rectangle, the path is built inside FillPolygonPixel and its siblings, from Points.
bool FillPolygonStep(IShapeTarget& t, const SShapeStep& s, Mode mode) {
  const SColour c = ColourOf(s);
  switch (mode) {
    case Mode::kPixel:
      return FillPolygonPixel(t, s.Points, c.r, c.g, c.b, s.Rounding[1], s.RotationAngle);
    case Mode::kAlphaOnly:
      return FillPolygonAlphaOnly(t, s.Points, c.a, s.Rounding[1], s.RotationAngle);
    default:
      return FillPolygon(t, s.Points, c.r, c.g, c.b, c.a, s.Rounding[1], s.RotationAngle);
  }
}

// Geometry and colour are handled as in DrawCircle, with no line width.
bool FillCircleStep(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const SCircle geometry = CircleOf(s, inRect);
  const SColour c = ModeColour(s, mode);
  CCircleFillShape circle(&t);
  circle.centreX = geometry.centreX;
  circle.centreY = geometry.centreY;
  circle.radius = geometry.radius;
  circle.r = c.r, circle.g = c.g, circle.b = c.b, circle.a = c.a;
  CShapeWriter writer(t, WriterOf(mode), c.r, c.g, c.b, c.a);
  return circle.Rasterize(writer);
}

// Ellipse fills read no LineWidth; the size choice otherwise matches DrawEllipseStep.
bool FillEllipseStep(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const int32_t* d = s.DestRect;
  const int32_t w = inRect ? d[4] : s.Radius[0];
  const int32_t h = inRect ? d[5] : s.Radius[1];
  const SColour c = ColourOf(s);
  switch (mode) {
    case Mode::kPixel:
      return inRect ? FillEllipseInRectPixel(t, d[0], d[1], w, h, c.r, c.g, c.b, s.RotationAngle)
                    : FillEllipsePixel(t, d[0], d[1], w, h, c.r, c.g, c.b, s.RotationAngle);
    case Mode::kAlphaOnly:
      return inRect ? FillEllipseInRectAlphaOnly(t, d[0], d[1], w, h, c.a, s.RotationAngle)
                    : FillEllipseAlphaOnly(t, d[0], d[1], w, h, c.a, s.RotationAngle);
    default:
      return inRect ? FillEllipseInRect(t, d[0], d[1], w, h, c.r, c.g, c.b, c.a, s.RotationAngle)
                    : FillEllipse(t, d[0], d[1], w, h, c.r, c.g, c.b, c.a, s.RotationAngle);
  }
}

// Sector fills take the arc angles as DrawSectorOutline does, but draw through free functions and
// read no width.
bool FillSectorStep(IShapeTarget& t, const SShapeStep& s, Mode mode, bool inRect) {
  const int32_t* d = s.DestRect;
  const int32_t w = inRect ? d[4] : s.Radius[0];
  const int32_t h = inRect ? d[5] : s.Radius[1];
  const int32_t start = s.ArcAngles[0];
  const int32_t sweep = s.ArcAngles[1];
  const SColour c = ColourOf(s);
  switch (mode) {
    case Mode::kPixel:
      return inRect ? FillSectorInRectPixel(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, s.RotationAngle)
                    : FillSectorPixel(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, s.RotationAngle);
    case Mode::kAlphaOnly:
      return inRect ? FillSectorInRectAlphaOnly(t, d[0], d[1], w, h, start, sweep, c.a, s.RotationAngle)
                    : FillSectorAlphaOnly(t, d[0], d[1], w, h, start, sweep, c.a, s.RotationAngle);
    default:
      return inRect ? FillSectorInRect(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, c.a, s.RotationAngle)
                    : FillSector(t, d[0], d[1], w, h, start, sweep, c.r, c.g, c.b, c.a, s.RotationAngle);
  }
}

// The colour part of a message: R, G, B (Pixel), A (AlphaOnly) or R, G, B, A.
void AppendColour(std::vector<int32_t>& v, Mode mode, const SShapeStep& s) {
  // Example: a Color1 of 1, 2, 3, 4 appends 1, 2, 3 in kPixel, 4 in kAlphaOnly, and 1, 2, 3, 4 in
  // any other mode.
  if (mode != Mode::kAlphaOnly)
    v.insert(v.end(), {s.Color1[0], s.Color1[1], s.Color1[2]});
  if (mode != Mode::kPixel)
    v.push_back(s.Color1[3]);
}

}  // namespace

// Each pair of families with and without InRect shares one helper, told apart by the bool. A
// family value outside the switch returns false without touching the target.
bool DrawShapeFamily(EShapeFamily family, IShapeTarget& target, const SShapeStep& step, ConstructionDrawMode mode) {
  switch (family) {
    case EShapeFamily::kLine:
      return DrawLine(target, step, mode);
    case EShapeFamily::kPolyline:
      return DrawPolyline(target, step, mode);
    case EShapeFamily::kRectangle:
      return DrawRectangle(target, step, mode);
    case EShapeFamily::kPolygon:
      return DrawPolygon(target, step, mode);
    case EShapeFamily::kCircle:
    case EShapeFamily::kCircleInRect:
      return DrawCircle(target, step, mode, family == EShapeFamily::kCircleInRect);
    case EShapeFamily::kEllipse:
    case EShapeFamily::kEllipseInRect:
      return DrawEllipseStep(target, step, mode, family == EShapeFamily::kEllipseInRect);
    case EShapeFamily::kArc:
    case EShapeFamily::kArcInRect:
      return DrawArcStep(target, step, mode, family == EShapeFamily::kArcInRect);
    case EShapeFamily::kSector:
    case EShapeFamily::kSectorInRect:
      return DrawSectorOutline(target, step, mode, family == EShapeFamily::kSectorInRect);
    case EShapeFamily::kFillRectangle:
      return FillRectangleStep(target, step, mode);
    case EShapeFamily::kFillPolygon:
      return FillPolygonStep(target, step, mode);
    case EShapeFamily::kFillCircle:
    case EShapeFamily::kFillCircleInRect:
      return FillCircleStep(target, step, mode, family == EShapeFamily::kFillCircleInRect);
    case EShapeFamily::kFillEllipse:
    case EShapeFamily::kFillEllipseInRect:
      return FillEllipseStep(target, step, mode, family == EShapeFamily::kFillEllipseInRect);
    case EShapeFamily::kFillSector:
    case EShapeFamily::kFillSectorInRect:
      return FillSectorStep(target, step, mode, family == EShapeFamily::kFillSectorInRect);
  }
  return false;
}

// Selects the same fields per family as the draw helpers, as a flat list; a family outside the
// switch gives an empty vector.
std::vector<int32_t> MessageArguments(EShapeFamily family, ConstructionDrawMode mode, const SShapeStep& s) {
  const int32_t* d = s.DestRect;
  // Points.size() is halved with integer division, so 7 entries count as 3 points. Only the count
  // enters the list, not the coordinates.
  const int32_t points = static_cast<int32_t>(s.Points.size() / 2);
  std::vector<int32_t> v;
  switch (family) {
    case EShapeFamily::kLine:
      // Example: a line in kPixel gives 10 entries, d0 to d3, r, g, b, LineWidth, Rounding[0],
      // RotationAngle; kAlphaOnly gives 8 and the pixel-and-alpha mode gives 11.
      v = {d[0], d[1], d[2], d[3]};
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.Rounding[0], s.RotationAngle});
      break;
    case EShapeFamily::kPolyline:
      v = {points};
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.Rounding[0], s.Rounding[1], s.RotationAngle});
      break;
    case EShapeFamily::kRectangle:
      v = {d[0], d[1], d[4], d[5]};
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.Rounding[1], s.RotationAngle});
      break;
    case EShapeFamily::kPolygon:
      v = {points};
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.Rounding[1], s.RotationAngle});
      break;
    case EShapeFamily::kCircle:
      // Circles carry a line width but no rotation, matching DrawCircle, which reads none.
      v = {d[0], d[1], s.Radius[0]};
      AppendColour(v, mode, s);
      v.push_back(s.LineWidth);
      break;
    case EShapeFamily::kCircleInRect:
      v = {d[0], d[1], d[4], d[5]};
      AppendColour(v, mode, s);
      v.push_back(s.LineWidth);
      break;
    case EShapeFamily::kEllipse:
    case EShapeFamily::kEllipseInRect:
      v = family == EShapeFamily::kEllipse ? std::vector<int32_t>{d[0], d[1], s.Radius[0], s.Radius[1]}
                                           : std::vector<int32_t>{d[0], d[1], d[4], d[5]};
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.RotationAngle});
      break;
    case EShapeFamily::kArc:
    case EShapeFamily::kArcInRect:
      v = family == EShapeFamily::kArc ? std::vector<int32_t>{d[0], d[1], s.Radius[0], s.Radius[1]}
                                       : std::vector<int32_t>{d[0], d[1], d[4], d[5]};
      // Arc and sector angles come before the colour, unlike every other family, so in these lists
      // the colour starts at index 6 rather than 4.
      v.insert(v.end(), {s.ArcAngles[0], s.ArcAngles[1]});
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.Rounding[0], s.RotationAngle});
      break;
    case EShapeFamily::kSector:
    case EShapeFamily::kSectorInRect:
      v = family == EShapeFamily::kSector ? std::vector<int32_t>{d[0], d[1], s.Radius[0], s.Radius[1]}
                                          : std::vector<int32_t>{d[0], d[1], d[4], d[5]};
      v.insert(v.end(), {s.ArcAngles[0], s.ArcAngles[1]});
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.LineWidth, s.RotationAngle});
      break;
    case EShapeFamily::kFillRectangle:
      v = {d[0], d[1], d[4], d[5]};
      AppendColour(v, mode, s);
      // Fills carry no line width; rectangle and polygon fills keep Rounding[1] before the
      // rotation.
      v.insert(v.end(), {s.Rounding[1], s.RotationAngle});
      break;
    case EShapeFamily::kFillPolygon:
      v = {points};
      AppendColour(v, mode, s);
      v.insert(v.end(), {s.Rounding[1], s.RotationAngle});
      break;
    case EShapeFamily::kFillCircle:
      // Circle fills end with the colour: they carry neither width nor rotation.
      v = {d[0], d[1], s.Radius[0]};
      AppendColour(v, mode, s);
      break;
    case EShapeFamily::kFillCircleInRect:
      v = {d[0], d[1], d[4], d[5]};
      AppendColour(v, mode, s);
      break;
    case EShapeFamily::kFillEllipse:
    case EShapeFamily::kFillEllipseInRect:
      v = family == EShapeFamily::kFillEllipse ? std::vector<int32_t>{d[0], d[1], s.Radius[0], s.Radius[1]}
                                               : std::vector<int32_t>{d[0], d[1], d[4], d[5]};
      AppendColour(v, mode, s);
      v.push_back(s.RotationAngle);
      break;
    case EShapeFamily::kFillSector:
    case EShapeFamily::kFillSectorInRect:
      v = family == EShapeFamily::kFillSector ? std::vector<int32_t>{d[0], d[1], s.Radius[0], s.Radius[1]}
                                              : std::vector<int32_t>{d[0], d[1], d[4], d[5]};
      v.insert(v.end(), {s.ArcAngles[0], s.ArcAngles[1]});
      AppendColour(v, mode, s);
      // Sector fills end with the rotation after the colour, as ellipse fills do.
      v.push_back(s.RotationAngle);
      break;
  }
  return v;
}

}  // namespace partsengine
