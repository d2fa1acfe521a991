// Easing through a cubic Bezier timing curve from (0, 0) to (1, 1) with the
// control points (x1, y1) and (x2, y2).
#pragma once

namespace sealengine {

struct SCubicBezier {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 0.0f;
  float y2 = 0.0f;
};

// The curve's y where its x equals the input.  All four parameters 0: the
// input unchanged (any value).  Otherwise the curve parameter is searched by
// at most 16 halvings from t = x until the x error is below 1e-6, and y is
// taken at the last t evaluated.  Float arithmetic.
float EvaluateCubicBezier(const SCubicBezier& curve, float x);

}  // namespace sealengine
