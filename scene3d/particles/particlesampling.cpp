// The emitter queries of particle effects built on the key samplers, and
// the emitter guides drawn from those samples.  Pure functions of the lists
// and the frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/lightparam.h"

namespace sealengine {

namespace {

using math3d::kDegreesToRadians;

// Returns a zero vector unchanged instead of dividing by zero; otherwise divides by the length,
// e.g. {3, 0, 4} has length 5 and becomes {0.6, 0, 0.8}.
math3d::S3D SamplingNormalised(const math3d::S3D& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length == 0.0f ? v : math3d::S3D{v.x / length, v.y / length, v.z / length};
}

}  // namespace

// ---- emitter queries ------------------------------------------------------------------

SParticlePositionSample CParticleEmitterDef::SamplePosition(float t) const {
  // With the position list switched off, the emitter sits at a default-constructed sample whatever
  // the frame.
  return useList[kListPosition] ? SamplePositionKeys(positionKeys, t, movementType) : SParticlePositionSample{};
}

// Central difference over 0.2 of a frame around t, normalised. When both samples match (the list
// is off, or the path is still there) the zero vector comes back.
math3d::S3D CParticleEmitterDef::SampleDirection(float t) const {
  const SParticlePositionSample a = SamplePosition(t + 0.1f);
  const SParticlePositionSample b = SamplePosition(t - 0.1f);
  return SamplingNormalised({a.x - b.x, a.y - b.y, a.z - b.z});
}

// With the rotation list off, the identity quaternion (x, y, z, w) = (0, 0, 0, 1).
math3d::SQuaternion CParticleEmitterDef::SampleRotation(float t) const {
  return useList[kListRotation] ? SampleRotationKeys(rotationKeys, t, movementType)
                                : math3d::SQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

// Each size sampler falls back to 1 when its list is off, so a switched-off list leaves a product
// of sizes unchanged.
float CParticleEmitterDef::SampleSize(float t) const {
  return useList[kListSize] ? SampleScalarKeys(sizeKeys, t) : 1.0f;
}
float CParticleEmitterDef::SampleSizeX(float t) const {
  return useList[kListSizeX] ? SampleScalarKeys(sizeXKeys, t) : 1.0f;
}
float CParticleEmitterDef::SampleSizeY(float t) const {
  return useList[kListSizeY] ? SampleScalarKeys(sizeYKeys, t) : 1.0f;
}
float CParticleEmitterDef::SampleSizeZ(float t) const {
  return useList[kListSizeZ] ? SampleScalarKeys(sizeZKeys, t) : 1.0f;
}

// Composes this emitter's colours onto the state it inherits: multiply factors multiply, add terms
// add, alpha multiplies. The neutral defaults (1s and 0s) make an unused list change nothing.
// Example: an inherited multiply of 0.5 with an own 0.8 gives 0.4; an inherited add of 0.1 with an
// own 0.2 gives 0.3.
void CParticleEmitterDef::ApplyColors(SParticleParentState& state, float t) const {
  float multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (useList[kListMultiply])
    SampleMulColorKeys(multiplyKeys, t, multiply);
  if (useList[kListAdd])
    SampleAddColorKeys(addKeys, t, add);
  for (int i = 0; i < 4; ++i) {
    state.multiply[i] *= multiply[i];
    state.add[i] += add[i];
  }
  state.alpha *= useList[kListAlpha] ? SampleScalarKeys(alphaKeys, t) : 1.0f;
}

// Both key frames read 0 when there are no position keys.
int32_t CParticleEmitterDef::GetLastKeyFrame() const { return positionKeys.empty() ? 0 : positionKeys.back().frame; }
int32_t CParticleEmitterDef::GetFirstKeyFrame() const {
  return positionKeys.empty() ? 0 : positionKeys.front().frame;
}

// The frame span the emitter can show, starting at its first key. life is base plus half the
// spread, added in 64 bits and clamped to the int32 range so that large values cannot overflow.
// Example with start 10, last 40, base 20 and spread 10: life is 25. With count 1 the end is
// max(10 + 25, 40) = 40; with count 3 it is 40 + 25 = 65. A count of 0 or below yields just the
// keyed span.
std::pair<int32_t, int32_t> CParticleEmitterDef::GetFrameRange() const {
  const int32_t start = GetFirstKeyFrame();
  const int64_t life = int64_t{lifetime.base} + lifetime.spread / 2;
  const int32_t last = GetLastKeyFrame();
  const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (count <= 0)
    return {start, std::max(start, last)};
  if (count == 1)
    return {start, clamp(std::max<int64_t>(start + life, last))};
  return {start, clamp(last + life)};
}

// Posture 4 with a named target aims the guide at that emitter. Forward points from this position
// to the target's, side is world up × forward, and up is forward × side. These go into the matrix
// columns. An unknown target leaves the sampled rotation in place.
math3d::SQuaternion CParticleEmitterDef::SampleGuideOrientation(float t, const CParticleEffect& effect) const {
  math3d::SQuaternion q = SampleRotation(t);
  if (postureType == 4 && !targetName.empty()) {
    const CParticleEmitterDef* target = effect.GetEmitter(effect.FindEmitterByName(targetName));
    if (target != nullptr) {
      const SParticlePositionSample own = SamplePosition(t);
      const SParticlePositionSample other = target->SamplePosition(t);
      const math3d::S3D forward = SamplingNormalised({other.x - own.x, other.y - own.y, other.z - own.z});
      const math3d::S3D side = SamplingNormalised(Cross({0.0f, 1.0f, 0.0f}, forward));
      const math3d::S3D up = Cross(forward, side);
      math3d::SMatrix m;
      math3d::SetIdentity(m);
      const math3d::S3D columns[3] = {side, up, forward};
      for (int c = 0; c < 3; ++c) {
        m.m[0][c] = columns[c].x;
        m.m[1][c] = columns[c].y;
        m.m[2][c] = columns[c].z;
      }
      math3d::MatrixToQuaternion(m, q);
    }
  }
  // Negating the vector part gives the conjugate, which for a unit quaternion is the inverse
  // rotation.
  if (kind == kKindCamera) {
    q.x = -q.x;
    q.y = -q.y;
    q.z = -q.z;
  }
  return q;
}

// ---- emitter guides ------------------------------------------------------------------

namespace {

// Segments of the emitter guides: points in the guide's own frame, turned by
// its orientation and moved to its centre.
class CGuidePen {
public:
  // The orientation is turned into a matrix once, so every point the pen places reuses it.
  CGuidePen(CLineSegmentList& lines, const math3d::S3D& centre, const math3d::SQuaternion& orientation)
      : m_lines(lines), m_centre(centre) {
    math3d::QuaternionToMatrix(orientation, m_turn);
  }

  // Rotates first and then translates, so local shapes turn about the centre.
  math3d::S3D Place(const math3d::S3D& local) const {
    math3d::S3D out;
    math3d::TransformCoord(local, m_turn, out);
    return math3d::Add(out, m_centre);
  }
  void Line(const math3d::S3D& a, const math3d::S3D& b, const math3d::SColorF& color) const {
    // Both ends of a segment share a single packed ARGB colour.
    const uint32_t packed = math3d::PackColorARGB(color);
    m_lines.push_back({{Place(a), packed}, {Place(b), packed}});
  }
  // The 12 edges of the box of the sizes, centred on the centre.
  void Box(const math3d::S3D& size, const math3d::SColorF& color) const {
    // Corners are indexed by three bits (x, y, z set means +half). Each edge joins a corner to the
    // one with one more bit set, starting only from corners that lack that bit: 3 bits × 4 corners
    // = 12 edges, none drawn twice.
    const math3d::S3D h = math3d::Scale(size, 0.5f);
    const auto corner = [&h](int i) {
      return math3d::S3D{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    };
    for (int i = 0; i < 8; ++i)
      for (const int bit : {1, 2, 4})
        if ((i & bit) == 0)
          Line(corner(i), corner(i | bit), color);
  }
  // A cube of the size and, in front of it along z, a lens: squares of half
  // width 0.25 and 0.5 of the size at 0.5 and 0.75 of the size, their edges
  // and the four segments joining them (24 segments in all).
  void CameraMarker(float size, const math3d::SColorF& color) const {
    Box({size, size, size}, color);
    // k = 0..3 walks (-,-), (+,-), (+,+), (-,+), so k and k + 1 mod 4 are neighbouring corners of
    // the square.
    const auto square = [size](float halfWidth, float depth, int k) {
      const float x = (k == 0 || k == 3) ? -halfWidth : halfWidth;
      const float y = k < 2 ? -halfWidth : halfWidth;
      return math3d::S3D{x * size, y * size, depth * size};
    };
    for (int k = 0; k < 4; ++k) {
      Line(square(0.25f, 0.5f, k), square(0.25f, 0.5f, (k + 1) % 4), color);
      Line(square(0.5f, 0.75f, k), square(0.5f, 0.75f, (k + 1) % 4), color);
      Line(square(0.25f, 0.5f, k), square(0.5f, 0.75f, k), color);
    }
  }
  // 20 segments: points at k x 0.31415927 radians, (r cos, 0, r sin) turned
  // first by `local`, then lifted by `height` along the guide's y.
  void Circle(float radius, float height, const math3d::SMatrix& local, const math3d::SColorF& color) const {
    // 20 × 0.31415927 is 2π, so the points close a full circle.
    math3d::S3D points[20];
    for (int k = 0; k < 20; ++k) {
      const float angle = static_cast<float>(k) * 0.31415927f;
      math3d::TransformCoord({radius * std::cos(angle), 0.0f, radius * std::sin(angle)}, local, points[k]);
      // The height is added after `local` turns the point, so it always lifts along the guide's y.
      points[k].y += height;
    }
    for (int k = 0; k < 20; ++k)
      Line(points[k], points[(k + 1) % 20], color);
  }

private:
  CLineSegmentList& m_lines;
  math3d::S3D m_centre;
  math3d::SMatrix m_turn;
};

constexpr math3d::SColorF kGuideWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr math3d::SColorF kGuideCyan{0.0f, 0.8f, 0.8f, 1.0f};
constexpr math3d::SColorF kGuideYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr math3d::SColorF kGuideCone{1.0f, 0.5f, 1.0f, 1.0f};
constexpr math3d::SColorF kGuideShape{0.3f, 0.75f, 0.85f, 1.0f};
// The length of the direction cone's sides' projection on its axis.
constexpr float kGuideConeLength = 0.5f;

// Camera emitters get the cube-and-lens marker; every other kind gets a plain cube of the size.
void GuideMarker(const CGuidePen& pen, const CParticleEmitterDef& def, float size, const math3d::SColorF& color) {
  if (def.kind == kKindCamera)
    pen.CameraMarker(size, color);
  else
    pen.Box({size, size, size}, color);
}

// The rotation carrying (0, 1, 0) onto the unit axis along the shortest
// arc; the identity for the opposite axis.
math3d::SQuaternion GuideShortestArc(const math3d::S3D& axis) {
  // s = √(2(1 + y)) = 2cos(θ/2). The vector part is (0,1,0) × axis = (z, 0, −x) divided by s, and
  // w is s/2. Example: axis (1, 0, 0) gives s = √2 and q = (0, 0, −0.707, 0.707), which is −90°
  // about z and takes y onto x. At y = −1 (or NaN) s is not positive and the identity comes back.
  const float s = std::sqrt(2.0f * axis.y + 2.0f);
  if (!(s > 0.0f))
    return {0.0f, 0.0f, 0.0f, 1.0f};
  return {axis.z / s, 0.0f, -axis.x / s, s / 2.0f};
}

void DrawGuideShape(const CGuidePen& pen, const CParticleEmitterDef& def) {
  const float radius = def.spawnRange[0];
  math3d::SMatrix flat;
  math3d::SetIdentity(flat);
  switch (def.spawnPositionType) {
    // Cos 0 and sin 1 are 90° turns, so the xz circle and its copies turned about z and about x
    // form three orthogonal rings outlining a sphere.
    case 1: {
      math3d::SMatrix aboutZ, aboutX;
      math3d::SetRotationZCosSin(aboutZ, 0.0f, 1.0f);
      math3d::SetRotationXCosSin(aboutX, 0.0f, 1.0f);
      pen.Circle(radius, 0.0f, flat, {0.0f, 0.8f, 0.0f, 1.0f});
      pen.Circle(radius, 0.0f, aboutZ, {1.0f, 0.25f, 0.25f, 1.0f});
      pen.Circle(radius, 0.0f, aboutX, {0.4f, 0.4f, 1.0f, 1.0f});
      break;
    }
    case 2:
      pen.Circle(radius, 0.0f, flat, kGuideShape);
      break;
    // Here the spawn range is read as full box sizes, not half sizes.
    case 3:
      pen.Box({def.spawnRange[0], def.spawnRange[1], def.spawnRange[2]}, kGuideShape);
      break;
    // A cylinder: rings at 0 and at spawnRange[1] along y, joined by four vertical lines at
    // ±radius on x and z.
    case 4: {
      const float height = def.spawnRange[1];
      pen.Circle(radius, 0.0f, flat, kGuideShape);
      pen.Circle(radius, height, flat, kGuideShape);
      for (const auto& side : {math3d::S3D{radius, 0.0f, 0.0f}, math3d::S3D{-radius, 0.0f, 0.0f},
                               math3d::S3D{0.0f, 0.0f, radius}, math3d::S3D{0.0f, 0.0f, -radius}})
        pen.Line(side, {side.x, height, side.z}, kGuideShape);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Each key gets a 0.1 marker turned as the guide would be at that key's frame; with movement type
// 1 every third key is cyan. Consecutive keys are joined by white path lines.
void DrawEmitterGuides(const CParticleEmitterDef& def, float t, const CParticleEffect& effect,
                       CLineSegmentList& lines) {
  const math3d::SQuaternion still{0.0f, 0.0f, 0.0f, 1.0f};
  // 1. The path.
  for (size_t k = 0; k < def.positionKeys.size(); ++k) {
    const SParticlePositionKey& key = def.positionKeys[k];
    const math3d::S3D at{key.x, key.y, key.z};
    const CGuidePen pen(lines, at, def.SampleGuideOrientation(static_cast<float>(key.frame), effect));
    GuideMarker(pen, def, 0.1f, def.movementType == 1 && k % 3 == 0 ? kGuideCyan : kGuideWhite);
    if (k > 0) {
      const SParticlePositionKey& previous = def.positionKeys[k - 1];
      // The pen has a zero centre and no turn, so key coordinates are drawn as they are.
      const CGuidePen world(lines, {}, still);
      world.Line({previous.x, previous.y, previous.z}, at, kGuideWhite);
    }
  }
  const SParticlePositionSample p = def.SamplePosition(t);
  const math3d::S3D current{p.x, p.y, p.z};
  // The marker, arrow, cone and spawn shape all sit at the emitter's sampled position at t.
  const CGuidePen pen(lines, current, def.SampleGuideOrientation(t, effect));
  // 2. Where the emitter is.
  if (def.positionKeys.size() >= 2 && static_cast<float>(def.positionKeys.front().frame) <= t &&
      t <= static_cast<float>(def.positionKeys.back().frame))
    GuideMarker(pen, def, 0.2f, kGuideYellow);
  // 3. The direction particles leave in, at the first key's frame.
  if (def.directionType == 1 && std::isfinite(t) && std::fabs(t) < 2147483648.0f &&
      static_cast<int32_t>(t) == def.GetFirstKeyFrame()) {
    // The arrow is drawn only while t truncated toward zero equals the first key frame, e.g. t
    // from 5.0 up to just under 6 for key 5. The finite and magnitude checks come first so the int
    // cast is never given a value it cannot represent.
    math3d::S3D axis;
    math3d::Normalize({def.direction[0], def.direction[1], def.direction[2]}, axis);
    const math3d::SQuaternion arc = GuideShortestArc(axis);
    DrawGuideArrow(lines, current, arc);
    const float angle = def.directionAngle;
    // Because tan grows without bound near 90°, the cone is limited to angles strictly between 0
    // and 90. The ring radius is 0.5·tan(angle), e.g. 0.5 at 45°.
    if (angle > 0.0f && angle < 90.0f) {
      // The cone's apex on the emitter, its ring kGuideConeLength along the
      // axis, z scaled as the spawn cone scales it.
      math3d::SMatrix lift, squash, turn, liftSquash, matrix;
      math3d::SetTranslationByValue(lift, 0.0f, kGuideConeLength, 0.0f);
      math3d::SetScalingByValue(squash, 1.0f, 1.0f, def.directionAngleZScale);
      math3d::QuaternionToMatrix(arc, turn);
      math3d::MultiplyMatrix(liftSquash, lift, squash);
      math3d::MultiplyMatrix(matrix, liftSquash, turn);
      DrawGuideCone(lines, kGuideConeLength * std::tan(angle * kDegreesToRadians), -kGuideConeLength, current,
                    kGuideCone, matrix);
    }
  }
  // 4. The spawn shape.
  DrawGuideShape(pen, def);
}

}  // namespace sealengine
