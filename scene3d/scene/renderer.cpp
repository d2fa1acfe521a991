/*
 * Turns a scene's settings into one frame in two calls. BuildViews reads the settings, picks the
 * render level the device supports and syncs and updates the instance views. It then creates
 * pending surface textures and prepares the shadow maps, depth-of-field, Z-map and occlusion
 * targets for the viewport's size. Render collects the views' draws, sorts them, fills the shared
 * render context and draws the Z-map, occlusion and scene passes. BuildViews must precede Render,
 * which uses the camera matrices and targets it left. BuildViews also remembers its arguments, so
 * CaptureHistogram can rebuild, render off screen and count channel values.
 */
#include "scene3d/scene/renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "base/sjis.h"
#include "interfaces/irendertexture.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/itexture.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/lightparam.h"

namespace sealengine {

namespace {

// The stage and sampler the main pass reads the shadow map with.
constexpr int kRendererShadowStage = 5;
constexpr int kRendererShadowFilter = 1;
// Clear colour for the Z-map, depth-of-field and histogram targets, with every channel zero.
constexpr uint32_t kRendererClearColor = 0x00000000u;

// One draw's sort keys, read once before sorting.
struct SRendererSortEntry {
  IDrawInstance* draw;
  bool translucent;
  float depth;
  // GetSortKey(0) and GetSortKey(1); opaque draws are ordered by lightMapKey first, then baseKey.
  uint32_t lightMapKey;
  uint32_t baseKey;
};

// Farther first; NaN after every number and equal to NaN.
bool RendererDepthBefore(float a, float b) {
  // The sort needs a strict weak order. With a plain comparison a NaN would count as equal to
  // every number and break transitivity, so NaN is placed after all numbers. For example (5, NaN)
  // gives true, (NaN, 5) gives false and (NaN, NaN) gives false.
  const bool aNan = std::isnan(a), bNan = std::isnan(b);
  if (aNan || bNan)
    return !aNan && bNan;
  return a > b;
}

// Opaque draws come before translucent ones. Translucent draws go back to front by depth, and
// opaque ones by lightMapKey, then baseKey. For example, opaque keys (2,7), (1,9) and (1,3) sort
// to (1,3), (1,9), (2,7).
bool RendererDrawBefore(const SRendererSortEntry& a, const SRendererSortEntry& b) {
  if (a.translucent != b.translucent)
    return !a.translucent;
  if (a.translucent)
    return RendererDepthBefore(a.depth, b.depth);
  if (a.lightMapKey != b.lightMapKey)
    return a.lightMapKey < b.lightMapKey;
  return a.baseKey < b.baseKey;
}

// Takes the bits of a table word as a float, without any numeric conversion. This is how the
// occlusion values the scene keeps as integers are read.
float RendererFloatOf(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace

// Each draw's keys are read once into an entry, so the virtual calls are not repeated for every
// comparison and the keys cannot change during the sort. stable_sort keeps the list order among
// draws with equal keys.
void SortDraws(std::vector<IDrawInstance*>& draws) {
  std::vector<SRendererSortEntry> entries;
  entries.reserve(draws.size());
  for (IDrawInstance* draw : draws)
    entries.push_back({draw, draw->IsTranslucent(), draw->GetSortDepth(), draw->GetSortKey(0), draw->GetSortKey(1)});
  std::stable_sort(entries.begin(), entries.end(), RendererDrawBefore);
  for (size_t i = 0; i < entries.size(); ++i)
    draws[i] = entries[i].draw;
}

// The one place that knows which scene fields hold the renderer's settings.
SRenderFrameSettings ReadSceneRenderSettings(CScene& scene) {
  SRenderFrameSettings s;
  s.requestedLevel = scene.GetDrawMode();
  s.reductionLevel = scene.renderOptionB;
  s.filterLevel = scene.renderOptionC;
  s.switches = scene.renderSwitches;
  // debugView keeps the raw switch value, while the three switches below become plain flags.
  s.debugView = scene.renderSwitches[kSwitchDebugView];
  s.showShadowMaps = scene.renderSwitches[kSwitchShowShadowMaps] != 0;
  s.skipCameraBuild = scene.renderSwitches[kSwitchSkipCameraBuild] != 0;
  s.showDebugLines = scene.renderSwitches[kSwitchShowDebugLines] != 0;
  // The callback keeps the address of the scene's detect maps, so the scene must still exist when
  // the lines are fetched.
  s.debugLineSource = [maps = &scene.GetDetectMaps()](std::vector<SDetectLine>& lines) {
    return maps->GetDebugLines(lines);
  };
  s.camera = MakeCameraOrientation(scene.camera);
  s.projection = scene.projection;
  s.viewport = scene.viewport;
  s.options = scene.renderOptions;
  s.dof = scene.postEffect;
  s.shadow = scene.shadow;
  s.fogMode = scene.render.mode;
  s.viewValues[0] = scene.render.value1;
  s.viewValues[1] = scene.render.value2;
  s.softFogEdgeRange = scene.render.value3;
  s.sceneValues[0] = scene.render.value4;
  s.sceneValues[1] = scene.render.value5;
  std::copy(scene.render.vector.begin(), scene.render.vector.end(), s.edgeColor);
  // Copies as many entries as the shorter of the two holds; any remaining entries of s.occlusion
  // keep their defaults.
  for (size_t i = 0; i < s.occlusion.size() && i < scene.renderTable.size(); ++i)
    s.occlusion[i] = RendererFloatOf(scene.renderTable[i]);
  s.lights = scene.lightParams;
  return s;
}

// ===========================================================================
// Life
// ===========================================================================

CSceneRenderer::CSceneRenderer(RenderViewsFactory views) : m_viewsFactory(std::move(views)) {
  // The collision lines lie on the floors they outline.
  m_debugLines.SetZOffset(true);
  // Both matrices stay at identity until BuildViews first sets them.
  math3d::SetIdentity(m_view);
  math3d::SetIdentity(m_projection);
}

CSceneRenderer::~CSceneRenderer() { Reset(); }

// Starts with Reset, so a second call drops everything made for an earlier engine. Capabilities
// and target formats are read once here; they decide the level and which targets PrepareTargets
// may make. m_scene is set only after the shader binder check passes.
bool CSceneRenderer::Initialize(CScene* scene, IGraphEngine* engine) {
  Reset();
  if (engine == nullptr)
    return false;
  m_engine = common::CInterfacePtr<IGraphEngine>(engine);
  m_levelTwoSupported = engine->QueryCapability1();
  m_levelThreeSupported = engine->QueryCapability2();
  m_format2 = engine->IsRenderTargetFormatSupported(kTargetFormatZMap);
  m_format3 = engine->IsRenderTargetFormatSupported(kTargetFormatShadow);
  m_format4 = engine->IsRenderTargetFormatSupported(4);
  m_context.SetShaderBinder(std::make_unique<CShaderBinder>(engine));
  if (m_context.GetShaderBinder() == nullptr || m_context.GetShaderBinder()->GetEngine() == nullptr)
    return ReportError(SJIS("レンダラの初期化に失敗しました"));
  m_scene = scene;
  return true;
}

// Releases every target and device object and drops the engine reference, and the level returns to
// 1. m_scene, the views factory, the threaded flag and the remembered build arguments are left as
// they are.
void CSceneRenderer::Reset() {
  m_surfaces.Clear();
  m_allTexturesAtOnce = false;
  m_occlusion.Release();
  m_occlusionMade = false;
  m_zMap.Release();
  m_zMapMade = false;
  m_debugLines.ReleaseBuffer();
  m_dofBlur.Release();
  m_dofTarget.Release();
  m_histogramTarget.Release();
  m_viewport.Release();
  m_keepForResizes.reset();
  m_shadowMaps.Clear();
  m_shadowMapsBuilt = false;
  // The views release their device objects while the engine is still held, before they are
  // destroyed.
  if (m_views)
    m_views->ReleaseDeviceObjects();
  m_views.reset();
  m_context.SetShaderBinder(nullptr);
  m_context.zMapTexture = nullptr;
  m_level = 1;
  m_format2 = m_format3 = m_format4 = false;
  m_levelTwoSupported = m_levelThreeSupported = false;
  m_engine.Release();
}

void CSceneRenderer::SetInstanceViewFlag(bool on) {
  // The flag is kept so that views the factory makes later get it too.
  m_threaded = on;
  if (m_views)
    m_views->SetThreadedBuilding(on);
}

// Without a scene, the settings are the defaults. The hook, when set, may change the values after
// they are read.
SRenderFrameSettings CSceneRenderer::ReadSettings() const {
  SRenderFrameSettings s = m_scene ? ReadSceneRenderSettings(*m_scene) : SRenderFrameSettings{};
  if (m_settingsHook)
    m_settingsHook(s);
  return s;
}

// Falls back one level at a time. A request of 3 without level-three support becomes 2, and then 1
// if level two is unsupported too. Requests of 1 or below stay as they are.
void CSceneRenderer::UpdateRenderLevel(int32_t requested) {
  int level = requested;
  if (level >= 3 && !m_levelThreeSupported)
    level = 2;
  if (level == 2 && !m_levelTwoSupported)
    level = 1;
  m_level = level;
}

// ===========================================================================
// BuildViews
// ===========================================================================

void CSceneRenderer::BuildCameraFrame(const SCameraOrientation& camera, const SProjection& projection,
                                      math3d::S3D& up, math3d::S3D& right) {
  // The pose's quaternion is the view rotation (world to camera), the one
  // the scene's own view matrix uses; its conjugate turns the camera's axes
  // into the world.
  const math3d::SQuaternion conjugate{-camera.rotation.x, -camera.rotation.y, -camera.rotation.z,
                                      camera.rotation.w};
  math3d::SMatrix cameraToWorld;
  math3d::QuaternionToMatrix(conjugate, cameraToWorld);
  math3d::TransformCoord({0.0f, 1.0f, 0.0f}, cameraToWorld, up);
  math3d::TransformCoord({1.0f, 0.0f, 0.0f}, cameraToWorld, right);
  // The forward axis is kept for fitting the shadow maps in Render.
  math3d::TransformCoord({0.0f, 0.0f, 1.0f}, cameraToWorld, m_cameraForward);
  m_cameraPosition = camera.position;
  // m_view is the product of the translation by minus the camera position and the pose rotation,
  // in that order.
  math3d::SMatrix rotation;
  math3d::QuaternionToMatrix(camera.rotation, rotation);
  math3d::SMatrix translation;
  math3d::SetTranslation(translation, {-camera.position.x, -camera.position.y, -camera.position.z});
  math3d::MultiplyMatrix(m_view, translation, rotation);
  m_projection = projection.matrix;
}

bool CSceneRenderer::BuildViews(CInstanceList& instances, int32_t elapsed, thread::CWorkerQueue* queue,
                                CGameTextureCache* textures, CResourceManager* manager) {
  // The arguments are remembered before any check, so CaptureHistogram can repeat the last build.
  // Without a scene, engine or device, the frame is skipped and counts as success.
  m_lastInstances = &instances;
  m_lastQueue = queue;
  m_lastTextures = textures;
  m_lastManager = manager;
  IGraphEngine* engine = m_engine.Get();
  if (m_scene == nullptr || engine == nullptr || !engine->HasDevice())
    return true;
  const SRenderFrameSettings s = ReadSettings();
  UpdateRenderLevel(s.requestedLevel);
  if (textures != nullptr && !textures->SetReductionLevel(s.reductionLevel))
    return false;

  // The views are made once by the factory. If the factory yields nothing, every view step below
  // is skipped rather than failed.
  if (!m_views && m_viewsFactory) {
    m_views = m_viewsFactory();
    if (m_views)
      m_views->SetThreadedBuilding(m_threaded);
  }
  SViewSync sync;
  sync.instances = &instances;
  sync.switches = s.switches;
  sync.queue = queue;
  sync.textures = textures;
  sync.manager = manager;
  sync.surfaces = &m_surfaces;
  sync.engine = engine;
  if (m_views && !m_views->Sync(sync))
    return ReportError(SJIS("インスタンスビューリストの生成に失敗しました"));
  // The scene's camera, unless an effect's camera emitter places it for
  // this frame.
  SCameraOrientation camera = s.camera;
  // camera is a copy, so an emitter's placement lasts this frame only and leaves the scene's
  // camera untouched.
  if (!s.skipCameraBuild && m_views && !m_views->BuildParticleCameras(camera))
    return ReportError(SJIS("インスタンスビューリストのカメラビルドに失敗しました"));

  SViewFrame frame;
  BuildCameraFrame(camera, s.projection, frame.cameraUp, frame.cameraRight);
  frame.instances = &instances;
  frame.switches = s.switches;
  frame.cameraPosition = m_cameraPosition;
  frame.view = m_view;
  frame.projection = m_projection;
  frame.elapsed = elapsed;
  frame.engine = engine;
  if (m_views && !m_views->UpdateParticles(frame))
    return ReportError(SJIS("インスタンスビューリストの早期ビルドに失敗しました"));
  if (m_views && !m_views->Update(frame))
    return ReportError(SJIS("インスタンスビューリストのビルドに失敗しました"));

  // With threaded building one texture a frame keeps frames even.
  m_surfaces.RemoveUnshared();
  if (!m_surfaces.CreatePending(engine, !m_allTexturesAtOnce && m_threaded))
    return ReportError(SJIS("サーフェステクスチャの作成に失敗しました"));

  // Cleared first so that casters from an earlier frame do not remain.
  m_shadowMaps.casters.clear();
  if (m_views)
    m_views->CollectShadowBounds(m_shadowMaps.casters);
  // Shadow maps and targets come before the debug lines, which are not prepared when a target
  // fails.
  return PrepareTargets(s) && PrepareDebugLines(s);
}

// The scratch vector is a member, so its storage is reused from frame to frame. A failing line
// source fails the build.
bool CSceneRenderer::PrepareDebugLines(const SRenderFrameSettings& s) {
  if (!s.showDebugLines)
    return true;
  m_debugLineScratch.clear();
  if (s.debugLineSource && !s.debugLineSource(m_debugLineScratch))
    return false;
  // Untinted; the list keeps its depth switches (both on), so the lines are
  // hidden by nearer geometry, and its small pull toward the camera keeps
  // them above the floors they lie on.
  return m_debugLines.SetLines(m_debugLineScratch, math3d::SColorF{1.0f, 1.0f, 1.0f, 1.0f}, m_debugLines.IsDepthTest(),
                               m_debugLines.IsDepthWrite(), m_engine.Get());
}

// m_engine must be set; the only caller runs after BuildViews has checked it. A level the engine
// does not support gives 0 samples.
int CSceneRenderer::PreferredSamples() {
  const int level = m_engine->GetAntiAliasLevel();
  return m_engine->IsAntiAliasLevelSupported(level) ? level : 0;
}

bool CSceneRenderer::PrepareShadowMaps(const SRenderFrameSettings& s) {
  IGraphEngine* engine = m_engine.Get();
  // Shadows need the setting on, level 2 or higher, the shadow target format and the engine's
  // third capability. Otherwise the maps are dropped and the call succeeds.
  const bool wanted = s.shadow.on > 0 && m_level >= 2 && m_format3 && engine->QueryCapability3();
  if (!wanted) {
    m_shadowMaps.Clear();
    m_shadowMapsBuilt = false;
    return true;
  }
  // Maps are recreated only when none exist or the size level changed, but RestoreAll runs every
  // frame.
  if (m_shadowMaps.GetCount() == 0 || m_shadowMaps.GetSizeLevel() != s.shadow.sizeLevel) {
    if (!m_shadowMaps.Create(s.shadow.sizeLevel, engine)) {
      m_shadowMapsBuilt = false;
      return ReportError(SJIS("シャドウマップの作成に失敗しました"));
    }
  }
  if (!m_shadowMaps.RestoreAll())
    return false;
  m_shadowMapsBuilt = true;
  return true;
}

// Returns true after releasing all four targets and purging, when any made target differs from the
// viewport's size. For example, with one target made at 1280 by 720 and a viewport of 1024 by 768,
// all four are released. The occlusion target is judged by its own flag alone.
bool CSceneRenderer::ReleaseTargetsOfAnotherSize(int width, int height) {
  auto other = [width, height](const auto& target) {
    return target.IsMade() && (target.GetWidth() != width || target.GetHeight() != height);
  };
  const bool zMap = m_zMapMade && other(m_zMap);
  const bool occlusion = m_occlusionMade && (m_occlusion.GetWidth() != width || m_occlusion.GetHeight() != height);
  if (!other(m_dofTarget) && !other(m_dofBlur) && !zMap && !occlusion)
    return false;
  // A view that changed size lets go of all its targets of the old size,
  // and the engine drops them at once (it keeps released resources until
  // its next purge, after this frame's preparation), before one of the new
  // size is made: the new targets then take the memory of the old, where
  // made first they would each take more (at 1280 by 720 a set comes to
  // 50 MB).
  m_dofTarget.Release();
  m_dofBlur.Release();
  m_zMap.Release();
  m_zMapMade = false;
  m_occlusion.Release();
  m_occlusionMade = false;
  m_engine->PurgeRenderTargets();
  return true;
}

void CSceneRenderer::KeepPagesWhileResizing(bool resized) {
  // A view whose size changes frame after frame (a zoom) makes its targets
  // at each size it passes through, and on a slow renderer a size comes
  // round again a second or more later: by then the allocator would have
  // given their pages back, and each frame would fault 20 MB or more in
  // afresh.  The pages are kept longer from the first change of size until
  // the view has kept one size for a second.
  using namespace std::chrono;
  // The clock hook, when set, replaces the steady clock.
  const int64_t now =
      m_clockHook ? m_clockHook() : duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Each resize starts or extends the keep. The first one creates m_keepForResizes, and every one
  // moves m_lastResize. With resizes at 0 ms and 400 ms, the keep lasts until the first unresized
  // frame at 1400 ms or later.
  if (resized) {
    if (!m_keepForResizes)
      m_keepForResizes.emplace();
    m_lastResize = now;
  } else if (m_keepForResizes && now - m_lastResize >= 1000) {
    m_keepForResizes.reset();
  }
}

// Each target is made only when it is wanted and either missing or of another size. It is released
// when not wanted, so turning an effect off frees its memory. Creation failures return false here
// without a report.
bool CSceneRenderer::PrepareTargets(const SRenderFrameSettings& s) {
  IGraphEngine* engine = m_engine.Get();
  const int width = s.viewport.size.width;
  const int height = s.viewport.size.height;
  const bool levelTwo = m_level >= 2;
  if (!PrepareShadowMaps(s))
    return false;
  // Targets of the old size go, and are purged, before any of the new size is made below.
  KeepPagesWhileResizing(ReleaseTargetsOfAnotherSize(width, height));

  const bool depthOfField = s.options.DepthOfFieldOn() && levelTwo && engine->QueryCapability5();
  if (depthOfField) {
    const int samples = PreferredSamples();
    // The target is also remade when the preferred sample count changes, not only when the size
    // does.
    if (!m_dofTarget.IsMade() || m_dofTarget.GetSamples() != samples || m_dofTarget.GetWidth() != width ||
        m_dofTarget.GetHeight() != height) {
      if (!m_dofTarget.Create(width, height, kTargetFormatColor, samples, true, engine))
        return false;
    }
    if (!m_dofBlur.IsMade() || m_dofBlur.GetWidth() != width || m_dofBlur.GetHeight() != height) {
      if (!m_dofBlur.Create(width, height, engine))
        return false;
    }
    if (!m_dofBlur.RestoreQuads())
      return false;
  } else {
    m_dofTarget.Release();
    m_dofBlur.Release();
  }

  const bool softFogEdge = s.options.ints[kRenderOptionIntSoftFogEdge] > 0 && engine->QueryCapability4();
  // Depth-of-field depth alone does not test the level; the levelTwo check below keeps the Z-map
  // to level 2 and above.
  const bool dofDepth = s.options.DepthOfFieldOn() && engine->QueryCapability5();
  const bool occlusion = s.options.ints[kRenderOptionIntOcclusion] > 0 && engine->QueryCapability6();
  if (levelTwo && m_format2 && (softFogEdge || dofDepth || occlusion)) {
    if (!m_zMapMade || m_zMap.GetWidth() != width || m_zMap.GetHeight() != height) {
      // The flag is cleared before creating, so a failed creation leaves the Z-map marked unmade.
      m_zMapMade = false;
      if (!m_zMap.Create(width, height, kTargetFormatZMap, 0, true, engine))
        return false;
      m_zMapMade = true;
    }
  } else {
    m_zMap.Release();
    m_zMapMade = false;
  }

  if (occlusion && levelTwo) {
    // Made for the view's size alone: a view that moves keeps it, and each
    // frame composites it where the view stands.
    if (!m_occlusionMade || m_occlusion.GetWidth() != width || m_occlusion.GetHeight() != height) {
      m_occlusionMade = false;
      if (!m_occlusion.Create(width, height, engine))
        return false;
      m_occlusionMade = true;
    }
    if (!m_occlusion.RestoreQuads())
      return false;
  } else {
    m_occlusion.Release();
    m_occlusionMade = false;
  }
  return true;
}

// ===========================================================================
// Render
// ===========================================================================

void CSceneRenderer::FillRenderParam(const SRenderFrameSettings& s) {
  // Copies this frame's camera, matrices, targets and settings into the shared context that every
  // draw reads. Without a Z-map, its texture is null and its size 1 by 1. The fog mode is 0 unless
  // the fog option is on, and the edge pass flag starts cleared.
  CRenderContext& p = m_context;
  p.cameraPosition[0] = m_cameraPosition.x;
  p.cameraPosition[1] = m_cameraPosition.y;
  p.cameraPosition[2] = m_cameraPosition.z;
  p.viewMatrix = m_view;
  p.viewParam[0] = s.viewValues[0];
  p.viewParam[1] = s.viewValues[1];
  p.projectionMatrix = m_projection;
  p.zMapTexture = m_zMapMade ? m_zMap.GetTexture() : nullptr;
  p.zMapWidth = m_zMapMade ? m_zMap.GetWidth() : 1;
  p.zMapHeight = m_zMapMade ? m_zMap.GetHeight() : 1;
  p.filterLevel = s.filterLevel;
  p.viewportWidth = s.viewport.size.width;
  p.viewportHeight = s.viewport.size.height;
  p.lighting = s.options.Lighting();
  p.lightMap = s.options.ints[kRenderOptionIntLightMap];
  p.specular = s.options.ints[kRenderOptionIntSpecular];
  p.softFogEdge = s.options.ints[kRenderOptionIntSoftFogEdge];
  p.softFogEdgeRange = s.softFogEdgeRange;
  p.sceneValue[0] = s.sceneValues[0];
  p.sceneValue[1] = s.sceneValues[1];
  std::copy(std::begin(s.edgeColor), std::end(s.edgeColor), p.edgeColor);
  p.fogMode = s.options.ints[kRenderOptionIntFog] != 0 ? s.fogMode : 0;
  if (s.lights)
    p.SetLightParams(s.lights->values, s.lights);
  else
    p.SetLightParams(nullptr, nullptr);
  // 1 only when PrepareShadowMaps made and restored the maps in this frame's build.
  p.shadowMap = m_shadowMapsBuilt ? 1 : 0;
  p.shadowDensity = s.shadow.density;
  p.SetDebugMode(s.debugView);
  p.edgePass = 0;
}

bool CSceneRenderer::Render() {
  IGraphEngine* engine = m_engine.Get();
  // Like BuildViews, a frame without a scene, engine or device is skipped and counts as success.
  if (m_scene == nullptr || engine == nullptr || !engine->HasDevice())
    return true;
  const SRenderFrameSettings s = ReadSettings();
  engine->SetBlendMode(0);
  CDrawList list;
  if (m_views)
    m_views->CollectDrawInstances(list);
  list.GroupPending(engine->QueryCapability7());
  // Only the single draws are sorted here; the groups stay as GroupPending left them.
  SortDraws(list.singles);
  FillRenderParam(s);
  if (m_shadowMapsBuilt) {
    // The maps are fitted to the camera position, forward axis and matrices that BuildViews
    // computed.
    m_shadowMaps.SetFrame(m_cameraPosition, m_cameraForward, m_view, m_projection, s.shadow.lightDirection);
    if (!m_shadowMaps.Build(s.shadow, list))
      return ReportError(SJIS("シャドウマップのビルドに失敗しました"));
  }
  m_context.shaderSettings = {m_level, s.options.ints[kRenderOptionIntBumpMode]};
  if (m_level < 2) {
    // Below level 2 the 3D shaders draw nothing: every draw's shader bind
    // would answer no, and a draw skipped for it is not a failed frame.
    engine->ResetRenderStates();
    return true;
  }
  if (m_zMapMade && !DrawZMap(list))
    return false;
  if (m_occlusionMade && !m_occlusion.Draw(engine, m_zMap.GetTexture(), m_zMap.GetWidth(), m_zMap.GetHeight(),
                                           s.projection, s.occlusion))
    return false;
  if (!DrawScenePasses(list, s))
    return false;
  engine->ResetRenderStates();
  return true;
}

bool CSceneRenderer::DrawZMap(const CDrawList& list) {
  IGraphEngine* engine = m_engine.Get();
  if (m_zMap.GetTexture() == nullptr || !m_zMap.Begin())
    return false;
  // The pass is drawn only if the clear succeeds. End below runs either way, so the target never
  // stays bound.
  const bool drawn = engine->ClearWithDepth(kRendererClearColor, 1.0f) && list.DrawPass(kPassZMap, &m_context, engine);
  m_zMap.End();
  if (!drawn)
    return ReportError(SJIS("インスタンスビューのＺマップ描画に失敗しました"));
  return true;
}

bool CSceneRenderer::DrawScenePasses(const CDrawList& list, const SRenderFrameSettings& s) {
  IGraphEngine* engine = m_engine.Get();
  // The scene draws into the depth-of-field target when it is made and both depth-of-field
  // switches are on. Otherwise it draws into the viewport, switched to the scene's rectangle. Then
  // come the shadow bind, opaque, edges, occlusion composite, translucent passes, debug output,
  // and finally the blur back onto the viewport.
  const bool depthOfField = m_dofTarget.IsMade() && s.options.DepthOfFieldOn() && s.dof.on;
  if (depthOfField) {
    if (m_dofTarget.GetTexture() == nullptr || !m_dofTarget.Begin())
      return false;
    engine->ClearWithDepth(kRendererClearColor, 1.0f);
  } else if (!SwitchViewport(s)) {
    return false;
  }
  // From here on the target or the viewport is undone on every path.
  const auto undo = [&] {
    // Returns false, so each failure path reads `return undo()`.
    if (depthOfField)
      m_dofTarget.End();
    else
      RestoreViewport();
    return false;
  };

  if (m_shadowMapsBuilt) {
    CShadowMap* map = m_shadowMaps.GetMap(0);
    IRenderTexture* texture = map ? map->GetShadowTexture() : nullptr;
    if (texture == nullptr || !texture->Bind(kRendererShadowStage, kRendererShadowFilter, 0, true))
      return undo();
    m_context.SetShadowParam(CRenderShadowParam(s.shadow.bias, map->GetShadowMatrix(), s.shadow.lightDirection,
                                                s.shadow.SplitNearOf(0)));
  }
  if (!list.DrawPass(kPassOpaque, &m_context, engine))
    return undo();
  if (s.options.EdgeOn()) {
    // Edges are drawn with cull mode 1 and the context's edge flag set. Both are put to 2 and 0
    // afterwards, before any failure is reported.
    m_context.edgePass = 1;
    engine->SetCullMode(1);
    const bool drawn = list.DrawPass(kPassEdge, &m_context, engine);
    m_context.edgePass = 0;
    engine->SetCullMode(2);
    if (!drawn) {
      ReportError(SJIS("エッジ描画に失敗しました"));
      return undo();
    }
  }
  engine->EndShaderUse();

  // In the occlusion debug view the composite gets the flag and the translucent passes are
  // skipped.
  const bool occlusionView = s.debugView == kDebugViewOcclusion;
  if (m_occlusionMade) {
    // A script sets the colour: NaN counts as 0, anything past 1 as 1.
    const auto channel = [](float v) {
      // For example, 0.5 gives 127 (127.5 truncated), 2 gives 255, and -1 or NaN gives 0. The
      // channels pack as 0xRRGGBB with the top byte 0.
      return static_cast<uint32_t>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f);
    };
    const uint32_t color = channel(s.occlusion[0]) << 16 | channel(s.occlusion[1]) << 8 | channel(s.occlusion[2]);
    // The depth-of-field target holds the view's picture at its top left;
    // the screen holds it at the viewport's origin.
    const int x = depthOfField ? 0 : s.viewport.position.x;
    const int y = depthOfField ? 0 : s.viewport.position.y;
    if (!m_occlusion.Composite(engine, x, y, color, occlusionView))
      return undo();
  }
  if (!occlusionView) {
    engine->SetColorWrite(false);
    if (!list.DrawPass(kPassTranslucentDepth, &m_context, engine))
      return undo();
    engine->SetColorWrite(true);
    if (!list.DrawPass(kPassAlphaBlend, &m_context, engine) || !list.DrawPass(kPassAdditive, &m_context, engine) ||
        !list.DrawPass(kPassOverlay, &m_context, engine))
      return undo();
  }
  if (s.showShadowMaps)
    for (size_t i = 0; i < m_shadowMaps.GetCount(); ++i)
      if (!m_shadowMaps.GetMap(i)->DrawDebugSprite())
        return undo();
  // The list draws in the pass its depth switches give it; asked for the
  // overlay pass alone, a depth-tested list would draw nothing.
  if (s.showDebugLines && !m_debugLines.Draw(m_debugLines.GetDrawPass(), &m_context, engine))
    return undo();
  engine->EndShaderUse();

  if (depthOfField) {
    // The target is ended before switching to the viewport. The blur then reads its texture along
    // with the Z-map and the context's second view value.
    m_dofTarget.End();
    if (!SwitchViewport(s))
      return false;
    if (s.options.DepthOfFieldOn() && m_dofBlur.IsMade() && s.dof.on &&
        !m_dofBlur.Apply(m_dofTarget.GetTexture(), m_zMap.GetTexture(), engine, m_context.viewParam[1], s.dof.values[0],
                         s.dof.values[1], s.dof.values[2])) {
      // Only the viewport is restored; the frame already failed, so that result is not checked.
      RestoreViewport();
      return false;
    }
  }
  // The viewport switched in either branch is restored last, and its result is the frame's.
  return RestoreViewport();
}

bool CSceneRenderer::SwitchViewport(const SRenderFrameSettings& s) {
  const common::CRect& v = s.viewport;
  // A negative origin fails without a report.
  if (v.position.x < 0 || v.position.y < 0)
    return false;
  // The viewport object is made on first use and kept across frames until Reset releases it.
  if (m_viewport.IsNull()) {
    m_viewport = common::AdoptInterface(m_engine->CreateViewport());
    if (m_viewport.IsNull())
      return false;
  }
  m_viewport->Set(v.position.x, v.position.y, v.size.width, v.size.height, 0.0f, 1.0f);
  if (!m_viewport->Apply())
    return ReportError(SJIS("ビューポートの切り替えに失敗しました"));
  return true;
}

bool CSceneRenderer::RestoreViewport() {
  // Fails when no viewport was ever made, for example when SwitchViewport failed before creating
  // one.
  if (m_viewport.IsNull())
    return false;
  if (!m_viewport->Restore())
    return ReportError(SJIS("ビューポートの復帰に失敗しました"));
  return true;
}

// ===========================================================================
// Histogram
// ===========================================================================

bool CSceneRenderer::RenderHistogram(std::array<int32_t, 256>& counts, CInstanceList& instances,
                                     thread::CWorkerQueue* queue, CGameTextureCache* textures,
                                     CResourceManager* manager) {
  // A full build with 0 elapsed, the same as a frame's build.
  if (!BuildViews(instances, 0, queue, textures, manager))
    return false;
  IGraphEngine* engine = m_engine.Get();
  if (m_scene == nullptr || engine == nullptr)
    return false;
  const SRenderFrameSettings s = ReadSettings();
  const int width = s.viewport.size.width;
  const int height = s.viewport.size.height;
  if (width <= 0 || height <= 0)
    return false;
  // One target of the view's size serves every capture, as the screen's
  // captures keep theirs: a target and its read-back copy made and dropped
  // per call leave the heap larger each time.
  CRenderTargetHolder& target = m_histogramTarget;
  if (!target.IsMade() || target.GetWidth() != width || target.GetHeight() != height) {
    if (!target.Create(width, height, kTargetFormatColor, 0, true, engine))
      return false;
  }
  // Render draws while the target is bound, so the scene lands in it rather than on the screen.
  // End runs even when the clear or Render fails.
  if (!engine->BeginFrame() || !target.Begin())
    return false;
  const bool rendered = engine->ClearWithDepth(kRendererClearColor, 1.0f) && Render();
  if (!target.End() || !rendered)
    return false;
  engine->ResetRenderStates();
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  if (factory.IsNull())
    return false;
  // 32 bits per pixel, which the loop below reads as 4 bytes per pixel.
  common::CInterfacePtr<ISurface> surface(factory->CreateSurface(width, height, 32), common::AdoptRef);
  if (surface.IsNull() || surface->GetWidth() != width || surface->GetHeight() != height ||
      !target.GetTexture()->ReadBack(surface.Get()))
    return false;
  // Each pixel adds one count for each of its first three bytes. counts is only added to, never
  // cleared, so a 2 by 1 picture adds 6 in all.
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = surface->GetPixelAddress(0, y);
    if (row == nullptr)
      return false;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        ++counts[row[x * 4 + c]];
  }
  return true;
}

bool CSceneRenderer::CaptureHistogram(std::array<int32_t, 256>& counts) {
  if (m_scene == nullptr)
    return false;
  // Repeats the last build's arguments. With no remembered instance list, the scene's own
  // instances are used, along with the remembered queue, textures and manager.
  return RenderHistogram(counts, m_lastInstances ? *m_lastInstances : m_scene->GetInstances(), m_lastQueue,
                         m_lastTextures, m_lastManager);
}

}  // namespace sealengine
