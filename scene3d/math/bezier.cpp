/*
 * Inverts the curve's x by bisecting its parameter, then reads y at that parameter.
 */
#include "scene3d/math/bezier.h"

#include <cmath>

namespace sealengine {

float EvaluateCubicBezier(const SCubicBezier& curve, float x) {
  if (curve.x1 == 0.0f && curve.y1 == 0.0f && curve.x2 == 0.0f && curve.y2 == 0.0f)
    return x;
  float t = x;
  float low = 0.0f;
  float high = 1.0f;
  float b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
  for (int round = 0; round < 16; ++round) {
    const float u = 1.0f - t;
    b1 = 3.0f * t * u * u;
    b2 = 3.0f * t * t * u;
    b3 = t * t * t;
    // The end points (0, 0) and (1, 1) leave only the x1, x2 and t-cubed terms.
    const float error = x - curve.x1 * b1 - curve.x2 * b2 - b3;
    // The tolerance is compared in double precision.
    if (std::fabs(static_cast<double>(error)) < 1e-6)
      break;
    // A positive error means the curve's x is still short, so t moves halfway toward the upper
    // bound.
    if (error > 0.0f) {
      low = t;
      t = t + (high - t) * 0.5f;
    } else {
      high = t;
      t = low + (t - low) * 0.5f;
    }
  }
  return curve.y1 * b1 + curve.y2 * b2 + b3;
}

}  // namespace sealengine
