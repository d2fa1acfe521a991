// Key sampling of animated values: scalar, colour, position and rotation
// key lists, key by key or along Bezier curves through runs of keys, and the
// rotation conversions they use.  Pure functions of the lists and the frame.
#include "scene3d/math/keysampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace sealengine {

namespace {

using math3d::kDegreesToRadians;

// Fixed-size tuples let one template serve scalars (1 value), colours (4), positions (5) and
// angles (3).
template <size_t N>
using Values = std::array<float, N>;

// The frames from one key to another: key frames are whole numbers from a
// file, any two of which may lie further apart than an int32 reaches.
float KeySpan(int32_t from, int32_t to) { return static_cast<float>(int64_t{to} - int64_t{from}); }

// Works component by component as a + (b - a) f, so going from 0 to 8 at f 0.25 gives 2.
template <size_t N>
Values<N> Lerp(const Values<N>& a, const Values<N>& b, float f) {
  Values<N> out;
  for (size_t i = 0; i < N; ++i)
    out[i] = a[i] + (b[i] - a[i]) * f;
  return out;
}

// The key-by-key walk: the key at or before t, interpolated toward the next
// one when its mode is 1 or 2; the first key before every key.
// Interpolate(k, next, factor) gives the value between two keys.
template <class Key, class Result, class Value, class Interpolate>
Result WalkKeys(const std::vector<Key>& keys, float t, const Value& value, const Interpolate& interpolate) {
  // Takes the first key at or before t whose successor lies beyond t, or which is the last key.
  // With frames 0, 10, 20 and t 15, key 0 is passed (15 >= 10) and key 1 interpolates toward key 2
  // at factor 0.5.
  for (size_t i = 0; i < keys.size(); ++i) {
    const Key& k = keys[i];
    // A key after t is skipped without ending the scan.
    if (static_cast<float>(k.frame) > t)
      continue;
    // The last key holds its value for every t past its frame.
    if (i + 1 == keys.size())
      return value(k);
    const Key& n = keys[i + 1];
    if (t >= static_cast<float>(n.frame))
      continue;
    // Modes other than 1 and 2 hold k until the next key's frame.
    if (n.frame > k.frame && (k.mode == 1 || k.mode == 2))
      return interpolate(k, n, (t - static_cast<float>(k.frame)) / KeySpan(k.frame, n.frame));
    return value(k);
  }
  // When t comes before every key, the first key's value is used.
  return value(keys.front());
}

template <class Key, size_t N>
Values<N> WalkLinear(const std::vector<Key>& keys, float t, Values<N> (*value)(const Key&)) {
  return WalkKeys<Key, Values<N>>(keys, t, value,
                                  [value](const Key& k, const Key& n, float f) { return Lerp(value(k), value(n), f); });
}

Values<1> ScalarOf(const SParticleScalarKey& k) { return {k.value}; }
Values<4> ColorOf(const SParticleColorKey& k) { return {k.r, k.g, k.b, k.a}; }
Values<5> PositionOf(const SParticlePositionKey& k) { return {k.x, k.y, k.z, k.radius, k.angle}; }
Values<3> AnglesOf(const SParticleRotationKey& k) { return {k.x, k.y, k.z}; }

// Reorders the key's x, y, z into EulerToMatrix's Y, X, Z parameters.
math3d::SQuaternion AnglesToQuaternion(const Values<3>& angles) {
  return RotationMatrixToQuaternion(EulerToMatrix(angles[1], angles[0], angles[2]));
}

// A Bezier segment over the keys' values and frames together.
template <size_t N>
struct SCurvePoint {
  // Value and frame are blended with the same weights, so a segment can be searched by frame.
  Values<N> value;
  float frame;
};

template <class Key, size_t N>
SCurvePoint<N> BezierAt(const Key* keys, int m, float u, Values<N> (*value)(const Key&)) {
  SCurvePoint<N> point{{}, 0.0f};
  for (int i = 0; i < m; ++i) {
    // These are Bernstein weights of degree m - 1. At u 0 only the first key counts and at u 1
    // only the last, so the segment starts and ends on their frames and values.
    const float weight = BernsteinBasis(i, m - 1, u);
    const Values<N> v = value(keys[i]);
    for (size_t c = 0; c < N; ++c)
      point.value[c] += weight * v[c];
    point.frame += weight * static_cast<float>(keys[i].frame);
  }
  return point;
}

template <class Key, size_t N>
Values<N> SampleSegment(const Key* keys, int m, float t, Values<N> (*value)(const Key&)) {
  // Eight halvings of u leave a bracket 1/256 wide, and its two curve points, low and high, are
  // then interpolated by frame.
  float lo = 0.0f, hi = 1.0f;
  SCurvePoint<N> low = BezierAt(keys, m, lo, value);
  SCurvePoint<N> high = BezierAt(keys, m, hi, value);
  for (int step = 0; step < 8; ++step) {
    const float mid = (lo + hi) / 2.0f;
    const SCurvePoint<N> point = BezierAt(keys, m, mid, value);
    // Keys in ascending frame order make the frame grow with u, so a t below the midpoint's frame
    // keeps the lower half.
    if (t < point.frame) {
      hi = mid;
      high = point;
    } else {
      lo = mid;
      low = point;
    }
  }
  // A bracket one frame wide has no span to divide by, so its lower value is used.
  if (high.frame == low.frame)
    return low.value;
  // With low frame 10, high frame 12 and t 11, the result lies halfway between the two values.
  return Lerp(low.value, high.value, (t - low.frame) / (high.frame - low.frame));
}

// Movement type 1: runs of keys with a non-zero mode are Bezier segments of
// four keys (three or two at the end of the list); mode 0 keys hold.
template <class Key, size_t N>
Values<N> SampleCurves(const std::vector<Key>& keys, float t, Values<N> (*value)(const Key&)) {
  // b is the key that starts the current run; both callers pass a non-empty list.
  const size_t n = keys.size();
  size_t b = 0;
  for (;;) {
    const Key& k = keys[b];
    // Before the current key (which can only happen at the first key) or on the last key, that
    // key's value is used.
    if (t < static_cast<float>(k.frame) || b + 1 == n)
      return value(k);
    // A mode 0 key holds until the next key's frame, and then the walk steps on one key.
    if (k.mode == 0) {
      if (t >= static_cast<float>(keys[b + 1].frame)) {
        ++b;
        continue;
      }
      return value(k);
    }
    // When only one key follows, the value runs in a straight line to it and is held from its
    // frame on. With frames 0 and 10 and t 4, the factor is 0.4.
    if (b + 2 >= n) {
      const Key& next = keys[b + 1];
      if (t >= static_cast<float>(next.frame))
        return value(next);
      if (next.frame == k.frame)
        return value(k);
      return Lerp(value(k), value(next),
                  (t - static_cast<float>(k.frame)) / KeySpan(k.frame, next.frame));
    }
    // Four keys form a segment. Past its last frame the walk jumps three, so the end key starts
    // the next run. With frames 0 to 60 in steps of ten and t 45, keys 3 to 6 make the segment.
    if (b + 3 < n) {
      if (t >= static_cast<float>(keys[b + 3].frame)) {
        b += 3;
        continue;
      }
      // Only the mode of a run's first key is read; the modes of the inner keys are not.
      return SampleSegment(&keys[b], 4, t, value);
    }
    // When exactly three keys remain, they form a three-key segment, held at the third key's value
    // from its frame on.
    if (t >= static_cast<float>(keys[b + 2].frame))
      return value(keys[b + 2]);
    return SampleSegment(&keys[b], 3, t, value);
  }
}

}  // namespace

float BernsteinBasis(int i, int k, float u) {
  // Squares are multiplied directly. Other powers use pow, which gives 1 for exponent 0 even at a
  // base of 0.
  const auto power = [](float x, int e) { return e == 2 ? x * x : std::pow(x, static_cast<float>(e)); };
  float binomial = 1.0f;
  // The binomial is built as a running product: for i 2 and k 3 it gives 2, then 3.
  for (int j = 1; j <= i; ++j)
    binomial = binomial * static_cast<float>(k - i + j) / static_cast<float>(j);
  return binomial * power(u, i) * power(1.0f - u, k - i);
}

math3d::SMatrix EulerToMatrix(float yDegrees, float xDegrees, float zDegrees) {
  const float cx = std::cos(xDegrees * kDegreesToRadians), sx = std::sin(xDegrees * kDegreesToRadians);
  const float cy = std::cos(yDegrees * kDegreesToRadians), sy = std::sin(yDegrees * kDegreesToRadians);
  const float cz = std::cos(zDegrees * kDegreesToRadians), sz = std::sin(zDegrees * kDegreesToRadians);
  // Starting from the identity means only the 3 x 3 block changes, and row and column 3 keep their
  // identity values. All angles 0 give back the identity.
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  m.m[0][0] = cz * cy - sx * sy * sz;
  m.m[0][1] = sx * sy * cz + sz * cy;
  m.m[0][2] = -cx * sy;
  m.m[1][0] = -sz * cx;
  m.m[1][1] = cz * cx;
  m.m[1][2] = sx;
  m.m[2][0] = sx * cy * sz + cz * sy;
  m.m[2][1] = sz * sy - sx * cy * cz;
  m.m[2][2] = cx * cy;
  return m;
}

math3d::SQuaternion RotationMatrixToQuaternion(const math3d::SMatrix& matrix) {
  const auto& m = matrix.m;
  math3d::SQuaternion q;
  // The trace is 4 w squared. A value of at least 1 means w is at least 0.5, which keeps s (4w)
  // far from zero. The identity gives s 4 and (0, 0, 0, 1).
  const float trace = m[0][0] + m[1][1] + m[2][2] + 1.0f;
  if (trace >= 1.0f) {
    const float s = 2.0f * std::sqrt(trace);
    q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, s / 4.0f};
  } else if (m[0][0] > m[1][1] && m[0][0] >= m[2][2]) {
    const float s = 2.0f * std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
    q = {s / 4.0f, (m[1][0] + m[0][1]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
  } else if (m[1][1] >= m[2][2]) {
    const float s = 2.0f * std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1.0f);
    q = {(m[1][0] + m[0][1]) / s, s / 4.0f, (m[2][1] + m[1][2]) / s, (m[2][0] - m[0][2]) / s};
  } else {
    const float s = 2.0f * std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
    q = {(m[2][0] + m[0][2]) / s, (m[2][1] + m[1][2]) / s, s / 4.0f, (m[0][1] - m[1][0]) / s};
  }
  return q;
}

float SampleScalarKeys(const std::vector<SParticleScalarKey>& keys, float t) {
  return keys.empty() ? 1.0f : WalkLinear(keys, t, &ScalarOf)[0];
}

void SampleMulColorKeys(const std::vector<SParticleColorKey>& keys, float t, float out[4]) {
  // With no keys the colour is multiplied by 1 here and 0 is added below, which leaves it
  // unchanged.
  const Values<4> v = keys.empty() ? Values<4>{1.0f, 1.0f, 1.0f, 1.0f} : WalkLinear(keys, t, &ColorOf);
  for (int i = 0; i < 4; ++i)
    out[i] = v[static_cast<size_t>(i)];
}

void SampleAddColorKeys(const std::vector<SParticleColorKey>& keys, float t, float out[4]) {
  const Values<4> v = keys.empty() ? Values<4>{} : WalkLinear(keys, t, &ColorOf);
  for (int i = 0; i < 4; ++i)
    out[i] = v[static_cast<size_t>(i)];
}

SParticlePositionSample SamplePositionKeys(const std::vector<SParticlePositionKey>& keys, float t, int32_t movement) {
  // No keys, or a movement type other than 0 or 1, gives all zeros.
  if (keys.empty() || (movement != 0 && movement != 1))
    return {};
  const Values<5> v = movement == 0 ? WalkLinear(keys, t, &PositionOf) : SampleCurves(keys, t, &PositionOf);
  return {v[0], v[1], v[2], v[3], v[4]};
}

math3d::SQuaternion SampleRotationKeys(const std::vector<SParticleRotationKey>& keys, float t, int32_t movement) {
  const math3d::SQuaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
  if (keys.empty() || (movement != 0 && movement != 1))
    return identity;
  // Curves interpolate the angles first and convert only once.
  if (movement == 1)
    return AnglesToQuaternion(SampleCurves(keys, t, &AnglesOf));
  // WalkKeys calls the blend only for modes 1 and 2. Mode 1 blends the angles; mode 2 blends the
  // two keys' quaternions with math3d's spherical interpolation.
  return WalkKeys<SParticleRotationKey, math3d::SQuaternion>(
      keys, t, [](const SParticleRotationKey& k) { return AnglesToQuaternion(AnglesOf(k)); },
      [](const SParticleRotationKey& k, const SParticleRotationKey& n, float f) {
        if (k.mode == 1)
          return AnglesToQuaternion(Lerp(AnglesOf(k), AnglesOf(n), f));
        math3d::SQuaternion out;
        math3d::SlerpQuaternion(AnglesToQuaternion(AnglesOf(k)), f, out, AnglesToQuaternion(AnglesOf(n)));
        return out;
      });
}

}  // namespace sealengine
