// What the scene renderer asks of the scene's instance view list: the views
// of the instances, kept in step with the instance table, built each frame
// and handing their drawables and shadow casters to the renderer.  The view
// list implements it; a renderer without one draws no instances.
//
// Main thread, except that a view list may build its views on the worker
// queue while its threaded flag is set; the renderer only reads results
// through these operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/math3d.h"
#include "scene3d/common/camera.h"

class IGraphEngine;

namespace thread {
class CWorkerQueue;
}

namespace sealengine {

class CDrawList;
class CGameTextureCache;
class CInstanceList;
class CResourceManager;
class CSphereVolume;
class CSurfaceTextureCache;

// The per-instance debug switches the views read (the scene's render
// switches).
using ViewSwitches = std::array<int32_t, 7>;

// Creating and updating the views from the instance table.
struct SViewSync {
  CInstanceList* instances = nullptr;
  ViewSwitches switches{};
  thread::CWorkerQueue* queue = nullptr;
  CGameTextureCache* textures = nullptr;
  CResourceManager* manager = nullptr;
  CSurfaceTextureCache* surfaces = nullptr;
  IGraphEngine* engine = nullptr;
};

// The frame's camera as the views build against it.
struct SViewFrame {
  CInstanceList* instances = nullptr;
  ViewSwitches switches{};
  math3d::S3D cameraPosition;
  math3d::S3D cameraUp{0.0f, 1.0f, 0.0f};
  math3d::S3D cameraRight{1.0f, 0.0f, 0.0f};
  math3d::SMatrix view;
  math3d::SMatrix projection;
  int32_t elapsed = 0;
  IGraphEngine* engine = nullptr;
};

class IRenderViews {
public:
  virtual ~IRenderViews() = default;

  // Makes views for new instances, drops those of gone ones, reloads the
  // changed ones.
  virtual bool Sync(const SViewSync& sync) = 0;
  // The particle views' cameras from the scene camera.  A view whose effect
  // places the camera (a camera emitter at the frame) writes its placement
  // into `camera`; the frame is then drawn from it.  Views later in the list
  // override earlier ones.
  virtual bool BuildParticleCameras(SCameraOrientation& camera) = 0;
  // The particle views' early step, before the main build.
  virtual bool UpdateParticles(const SViewFrame& frame) = 0;
  // Every view's world matrices, depths, skinning and bounds for the frame.
  virtual bool Update(const SViewFrame& frame) = 0;
  // The frame's shadow casters' bounding spheres, appended.
  virtual void CollectShadowBounds(std::vector<CSphereVolume>& casters) = 0;
  // The frame's drawables, appended as single or pending draws.
  virtual void CollectDrawInstances(CDrawList& drawList) = 0;
  // Views are building on the worker queue.
  virtual bool IsLoading() const = 0;
  // Work for the views is queued and not done.
  virtual bool IsWorkPending() const = 0;
  // Every instance has its view, built from what the instance holds now.
  virtual bool IsInSync(const CInstanceList& instances) const = 0;
  // Whether views build on the worker queue.
  virtual void SetThreadedBuilding(bool on) = 0;
  // The scene was just read from a saved state.
  virtual void MarkLoaded() {}
  // Drops every device object the views hold.
  virtual void ReleaseDeviceObjects() {}
};

using RenderViewsFactory = std::function<std::unique_ptr<IRenderViews>()>;

}  // namespace sealengine
