// Outlines of circles and ellipses, elliptic arcs and sector outlines.
//
// Circle and ellipse outlines write directly: every position of their box
// gets the 8 x 8 coverage of the ring between radius - width / 2 (at least
// 0) and radius + width / 2, and each covered pixel goes to a writer.
//   circle:  positions from c - r - h to c + r + h (inclusive) per axis;
//   ellipse: offsets i - half for i < trunc(2 half), half the larger outer
//            radius (a square walk even for a flat ellipse); a positive
//            rotation turns it clockwise on screen.
//
// Arcs and sector outlines are buffered.  An ellipse point set (traced,
// turned with the shape about the box of its points, which moves the centre)
// gives the angle range and the points nearest to its ends.  The arc's ring
// is the outline ring limited by one direction test per position; rounded
// ends are discs of radius h + 1 (h + h / 10 above h = 10) cut to the ring's
// band.  A sector outline adds the two radii start -> centre -> end as a
// mitre-joined stroke cut at the ring's outer edge; below a width of 2 it is
// one-pixel polylines through the traced points instead.
#pragma once

#include <cstdint>

#include "parts/surface/coverage.h"

namespace partsengine {

class CCoverageOutput;
class CEllipsePointSet;
class IShapeTarget;

class CCircleOutlineShape {
public:
  explicit CCircleOutlineShape(IShapeTarget* target) : target(target) {}
  bool Rasterize(CoverageSink sink);
  bool Rasterize(CCoverageOutput& out);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radius = 0.0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t lineWidth = 0;
};

class CEllipseOutlineShape {
public:
  explicit CEllipseOutlineShape(IShapeTarget* target) : target(target) {}
  bool Rasterize(CoverageSink sink);
  bool Rasterize(CCoverageOutput& out);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radiusX = 0.0;
  double radiusY = 0.0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t lineWidth = 0;
  int32_t rotation = 0;
};

class CArcShape {
public:
  explicit CArcShape(IShapeTarget* target) : target(target) {}

  // Centre and radii form and rectangle form, coverage modes Color, Alpha
  // and ColorAlpha.
  bool DrawPixel(int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int width, bool rounded,
                 int rotation);
  bool DrawPixelInRect(int x, int y, int w, int h, int start, int sweep, int r, int g, int b, int width,
                       bool rounded, int rotation);
  bool DrawAlphaOnly(int x, int y, int rx, int ry, int start, int sweep, int a, int width, bool rounded,
                     int rotation);
  bool DrawAlphaOnlyInRect(int x, int y, int w, int h, int start, int sweep, int a, int width, bool rounded,
                           int rotation);
  bool DrawPixelAlpha(int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int a, int width,
                      bool rounded, int rotation);
  bool DrawPixelAlphaInRect(int x, int y, int w, int h, int start, int sweep, int r, int g, int b, int a, int width,
                            bool rounded, int rotation);

  // Traces the point set and moves the centre with the rotation.
  bool Prepare(CEllipsePointSet& points);
  // Ring and rounded ends; modes 1 to 3 size, flush and clear the buffer,
  // mode 4 only adds to it.
  bool Rasterize(int mode, const CEllipsePointSet& points);
  void RasterizeRing(const CEllipsePointSet& points);
  void AddRoundedEnd(double x, double y);
  // The ring's walk into out; with apart, false (nothing walked) when two
  // of its positions share a pixel.
  bool WalkRing(const CEllipsePointSet& points, CCoverageOutput& out, bool apart);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radiusX = 0.0;
  double radiusY = 0.0;
  int32_t startAngle = 0;
  int32_t sweepAngle = 0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t lineWidth = 0;
  bool roundedEnds = false;
  int32_t rotation = 0;

private:
  bool Draw(int mode);
};

class CSectorOutlineShape {
public:
  explicit CSectorOutlineShape(IShapeTarget* target) : target(target) {}

  bool DrawPixel(int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int width, int rotation);
  bool DrawPixelInRect(int x, int y, int w, int h, int start, int sweep, int r, int g, int b, int width,
                       int rotation);
  bool DrawAlphaOnly(int x, int y, int rx, int ry, int start, int sweep, int a, int width, int rotation);
  bool DrawAlphaOnlyInRect(int x, int y, int w, int h, int start, int sweep, int a, int width, int rotation);
  bool DrawPixelAlpha(int x, int y, int rx, int ry, int start, int sweep, int r, int g, int b, int a, int width,
                      int rotation);
  bool DrawPixelAlphaInRect(int x, int y, int w, int h, int start, int sweep, int r, int g, int b, int a, int width,
                            int rotation);

  bool Prepare(CEllipsePointSet& points);
  bool RasterizeThin(int mode, const CEllipsePointSet& points);
  bool RasterizeThick(int mode, const CEllipsePointSet& points);

  IShapeTarget* target;
  double centreX = 0.0;
  double centreY = 0.0;
  double radiusX = 0.0;
  double radiusY = 0.0;
  int32_t startAngle = 0;
  int32_t sweepAngle = 0;
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
  int32_t lineWidth = 0;
  int32_t rotation = 0;

private:
  bool Draw(int mode);
};

}  // namespace partsengine
