// The scene's shadow map: a two-float render target (depth and depth
// squared) into which the casters are drawn from the light, softened by a
// separable blur; the scene samples the blurred result with the shadow
// matrix (light view x light projection x texture bias).  The debug sprite
// shows the unblurred target.
//
// The list owns the map, carries the frame's camera and light state into it
// and fits the light's matrices: around the casters' bounding sphere (fit
// mode 0) or around a slice of the camera frustum (fit mode 1).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/igraphengine.h"
#include "interfaces/irendertexture.h"
#include "interfaces/iviewport.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/render/blurbuffer.h"
#include "scene3d/render/screenquad.h"

class IMatrixList;
class IMatrixIndexList;

namespace sealengine {

class CDrawList;
class CDrawParam;
class CShadowSettings;

// The camera and light state a map is fitted from.
struct SShadowFrame {
  SShadowFrame();

  math3d::S3D cameraPosition;
  math3d::S3D cameraForward{0.0f, 0.0f, 1.0f};
  math3d::SMatrix view;
  math3d::SMatrix projection;
  math3d::S3D lightDirection{0.0f, -1.0f, 0.0f};
  float margin = 1.0f;
};

class CShadowMap {
public:
  // Alpha-tested casters cut at 192 / 255.
  static constexpr uint32_t kCasterAlphaReference = 192;
  static constexpr int kLargestSize = 4096;
  static constexpr int kBlurKernel = 5;
  static constexpr int kDebugSpriteSize = 128;
  // The pass clears to the farthest depth moments.
  static constexpr uint32_t kClearColor = 0xFFFFFFFFu;

  explicit CShadowMap(IGraphEngine* engine);
  ~CShadowMap();
  CShadowMap(const CShadowMap&) = delete;
  CShadowMap& operator=(const CShadowMap&) = delete;

  // 4096 >> (level mod 32) texels a side, at least 1.  A failure is
  // reported (target, blur or debug sprite) and leaves the map released.
  bool Create(int sizeLevel);
  void Release();

  bool BeginCasterPass();
  bool EndTarget();
  // Ends the pass and blurs the target into the blur buffer's result.
  bool EndCasterPass();

  // Binds one caster draw: a render parameter of the light's matrices, the
  // draw parameter given the vertex operation, the world matrix (unless
  // instanced) and the bone lists, the caster switches and the alpha test
  // of the base texture; the engine's 3D set-up answers.
  bool BindCasterShader(const math3d::SMatrix& world, uint8_t vertexOperation, bool instanced, IMatrixList* bones,
                        IMatrixIndexList* palette, CDrawParam& draw);
  // Ends the engine's shader use, then switches the alpha test off.
  bool EndCasterDraw();
  // The unblurred target in the 128 x 128 quad at the top left.
  bool DrawDebugSprite();
  bool RestoreQuads();

  // The frame state the next fit uses (the light direction is normalised).
  void SetFrame(const SShadowFrame& frame);
  // Fit mode 0: the light box around the casters' bounding sphere, at least
  // `minimumRadius` in half-size.  Fit mode 1: the camera frustum between
  // the two depth fractions.  False (the matrices unchanged) when the
  // result would not be finite.
  bool FitToCasters(float minimumRadius, const std::vector<CSphereVolume>& casters);
  bool FitToFrustumSlice(float nearFraction, float farFraction);
  // For a pass whose light the caller places itself.
  void SetLightMatrices(const math3d::SMatrix& view, const math3d::SMatrix& projection);

  // What the scene samples: the blurred target.
  IRenderTexture* GetShadowTexture() const { return m_blur.GetResult(); }
  // The caster pass's own target.
  IRenderTexture* GetCasterTarget() const { return m_texture.Get(); }
  IGraphEngine* GetEngine() const { return m_engine.Get(); }
  IViewport* GetViewport() const { return m_viewport.Get(); }
  const CBlurBuffer& GetBlur() const { return m_blur; }
  const SShadowFrame& GetFrame() const { return m_frame; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetSizeLevel() const { return m_sizeLevel; }
  bool IsMade() const { return m_made != 0; }
  bool IsPassBegun() const { return m_passBegun != 0; }
  const math3d::SMatrix& GetTextureBias() const { return m_textureBias; }
  const math3d::SMatrix& GetLightView() const { return m_lightView; }
  const math3d::SMatrix& GetLightProjection() const { return m_lightProjection; }
  const math3d::SMatrix& GetShadowMatrix() const { return m_shadowMatrix; }

private:
  bool CreateBuffers();
  void SetResults(const math3d::SMatrix& view, const math3d::SMatrix& projection);

  common::CInterfacePtr<IGraphEngine> m_engine;
  uint8_t m_made = 0;
  common::CInterfacePtr<IRenderTexture> m_texture;
  int m_width = 1024;
  int m_height = 1024;
  int m_sizeLevel = 2;
  CBlurBuffer m_blur;
  SShadowFrame m_frame;
  math3d::SMatrix m_textureBias;
  math3d::SMatrix m_lightView;
  math3d::SMatrix m_lightProjection;
  math3d::SMatrix m_shadowMatrix;
  uint8_t m_passBegun = 0;
  common::CInterfacePtr<IViewport> m_viewport;
  CScreenQuad m_debugQuad;
};

class CShadowMapList {
public:
  CShadowMapList();
  ~CShadowMapList();
  CShadowMapList(const CShadowMapList&) = delete;
  CShadowMapList& operator=(const CShadowMapList&) = delete;

  // Replaces the maps with one new map of the level.
  bool Create(int sizeLevel, IGraphEngine* engine);
  bool RestoreAll();
  void Clear();

  // The frame's camera and light; the margin is the list's own.
  void SetFrame(const math3d::S3D& cameraPosition, const math3d::S3D& cameraForward, const math3d::SMatrix& view,
                const math3d::SMatrix& projection, const math3d::S3D& lightDirection);
  // Fits every map by the settings' fit mode, draws the frame's casters
  // into it and blurs it.  A map's margin from the settings reaches it on
  // the next build.  False at the first failure (an unknown fit mode among
  // them).
  bool Build(const CShadowSettings& settings, const CDrawList& drawList);
  // Only the fitting of the build.
  bool Fit(const CShadowSettings& settings);

  // The first map's shadow matrix, identity without one.
  math3d::SMatrix GetShadowMatrix() const;
  CShadowMap* GetMap(size_t i) const { return i < m_maps.size() ? m_maps[i].get() : nullptr; }
  size_t GetCount() const { return m_maps.size(); }
  int GetSizeLevel() const { return m_sizeLevel; }
  float GetMargin() const { return m_frame.margin; }

  // The frame's casters' bounding spheres, filled by the instance views.
  std::vector<CSphereVolume> casters;

private:
  std::vector<std::unique_ptr<CShadowMap>> m_maps;
  int m_sizeLevel = 1;
  SShadowFrame m_frame;
};

}  // namespace sealengine
