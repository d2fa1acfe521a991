/*
 * Runs the scene's frame steps, the lifetime of its renderer, suspend and resume, the instance
 * loading calls and the conversions between pixels and world points. BuildModel advances the
 * instances by the elapsed milliseconds, BuildView hands that value and the borrowed queue and
 * caches to the renderer's BuildViews, and Draw calls its Render. The renderer is made lazily
 * through one process-wide factory, or is a renderer that does nothing when no factory is set.
 * Suspend and Resume drop and remake it, and both are refused while IsBusy holds. Shutdown clears
 * the borrowed pointers, so later steps do nothing.
 */
#include "scene3d/scene/scene.h"

#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/render/frustum.h"
#include "scene3d/scene/instancejob.h"

namespace sealengine {
namespace {

// Builds and draws nothing: the scene's renderer until a drawing one is
// installed through SetRendererFactory.
class CNullSceneRenderer final : public CRenderer {
public:
  // Every query answers idle and in sync, so while this renderer is installed IsBusy depends only
  // on instance loading, and CreateRenderer succeeds because Init returns true.
  void SetThreadedViewBuilding(bool) override {}
  bool Init(CScene&, IGraphEngine*) override { return true; }
  bool BuildViews(CInstanceList&, int32_t, thread::CWorkerQueue*, CGameTextureCache*, CResourceManager*) override {
    return true;
  }
  bool Render() override { return true; }
  void ReleaseDeviceObjects() override {}
  bool AreViewsLoading() const override { return false; }
  bool IsWorkPending() const override { return false; }
  bool ViewsMatchInstances(const CInstanceList&) const override { return true; }
};

// A function-local static, built on first use and shared by every scene; it stays empty until
// SetRendererFactory fills it.
RendererFactory& SceneRendererFactory() {
  static RendererFactory factory;
  return factory;
}

// An empty factory gives the null renderer; a set factory's result is returned as it is, and
// CreateRenderer treats a null result as failure.
std::unique_ptr<CRenderer> MakeSceneRenderer() {
  if (const RendererFactory& factory = SceneRendererFactory())
    return factory();
  return std::make_unique<CNullSceneRenderer>();
}

}  // namespace

// Renderers that already exist are kept; only later CreateRenderer calls use the new factory.
void SetRendererFactory(RendererFactory factory) { SceneRendererFactory() = std::move(factory); }

// Examples: last 0 gives 1; last 1000 and now 1016 give 16; now 1500 gives 500, capped to 100.
int32_t ModelStepMilliseconds(uint32_t lastTime, uint32_t now) {
  if (lastTime == 0 || lastTime == now)
    return 1;
  // Unsigned subtraction wraps, so a timer passing 2^32 still gives the true step (last
  // 0xFFFFFFF0, now 0x10 gives 32), while a timer running back gives a huge value that is capped.
  const uint32_t difference = now - lastTime;
  return difference > static_cast<uint32_t>(CScene::kMaxElapsedMilliseconds) ? CScene::kMaxElapsedMilliseconds
                                                                              : static_cast<int32_t>(difference);
}

// ===========================================================================
// Life
// ===========================================================================

CScene::CScene(ITimer* timer, IGraphEngine* graphEngine, CGameTextureCache* textures, CResourceManager* manager,
               thread::CWorkerQueue* queue)
    : m_queue(queue),
      m_instances(queue),
      m_graphEngine(graphEngine),
      m_manager(manager),
      m_textures(textures),
      m_timer(timer) {
  SetMainThread();
}

CScene::~CScene() { Shutdown(); }

void CScene::Shutdown() {
  // The renderer goes first, while the engine is still held. The queue is waited idle before the
  // instances are cleared, so no running task touches them.
  m_renderer.reset();
  m_graphEngine.Release();
  if (m_queue)
    m_queue->WaitIdle();
  m_instances.Clear();
  m_detectMaps.Clear();
  // A second wait lets work still running during the clears finish before the queue is forgotten.
  // With a null queue, as on a repeated call from the destructor, both waits are skipped.
  if (m_queue)
    m_queue->WaitIdle();
  m_queue = nullptr;
  m_manager = nullptr;
  m_textures = nullptr;
  m_timer = nullptr;
}

// ===========================================================================
// Frame steps
// ===========================================================================

bool CScene::BuildModel() {
  // Without a timer the step succeeds without advancing anything, and m_elapsed keeps its last
  // value.
  if (!m_timer)
    return true;
  const uint32_t now = static_cast<uint32_t>(m_timer->GetTime());
  m_elapsed = ModelStepMilliseconds(m_lastTime, now);
  m_lastTime = now;
  CErrorDeferral deferral;
  // The scene's public rate is passed along with the elapsed time, both as floats.
  if (!m_instances.UpdateAll(static_cast<float>(m_elapsed), static_cast<float>(rate)))
    return ReportError(SJIS("モデルのビルドに失敗しました"));
  return true;
}

bool CScene::BuildView() {
  CErrorDeferral deferral;
  // With a draw mode of zero or less there is no renderer, so the step succeeds without building.
  if (m_suspended || !m_renderer)
    return true;
  if (!m_renderer->BuildViews(m_instances, m_elapsed, m_queue, m_textures, m_manager))
    return ReportError(SJIS("ビューのビルドに失敗しました"));
  return true;
}

bool CScene::Draw() {
  CErrorDeferral deferral;
  if (m_suspended || !m_drawingOn || !m_renderer)
    return true;
  if (!m_renderer->Render()) {
    // Later Draw calls return true without drawing, and Suspend and Resume leave this flag alone.
    m_drawingOn = false;
    return ReportError(SJIS("ビューの描画に失敗しました"));
  }
  return true;
}

// ===========================================================================
// Draw mode and renderer
// ===========================================================================

bool CScene::SetDrawMode(int32_t mode) {
  // While suspended, only the mode is stored; Resume reads it to decide whether to make the
  // renderer.
  if (!m_suspended) {
    if (mode > 0)
      (void)CreateRenderer();
    else
      m_renderer.reset();
  }
  m_drawMode = mode;
  return true;
}

bool CScene::CreateRenderer() {
  // A renderer whose Init failed stays here, so later calls answer true; Resume resets it on
  // failure for that reason.
  if (m_renderer)
    return true;
  m_renderer = MakeSceneRenderer();
  if (!m_renderer)
    return false;
  // The flag is handed over before Init, as the interface asks.
  m_renderer->SetThreadedViewBuilding(m_threadedViewBuilding);
  return m_renderer->Init(*this, m_graphEngine.Get());
}

void CScene::DetachGraphEngine() {
  // The renderer itself is kept and only drops its device objects, while the engine is still held.
  if (m_renderer)
    m_renderer->ReleaseDeviceObjects();
  m_graphEngine.Release();
}

// ===========================================================================
// Suspend and resume
// ===========================================================================

bool CScene::IsBusy() const {
  if (m_instances.IsLoading())
    return true;
  if (!m_renderer)
    return false;
  // Views out of step with the instances count as busy, as do queued tasks.
  return m_renderer->AreViewsLoading() || m_renderer->IsWorkPending() || !m_renderer->ViewsMatchInstances(m_instances);
}

bool CScene::Suspend() {
  if (m_suspended)
    return true;
  if (IsBusy())
    return ReportError(SJIS("スレッドローディング中はサスペンドできません"));
  m_renderer.reset();
  m_suspended = true;
  return true;
}

bool CScene::Resume() {
  if (!m_suspended)
    return true;
  if (IsBusy())
    return ReportError(SJIS("スレッドローディング中はレジュームできません"));
  if (m_drawMode > 0 && !CreateRenderer()) {
    // A renderer that failed its start draws nothing: the next try makes a
    // new one.
    m_renderer.reset();
    return ReportError(SJIS("レジュームでのDirect3Dオブジェクト作成に失敗しました"));
  }
  // Zero makes the next BuildModel count 1 ms instead of the time spent suspended.
  m_lastTime = 0;
  m_suspended = false;
  return true;
}

// ===========================================================================
// Instances
// ===========================================================================

bool CScene::LoadInstance(int32_t number, const std::string& name) {
  CInstance* instance = m_instances.GetInstancePointer(number);
  // The caches are null after Shutdown, so loads then fail.
  if (!instance || !m_textures || !m_manager)
    return false;
  return instance->LoadIfChanged(name, *m_textures, *m_manager);
}

bool CScene::LoadInstances(const std::vector<std::pair<int32_t, std::string>>& loads) {
  if (!m_textures || !m_manager)
    return false;
  // The batch's outcome is not checked; the answer is true whenever both caches exist.
  LoadInstanceBatch(m_instances, loads, *m_textures, *m_manager);
  return true;
}

bool CScene::LoadMotion(int32_t number, const std::string& motion) {
  CInstance* instance = m_instances.GetInstancePointer(number);
  return instance && m_manager && instance->LoadMotion(motion, *m_manager);
}

bool CScene::LoadNextMotion(int32_t number, const std::string& motion) {
  CInstance* instance = m_instances.GetInstancePointer(number);
  return instance && m_manager && instance->LoadNextMotion(motion, *m_manager);
}

bool CScene::ExistsMotion(int32_t number, const std::string& motion) const {
  const CInstance* instance = m_instances.GetInstancePointer(number);
  return instance && m_manager && instance->ExistsMotion(motion, *m_manager);
}

// ===========================================================================
// Screen and world
// ===========================================================================

bool CScene::ScreenToRay(int32_t x, int32_t y, math3d::S3D& nearPoint, math3d::S3D& farPoint) const {
  const int32_t width = viewport.size.width;
  const int32_t height = viewport.size.height;
  if (x < 0 || y < 0 || x >= width || y >= height)
    return false;
  // Maps the pixel to -1..1 with y flipped: for a width of 1280, x 0 gives -1 and x 640 gives 0; y
  // 0 gives +1, the top.
  const float nx = static_cast<float>(x) * 2.0f / static_cast<float>(width) - 1.0f;
  const float ny = 1.0f - static_cast<float>(y) * 2.0f / static_cast<float>(height);
  // The inverse projection is followed by camera-to-world (the camera rotation, then the
  // translation to its position), so projected depths 0 and 1 become the world points of the ray.
  math3d::SMatrix inverseProjection = projection.matrix;
  math3d::InverseMatrix(inverseProjection);
  math3d::SMatrix translation;
  math3d::SetTranslation(translation, camera.position);
  math3d::SMatrix cameraToWorld;
  math3d::MultiplyMatrix(cameraToWorld, MakeCameraRotation(camera), translation);
  math3d::SMatrix screenToWorld;
  math3d::MultiplyMatrix(screenToWorld, inverseProjection, cameraToWorld);
  math3d::TransformCoord({nx, ny, 0.0f}, screenToWorld, nearPoint);
  math3d::TransformCoord({nx, ny, 1.0f}, screenToWorld, farPoint);
  return true;
}

bool CScene::PickInstance(int32_t number, int32_t x, int32_t y, math3d::S3D& hit) const {
  math3d::S3D nearPoint;
  math3d::S3D farPoint;
  if (!ScreenToRay(x, y, nearPoint, farPoint))
    return false;
  const CInstance* instance = m_instances.GetInstancePointer(number);
  return instance && instance->PickSegment(nearPoint, farPoint, MakeViewMatrix(camera), hit);
}

bool CScene::WorldToScreen(const math3d::S3D& point, int32_t& x, int32_t& y) const {
  CFrustum frustum;
  frustum.SetFromCamera(camera, projection);
  // Rejects points outside the view volume first, including points behind the camera, which the
  // projection alone could place inside the square.
  if (!frustum.Contains(point))
    return false;
  math3d::SMatrix viewProjection;
  math3d::MultiplyMatrix(viewProjection, MakeViewMatrix(camera), projection.matrix);
  math3d::S3D projected;
  math3d::TransformCoord(point, viewProjection, projected);
  // Half-open range, so x or y exactly 1 is outside; the negated form also rejects NaN.
  if (!(projected.x >= -1.0f && projected.x < 1.0f && projected.y >= -1.0f && projected.y < 1.0f))
    return false;
  const int32_t width = viewport.size.width;
  const int32_t height = viewport.size.height;
  const auto clampToSize = [](int32_t value, int32_t size) {
    if (value > size - 1)
      value = size - 1;
    return value < 0 ? 0 : value;
  };
  // For a width of 1280: x -1 gives 0 and 0.999 gives 1279.36, which truncates to 1279; the clamp
  // guards the edges against rounding. The y scale is negated so that +1 maps to row 0.
  x = clampToSize(static_cast<int32_t>((projected.x * 0.5f + 0.5f) * static_cast<float>(width)), width);
  y = clampToSize(static_cast<int32_t>((projected.y * -0.5f + 0.5f) * static_cast<float>(height)), height);
  return true;
}

}  // namespace sealengine
