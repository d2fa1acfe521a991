// Key sampling of animated values: the position and rotation key records,
// the samplers of one key list (key by key or along Bezier curves) and the
// rotation conversions they use.  Particle emitters and the per-frame extra
// data of motions sample their keys here.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math3d.h"
#include "scene3d/math/particlekeys.h"

namespace sealengine {

struct SParticlePositionKey {
  int32_t frame = 0;
  int32_t mode = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float radius = 0.0f;
  float angle = 0.0f;  // degrees
};

struct SParticleRotationKey {
  int32_t frame = 0;
  int32_t mode = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // degrees
};

// X, Y, Z, radius, angle.
struct SParticlePositionSample {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float radius = 0.0f;
  float angle = 0.0f;
};

// ---- samplers of one key list ----------------------------------------------------

float SampleScalarKeys(const std::vector<SParticleScalarKey>& keys, float t);  // empty: 1
void SampleMulColorKeys(const std::vector<SParticleColorKey>& keys, float t, float out[4]);  // empty: 1s
void SampleAddColorKeys(const std::vector<SParticleColorKey>& keys, float t, float out[4]);  // empty: 0s
// Movement type 0 key by key, 1 curves, others all zero / identity.
SParticlePositionSample SamplePositionKeys(const std::vector<SParticlePositionKey>& keys, float t, int32_t movement);
math3d::SQuaternion SampleRotationKeys(const std::vector<SParticleRotationKey>& keys, float t, int32_t movement);

// Rotation of Euler angles in degrees, given as Y, X, Z: RotY x RotX x RotZ
// (row vectors).
math3d::SMatrix EulerToMatrix(float yDegrees, float xDegrees, float zDegrees);
math3d::SQuaternion RotationMatrixToQuaternion(const math3d::SMatrix& m);
// k! / (i! (k - i)!) u^i (1 - u)^(k - i).
float BernsteinBasis(int i, int k, float u);

}  // namespace sealengine
