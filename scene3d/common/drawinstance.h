// What the 3D renderer draws: every drawable of a scene is an IDrawInstance,
// sorted by its answers and drawn pass by pass.
//
// Passes: 0 opaque geometry, 1 edges, 2 depth pre-pass of translucent
// geometry, 3 Z map, 4 translucent geometry with alpha blending,
// 5 translucent geometry with additive blending, 6 debug-line overlay.
// Each draw instance decides in which passes it draws.
#pragma once

#include <cstdint>

class IGraphEngine;

namespace sealengine {

class CRenderContext;
class CShadowMap;

inline constexpr int kPassOpaque = 0;
inline constexpr int kPassEdge = 1;
inline constexpr int kPassTranslucentDepth = 2;
inline constexpr int kPassZMap = 3;
inline constexpr int kPassAlphaBlend = 4;
inline constexpr int kPassAdditive = 5;
inline constexpr int kPassOverlay = 6;

// A world-space sphere: centre and radius.
class CSphereVolume {
public:
  CSphereVolume() = default;
  CSphereVolume(float x, float y, float z, float radius) : x(x), y(y), z(z), radius(radius) {}
  virtual ~CSphereVolume() = default;
  CSphereVolume(const CSphereVolume&) = default;
  CSphereVolume& operator=(const CSphereVolume&) = default;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float radius = 0.0f;
};

// The process-wide empty sphere (centre 0, radius 0) that draw instances
// without bounds answer.
const CSphereVolume& EmptySphereVolume();

class IDrawInstance {
public:
  // Draws in the given pass or does nothing and answers true; false only on
  // a real failure, which ends the pass.
  virtual bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) = 0;
  // Draws into one shadow map; by default nothing and true.
  virtual bool DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) {
    (void)shadowMap;
    (void)engine;
    return true;
  }
  // Translucent instances are drawn after the opaque ones, back to front.
  virtual bool IsTranslucent() = 0;
  // Projected depth, larger is farther.
  virtual float GetSortDepth() = 0;
  // State keys ordering opaque draws: 0 asks for the secondary key, any
  // other value for the texture key; 0 answers "no key".
  virtual uint32_t GetSortKey(int which) = 0;
  // Casts shadows and has a meaningful bounding sphere.
  virtual bool HasShadowBounds() = 0;
  virtual const CSphereVolume& GetBoundingSphere() = 0;
  virtual ~IDrawInstance() = default;
};

}  // namespace sealengine
