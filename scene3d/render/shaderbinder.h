// The shader binder: hands one draw's draw, render and shader parameters to
// the graphics engine's 3D draw set-up and binds the draw's textures with
// the filtering the engine can give.  The render context owns one; a draw
// reaches it through CRenderContext::BindShader.
//
// Failures are silent: Bind answers false and the draw is skipped.  Main
// thread only.
#pragma once

#include <memory>

#include "base/interfaceptr.h"
#include "interfaces/igraphengine.h"
#include "scene3d/render/renderparam.h"
#include "scene3d/render/shaderparam.h"

class IDrawParam;
class IRenderParam;

namespace sealengine {

class CShaderBinder {
public:
  // Texture stages of the draw's textures, and of the Z map that soft fog
  // edges read.
  static constexpr int kBaseStage = 0;
  static constexpr int kLightMapStage = 1;
  static constexpr int kNormalStage = 2;
  static constexpr int kLayerStage = 3;
  static constexpr int kLayer2Stage = 4;
  static constexpr int kZMapStage = 6;

  // Keeps the engine, asks it once whether it has the higher shader
  // profile, and ends any shader use on it.
  explicit CShaderBinder(IGraphEngine* engine);
  ~CShaderBinder() { Release(); }
  CShaderBinder(const CShaderBinder&) = delete;
  CShaderBinder& operator=(const CShaderBinder&) = delete;

  // Switches from Setup, the engine's 3D set-up, the draw's textures and,
  // for a soft fog edge, the Z map on its stage; false at the first step
  // that fails (render level 1 fails every draw).
  bool Bind(IDrawParam& draw, IRenderParam& render, const SShaderSettings& settings);
  // The draw's textures on stages 0-4, each only when present, in stage
  // order, with the frame's filter level as the engine can give it.
  bool BindTextures(const IDrawParam& draw, const IRenderParam& render);
  // The filter level the render parameter asks for, lowered to what the
  // engine's anisotropic filtering allows.
  int GetFilterLevel(const IRenderParam& render);
  // Ends the engine's shader use and lets the engine go.  Called before the
  // binder is deleted; a second call does nothing.
  void Release();

  bool HasHigherProfile() const { return m_higherProfile; }
  IGraphEngine* GetEngine() const { return m_engine.Get(); }

private:
  common::CInterfacePtr<IGraphEngine> m_engine;
  bool m_higherProfile = false;
};

// The renderer's per-frame render parameter with the shader settings and
// the binder the draws of the frame bind through.  Draw instances receive
// it, pass it on as the IRenderParam and call BindShader.
class CRenderContext : public CRenderParam {
public:
  CRenderContext() = default;
  ~CRenderContext() override;
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;

  // False without a binder, else the binder's Bind with this parameter and
  // the shader settings.
  bool BindShader(IDrawParam& draw);
  // Replaces the binder (the old one is released and deleted first).
  void SetShaderBinder(std::unique_ptr<CShaderBinder> binder);
  CShaderBinder* GetShaderBinder() const { return m_binder.get(); }

  SShaderSettings shaderSettings;

private:
  std::unique_ptr<CShaderBinder> m_binder;
};

}  // namespace sealengine
