// Strokes: a straight line (CLineShape), an open chain of segments
// (CPolylineShape) and a closed chain (CClosedOutlineShape: rectangles and
// polygons).
//
// Below a width of 2 a stroke is one-pixel lines without anti-aliasing on
// the end points truncated toward zero (the drawn bounds take the end
// points).  From 2 on, every segment, cap and joint of one stroke is
// scan-converted into the target's coverage buffer, which keeps the largest
// coverage per pixel, and one flush writes the union: overlaps never darken.
//
// Cap codes of a segment end: 0 flat through the end point; 1 square, half a
// width past it; 2 square, a full width past it; 3 flat plus a disc of
// radius width / 2 on the end point.
//
// How the width chooses the drawing of chains and outlines:
//   below 2   corners chamfered when rounding is set; one-pixel lines
//   2 or 3    corners chamfered when rounding is set; mitre joints
//   4 and up  corners kept; round joints when rounding is set, else mitre
// Single lines ignore corner rounding: their rounding flag gives round ends
// (cap 3), otherwise square ends (cap 1).
//
// The shapes print nothing; they answer false and their caller reports.
#pragma once

#include <cstdint>
#include <span>

#include "parts/surface/coverage.h"

namespace partsengine {

class CCoverageMask;
class CJointDiscs;
class CPolygonPath;
class IShapeTarget;

struct SStrokePoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const SStrokePoint& o) const { return x == o.x && y == o.y; }
};

class CLineShape {
public:
  explicit CLineShape(IShapeTarget* target) : target(target) {}

  // A segment between pixel centres turned by angle degrees about its box's
  // centre, in coverage mode Color, Alpha or ColorAlpha.
  bool DrawPixel(int x1, int y1, int x2, int y2, int r, int g, int b, int width, bool rounding, int angle);
  bool DrawAlphaOnly(int x1, int y1, int x2, int y2, int a, int width, bool rounding, int angle);
  bool DrawPixelAlpha(int x1, int y1, int x2, int y2, int r, int g, int b, int a, int width, bool rounding,
                      int angle);

  // The segment in coverage mode 1 to 4 (4: into the buffer only).
  bool Rasterize(int mode, double x0, double y0, double x1, double y1);
  bool RasterizeMode4(double x0, double y0, double x1, double y1, int width, int startCap, int endCap,
                      const CCoverageMask* mask);
  // Segment A -> B of a mitre-joined chain whose next point is C, with its
  // share of the joint at B, into the buffer.
  bool AccumulateJoined(SStrokePoint a, SStrokePoint b, SStrokePoint c, int width, int startCap,
                        const CCoverageMask* mask);

  IShapeTarget* target;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t width = 0;
  int32_t startCap = 1;
  int32_t endCap = 1;
  const CCoverageMask* mask = nullptr;
  // Where the round caps of a chain's joints repeat one disc (may be null).
  CJointDiscs* joints = nullptr;

private:
  bool RasterizeThin(int mode, double x0, double y0, double x1, double y1);
  bool RasterizeThick(int mode, double x0, double y0, double x1, double y1);
  void AddRoundCap(double x, double y, int cap);
  bool FillJoinedSegment(SStrokePoint a, SStrokePoint b, SStrokePoint c);
};

class CPolylineShape {
public:
  explicit CPolylineShape(IShapeTarget* target) : target(target) {}

  // points: the step's flat list x0, y0, x1, y1, ...
  bool DrawPixel(std::span<const int32_t> points, int r, int g, int b, int width, bool endRounding,
                 bool cornerRounding, int angle);
  bool DrawAlphaOnly(std::span<const int32_t> points, int a, int width, bool endRounding, bool cornerRounding,
                     int angle);
  bool DrawPixelAlpha(std::span<const int32_t> points, int r, int g, int b, int a, int width, bool endRounding,
                      bool cornerRounding, int angle);
  bool Rasterize(int mode, const CPolygonPath& path);

  IShapeTarget* target;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t width = 0;
  int32_t startCap = 1;
  int32_t endCap = 1;
  bool roundJoins = false;

private:
  bool Draw(int mode, std::span<const int32_t> points, int width, bool endRounding, bool cornerRounding, int angle);
};

class CClosedOutlineShape {
public:
  explicit CClosedOutlineShape(IShapeTarget* target) : target(target) {}

  bool DrawRectanglePixel(int x, int y, int width, int height, int r, int g, int b, int lineWidth, bool rounding,
                          int angle);
  bool DrawRectangleAlphaOnly(int x, int y, int width, int height, int a, int lineWidth, bool rounding, int angle);
  bool DrawRectanglePixelAlpha(int x, int y, int width, int height, int r, int g, int b, int a, int lineWidth,
                               bool rounding, int angle);
  bool DrawPolygonPixel(std::span<const int32_t> points, int r, int g, int b, int lineWidth, bool rounding,
                        int angle);
  bool DrawPolygonAlphaOnly(std::span<const int32_t> points, int a, int lineWidth, bool rounding, int angle);
  bool DrawPolygonPixelAlpha(std::span<const int32_t> points, int r, int g, int b, int a, int lineWidth,
                             bool rounding, int angle);
  bool Rasterize(int mode, const CPolygonPath& path);

  IShapeTarget* target;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t width = 0;
  bool roundJoins = false;

private:
  bool DrawPath(int mode, CPolygonPath& path, int lineWidth, bool rounding, int angle);
};

}  // namespace partsengine
