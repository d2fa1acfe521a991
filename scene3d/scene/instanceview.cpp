// Instance views.
#include "scene3d/scene/instanceview.h"

#include <utility>

#include "base/format/format.h"
#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/model/linelist.h"
#include "scene3d/model/motionobject.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/scene/billboard.h"
#include "scene3d/scene/polygonobject.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {
namespace {

// The job slots of a view's loads.
constexpr int kViewJobPoly = 0;
constexpr int kViewJobMotion = 1;
constexpr int kViewJobBillboard = 2;
constexpr int kViewJobEffect = 3;

// A function-local static gives one factory for the process, shared by all views and built on
// first use. A view copies it at each effect build, so installing a factory later takes effect at
// the next rebuild.
EffectViewFactory& InstalledEffectViewFactory() {
  static EffectViewFactory factory;
  return factory;
}

bool IsPolyViewKind(int32_t kind) { return kind == CInstance::kPolygonModel || kind == CInstance::kUnmergedPolygonModel; }
bool IsMotionViewKind(int32_t kind) { return kind == CInstance::kMotionModel || kind == CInstance::kUnmergedMotionModel; }

// A draw switch of the instance as on or off; a missing entry is on.
bool InstanceViewSwitchOn(const CInstance& instance, size_t index) {
  // For example, switches {1, 0} read index 0 as on, index 1 as off, and index 2 (missing) as on.
  return index >= instance.drawSwitches.size() || instance.drawSwitches[index] != 0;
}

// World = base x scale x rotation x translation (row vectors).
math3d::SMatrix InstanceViewWorld(const CInstance& instance) {
  math3d::SMatrix scaling;
  math3d::SetScaling(scaling, instance.scale);
  math3d::SMatrix translation;
  math3d::SetTranslation(translation, instance.GetPosition());
  math3d::SMatrix baseScaled;
  math3d::MultiplyMatrix(baseScaled, instance.GetModelBaseMatrix(), scaling);
  math3d::SMatrix rotated;
  math3d::MultiplyMatrix(rotated, baseScaled, instance.rotation.matrix);
  math3d::SMatrix world;
  math3d::MultiplyMatrix(world, rotated, translation);
  return world;
}

// The instance's model, held for a build (empty while it loads).
common::CInterfacePtr<CPolyData> InstanceViewModel(const CInstance& instance) {
  return common::CInterfacePtr<CPolyData>(const_cast<CPolyData*>(instance.GetModel()));
}

void SetInstanceViewOwner(SMeshOwner& owner, const CInstance& instance) {
  // Index 2 of the switches turns the edge on, and here a missing entry reads as off, unlike
  // InstanceViewSwitchOn.
  owner.receivesShadow = instance.drawFlagA;
  owner.castsShadow = instance.drawFlagB;
  owner.edge = instance.drawSwitches.size() > 2 && instance.drawSwitches[2] != 0;
}

}  // namespace

// Replaces the shared factory. Views already built keep the copy they took until their next effect
// build.
void SetEffectViewFactory(EffectViewFactory factory) { InstalledEffectViewFactory() = std::move(factory); }

// ===========================================================================
// CInstanceView: life
// ===========================================================================

CInstanceView::CInstanceView(thread::CWorkerQueue* queue, CGameTextureCache* textures, bool threaded)
    : m_queue(queue), m_threaded(threaded), m_textures(textures) {}

// Release cancels or waits for every job before the members go, since each queued step captures
// this.
CInstanceView::~CInstanceView() { Release(); }

// Empty, light and line-list kinds are accepted even though Build makes nothing for them; Build
// then succeeds with nothing to load.
bool CInstanceView::IsViewKind(int32_t kind) {
  switch (kind) {
  case CInstance::kEmpty:
  case CInstance::kPolygonModel:
  case CInstance::kMotionModel:
  case CInstance::kBillboard:
  case CInstance::kLight:
  case CInstance::kParticleEffect:
  case CInstance::kLineList:
  case CInstance::kUnmergedPolygonModel:
  case CInstance::kUnmergedMotionModel:
    return true;
  default:
    return false;
  }
}

void CInstanceView::PurgeTextures() {
  if (m_textures != nullptr)
    m_textures->PurgeUnused();
}

// Cancel is tried only when the flag, the job and the queue are all present. The job reference is
// released and the flag cleared in every case, so the slot is idle afterwards.
void CInstanceView::WaitOutLoad(int slot, std::atomic<bool>& loading) {
  common::CInterfacePtr<IWorkerThread>& job = m_jobs[static_cast<size_t>(slot)];
  if (loading.load() && job.IsNotNull() && m_queue != nullptr) {
    // A pending job is taken off the queue (a stopped queue would never run
    // it while the view still exists), a running one is waited for.
    m_queue->Cancel(job.Get());
  }
  job.Release();
  loading.store(false);
}

// The job is stored in its slot before it is pushed, so WaitOutLoad can find it as soon as a
// worker could run it. Callers check m_queue before calling this.
void CInstanceView::QueueStep(int slot, std::function<void()> step) {
  IWorkerThread* job = thread::MakeWorkerThread(std::move(step));
  m_jobs[static_cast<size_t>(slot)] = common::CInterfacePtr<IWorkerThread>(job);
  m_queue->Push(job);
}

// The lock is needed because a worker reads the pending data in the load step while the main
// thread sets and clears it.
void CInstanceView::SetPendingPolyData(common::CInterfacePtr<CPolyData> data) {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  m_pendingPolyData = std::move(data);
}

common::CInterfacePtr<CPolyData> CInstanceView::GetPendingPolyData() const {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  return m_pendingPolyData;
}

// Each load is waited out before its object is dropped, so no worker writes a member that is being
// reset. Textures are purged only when an object was actually dropped. m_reportedKind survives, so
// an unknown kind stays reported.
void CInstanceView::Release() {
  m_lineList.reset();

  if (m_particleLoading.load())
    WaitOutLoad(kViewJobEffect, m_particleLoading);
  if (m_effectView) {
    m_effectView.reset();
    PurgeTextures();
  }
  m_effectViewName.clear();
  m_effectViewGeneration = 0;
  m_particleEffect.reset();
  m_particleInstance.reset();

  if (m_billboardLoading.load())
    WaitOutLoad(kViewJobBillboard, m_billboardLoading);
  if (m_billboard) {
    m_billboard.reset();
    PurgeTextures();
  }
  m_billboardName.clear();
  m_billboardFrameCount.store(0);

  m_shadowSphere.reset();

  if (m_motionLoading.load())
    WaitOutLoad(kViewJobMotion, m_motionLoading);
  if (m_motionObject) {
    m_motionObject.reset();
    PurgeTextures();
  }

  if (m_polyLoading.load())
    WaitOutLoad(kViewJobPoly, m_polyLoading);
  if (m_polyObject) {
    m_polyObject.reset();
    PurgeTextures();
  }
  m_polyObjectData.Release();
  SetPendingPolyData({});
  for (common::CInterfacePtr<IWorkerThread>& job : m_jobs)
    job.Release();
  m_kind = 0;
  m_shown = false;
}

// ===========================================================================
// CInstanceView: build
// ===========================================================================

bool CInstanceView::Build(const std::shared_ptr<CInstance>& instance, const SViewBuildContext& context) {
  // A change of kind first drops everything the old kind built or was loading.
  const int32_t kind = instance->GetKind();
  if (kind != m_kind)
    Release();
  m_shown = instance->shown;
  // The first Build with an unknown kind answers false, and repeats of it answer true. A known
  // kind in between clears m_reportedKind, so the unknown kind fails once again after that.
  if (!IsViewKind(kind)) {
    // Reported once: the same kind again builds nothing without a failure.
    if (m_reportedKind == kind)
      return true;
    m_reportedKind = kind;
    return false;
  }
  m_reportedKind = 0;
  bool built = true;
  if (IsPolyViewKind(kind))
    built = BuildPolyObject(*instance, context);
  else if (IsMotionViewKind(kind))
    built = BuildMotionObject(*instance, context);
  else if (kind == CInstance::kBillboard)
    built = BuildBillboard(*instance, context);
  else if (kind == CInstance::kParticleEffect)
    built = BuildEffectView(instance, context);
  if (!built) {
    // A load that failed keeps its flag set and the kind: like a failed
    // worker load it is not tried again (nor reported) every frame.
    if (IsLoading())
      m_kind = kind;
    return false;
  }
  m_kind = kind;
  return true;
}

// The work spreads over frames. While the flag is set nothing happens. Once the worker clears the
// flag with the pending data still set, the device objects are made here and the pending data
// cleared. After that the model pointer is compared, and a change starts a new load. Pending data
// thus also marks a device step still to do.
bool CInstanceView::BuildPolyObject(CInstance& instance, const SViewBuildContext& context) {
  if (m_polyLoading.load())
    return true;
  if (GetPendingPolyData().IsNotNull()) {
    // The load finished: the device side, here on the main thread.
    if (!m_polyObject || !m_polyObject->CreateDeviceObjects(context.engine))
      return false;
    SetPendingPolyData({});
  }
  const common::CInterfacePtr<CPolyData> data = InstanceViewModel(instance);
  if (data.IsNull()) {
    if (m_polyObject) {
      m_polyObject.reset();
      m_polyObjectData.Release();
      PurgeTextures();
    }
    return true;
  }
  // The built object is current when its data is the same CPolyData pointer; contents are not
  // compared.
  if (m_polyObject && m_polyObjectData.Get() == data.Get())
    return true;
  if (m_polyObject) {
    m_polyObject.reset();
    m_polyObjectData.Release();
    PurgeTextures();
  }
  // The pending data and the flag are set before the step is queued, so the worker always finds
  // the data it must build.
  SetPendingPolyData(data);
  m_polyLoading.store(true);
  CResourceManager* manager = context.manager;
  CSurfaceTextureCache* surfaces = context.surfaces;
  if (m_threaded && m_queue != nullptr) {
    QueueStep(kViewJobPoly, [this, manager, surfaces] { LoadPolyObject(manager, surfaces); });
    return true;
  }
  // Without queuing, the load and the device step run back to back in this call.
  if (!LoadPolyObject(manager, surfaces) || !m_polyObject->CreateDeviceObjects(context.engine))
    return false;
  SetPendingPolyData({});
  return true;
}

// The flag is cleared only on success, by exchange after the object and its data are stored, so
// the main thread sees the object once it sees the flag down. On failure the flag stays set, and
// Build then keeps the kind without trying again.
bool CInstanceView::LoadPolyObject(CResourceManager* manager, CSurfaceTextureCache* surfaces) {
  if (m_polyObject)
    return false;
  const common::CInterfacePtr<CPolyData> data = GetPendingPolyData();
  if (data.IsNull())
    return false;
  auto object = std::make_unique<CPolyObject>();
  if (manager == nullptr || surfaces == nullptr || !object->Build(data.Get(), *manager, *surfaces))
    return ReportError(
        common::FormatString(SJIS("ポリゴンオブジェクト【 %s 】\nの作成に失敗しました"), data->GetKey().c_str()));
  m_polyObject = std::move(object);
  m_polyObjectData = data;
  m_polyLoading.exchange(false);
  return true;
}

// Works like BuildPolyObject, except that the bone and normal display switches are part of what
// the object is compared on. Toggling either one rebuilds the object.
bool CInstanceView::BuildMotionObject(CInstance& instance, const SViewBuildContext& context) {
  if (m_motionLoading.load())
    return true;
  if (GetPendingPolyData().IsNotNull()) {
    if (!m_motionObject || !m_motionObject->CreateDeviceObjects(context.engine))
      return false;
    SetPendingPolyData({});
  }
  const common::CInterfacePtr<CPolyData> data = InstanceViewModel(instance);
  if (data.IsNull()) {
    if (m_motionObject) {
      m_motionObject.reset();
      PurgeTextures();
    }
    return true;
  }
  const bool bones = context.switches[kViewSwitchBones] != 0;
  const bool normals = context.switches[kViewSwitchNormals] != 0;
  if (m_motionObject && m_motionObject->GetPolyData() == data.Get() && m_motionObject->IsBoneDisplay() == bones &&
      m_motionObject->IsNormalDisplay() == normals)
    return true;
  if (m_motionObject) {
    m_motionObject.reset();
    PurgeTextures();
  }
  SetPendingPolyData(data);
  // The switches are copied into atomics because the worker's load step reads them in place of the
  // context.
  m_boneDisplay.store(bones);
  m_normalDisplay.store(normals);
  m_motionLoading.store(true);
  CResourceManager* manager = context.manager;
  CSurfaceTextureCache* surfaces = context.surfaces;
  if (m_threaded && m_queue != nullptr) {
    QueueStep(kViewJobMotion, [this, manager, surfaces] { LoadMotionObject(manager, surfaces); });
    return true;
  }
  if (!LoadMotionObject(manager, surfaces) || !m_motionObject->CreateDeviceObjects(context.engine))
    return false;
  SetPendingPolyData({});
  return true;
}

bool CInstanceView::LoadMotionObject(CResourceManager* manager, CSurfaceTextureCache* surfaces) {
  if (m_motionObject)
    return false;
  const common::CInterfacePtr<CPolyData> data = GetPendingPolyData();
  if (data.IsNull())
    return false;
  auto object = std::make_unique<CMotionObject>();
  if (manager == nullptr || surfaces == nullptr ||
      !object->Build(data.Get(), m_boneDisplay.load(), m_normalDisplay.load(), *manager, *surfaces))
    return ReportError(common::FormatString(SJIS("モーションオブジェクト【 %s 】\nの読み込みに失敗しました"),
                                            data->GetKey().c_str()));
  m_motionObject = std::move(object);
  m_motionLoading.exchange(false);
  return true;
}

// The vertex buffer is made only if the textures were made. m_billboardName doubles as the mark
// that a device step is still to do.
bool CInstanceView::FinishBillboard(IGraphEngine* engine) {
  const bool made = m_billboard->CreateTextures(engine) && m_billboard->CreateVertexBuffer(engine);
  if (made)
    m_billboard->SetBuilt(true);
  // Cleared either way: a billboard whose device side failed is not tried
  // again every frame.
  m_billboardName.clear();
  return made;
}

bool CInstanceView::BuildBillboard(CInstance& instance, const SViewBuildContext& context) {
  if (m_billboardLoading.load())
    return true;
  // A non-empty name with a billboard present means the worker's load finished and the device step
  // is still to do.
  if (!m_billboardName.empty() && m_billboard && !FinishBillboard(context.engine))
    return false;
  // The billboard is current when both the name and the frame count match, so newly counted frame
  // files rebuild it.
  if (m_billboard && m_billboard->GetName() == instance.GetName() &&
      m_billboard->GetFrameCount() == instance.GetBillboardFrameCount())
    return true;
  if (m_billboard) {
    m_billboard.reset();
    PurgeTextures();
  }
  // The name and count are copied into members for the load step. The main thread leaves them
  // alone while the flag is set, because this method returns early then.
  m_billboardName = instance.GetName();
  m_billboardFrameCount.store(instance.GetBillboardFrameCount());
  m_billboardLoading.store(true);
  if (m_threaded && m_queue != nullptr) {
    QueueStep(kViewJobBillboard, [this] { LoadBillboard(); });
    return true;
  }
  return LoadBillboard() && FinishBillboard(context.engine);
}

bool CInstanceView::LoadBillboard() {
  if (m_billboard)
    return false;
  auto billboard = std::make_unique<CBillboard>();
  billboard->Reset();
  if (m_textures == nullptr || !billboard->LoadFrames(m_billboardName, m_billboardFrameCount.load(), *m_textures))
    return ReportError(
        common::FormatString(SJIS("ビルボード【 %s 】\nの読み込みに失敗しました"), m_billboardName.c_str()));
  m_billboard = std::move(billboard);
  m_billboardLoading.exchange(false);
  return true;
}

// Once FinishBuild succeeds, the effect and instance references are dropped. A non-null
// m_particleEffect therefore marks a built view whose finish is still to do.
bool CInstanceView::FinishEffectView(IGraphEngine* engine) {
  if (!m_effectView || !m_effectView->FinishBuild(engine))
    return false;
  m_particleEffect.reset();
  m_particleInstance.reset();
  PurgeTextures();
  return true;
}

// The view is current when both the instance name and the effect's generation match. When the
// effect is gone, the view is dropped.
bool CInstanceView::BuildEffectView(const std::shared_ptr<CInstance>& instance, const SViewBuildContext& context) {
  if (m_particleLoading.load())
    return true;
  if (m_particleEffect && !FinishEffectView(context.engine))
    return false;
  const std::shared_ptr<CParticleEffect> effect = instance->GetParticleEffect();
  if (!effect) {
    if (m_effectView) {
      m_effectView.reset();
      PurgeTextures();
    }
    return true;
  }
  // A regenerated effect under the same name still differs by generation and is rebuilt.
  if (m_effectView && m_effectViewName == instance->GetName() && m_effectViewGeneration == effect->GetGeneration())
    return true;
  if (m_effectView) {
    m_effectView.reset();
    PurgeTextures();
  }
  // Without an effect view to make, kind 8 shows nothing.
  m_effectFactory = InstalledEffectViewFactory();
  if (!m_effectFactory)
    return true;
  m_particleEffect = effect;
  m_particleInstance = instance;
  m_particleLoading.store(true);
  CResourceManager* manager = context.manager;
  CSurfaceTextureCache* surfaces = context.surfaces;
  if (m_threaded && m_queue != nullptr) {
    QueueStep(kViewJobEffect, [this, manager, surfaces] { LoadEffectView(manager, surfaces); });
    return true;
  }
  return LoadEffectView(manager, surfaces) && FinishEffectView(context.engine);
}

// The recorded name and generation come from the objects the view was built from, not from the
// instance as it is now.
bool CInstanceView::LoadEffectView(CResourceManager* manager, CSurfaceTextureCache* surfaces) {
  if (m_effectView || !m_particleEffect || !m_particleInstance)
    return false;
  std::unique_ptr<IEffectInstanceView> view = m_effectFactory ? m_effectFactory() : nullptr;
  if (!view || !view->Build(m_particleEffect, m_particleInstance, m_textures, manager, surfaces))
    return ReportError(common::FormatString(SJIS("パーティクルエフェクト【 %s 】\nの読み込みに失敗しました"),
                                            m_particleEffect->GetName().c_str()));
  m_effectViewName = m_particleInstance->GetName();
  m_effectViewGeneration = m_particleEffect->GetGeneration();
  m_effectView = std::move(view);
  m_particleLoading.exchange(false);
  return true;
}

// ===========================================================================
// CInstanceView: the finished objects
// ===========================================================================

CPolyObject* CInstanceView::GetPolyObject() const { return m_polyLoading.load() ? nullptr : m_polyObject.get(); }
// Each getter answers null while its load flag is set, so the main thread never touches an object
// a worker may still be storing.
CMotionObject* CInstanceView::GetMotionObject() const {
  return m_motionLoading.load() ? nullptr : m_motionObject.get();
}
CBillboard* CInstanceView::GetBillboard() const { return m_billboardLoading.load() ? nullptr : m_billboard.get(); }
IEffectInstanceView* CInstanceView::GetEffectView() const {
  return m_particleLoading.load() ? nullptr : m_effectView.get();
}

// On top of not loading, a finished object needs IsBuilt, which its device step provides.
CPolyObject* CInstanceView::FinishedPolyObject() const {
  CPolyObject* object = GetPolyObject();
  return object != nullptr && object->IsBuilt() ? object : nullptr;
}

CMotionObject* CInstanceView::FinishedMotionObject() const {
  CMotionObject* object = GetMotionObject();
  return object != nullptr && object->IsBuilt() ? object : nullptr;
}

IEffectInstanceView* CInstanceView::FinishedEffectView() const {
  IEffectInstanceView* view = GetEffectView();
  // An effect view counts as finished only after FinishEffectView has cleared m_particleEffect.
  return view != nullptr && !m_particleEffect ? view : nullptr;
}

bool CInstanceView::IsLoading() const {
  return m_polyLoading.load() || m_motionLoading.load() || m_billboardLoading.load() || m_particleLoading.load();
}

// A pending load or an empty object counts as in sync, since work is already under way. An unknown
// kind is in sync only once it has been reported.
bool CInstanceView::IsInSync(const CInstance& instance, const ViewSwitches& switches) const {
  const int32_t kind = instance.GetKind();
  if (!IsViewKind(kind))
    return m_reportedKind == kind;
  if (m_kind != kind)
    return false;
  if (IsPolyViewKind(kind)) {
    if (m_polyLoading.load() || !m_polyObject)
      return true;
    return m_polyObjectData.Get() == instance.GetModel();
  }
  if (IsMotionViewKind(kind)) {
    if (m_motionLoading.load() || !m_motionObject)
      return true;
    return m_motionObject->GetPolyData() == instance.GetModel() &&
           m_motionObject->IsBoneDisplay() == (switches[kViewSwitchBones] != 0) &&
           m_motionObject->IsNormalDisplay() == (switches[kViewSwitchNormals] != 0);
  }
  if (kind == CInstance::kBillboard) {
    if (m_billboardLoading.load() || !m_billboard)
      return true;
    return m_billboard->GetName() == instance.GetName() &&
           m_billboard->GetFrameCount() == instance.GetBillboardFrameCount();
  }
  if (kind == CInstance::kParticleEffect) {
    if (m_particleLoading.load() || !m_effectView)
      return true;
    const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
    return effect && m_effectViewName == instance.GetName() && m_effectViewGeneration == effect->GetGeneration();
  }
  return true;
}

// ===========================================================================
// CInstanceView: frame update
// ===========================================================================

bool CInstanceView::UpdateShadowSphere(const ViewSwitches& switches, bool loading, const CSphereVolume* bounds,
                                       IGraphEngine* engine) {
  // With the switch off, the marker is dropped. When loading, when there are no bounds, or when
  // the radius is not above zero (NaN included), any existing marker is kept unchanged and the
  // call succeeds.
  if (switches[kViewSwitchBoundingSphere] == 0) {
    m_shadowSphere.reset();
    return true;
  }
  if (loading || bounds == nullptr || !(bounds->radius > 0.0f))
    return true;
  if (!m_shadowSphere)
    m_shadowSphere = std::make_unique<CMotionObjectShadowSphere>();
  // The device sphere is created once and then reused; only the sphere's shape is set each frame.
  if (!m_shadowSphere->sphere.IsReady() && !m_shadowSphere->sphere.Create(engine))
    return false;
  return m_shadowSphere->sphere.SetSphere(*bounds);
}

// A hidden view does no work at all, and a kind without a view does nothing.
bool CInstanceView::Update(CInstance& instance, const SViewFrame& frame, const math3d::SMatrix& viewProjection) {
  if (!m_shown)
    return true;
  const float elapsed = static_cast<float>(frame.elapsed);
  if (IsPolyViewKind(m_kind)) {
    CPolyObject* object = GetPolyObject();
    if (object == nullptr)
      return UpdateShadowSphere(frame.switches, m_polyLoading.load(), nullptr, frame.engine);
    SetInstanceViewOwner(object->GetOwner(), instance);
    object->SetColours(instance.multiplyColor.data(), instance.addColor.data(), instance.alpha,
                       instance.materialFactor);
    object->Update(InstanceViewWorld(instance), viewProjection, elapsed, instance.GetBoundsMargin());
    return UpdateShadowSphere(frame.switches, false, &object->GetBoundingSphere(), frame.engine);
  }
  if (IsMotionViewKind(m_kind)) {
    CMotionObject* object = GetMotionObject();
    if (object == nullptr)
      return UpdateShadowSphere(frame.switches, m_motionLoading.load(), nullptr, frame.engine);
    SetInstanceViewOwner(object->GetOwner(), instance);
    // The instance colours are copied and then combined with the motion's keys. For example,
    // multiply 0.5 × key 0.8 gives 0.4, add 0.1 + key 0.2 gives 0.3, and alpha 1 × key 0.5 gives
    // 0.5.
    float multiply[4];
    float add[4];
    for (size_t c = 0; c < 4; ++c) {
      multiply[c] = instance.multiplyColor[c];
      add[c] = instance.addColor[c];
    }
    float alpha = instance.alpha;
    const CMotionSlot* slot = instance.GetMotionSlot();
    const CMotionData* motion = slot != nullptr ? slot->GetMotion() : nullptr;
    // The frame number is read only when a motion is present; without one, 0 is used and no keys
    // are sampled.
    const float frameNumber = motion != nullptr ? instance.MotionState().frame : 0.0f;
    if (motion != nullptr) {
      float keyMultiply[4];
      float keyAdd[4];
      SampleMulColorKeys(motion->objectDiffuse, frameNumber, keyMultiply);
      SampleAddColorKeys(motion->objectAmbient, frameNumber, keyAdd);
      for (int c = 0; c < 4; ++c) {
        multiply[c] *= keyMultiply[c];
        add[c] += keyAdd[c];
      }
      alpha *= SampleScalarKeys(motion->objectAlpha, frameNumber);
    }
    CMeshList& meshes = object->GetMeshes();
    // The meshes also receive the motion and frame, so keys that belong to single meshes can apply
    // on top of these values.
    meshes.SetMultiplyColours(multiply, motion, frameNumber);
    meshes.SetAddColours(add, motion, frameNumber);
    meshes.SetAlpha(alpha, motion, frameNumber);
    meshes.SetTextureFrames(motion, frameNumber);
    meshes.SetMaterialFactor(instance.materialFactor);
    if (!object->Update(instance.GetSkeleton().GetMatrices(), InstanceViewWorld(instance), viewProjection, elapsed,
                        instance.GetBoundsMargin(), frame.engine))
      return ReportError(SJIS("モーションオブジェクトのビルドに失敗しました"));
    return UpdateShadowSphere(frame.switches, false, &object->GetBoundingSphere(), frame.engine);
  }
  if (m_kind == CInstance::kBillboard) {
    if (CBillboard* billboard = GetBillboard()) {
      // A billboard without its corners draws nothing; that is no failure
      // of the frame.
      billboard->Update(instance, frame.cameraUp, frame.cameraRight, viewProjection);
    }
    return true;
  }
  if (m_kind == CInstance::kParticleEffect) {
    // An effect view that is built but not yet finished gets no update, and only its shadow marker
    // is handled.
    IEffectInstanceView* view = FinishedEffectView();
    if (view == nullptr)
      return UpdateShadowSphere(frame.switches, m_particleLoading.load(), nullptr, frame.engine);
    if (!view->Update(instance, frame))
      return ReportError(SJIS("パーティクルエフェクトビューのビルドに失敗しました"));
    IDrawInstance* draw = view->GetDrawInstance();
    return UpdateShadowSphere(frame.switches, false, draw != nullptr ? &draw->GetBoundingSphere() : nullptr,
                              frame.engine);
  }
  if (m_kind == CInstance::kLineList) {
    // With no lines, the line view is dropped. Switches 0 and 1 read as on when they are missing.
    if (instance.debugLines.empty()) {
      m_lineList.reset();
      return true;
    }
    if (!m_lineList)
      m_lineList = std::make_unique<CLineListView>();
    const math3d::SColorF tint{instance.multiplyColor[0], instance.multiplyColor[1], instance.multiplyColor[2],
                               instance.multiplyColor[3]};
    return m_lineList->SetLines(instance.debugLines, tint, InstanceViewSwitchOn(instance, 0),
                                InstanceViewSwitchOn(instance, 1), frame.engine);
  }
  return true;
}

bool CInstanceView::UpdateParticles(CInstance& instance) {
  // No finished effect view counts as success, so a view still loading does not fail the pass.
  IEffectInstanceView* view = FinishedEffectView();
  return view == nullptr || view->UpdateParticles(instance);
}

bool CInstanceView::BuildParticleCamera(SCameraOrientation& camera) {
  // As with the particles, a view that is not finished skips the camera and succeeds.
  IEffectInstanceView* view = FinishedEffectView();
  return view == nullptr || view->BuildCamera(camera);
}

// ===========================================================================
// CInstanceView: collecting
// ===========================================================================

void CInstanceView::CollectShadowBounds(std::vector<CSphereVolume>& casters) const {
  // Only finished poly, motion and effect objects that report shadow bounds add a sphere;
  // billboards and line lists never do.
  if (!m_shown)
    return;
  IDrawInstance* draw = nullptr;
  if (IsPolyViewKind(m_kind))
    draw = FinishedPolyObject();
  else if (IsMotionViewKind(m_kind))
    draw = FinishedMotionObject();
  else if (m_kind == CInstance::kParticleEffect) {
    if (IEffectInstanceView* view = FinishedEffectView())
      draw = view->GetDrawInstance();
  }
  if (draw != nullptr && draw->HasShadowBounds())
    casters.push_back(draw->GetBoundingSphere());
}

void CInstanceView::AddDrawInstances(CDrawList& drawList) const {
  if (!m_shown)
    return;
  // The marker is appended only after the poly, motion or effect object. The billboard, line-list
  // and loading branches return before it.
  IDrawInstance* marker =
      m_shadowSphere && m_shadowSphere->sphere.IsReady() ? static_cast<IDrawInstance*>(m_shadowSphere.get()) : nullptr;
  if (IsPolyViewKind(m_kind)) {
    if (m_polyLoading.load())
      return;
    if (CPolyObject* object = FinishedPolyObject())
      object->AddTo(drawList);
  } else if (IsMotionViewKind(m_kind)) {
    if (m_motionLoading.load())
      return;
    if (CMotionObject* object = FinishedMotionObject())
      object->AddTo(drawList);
  } else if (m_kind == CInstance::kBillboard) {
    CBillboard* billboard = GetBillboard();
    if (billboard != nullptr && billboard->IsBuilt())
      drawList.singles.push_back(billboard);
    return;
  } else if (m_kind == CInstance::kParticleEffect) {
    if (m_particleLoading.load())
      return;
    if (IEffectInstanceView* view = FinishedEffectView()) {
      if (IDrawInstance* draw = view->GetDrawInstance())
        drawList.singles.push_back(draw);
    }
  } else if (m_kind == CInstance::kLineList) {
    if (m_lineList)
      drawList.singles.push_back(m_lineList.get());
    return;
  } else {
    return;
  }
  if (marker != nullptr)
    drawList.singles.push_back(marker);
}

// ===========================================================================
// CInstanceViewList
// ===========================================================================

CInstanceViewList::~CInstanceViewList() { m_views.clear(); }

// The views are resized to the slot count, and shrinking destroys the views past the end; their
// destructors wait out their jobs. An empty slot drops its view.
bool CInstanceViewList::Sync(const SViewSync& sync) {
  m_instances = sync.instances;
  m_switches = sync.switches;
  if (sync.instances == nullptr) {
    m_views.clear();
    return true;
  }
  CInstanceList& instances = *sync.instances;
  const size_t count = static_cast<size_t>(instances.GetSlotCount());
  m_views.resize(count);
  SViewBuildContext context;
  context.switches = sync.switches;
  context.engine = sync.engine;
  context.manager = sync.manager;
  context.surfaces = sync.surfaces;
  bool all = true;
  for (size_t i = 0; i < count; ++i) {
    const std::shared_ptr<CInstance> instance = instances.GetInstance(static_cast<int32_t>(i));
    if (!instance) {
      m_views[i].reset();
      continue;
    }
    if (!m_views[i])
      m_views[i] = std::make_unique<CInstanceView>(sync.queue, sync.textures, m_threaded);
    if (m_views[i]->Build(instance, context))
      continue;
    // A kind no view knows fails this frame's build, but the instances
    // after it are still built.
    if (!CInstanceView::IsViewKind(instance->GetKind())) {
      all = false;
      continue;
    }
    // A failed build of a known kind stops the pass at once, and later instances wait for the next
    // Sync.
    return false;
  }
  return all;
}

bool CInstanceViewList::Update(const SViewFrame& frame) {
  if (frame.instances == nullptr)
    return true;
  math3d::SMatrix viewProjection;
  // View × projection is computed once per frame and shared by all views. Slot i's view is always
  // updated with instance i.
  math3d::MultiplyMatrix(viewProjection, frame.view, frame.projection);
  for (size_t i = 0; i < m_views.size(); ++i) {
    if (!m_views[i])
      continue;
    const std::shared_ptr<CInstance> instance = frame.instances->GetInstance(static_cast<int32_t>(i));
    if (instance && !m_views[i]->Update(*instance, frame, viewProjection))
      return false;
  }
  return true;
}

bool CInstanceViewList::UpdateParticles(const SViewFrame& frame) {
  // When the frame carries no list, the one stored by the last Sync is used.
  CInstanceList* instances = frame.instances != nullptr ? frame.instances : m_instances;
  for (size_t i = 0; i < m_views.size(); ++i) {
    const CInstanceView* view = m_views[i].get();
    if (view == nullptr || !view->IsShown() || view->GetKind() != CInstance::kParticleEffect ||
        view->GetEffectView() == nullptr)
      continue;
    const std::shared_ptr<CInstance> instance =
        instances != nullptr ? instances->GetInstance(static_cast<int32_t>(i)) : nullptr;
    if (!instance || !m_views[i]->UpdateParticles(*instance))
      return false;
  }
  return true;
}

bool CInstanceViewList::BuildParticleCameras(SCameraOrientation& camera) {
  if (m_instances == nullptr || m_instances->GetSlotCount() < 1)
    return true;
  for (size_t i = 0; i < m_views.size(); ++i) {
    CInstanceView* view = m_views[i].get();
    if (view == nullptr || view->GetKind() != CInstance::kParticleEffect || view->GetEffectView() == nullptr)
      continue;
    // An effect view whose slot holds no instance is reported as a failure, just like a failed
    // camera build.
    if (!m_instances->GetInstance(static_cast<int32_t>(i)) || !view->BuildParticleCamera(camera))
      return ReportError(SJIS("パーティクルエフェクトビューのカメラビルドに失敗しました"));
  }
  return true;
}

void CInstanceViewList::CollectShadowBounds(std::vector<CSphereVolume>& casters) {
  for (const std::unique_ptr<CInstanceView>& view : m_views)
    if (view)
      view->CollectShadowBounds(casters);
}

void CInstanceViewList::CollectDrawInstances(CDrawList& drawList) {
  // The list is cleared first, so it holds only this frame's draw instances.
  drawList.Clear();
  for (const std::unique_ptr<CInstanceView>& view : m_views)
    if (view)
      view->AddDrawInstances(drawList);
}

bool CInstanceViewList::IsLoading() const {
  for (const std::unique_ptr<CInstanceView>& view : m_views)
    if (view && view->IsLoading())
      return true;
  return false;
}

// Views past the slot count must be absent, an empty slot must have no view, and every other view
// must be in sync with its own instance.
bool CInstanceViewList::IsInSync(const CInstanceList& instances, const ViewSwitches& switches) const {
  const size_t count = static_cast<size_t>(instances.GetSlotCount());
  for (size_t i = count; i < m_views.size(); ++i)
    if (m_views[i])
      return false;
  for (size_t i = 0; i < count; ++i) {
    const CInstance* instance = instances.GetInstancePointer(static_cast<int32_t>(i));
    const CInstanceView* view = i < m_views.size() ? m_views[i].get() : nullptr;
    if (instance == nullptr) {
      if (view != nullptr)
        return false;
      continue;
    }
    if (view == nullptr || !view->IsInSync(*instance, switches))
      return false;
  }
  return true;
}

void CInstanceViewList::SetThreadedBuilding(bool on) {
  // Views created later take this flag at construction, and existing views are switched here.
  m_threaded = on;
  for (const std::unique_ptr<CInstanceView>& view : m_views)
    if (view)
      view->SetThreaded(on);
}

}  // namespace sealengine
