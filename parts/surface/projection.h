// The camera through which parts are drawn, and the mappings between parts
// space, view space and screen pixels.
//
// View space: x to the right, y upwards, z into the screen.  A reference
// plane lies at z = 20 between the near plane 10 and the far plane 30; on it
// one screen pixel is kx view units wide and ky high (ky is negative, since
// screen y grows downwards).  A perspective projection (angle above 0, the
// horizontal field of view in degrees) lets parts rotate about X and Y with
// depth; an angle of 0 or below is an orthographic one with scale -angle.
//
// Matrices use row vectors: a point row times the matrix, translation in the
// fourth row, A x B applies A first.
//
// A screen of 0 x 0 (or less) is allowed, as before a window exists: every
// value then stays finite (a division by zero gives 0), and projected floats
// become ints only through FloatToIntSaturated.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math3d.h"

namespace partsengine {

struct SPartsDrawState;

// Truncates toward zero, saturating at the ends of the int32 range; NaN and
// infinities give 0.
int32_t FloatToIntSaturated(float value);

// The size of the screen parts are placed on: the view the script draws in,
// from the SystemService state; 0 x 0 while it has no main window.
void GetPartsScreenSize(int32_t& width, int32_t& height);

class CProjection {
public:
  CProjection() = default;
  CProjection(const CProjection&) = default;
  CProjection& operator=(const CProjection&) = default;
  virtual ~CProjection() = default;

  // Builds every value anew for a W x H screen and an angle in degrees.
  void Setup(int32_t width, int32_t height, float angle);

  math3d::SMatrix matrix;   // P
  math3d::SMatrix inverse;  // P^-1, in closed form for P's shape
  math3d::S3D reference;    // (0, 0, 20) once set up
  float referenceDepth = 0.0f;  // z of the reference point through P
  int32_t width = 0;
  int32_t height = 0;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  float xToUnit = 0.0f;  // 1 / (W / 2)
  float yToUnit = 0.0f;  // 1 / (H / 2)
  float nearZ = 0.0f;
  float farZ = 0.0f;
  float angle = 0.0f;
  float nearHalfWidth = 0.0f;
  float nearHalfHeight = 0.0f;
  float farHalfWidth = 0.0f;
  float farHalfHeight = 0.0f;
  float kx = 0.0f;  // pixel to view units on the reference plane
  float ky = 0.0f;
};

std::shared_ptr<CProjection> MakeSharedProjection(const CProjection& projection);

// The projection of parts without one of their own, set up for (W, H) at 30
// degrees.  Until CreateGlobalProjection runs, a projection of a 0 x 0
// screen stands in.
void CreateGlobalProjection(int32_t width, int32_t height);
void DestroyGlobalProjection();
const CProjection& GetGlobalProjection();

// ---- mappings -------------------------------------------------------------------

struct SPointF {
  float x = 0.0f;
  float y = 0.0f;
};

struct SProjectedPoint {
  float x = 0.0f;  // screen pixels from the top left
  float y = 0.0f;
  float depth = 0.0f;
  float w = 0.0f;
};

// The projection rule over P's shape (m00, m11, m22, m23, m32, m33 only):
// w = m23 z + m33; w = 1 keeps the product, w = 0 keeps the point, other w
// divide.
math3d::S3D TransformByProjection(const math3d::S3D& point, const math3d::SMatrix& m);
// The same rule with all 16 entries; w = 0 gives (x, y, 0) of the input.
math3d::S3D TransformPoint(const math3d::S3D& point, const math3d::SMatrix& m);

// The screen pixel of the parts point (x, y) under the parts matrix, seen
// with the vanishing point at the top-left corner (hit tests, the parts'
// screen position); with its depth and w.
SProjectedPoint ProjectPartsPointDepth(float x, float y, const math3d::SMatrix& parts, const CProjection& projection);
// The screen position of a parts point plus the offsets (the vanishing point).
void PartsPointToScreen(float& x, float& y, float offsetX, float offsetY, const math3d::SMatrix& matrix,
                        const CProjection& projection);
// The screen pixel of a parts point seen with the vanishing point (a, b).
// Without rotation about X or Y the vanishing point changes nothing.
void ProjectPartsPoint(float& x, float& y, float vanishX, float vanishY, const math3d::SMatrix& parts,
                       const CProjection& projection);
void ProjectPartsQuad(const math3d::SMatrix& parts, SPointF corners[4], float vanishX, float vanishY,
                      const CProjection& projection);
// The four homogeneous vertices (x, y, z, w) of a quad whose corners are parts
// pixels, as the sprite records take them: x / w runs from 0 at the left edge
// of the screen to 2 at the right, y / w from 0 at the top to -2 at the
// bottom.  Drawing passes the screen centre as vanishing point.
void ProjectQuadToClip(const math3d::SMatrix& parts, const SPointF corners[4], float vanishX, float vanishY,
                       const CProjection& projection, float out[16]);

// ---- hit tests --------------------------------------------------------------------

// Whether the screen pixel lies on the parts' width x height rectangle,
// placed by the state's origin mode and projected through its matrix and
// projection (vanishing point at the top left).  False for an empty size.
bool IsPointInProjectedRect(int32_t x, int32_t y, const SPartsDrawState& state, int32_t width, int32_t height);
// Corners in the order top left, top right, bottom left, bottom right.
bool IsPointInQuad(int32_t x, int32_t y, const SPointF corners[4]);
// Four rows of four floats whose first two are the corner.
bool IsPointInQuadRows(int32_t x, int32_t y, const float rows[4][4]);
// A point on an edge line is inside; three equal corners contain nothing.
bool IsPointInTriangle(int32_t x, int32_t y, const SPointF& a, const SPointF& b, const SPointF& c);

}  // namespace partsengine
