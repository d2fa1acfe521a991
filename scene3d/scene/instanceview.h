// Instance views: what turns every scene instance into drawables.
//
// One CInstanceView per occupied slot of the scene's instance table, held in
// a CInstanceViewList that the scene renderer owns and drives once a frame
// (Sync, BuildParticleCameras, UpdateParticles, Update, CollectShadowBounds,
// CollectDrawInstances).  The view looks at its instance's kind and keeps
// the matching draw object:
//
//   kinds 1, 10  a polygon object (its meshes are drawn)
//   kinds 2, 11  a motion object
//   kind 3       a billboard
//   kind 8       a particle-effect view (made through the effect-view
//                factory; without one the kind shows nothing)
//   kind 9       a line list of the instance's debug lines
//   kinds 0, 4   nothing
//
// plus, for kinds 1, 2, 8, 10 and 11, a marker of the bounding sphere while
// the scene's bounding-sphere display (render switch 2) is on.
//
// Threads.  The heavy part of a load (reading the model's mesh list, the
// billboard's pictures, the effect's emitters) runs as a job on the 3D
// worker queue when the view's threaded flag is set, else at once.  Each
// kind has an atomic loading flag: the main thread sets it before the job
// is queued, the job touches only the new object it makes and the pending
// data, and clears the flag as its last write when it succeeded.  The main
// thread never touches an object while its flag is set, and waits the queue
// idle before dropping one whose load may still run.  Device objects
// (textures, vertex and index buffers) are made only on the main thread, on
// the build after the load.  A failed load keeps its flag set: the view
// neither updates nor draws that kind until the instance's kind changes or
// its slot is emptied.
//
// An instance of a kind no view knows fails the build of the frame in which
// it is first seen, once per instance and kind; its view stays empty and
// the walk goes on to the later instances, which are built and drawn.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/workerqueue.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/render/renderviews.h"
#include "scene3d/render/sphere.h"
#include "scene3d/resources/polydata.h"

class IGraphEngine;

namespace sealengine {

class CBillboard;
class CInstance;
class CLineListView;
class CMotionObject;
class CParticleEffect;
class CPolyObject;

// The scene's render switches the views read.
inline constexpr size_t kViewSwitchNormals = 0;
inline constexpr size_t kViewSwitchBoundingSphere = 2;
inline constexpr size_t kViewSwitchBones = 6;

// The marker of an instance's bounding sphere: a translucent sphere drawn
// after everything else.
class CMotionObjectShadowSphere final : public IDrawInstance {
public:
  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override {
    return sphere.Draw(pass, context, engine);
  }
  bool DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) override {
    return sphere.DrawShadowCaster(shadowMap, engine);
  }
  bool IsTranslucent() override { return true; }
  float GetSortDepth() override { return -3.4028235e38f; }
  uint32_t GetSortKey(int) override { return 0; }
  bool HasShadowBounds() override { return false; }
  const CSphereVolume& GetBoundingSphere() override { return EmptySphereVolume(); }

  CSphere sphere;
};

// The particle-effect view of a kind-8 instance as the instance view drives
// it.  Build runs on the worker (or inline); everything else on the main
// thread, and only after Build succeeded.
class IEffectInstanceView {
public:
  virtual ~IEffectInstanceView() = default;

  // Loading worker: the emitters' views of the effect, their pictures
  // through the texture cache and the model data through the manager.  No
  // device objects.
  virtual bool Build(const std::shared_ptr<CParticleEffect>& effect, const std::shared_ptr<CInstance>& instance,
                     CGameTextureCache* textures, CResourceManager* manager, CSurfaceTextureCache* surfaces) = 0;
  // Main thread, once after Build: the device side of every emitter view.
  virtual bool FinishBuild(IGraphEngine* engine) = 0;
  // Advances the particles to the instance's current frame.
  virtual bool UpdateParticles(CInstance& instance) = 0;
  // The camera-dependent data of the emitters; an effect that places the
  // camera at this frame writes its placement into `camera`.
  virtual bool BuildCamera(SCameraOrientation& camera) = 0;
  // The frame's update against the camera.
  virtual bool Update(CInstance& instance, const SViewFrame& frame) = 0;
  // What the frame draws (also its shadow bounds); null for nothing.
  virtual IDrawInstance* GetDrawInstance() = 0;
};

using EffectViewFactory = std::function<std::unique_ptr<IEffectInstanceView>()>;
// Installs the factory every later kind-8 build uses; an empty one makes
// kind 8 build and draw nothing.  Main thread.
void SetEffectViewFactory(EffectViewFactory factory);

// What a view builds with, besides its instance.
struct SViewBuildContext {
  ViewSwitches switches{};
  IGraphEngine* engine = nullptr;
  CResourceManager* manager = nullptr;
  CSurfaceTextureCache* surfaces = nullptr;
};

class CInstanceView {
public:
  // The queue and the texture cache are borrowed and outlive the view.
  CInstanceView(thread::CWorkerQueue* queue, CGameTextureCache* textures, bool threaded);
  // Release.
  ~CInstanceView();
  CInstanceView(const CInstanceView&) = delete;
  CInstanceView& operator=(const CInstanceView&) = delete;

  // The kinds a view builds something (or knowingly nothing) for.
  static bool IsViewKind(int32_t kind);

  // Main thread, once a frame: finishes what a load brought, then requests
  // what the instance holds now.  False on a failure (reported) and for a
  // kind no view knows.
  bool Build(const std::shared_ptr<CInstance>& instance, const SViewBuildContext& context);
  // Main thread, every frame, for a shown view: owner state, colours, world
  // matrix and the per-kind update; the line list of kind 9; the bounding
  // sphere marker.
  bool Update(CInstance& instance, const SViewFrame& frame, const math3d::SMatrix& viewProjection);
  bool UpdateParticles(CInstance& instance);
  bool BuildParticleCamera(SCameraOrientation& camera);
  void CollectShadowBounds(std::vector<CSphereVolume>& casters) const;
  // The draw instances of a shown view, nothing of a kind that loads.
  void AddDrawInstances(CDrawList& drawList) const;
  // Every object and pending datum goes, in a fixed order, each main object
  // after its load is waited out; the texture cache is purged after each.
  void Release();

  // Whether what the view holds was requested from what the instance holds
  // now (a load still running counts as matching).
  bool IsInSync(const CInstance& instance, const ViewSwitches& switches) const;
  bool IsLoading() const;
  void SetThreaded(bool on) { m_threaded = on; }

  // ---- state for tests and tools --------------------------------------------------
  int32_t GetKind() const { return m_kind; }
  bool IsShown() const { return m_shown; }
  bool IsPolyLoading() const { return m_polyLoading.load(); }
  bool IsMotionLoading() const { return m_motionLoading.load(); }
  bool IsBillboardLoading() const { return m_billboardLoading.load(); }
  bool IsParticleLoading() const { return m_particleLoading.load(); }
  // Null while the kind loads.
  CPolyObject* GetPolyObject() const;
  CMotionObject* GetMotionObject() const;
  CBillboard* GetBillboard() const;
  IEffectInstanceView* GetEffectView() const;
  CLineListView* GetLineList() const { return m_lineList.get(); }
  CMotionObjectShadowSphere* GetShadowSphere() const { return m_shadowSphere.get(); }

private:
  bool BuildPolyObject(CInstance& instance, const SViewBuildContext& context);
  bool BuildMotionObject(CInstance& instance, const SViewBuildContext& context);
  bool BuildBillboard(CInstance& instance, const SViewBuildContext& context);
  bool BuildEffectView(const std::shared_ptr<CInstance>& instance, const SViewBuildContext& context);
  // The load steps, on the worker or inline.
  bool LoadPolyObject(CResourceManager* manager, CSurfaceTextureCache* surfaces);
  bool LoadMotionObject(CResourceManager* manager, CSurfaceTextureCache* surfaces);
  bool LoadBillboard();
  bool LoadEffectView(CResourceManager* manager, CSurfaceTextureCache* surfaces);
  bool FinishBillboard(IGraphEngine* engine);
  bool FinishEffectView(IGraphEngine* engine);
  // The finished objects (null while loading or before the device step).
  CPolyObject* FinishedPolyObject() const;
  CMotionObject* FinishedMotionObject() const;
  IEffectInstanceView* FinishedEffectView() const;
  // Queues the step as the kind's job.
  void QueueStep(int slot, std::function<void()> step);
  // The marker of the main object's bounding sphere.
  bool UpdateShadowSphere(const ViewSwitches& switches, bool loading, const CSphereVolume* bounds,
                          IGraphEngine* engine);
  void SetPendingPolyData(common::CInterfacePtr<CPolyData> data);
  common::CInterfacePtr<CPolyData> GetPendingPolyData() const;
  // Takes the kind's job off the queue or waits until it has run, then
  // clears the flag.
  void WaitOutLoad(int slot, std::atomic<bool>& loading);
  void PurgeTextures();

  int32_t m_kind = 0;
  bool m_shown = false;
  std::unique_ptr<CPolyObject> m_polyObject;
  // The model the polygon object was built from.
  common::CInterfacePtr<CPolyData> m_polyObjectData;
  std::atomic<bool> m_polyLoading{false};
  mutable std::mutex m_pendingLock;
  common::CInterfacePtr<CPolyData> m_pendingPolyData;
  std::unique_ptr<CMotionObject> m_motionObject;
  std::atomic<bool> m_motionLoading{false};
  std::atomic<bool> m_boneDisplay{false};
  std::atomic<bool> m_normalDisplay{false};
  std::unique_ptr<CMotionObjectShadowSphere> m_shadowSphere;
  std::unique_ptr<CBillboard> m_billboard;
  std::atomic<bool> m_billboardLoading{false};
  std::string m_billboardName;
  std::atomic<int32_t> m_billboardFrameCount{0};
  std::unique_ptr<IEffectInstanceView> m_effectView;
  // The data name and effect generation the effect view was built from.
  std::string m_effectViewName;
  int32_t m_effectViewGeneration = 0;
  std::atomic<bool> m_particleLoading{false};
  // The factory the queued build uses, taken on the main thread.
  EffectViewFactory m_effectFactory;
  std::shared_ptr<CParticleEffect> m_particleEffect;
  std::shared_ptr<CInstance> m_particleInstance;
  std::unique_ptr<CLineListView> m_lineList;
  thread::CWorkerQueue* m_queue;
  // The last queued job of each kind (polygon, motion, billboard, effect).
  std::array<common::CInterfacePtr<IWorkerThread>, 4> m_jobs;
  bool m_threaded;
  CGameTextureCache* m_textures;
  // The unknown kind last reported for the instance (0: none).
  int32_t m_reportedKind = 0;
};

class CInstanceViewList final : public IRenderViews {
public:
  CInstanceViewList() = default;
  ~CInstanceViewList() override;
  CInstanceViewList(const CInstanceViewList&) = delete;
  CInstanceViewList& operator=(const CInstanceViewList&) = delete;

  // ---- IRenderViews -----------------------------------------------------------------
  bool Sync(const SViewSync& sync) override;
  bool BuildParticleCameras(SCameraOrientation& camera) override;
  bool UpdateParticles(const SViewFrame& frame) override;
  bool Update(const SViewFrame& frame) override;
  void CollectShadowBounds(std::vector<CSphereVolume>& casters) override;
  void CollectDrawInstances(CDrawList& drawList) override;
  bool IsLoading() const override;
  bool IsWorkPending() const override { return IsLoading(); }
  // Against the render switches of the last Sync.
  bool IsInSync(const CInstanceList& instances) const override { return IsInSync(instances, m_switches); }
  void SetThreadedBuilding(bool on) override;
  void ReleaseDeviceObjects() override { m_views.clear(); }

  bool IsInSync(const CInstanceList& instances, const ViewSwitches& switches) const;
  size_t GetViewCount() const { return m_views.size(); }
  // Null for an empty slot or an index past the end.
  CInstanceView* GetView(size_t index) const { return index < m_views.size() ? m_views[index].get() : nullptr; }

private:
  std::vector<std::unique_ptr<CInstanceView>> m_views;
  // The instance table of the last Sync, for the particle steps.
  CInstanceList* m_instances = nullptr;
  ViewSwitches m_switches{};
  bool m_threaded = true;
};

}  // namespace sealengine
