// Key records of animated values: a frame, an interpolation mode (1 and 2
// move linearly toward the next key, any other holds) and the value.
// Particle emitters and the per-frame extra data of motions share them.
#pragma once

#include <cstdint>

namespace sealengine {

// 24 bytes.
struct SParticleColorKey {
  int32_t frame = 0;
  int32_t mode = 0;
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

// 12 bytes.
struct SParticleScalarKey {
  int32_t frame = 0;
  int32_t mode = 0;
  float value = 0.0f;
};

static_assert(sizeof(SParticleColorKey) == 24 && sizeof(SParticleScalarKey) == 12);

}  // namespace sealengine
