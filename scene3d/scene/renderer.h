// The scene renderer: turns one 3D scene into draws on the graphics engine.
// The scene owns one while it draws (made through the scene's renderer
// factory) and calls it twice a frame: BuildViews (render level, instance
// views, camera, surface textures, shadow casters, off-screen targets) and
// Render (draw list, sorting, shadow maps, Z map, occlusion, the scene
// passes, edges, depth of field, debug overlays).
//
// Render levels: 1 draws nothing through the 3D shaders and makes no
// off-screen target; 2 and 3 allow them, 3 asking for the higher shader
// profile.  The level is the scene's draw mode, lowered each BuildViews to
// what the engine supports.  A frame at level 1 issues no 3D draw at all
// and succeeds, so a scene switched back to 2 draws again.
//
// Off-screen targets are made lazily when a setting wants them and remade
// only when their size, sample count or size level changes (never because
// the view moved); they are released when no longer wanted and on Reset.
// A failed frame leaves every resource in place.  Failures are reported
// through the 3D error queue.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "base/types.h"
#include "interfaces/igraphengine.h"
#include "interfaces/iviewport.h"
#include "platform/heapcontrol.h"
#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/model/linelist.h"
#include "scene3d/render/dofblur.h"
#include "scene3d/render/dofsettings.h"
#include "scene3d/render/occlusion.h"
#include "scene3d/render/renderoptions.h"
#include "scene3d/render/rendertarget.h"
#include "scene3d/render/renderviews.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/render/shadowmap.h"
#include "scene3d/render/shadowsettings.h"
#include "scene3d/resources/surfacetexture.h"
#include "scene3d/scene/detectpolygon.h"
#include "scene3d/scene/scene.h"

namespace sealengine {

struct SLightParam;

// What the renderer reads of its scene each frame.
struct SRenderFrameSettings {
  int32_t requestedLevel = 0;
  int32_t reductionLevel = 0;
  int32_t filterLevel = 1;
  // 0-4 the shaders' debug views; 5 the occlusion buffer alone.
  int32_t debugView = 0;
  SCameraOrientation camera;
  SProjection projection;
  common::CRect viewport{0, 0, 1280, 720};
  CRenderOptions options;
  CDofSettings dof;
  CShadowSettings shadow;
  int32_t fogMode = 0;
  float softFogEdgeRange = 1.0f;
  float sceneValues[2] = {0.02f, 0.0f};
  float edgeColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float viewValues[2] = {1.0f, 10.0f};
  // The occlusion colour in 0-2, the occlusion shader's parameters in 3-8.
  std::array<float, 9> occlusion{};
  std::shared_ptr<SLightParam> lights;
  ViewSwitches switches{};
  bool showShadowMaps = false;
  bool skipCameraBuild = false;
  // The collision display: each build asks the source for the scene's
  // collision lines, and the frame draws them after the scene.
  bool showDebugLines = false;
  std::function<bool(std::vector<SDetectLine>&)> debugLineSource;
};

// The scene's render switches the renderer reads itself.
inline constexpr size_t kSwitchShowShadowMaps = 1;
inline constexpr size_t kSwitchShowDebugLines = 3;
inline constexpr size_t kSwitchSkipCameraBuild = 4;
inline constexpr size_t kSwitchDebugView = 5;
inline constexpr int32_t kDebugViewOcclusion = 5;

// The debug line source is the scene's collision maps.
SRenderFrameSettings ReadSceneRenderSettings(CScene& scene);

// The draw order: opaque draws first, by light-map key, then base-texture
// key (unsigned, ascending); translucent draws after them, farthest first.
// A total order, so sorting with it is well defined.
void SortDraws(std::vector<IDrawInstance*>& draws);

class CSceneRenderer final : public CRenderer {
public:
  // The lower bound of the viewport's target sizes.
  explicit CSceneRenderer(RenderViewsFactory views = {});
  ~CSceneRenderer() override;
  CSceneRenderer(const CSceneRenderer&) = delete;
  CSceneRenderer& operator=(const CSceneRenderer&) = delete;

  // Binds the renderer to the scene and the engine: the capabilities, a new
  // shader binder.  False without an engine (silently) or without a binder
  // ("レンダラの初期化に失敗しました").
  bool Initialize(CScene* scene, IGraphEngine* engine);
  // Back to the state after construction: every device object, the views,
  // the shadow maps and the binder go, the level is 1, the engine is let go.
  void Reset();
  // Whether the views build on the worker queue; stored here and in the
  // views.
  void SetInstanceViewFlag(bool on);
  // Builds the frame once with the given arguments, renders it into a
  // temporary target of the viewport's size, reads it back and adds every
  // pixel's three colour bytes into counts[value].  False on any failure,
  // without a message.
  bool RenderHistogram(std::array<int32_t, 256>& counts, CInstanceList& instances, thread::CWorkerQueue* queue,
                       CGameTextureCache* textures, CResourceManager* manager);
  // Every setting read from the scene passes through the hook first (tests
  // and tools adjust a frame without a scene of their own).
  void SetSettingsHook(std::function<void(SRenderFrameSettings&)> hook) { m_settingsHook = std::move(hook); }
  // The clock the view's changes of size are timed by, ms (a steady clock
  // when none is set).
  void SetClockHook(std::function<int64_t()> clock) { m_clockHook = std::move(clock); }

  // ---- CRenderer ------------------------------------------------------------------
  void SetThreadedViewBuilding(bool on) override { SetInstanceViewFlag(on); }
  bool Init(CScene& scene, IGraphEngine* engine) override { return Initialize(&scene, engine); }
  bool BuildViews(CInstanceList& instances, int32_t elapsed, thread::CWorkerQueue* queue, CGameTextureCache* textures,
                  CResourceManager* manager) override;
  bool Render() override;
  void ReleaseDeviceObjects() override { Reset(); }
  bool AreViewsLoading() const override { return m_views && m_views->IsLoading(); }
  bool IsWorkPending() const override { return m_views && m_views->IsWorkPending(); }
  bool ViewsMatchInstances(const CInstanceList& instances) const override {
    return !m_views || m_views->IsInSync(instances);
  }
  bool CaptureHistogram(std::array<int32_t, 256>& counts) override;

  // ---- state for tests and tools --------------------------------------------------
  int GetRenderLevel() const { return m_level; }
  bool AreShadowMapsBuilt() const { return m_shadowMapsBuilt; }
  const CShadowMapList& GetShadowMaps() const { return m_shadowMaps; }
  const CRenderTargetHolder& GetDofTarget() const { return m_dofTarget; }
  const CDofBlur& GetDofBlur() const { return m_dofBlur; }
  const CRenderTargetHolder& GetZMap() const { return m_zMap; }
  const COcclusionBuffer& GetOcclusion() const { return m_occlusion; }
  bool IsOcclusionMade() const { return m_occlusionMade; }
  const CRenderContext& GetContext() const { return m_context; }
  const math3d::SMatrix& GetViewMatrix() const { return m_view; }
  const math3d::S3D& GetCameraForward() const { return m_cameraForward; }
  // The position the last built frame is drawn from.
  const math3d::S3D& GetCameraPosition() const { return m_cameraPosition; }
  CSurfaceTextureCache& GetSurfaceTextures() { return m_surfaces; }
  IRenderViews* GetViews() const { return m_views.get(); }
  const CLineListView& GetDebugLines() const { return m_debugLines; }
  void SetAllTexturesAtOnce(bool on) { m_allTexturesAtOnce = on; }
  // While the view's size keeps changing (and a second after): the pages
  // its freed targets leave are kept longer (KeepPagesWhileResizing).
  bool IsKeepingPagesForResizes() const { return m_keepForResizes.has_value(); }

private:
  SRenderFrameSettings ReadSettings() const;
  void UpdateRenderLevel(int32_t requested);
  void BuildCameraFrame(const SCameraOrientation& camera, const SProjection& projection, math3d::S3D& up,
                        math3d::S3D& right);
  bool PrepareTargets(const SRenderFrameSettings& s);
  // Before targets of a new size are made; true when there were any.
  bool ReleaseTargetsOfAnotherSize(int width, int height);
  void KeepPagesWhileResizing(bool resized);
  bool PrepareDebugLines(const SRenderFrameSettings& s);
  bool PrepareShadowMaps(const SRenderFrameSettings& s);
  void FillRenderParam(const SRenderFrameSettings& s);
  bool DrawZMap(const CDrawList& list);
  bool DrawScenePasses(const CDrawList& list, const SRenderFrameSettings& s);
  bool SwitchViewport(const SRenderFrameSettings& s);
  bool RestoreViewport();
  int PreferredSamples();

  CScene* m_scene = nullptr;
  common::CInterfacePtr<IGraphEngine> m_engine;
  CRenderContext m_context;
  int m_level = 1;
  bool m_format2 = false;
  bool m_format3 = false;
  bool m_format4 = false;
  bool m_levelTwoSupported = false;
  bool m_levelThreeSupported = false;
  RenderViewsFactory m_viewsFactory;
  std::unique_ptr<IRenderViews> m_views;
  bool m_threaded = true;
  bool m_shadowMapsBuilt = false;
  CShadowMapList m_shadowMaps;
  math3d::S3D m_cameraPosition;
  math3d::S3D m_cameraForward{0.0f, 0.0f, 1.0f};
  math3d::SMatrix m_view;
  math3d::SMatrix m_projection;
  common::CInterfacePtr<IViewport> m_viewport;
  CRenderTargetHolder m_dofTarget;
  CDofBlur m_dofBlur;
  bool m_zMapMade = false;
  CRenderTargetHolder m_zMap;
  // The histogram capture's target, kept while the view keeps its size.
  CRenderTargetHolder m_histogramTarget;
  bool m_occlusionMade = false;
  COcclusionBuffer m_occlusion;
  // The collision display's lines, in world coordinates, depth-tested.
  CLineListView m_debugLines;
  std::vector<SDetectLine> m_debugLineScratch;
  bool m_allTexturesAtOnce = false;
  CSurfaceTextureCache m_surfaces;
  std::function<void(SRenderFrameSettings&)> m_settingsHook;
  std::function<int64_t()> m_clockHook;
  std::optional<platform::CHeapKeepLonger> m_keepForResizes;
  int64_t m_lastResize = 0;  // ms, by the clock above
  // The arguments of the last BuildViews, for CaptureHistogram.
  CInstanceList* m_lastInstances = nullptr;
  thread::CWorkerQueue* m_lastQueue = nullptr;
  CGameTextureCache* m_lastTextures = nullptr;
  CResourceManager* m_lastManager = nullptr;
};

}  // namespace sealengine
