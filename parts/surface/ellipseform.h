// The quadratic form of a (rotated) ellipse, used to classify whole pixels
// before sampling them: f(x, y) = a x^2 + b x y + c y^2 is 1 on the boundary,
// below 1 inside, with x, y relative to the centre in the screen frame.
//
// The classifiers never decide a sample that the exact 8 x 8 tests of
// geometry.cpp could decide otherwise: they compare against 1 with a margin
// (Margin) larger than the rounding error of either way of evaluating f over
// the sample area, so only pixels that the margin cannot settle are sampled.
#pragma once

#include <algorithm>
#include <cmath>

namespace partsengine {

// The sample square of a pixel reaches 7/8 past its origin.
inline constexpr double kSampleSpan = 0.875;

struct SEllipseForm {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double det = 0.0;        // a c - b^2 / 4 = 1 / (rx^2 ry^2)
  double rowFactor = 0.0;  // min over x of f(x, y) is rowFactor * y^2

  // u = x cos - y sin along rx, v = x sin + y cos along ry.
  static SEllipseForm Make(double rx, double ry, double cosine, double sine) {
    SEllipseForm f;
    const double irx2 = 1.0 / (rx * rx);
    const double iry2 = 1.0 / (ry * ry);
    f.a = cosine * cosine * irx2 + sine * sine * iry2;
    f.b = 2.0 * cosine * sine * (iry2 - irx2);
    f.c = sine * sine * irx2 + cosine * cosine * iry2;
    f.det = irx2 * iry2;
    f.rowFactor = 1.0 / (ry * ry * cosine * cosine + rx * rx * sine * sine);
    return f;
  }

  // The x where f(x, y) = t on the line y; false when the line misses.
  bool Roots(double y, double t, double& left, double& right) const {
    const double bb = b * y;
    const double disc = bb * bb - 4.0 * a * (c * y * y - t);
    if (!(disc >= 0.0))
      return false;
    const double s = std::sqrt(disc);
    left = (-bb - s) / (2.0 * a);
    right = (-bb + s) / (2.0 * a);
    return true;
  }

  // The extreme x of f <= t over the band y0 <= y <= y1 (estimates: the
  // searches of regionwalk.h test their results); false when the band
  // misses.
  bool ExtremeX(double y0, double y1, double t, double& left, double& right) const {
    const double ye = std::sqrt(t / rowFactor);
    const double ya = std::max(y0, -ye);
    const double yb = std::min(y1, ye);
    if (!(ya <= yb))
      return false;
    const double xm = std::sqrt(t * c / det);
    const double yr = -b * xm / (2.0 * c);
    double l0 = 0.0, r0 = 0.0, l1 = 0.0, r1 = 0.0;
    const bool h0 = Roots(ya, t, l0, r0);
    const bool h1 = Roots(yb, t, l1, r1);
    if (!h0 && !h1) {
      l0 = l1 = -xm;
      r0 = r1 = xm;
    } else if (!h0) {
      l0 = l1;
      r0 = r1;
    } else if (!h1) {
      l1 = l0;
      r1 = r0;
    }
    right = (ya <= yr && yr <= yb) ? xm : std::max(r0, r1);
    left = (ya <= -yr && -yr <= yb) ? -xm : std::min(l0, l1);
    return true;
  }

  double Value(double x, double y) const { return a * x * x + b * x * y + c * y * y; }

  // The largest f at the four corners of [x0, x1] x [y0, y1] (the largest over
  // the box, f being convex).
  double MaxOverCorners(double x0, double x1, double y0, double y1) const {
    return std::max(std::max(Value(x0, y0), Value(x1, y0)), std::max(Value(x0, y1), Value(x1, y1)));
  }

  // The smallest f over the box.
  double MinOverBox(double x0, double x1, double y0, double y1) const {
    if (x0 <= 0.0 && 0.0 <= x1 && y0 <= 0.0 && 0.0 <= y1)
      return 0.0;
    auto alongX = [this, x0, x1](double y) {
      const double x = std::clamp(-b * y / (2.0 * a), x0, x1);
      return Value(x, y);
    };
    auto alongY = [this, y0, y1](double x) {
      const double y = std::clamp(-b * x / (2.0 * c), y0, y1);
      return Value(x, y);
    };
    return std::min(std::min(alongX(y0), alongX(y1)), std::min(alongY(x0), alongY(x1)));
  }

  // The smallest f anywhere in the band y0 <= y <= y1, and the x where it is.
  double RowMin(double y0, double y1) const {
    const double ny = (y0 <= 0.0 && 0.0 <= y1) ? 0.0 : std::min(std::fabs(y0), std::fabs(y1));
    return rowFactor * ny * ny;
  }
  double RowMinimizer(double y0, double y1) const {
    if (y0 <= 0.0 && 0.0 <= y1)
      return 0.0;
    const double ye = y0 > 0.0 ? y0 : y1;
    return -b * ye / (2.0 * a);
  }
};

// A bound on the difference between two float evaluations of f (and the
// exact value) for samples within `extent` of the centre; the classifiers
// keep 2 margins away from 1.
inline double FormMargin(double rx, double ry, double extent) {
  const double rmin = std::min(rx, ry);
  const double s = extent + 2.0;
  const double eps = 1.1102230246251565e-16;
  return 64.0 * eps * (s * s / (rmin * rmin) + s * (1.0 / rx + 1.0 / ry) + 1.0);
}

}  // namespace partsengine
