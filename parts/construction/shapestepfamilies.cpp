#include "parts/construction/shapestepfamilies.h"

#include "parts/construction/shapesteps.h"
#include "parts/construction/shapetarget.h"
#include "parts/construction/strokeshapes.h"

namespace partsengine {

namespace {

using Mode = ConstructionDrawMode;

struct SColour {
  int32_t r, g, b, a;
};

SColour ColourOf(const SShapeStep& s) { return SColour{s.Color1[0], s.Color1[1], s.Color1[2], s.Color1[3]}; }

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

// The colour part of a message: R, G, B (Pixel), A (AlphaOnly) or R, G, B, A.
void AppendColour(std::vector<int32_t>& v, Mode mode, const SShapeStep& s) {
  if (mode != Mode::kAlphaOnly)
    v.insert(v.end(), {s.Color1[0], s.Color1[1], s.Color1[2]});
  if (mode != Mode::kPixel)
    v.push_back(s.Color1[3]);
}

}  // namespace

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
    default:
      return false;
  }
}

std::vector<int32_t> MessageArguments(EShapeFamily family, ConstructionDrawMode mode, const SShapeStep& s) {
  const int32_t* d = s.DestRect;
  const int32_t points = static_cast<int32_t>(s.Points.size() / 2);
  std::vector<int32_t> v;
  switch (family) {
    case EShapeFamily::kLine:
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
    default:
      break;
  }
  return v;
}

}  // namespace partsengine
