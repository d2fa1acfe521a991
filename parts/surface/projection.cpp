/*
 * Builds the camera that parts are drawn through, maps parts points to screen pixels or to
 * homogeneous sprite vertices, and hit-tests projected rectangles. Setup fills every field of a
 * CProjection from a screen size and an angle. The process-wide instance lives in a function-local
 * unique_ptr, and a 0 x 0 projection is returned until CreateGlobalProjection runs. Every point
 * mapping takes the same path: a pixel offset is inverse-projected onto the reference plane,
 * passed through the parts matrix, then projected forward and scaled by the half screen. Hit tests
 * project the four corners and test the pixel against two triangles.
 */
#include "parts/surface/projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// The z of the reference plane, where parts lie before any depth.
constexpr float kReferenceZ = 20.0f;

// a / b, or 0 when b is 0 or the quotient is not finite: the screen may be
// 0 x 0 and an angle of 0 collapses the orthographic scale.
float SafeDivide(float a, float b) {
  // A zero divisor is caught before dividing, so no infinity or NaN is formed. A finite quotient
  // can still overflow: 1.0f / 1e-39f is above the float maximum and gives 0.
  if (b == 0.0f)
    return 0.0f;
  const float q = a / b;
  return std::isfinite(q) ? q : 0.0f;
}

// The double version, used by Setup for the tangent and the width-to-height ratios.
double SafeDivide(double a, double b) {
  if (b == 0.0)
    return 0.0;
  const double q = a / b;
  return std::isfinite(q) ? q : 0.0;
}

// The translation matrix of (x, y, 0).
math3d::SMatrix Translation(float x, float y) {
  math3d::SMatrix m;
  math3d::SetTranslationByValue(m, x, y, 0.0f);
  return m;
}

// Rows 0, 1 and 3 of scaling(kx, ky, 1) x parts x translation(tx, ty) (the
// corners of a quad lie at z 0, so row 2 is never read), formed without the
// terms that multiply by a 0 of the scaling or the translation.  With every
// entry involved finite each such term is a zero and the sums are those of
// the full products; false, and nothing written, otherwise.
bool FoldClipMatrix(const math3d::SMatrix& parts, float kx, float ky, float tx, float ty, math3d::SMatrix& out) {
  const auto& p = parts.m;
  float rows[3][4];
  // Scaling by (kx, ky, 1) multiplies only rows 0 and 1 of parts, and the scaling's fourth row (0,
  // 0, 0, 1) copies parts row 3; parts row 2 would only ever meet a z of 0.
  for (int j = 0; j < 4; ++j) {
    rows[0][j] = kx * p[0][j];
    rows[1][j] = ky * p[1][j];
    rows[2][j] = p[3][j];
  }
  // An exponent of all ones: infinite or NaN.
  uint32_t bits[16 + 8];
  // All 16 parts entries are checked, plus the two scaled rows, so a product kx * p that overflows
  // to infinity is caught too; rows[2] repeats parts row 3 and is already covered.
  std::memcpy(bits, p, sizeof(float) * 16);
  std::memcpy(bits + 16, rows, sizeof(float) * 8);
  uint32_t notFinite = 0;
  for (uint32_t value : bits)
    notFinite |= (value & 0x7F800000u) == 0x7F800000u ? 1u : 0u;
  if (notFinite != 0)
    return false;
  // Times a translation in row 3, each column j gets in[j] + in[3] * t for x and y only; out row 2
  // keeps whatever the caller's matrix held.
  static constexpr int kFoldedRow[3] = {0, 1, 3};
  for (int r = 0; r < 3; ++r) {
    float* row = out.m[kFoldedRow[r]];
    const float* in = rows[r];
    row[0] = in[0] + in[3] * tx;
    row[1] = in[1] + in[3] * ty;
    row[2] = in[2];
    row[3] = in[3];
  }
  return true;
}

// Being function-local, the pointer is constructed on first use, so callers from other static
// initialisers find it ready.
std::unique_ptr<CProjection>& GlobalProjection() {
  static std::unique_ptr<CProjection> projection;
  return projection;
}

}  // namespace

// 2147483648.0f is exactly 2^31; the largest float below it, 2147483520, fits, so the cast is
// always in range. For example, 3e9f gives INT32_MAX.
int32_t FloatToIntSaturated(float value) {
  if (!std::isfinite(value))
    return 0;
  if (value >= 2147483648.0f)
    return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

void GetPartsScreenSize(int32_t& width, int32_t& height) {
  // Parts coordinates are view pixels: the parts' screen is the view.
  width = systemservice::GetViewWidth();
  height = systemservice::GetViewHeight();
}

// ===========================================================================
// CProjection
// ===========================================================================

void CProjection::Setup(int32_t screenWidth, int32_t screenHeight, float angleDegrees) {
  // Entries not written below keep the value of a default SMatrix.
  matrix = math3d::SMatrix{};
  inverse = math3d::SMatrix{};
  auto& m = matrix.m;
  auto& inv = inverse.m;
  const double w = screenWidth;
  const double h = screenHeight;
  // Worked case at 30 degrees on 800 x 600: t = tan 15 degrees, about 0.268, so m00 is about 3.73
  // and m11 = 800 / (600 * 0.268), about 4.98. With m22 = 1.5 and m32 = -15, z = 10 gives depth
  // (15 - 15) / 10 = 0 and z = 30 gives (45 - 15) / 30 = 1. Here w = z.
  if (angleDegrees > 0.0f) {
    // A left-handed perspective, near 10, far 30, the angle across x.
    const double t = std::tan(static_cast<double>(angleDegrees) * 0.5 * 0.017453293005625408);
    m[0][0] = static_cast<float>(SafeDivide(1.0, t));
    m[1][1] = static_cast<float>(SafeDivide(w, h * t));
    m[2][2] = 1.5f;
    m[2][3] = 1.0f;
    m[3][2] = -15.0f;
    m[3][3] = 0.0f;
  } else {
    // Orthographic case: w stays 1. An angle of 0 makes m00 and m11 zero, and SafeDivide then
    // zeroes their inverses.
    const float s = -angleDegrees;
    m[0][0] = s;
    m[1][1] = static_cast<float>(SafeDivide(w * s, h));
    m[2][2] = 0.05f;
    m[3][3] = 1.0f;
  }
  // The matrix splits into x, y diagonals and a 2 x 2 block of rows and columns 2 and 3, each
  // inverted on its own. In perspective, d = 1.5 * 0 - 1 * (-15) = 15, giving inv22 = 0, inv23 =
  // -1/15, inv32 = 1 and inv33 = 0.1.
  const float d = m[2][2] * m[3][3] - m[2][3] * m[3][2];
  inv[0][0] = SafeDivide(1.0f, m[0][0]);
  inv[1][1] = SafeDivide(1.0f, m[1][1]);
  inv[2][2] = SafeDivide(m[3][3], d);
  inv[2][3] = SafeDivide(-m[2][3], d);
  inv[3][2] = SafeDivide(-m[3][2], d);
  inv[3][3] = SafeDivide(m[2][2], d);

  const double t = std::tan(static_cast<double>(angleDegrees) * 0.5 * 0.017453292519943295);
  width = screenWidth;
  height = screenHeight;
  halfWidth = static_cast<float>(screenWidth) * 0.5f;
  halfHeight = static_cast<float>(screenHeight) * 0.5f;
  xToUnit = SafeDivide(1.0f, halfWidth);
  yToUnit = SafeDivide(1.0f, halfHeight);
  nearZ = 10.0f;
  farZ = 30.0f;
  angle = angleDegrees;
  nearHalfWidth = static_cast<float>(10.0 * t);
  nearHalfHeight = static_cast<float>(SafeDivide(h * (10.0 * t), w));
  farHalfWidth = static_cast<float>(30.0 * t);
  farHalfHeight = static_cast<float>(SafeDivide(30.0 * t * h, w));
  reference = math3d::S3D{0.0f, 0.0f, kReferenceZ};
  // Perspective: z 20 gives (30 - 15) / 20 = 0.75. Orthographic: 0.05 * 20 = 1.
  referenceDepth = TransformByProjection(reference, matrix).z;

  // e is the inverse projection's w at referenceDepth: perspective -0.75 / 15 + 0.1 = 0.05, so e =
  // 20; orthographic e = 1. For W = 800 at 30 degrees, kx = (2 / 800) * 20 / 3.73, about 0.0134
  // view units per pixel. ky is negated because screen y grows downwards.
  const float e = SafeDivide(1.0f, inv[2][3] * referenceDepth + inv[3][3]);
  kx = xToUnit * e * inv[0][0];
  ky = -(yToUnit * e * inv[1][1]);
}

std::shared_ptr<CProjection> MakeSharedProjection(const CProjection& projection) {
  return std::make_shared<CProjection>(projection);
}

void CreateGlobalProjection(int32_t width, int32_t height) {
  auto projection = std::make_unique<CProjection>();
  projection->Setup(width, height, 30.0f);
  GlobalProjection() = std::move(projection);
}

void DestroyGlobalProjection() { GlobalProjection().reset(); }

// The fallback is built once with every ratio zero. The reference to the global instance is
// invalidated by DestroyGlobalProjection or by another CreateGlobalProjection, so it must not be
// kept across those calls.
const CProjection& GetGlobalProjection() {
  if (const std::unique_ptr<CProjection>& projection = GlobalProjection())
    return *projection;
  static const CProjection empty = [] {
    CProjection p;
    p.Setup(0, 0, 30.0f);
    return p;
  }();
  return empty;
}

// ===========================================================================
// Transform rules
// ===========================================================================

math3d::S3D TransformByProjection(const math3d::S3D& p, const math3d::SMatrix& matrix) {
  const auto& m = matrix.m;
  // Only m00, m11, m22, m23, m32 and m33 are read; use TransformPoint for general matrices. A w of
  // exactly 1 skips the division.
  const float w = m[2][3] * p.z + m[3][3];
  const math3d::S3D r{m[0][0] * p.x, m[1][1] * p.y, m[2][2] * p.z + m[3][2]};
  if (w == 1.0f)
    return r;
  if (w == 0.0f)
    return p;
  return math3d::S3D{r.x / w, r.y / w, r.z / w};
}

math3d::S3D TransformPoint(const math3d::S3D& p, const math3d::SMatrix& matrix) {
  const auto& m = matrix.m;
  // Row vector times matrix: the point's components weight the rows, and row 3 adds the
  // translation.
  const float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
  const float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
  const float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
  const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  if (w == 1.0f)
    return math3d::S3D{x, y, z};
  if (w == 0.0f)
    return math3d::S3D{p.x, p.y, 0.0f};
  return math3d::S3D{x / w, y / w, z / w};
}

namespace {

// Steps shared by the point mappings: a parts pixel offset into view units on
// the reference plane, then through the parts matrix.
math3d::S3D PartsPointToView(float x, float y, const math3d::SMatrix& parts, const CProjection& projection) {
  // The y offset is negated because view y points up. The unit point's z is set to 0 so that the
  // parts matrix acts on the reference plane, and its output z is depth relative to that plane.
  // Check: 100 px on W = 800 is 0.25 units; the inverse w is 0.05, and 0.268 * 0.25 / 0.05 = 1.34,
  // which is 100 * kx.
  const math3d::S3D unit = TransformByProjection(
      math3d::S3D{x * projection.xToUnit, -(y * projection.yToUnit), projection.referenceDepth}, projection.inverse);
  return TransformPoint(math3d::S3D{unit.x, unit.y, 0.0f}, parts);
}

}  // namespace

SProjectedPoint ProjectPartsPointDepth(float x, float y, const math3d::SMatrix& parts, const CProjection& projection) {
  const auto& p = projection.matrix.m;
  const math3d::S3D v = PartsPointToView(x, y, parts, projection);
  // In perspective, g is the view z (20 for a flat parts, so x returns to its pixel offset); in
  // orthographic, g is 1. A g of 0 skips the division instead of dividing by zero.
  const float z = kReferenceZ + v.z;
  const float g = p[2][3] * z + p[3][3];
  SProjectedPoint out;
  if (g != 0.0f) {
    out.x = (p[0][0] * v.x / g) * projection.halfWidth;
    out.y = -((p[1][1] * v.y / g) * projection.halfHeight);
    out.depth = (p[2][2] * z + p[3][2]) / g;
  } else {
    out.x = (p[0][0] * v.x) * projection.halfWidth;
    out.y = -((p[1][1] * v.y) * projection.halfHeight);
    out.depth = p[2][2] * z + p[3][2];
  }
  out.w = g;
  return out;
}

void PartsPointToScreen(float& x, float& y, float offsetX, float offsetY, const math3d::SMatrix& matrix,
                        const CProjection& projection) {
  const auto& p = projection.matrix.m;
  const math3d::S3D v = PartsPointToView(x, y, matrix, projection);
  const float g = p[2][3] * (kReferenceZ + v.z) + p[3][3];
  // Multiplying by 1 / g matches the divisions of ProjectPartsPointDepth up to rounding; the
  // offsets are added after scaling.
  const float inverseG = g != 0.0f ? 1.0f / g : 1.0f;
  x = inverseG * p[0][0] * v.x * projection.halfWidth + offsetX;
  y = offsetY - inverseG * p[1][1] * v.y * projection.halfHeight;
}

void ProjectPartsPoint(float& x, float& y, float vanishX, float vanishY, const math3d::SMatrix& parts,
                       const CProjection& projection) {
  math3d::SMatrix shifted;
  // Parts first, then a shift of -a pixels in view units. The shift projects back to -a pixels at
  // depth 20 and is cancelled by the +a offset. At view z 40 it shrinks to -a/2, so a deeper point
  // moves toward (a, b).
  math3d::MultiplyMatrix(shifted, parts, Translation(-projection.kx * vanishX, -projection.ky * vanishY));
  PartsPointToScreen(x, y, vanishX, vanishY, shifted, projection);
}

void ProjectPartsQuad(const math3d::SMatrix& parts, SPointF corners[4], float vanishX, float vanishY,
                      const CProjection& projection) {
  math3d::SMatrix shifted;
  math3d::MultiplyMatrix(shifted, parts, Translation(-projection.kx * vanishX, -projection.ky * vanishY));
  for (int i = 0; i < 4; ++i)
    PartsPointToScreen(corners[i].x, corners[i].y, vanishX, vanishY, shifted, projection);
}

void ProjectQuadToClip(const math3d::SMatrix& parts, const SPointF corners[4], float vanishX, float vanishY,
                       const CProjection& projection, float out[16]) {
  const auto& p = projection.matrix.m;
  math3d::SMatrix m;
  // Non-finite entries take the full products, where a zero times infinity becomes NaN as it would
  // in a general multiply.
  if (!FoldClipMatrix(parts, projection.kx, projection.ky, -vanishX * projection.kx, -vanishY * projection.ky, m)) {
    math3d::SMatrix toView;
    math3d::SetScaling(toView, math3d::S3D{projection.kx, projection.ky, 1.0f});
    math3d::MultiplyMatrix(m, toView, parts);
    math3d::MultiplyMatrix(m, m, Translation(-vanishX * projection.kx, -vanishY * projection.ky));
  }
  // Adding w * shiftX raises x / w by 2a / W. With a = W / 2 the shift is 1, moving clip x from
  // -1..1 to 0..2.
  const float shiftX = SafeDivide(vanishX * 2.0f, static_cast<float>(projection.width));
  const float shiftY = SafeDivide(vanishY * 2.0f, static_cast<float>(projection.height));
  for (int i = 0; i < 4; ++i) {
    const float px = corners[i].x;
    const float py = corners[i].y;
    const float x1 = px * m.m[0][0] + py * m.m[1][0] + m.m[3][0];
    const float y1 = px * m.m[0][1] + py * m.m[1][1] + m.m[3][1];
    const float z1 = px * m.m[0][2] + py * m.m[1][2] + m.m[3][2];
    float w1 = px * m.m[0][3] + py * m.m[1][3] + m.m[3][3];
    if (w1 == 0.0f)
      w1 = 1.0f;
    // Dividing by 1 changes nothing: most quads have no depth.
    const bool unit = w1 == 1.0f;
    const float x2 = unit ? x1 : x1 / w1;
    const float y2 = unit ? y1 : y1 / w1;
    // Adding kReferenceZ turns the offset from the reference plane back into view z, from which
    // the projection's w is taken.
    const float z2 = (unit ? z1 : z1 / w1) + kReferenceZ;
    const float w = p[2][3] * z2 + p[3][3];
    float* v = out + i * 4;
    v[0] = p[0][0] * x2 + w * shiftX;
    v[1] = p[1][1] * y2 - w * shiftY;
    v[2] = p[2][2] * z2 + p[3][2];
    v[3] = w;
  }
}

// ===========================================================================
// Hit tests
// ===========================================================================

namespace {

// The camera's constants carry float noise: an unrotated parts at (100, 50)
// projects its corner to 100.000008.  Corners are snapped to 1/256 pixel so
// that a parts' own first column and row of pixels stay on it.
float SnapToHitGrid(float value) {
  // Large or non-finite values are returned as they are: scaling by 256 is only done within 1e6,
  // and 100.000008 * 256 rounds to 25600, giving 100.
  if (!std::isfinite(value) || std::fabs(value) > 1.0e6f)
    return value;
  return std::round(value * 256.0f) / 256.0f;
}

}  // namespace

bool IsPointInProjectedRect(int32_t x, int32_t y, const SPartsDrawState& state, int32_t width, int32_t height) {
  // Origin modes 1 to 9 read as a 3 x 3 grid: the column sets ox (left, centre, right) and the row
  // sets oy (top, middle, bottom). Any other value leaves the origin at the top left. Centring
  // truncates: a width of 101 in mode 5 gives ox = -50.
  if (width < 1 || height < 1)
    return false;
  int32_t ox = 0;
  int32_t oy = 0;
  switch (state.originMode) {
    case 2: case 5: case 8: ox = -width / 2; break;
    case 3: case 6: case 9: ox = -width; break;
    default: break;
  }
  switch (state.originMode) {
    case 4: case 5: case 6: oy = -height / 2; break;
    case 7: case 8: case 9: oy = -height; break;
    default: break;
  }
  const CProjection& projection = state.projection ? *state.projection : GetGlobalProjection();
  const math3d::SMatrix& matrix = state.transform.matrix;
  const float left = static_cast<float>(ox);
  const float top = static_cast<float>(oy);
  const float right = static_cast<float>(static_cast<int64_t>(width) + ox);
  const float bottom = static_cast<float>(static_cast<int64_t>(height) + oy);
  SPointF c[4];
  // The corner order top left, top right, bottom left, bottom right is the one IsPointInQuad
  // expects.
  const float xs[4] = {left, right, left, right};
  const float ys[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i) {
    const SProjectedPoint p = ProjectPartsPointDepth(xs[i], ys[i], matrix, projection);
    c[i] = SPointF{SnapToHitGrid(p.x), SnapToHitGrid(p.y)};
  }
  return IsPointInQuad(x, y, c);
}

bool IsPointInQuad(int32_t x, int32_t y, const SPointF corners[4]) {
  // The quad is split along the diagonal from corners[1] to corners[2]. A point on that diagonal
  // passes through either triangle.
  return IsPointInTriangle(x, y, corners[0], corners[1], corners[2]) ||
         IsPointInTriangle(x, y, corners[2], corners[1], corners[3]);
}

bool IsPointInQuadRows(int32_t x, int32_t y, const float rows[4][4]) {
  SPointF corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = SPointF{rows[i][0], rows[i][1]};
  return IsPointInQuad(x, y, corners);
}

bool IsPointInTriangle(int32_t x, int32_t y, const SPointF& a, const SPointF& b, const SPointF& c) {
  if (a.x == b.x && a.y == b.y && b.x == c.x && b.y == c.y)
    return false;
  // Each edge is judged by comparing the point's side with the centroid's, so clockwise and
  // anticlockwise corners both work and edge points (product 0) pass.
  const SPointF g{(a.x + b.x + c.x) * 0.33333334f, (a.y + b.y + c.y) * 0.33333334f};
  const SPointF q{static_cast<float>(x), static_cast<float>(y)};
  auto sideAB = [&](const SPointF& p) { return (a.x - p.x) * (a.y - b.y) + (p.y - a.y) * (a.x - b.x); };
  auto sideBC = [&](const SPointF& p) { return (b.x - p.x) * (b.y - c.y) + (p.y - b.y) * (b.x - c.x); };
  auto sideCA = [&](const SPointF& p) { return (p.y - c.y) * (c.x - a.x) + (c.x - p.x) * (c.y - a.y); };
  const float gSides[3] = {sideAB(g), sideBC(g), sideCA(g)};
  const float qSides[3] = {sideAB(q), sideBC(q), sideCA(q)};
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // Example: a = (0, 0), b = (4, 0), c = (2, 0) have area 0. q = (3, 0) lies on line AB and inside
  // the x range, so it passes; (5, 0) does not. When a equals b, line AB is undefined, so BC is
  // used.
  if (area == 0.0f || (gSides[0] == 0.0f && gSides[1] == 0.0f && gSides[2] == 0.0f)) {
    // Corners on one line (a parts scaled to nothing, or seen edge on): the
    // centroid lies on every edge line and would let every point pass; such
    // a triangle holds only the points of its segment.
    const float lineSide = a.x == b.x && a.y == b.y ? qSides[1] : qSides[0];
    return lineSide == 0.0f &&
           q.x >= std::min({a.x, b.x, c.x}) && q.x <= std::max({a.x, b.x, c.x}) &&
           q.y >= std::min({a.y, b.y, c.y}) && q.y <= std::max({a.y, b.y, c.y});
  }
  for (int i = 0; i < 3; ++i) {
    // Written as a negation so that a NaN product also rejects the point.
    if (!(gSides[i] * qSides[i] >= 0.0f))
      return false;
  }
  return true;
}

}  // namespace partsengine
