// The shadow map's caster binding: how one shadow-caster draw is bound, from
// the light's view and projection, with the caster switches and the alpha
// test its base texture needs.  The mesh parts draw their casters through
// it.
//
// The map's render target, its passes, the fitting of the light's matrices
// and the blur are not here yet: until they are, the light matrices are set
// by whoever drives the caster pass.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/igraphengine.h"

class IMatrixList;
class IMatrixIndexList;

namespace sealengine {

class CDrawParam;

class CShadowMap {
public:
  // Alpha-tested casters cut at 192 / 255.
  static constexpr uint32_t kCasterAlphaReference = 192;

  explicit CShadowMap(IGraphEngine* engine);
  CShadowMap(const CShadowMap&) = delete;
  CShadowMap& operator=(const CShadowMap&) = delete;

  // Binds one caster draw: a render parameter of the light's matrices, the
  // draw parameter given the vertex operation, the world matrix (unless
  // instanced) and the bone lists, the caster switches and the alpha test
  // of the base texture; the engine's 3D set-up answers.
  bool BindCasterShader(const math3d::SMatrix& world, uint8_t vertexOperation, bool instanced, IMatrixList* bones,
                        IMatrixIndexList* palette, CDrawParam& draw);
  // Ends the engine's shader use, then switches the alpha test off.
  bool EndCasterDraw();

  IGraphEngine* GetEngine() const { return m_engine.Get(); }

  math3d::SMatrix lightView;
  math3d::SMatrix lightProjection;

private:
  common::CInterfacePtr<IGraphEngine> m_engine;
};

}  // namespace sealengine
