// A 3D scene: one world shown by one 3D layer.  It holds the instance table,
// the camera, projection and viewport, the light and render settings, the
// collision maps and, while its draw mode is positive and it is not
// suspended, a renderer that builds and draws its views.  It also keeps the
// frame timing that advances the instances.
//
// Everything here runs on the main thread.  Instance loads and view builds
// run as tasks on the application's worker queue; the busy test keeps a
// suspend or resume from dropping the renderer while such tasks fill it.
//
// Frame steps (BuildModel, BuildView, Draw) report their failures through
// the 3D error queue inside a deferral scope, so that everything a step
// raised on the main thread is shown together at its end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "base/types.h"
#include "base/workerqueue.h"
#include "interfaces/igraphengine.h"
#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/dofsettings.h"
#include "scene3d/render/renderoptions.h"
#include "scene3d/render/shadowsettings.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/scene/detectmap.h"
#include "scene3d/scene/sceneinstance.h"

class ITimer;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

class CGameTextureCache;
class CResourceManager;
class CScene;

// What builds and draws a scene's views.  The scene owns one while its draw
// mode is positive and it is not suspended; CreateRenderer makes it through
// the renderer factory.  Until a drawing renderer is installed the factory
// makes one that builds and draws nothing.
class CRenderer {
public:
  virtual ~CRenderer() = default;

  // Whether the instance views build on the worker queue; set before Init.
  virtual void SetThreadedViewBuilding(bool on) = 0;
  // Prepares the renderer for the scene; false when it cannot draw.
  virtual bool Init(CScene& scene, IGraphEngine* engine) = 0;
  // Builds the frame's views of the instances, `elapsed` milliseconds after
  // the last model step.
  virtual bool BuildViews(CInstanceList& instances, int32_t elapsed, thread::CWorkerQueue* queue,
                          CGameTextureCache* textures, CResourceManager* manager) = 0;
  // Draws the built views into the bound target.
  virtual bool Render() = 0;
  // Drops every device object (the graph engine is going away).
  virtual void ReleaseDeviceObjects() = 0;
  // The busy parts: instance views loading, view work queued and not done,
  // views that do not match the instances.
  virtual bool AreViewsLoading() const = 0;
  virtual bool IsWorkPending() const = 0;
  virtual bool ViewsMatchInstances(const CInstanceList& instances) const = 0;
  // Draws one frame off screen at the viewport's size and adds each pixel's
  // three colour bytes into counts[value]; false when it cannot.
  virtual bool CaptureHistogram(std::array<int32_t, 256>& counts) {
    (void)counts;
    return false;
  }
  // Set once a saved scene state has been read and its views built.
  virtual void SetAfterLoadMark() {}
};

using RendererFactory = std::function<std::unique_ptr<CRenderer>()>;
// Installs the factory every later CreateRenderer uses; an empty one
// restores the renderer that draws nothing.  Main thread.
void SetRendererFactory(RendererFactory factory);

struct SRenderSettings {
  int32_t mode = 0;
  float value1 = 1.0f;
  float value2 = 10.0f;
  std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
  float value3 = 1.0f;
  float value4 = 0.02f;
  float value5 = 0.0f;
  std::array<float, 4> vector{};
};

class CScene {
public:
  static constexpr int32_t kRenderSwitchCount = 7;
  static constexpr int32_t kRenderTableSize = 9;
  static constexpr int32_t kMaxElapsedMilliseconds = 100;

  // The scene starts with every default below; it borrows the timer, the
  // caches and the queue, which outlive it (see Shutdown), and records the
  // calling thread as the main thread of the 3D error queue.
  CScene(ITimer* timer, IGraphEngine* graphEngine, CGameTextureCache* textures, CResourceManager* manager,
         thread::CWorkerQueue* queue);
  // Shutdown, then the members go.
  ~CScene();
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  // ---- frame steps -----------------------------------------------------------
  // The per-frame model step: the elapsed time since the last step (1 ms
  // for the first step, for a repeated timer value and after a resume; more
  // than 100 as an unsigned difference gives 100), then every instance
  // advanced by it.  Reports "モデルのビルドに失敗しました" on failure.
  bool BuildModel();
  // With a renderer and not suspended: the renderer builds the views
  // ("ビューのビルドに失敗しました" on failure); else true.
  bool BuildView();
  // With a renderer, drawing on and not suspended: the renderer draws.  A
  // failure reports "ビューの描画に失敗しました", switches drawing off for
  // good and answers false; else true.
  bool Draw();

  // ---- draw mode and renderer -----------------------------------------------
  // Unless suspended: a positive mode makes the renderer (its failure
  // ignored), zero or less drops it.  The mode is stored in every case.
  bool SetDrawMode(int32_t mode);
  int32_t GetDrawMode() const { return m_drawMode; }
  // True when one exists; else makes one, hands it the threaded flag and
  // initialises it; false when that fails (the renderer is kept).
  bool CreateRenderer();
  CRenderer* GetRenderer() const { return m_renderer.get(); }
  bool IsDrawingOn() const { return m_drawingOn; }
  // The graph engine is going: the renderer drops its device objects and
  // the scene forgets the engine.
  void DetachGraphEngine();
  IGraphEngine* GetGraphEngine() const { return m_graphEngine.Get(); }
  bool IsThreadedViewBuilding() const { return m_threadedViewBuilding; }
  void SetThreadedViewBuilding(bool on) { m_threadedViewBuilding = on; }

  // ---- suspend and resume ------------------------------------------------------
  // Busy: an instance loads, or (with a renderer) its views load, its work
  // is pending or its views do not match the instances.
  bool IsBusy() const;
  // Drops the renderer; false with "スレッドローディング中はサスペンドできません"
  // while busy; true when already suspended.
  bool Suspend();
  // Makes the renderer again when the draw mode is positive; false while
  // busy ("スレッドローディング中はレジュームできません") or when it cannot
  // be made ("レジュームでのDirect3Dオブジェクト作成に失敗しました", still
  // suspended).  The next model step then counts 1 ms.
  bool Resume();
  bool IsSuspended() const { return m_suspended; }

  // ---- instances ---------------------------------------------------------------
  // False for a number that names no instance.
  bool LoadInstance(int32_t number, const std::string& name);
  // Every pair whose number names an instance, queued together; true.
  bool LoadInstances(const std::vector<std::pair<int32_t, std::string>>& loads);
  bool LoadMotion(int32_t number, const std::string& motion);
  bool LoadNextMotion(int32_t number, const std::string& motion);
  bool ExistsMotion(int32_t number, const std::string& motion) const;
  // The instance of that number (the scene keeps owning it), or null.
  CInstance* GetInstance(int32_t number) const { return m_instances.GetInstancePointer(number); }
  CInstanceList& GetInstances() { return m_instances; }
  const CInstanceList& GetInstances() const { return m_instances; }
  CDetectMapManager& GetDetectMaps() { return m_detectMaps; }

  // ---- screen and world ----------------------------------------------------------
  // The ray of a pixel inside the viewport's size (the viewport's position
  // is not used): its points at depth 0 and 1.  False outside.
  bool ScreenToRay(int32_t x, int32_t y, math3d::S3D& nearPoint, math3d::S3D& farPoint) const;
  // The pixel's ray against the instance's model; false outside the
  // viewport, for a bad number or without a hit.
  bool PickInstance(int32_t number, int32_t x, int32_t y, math3d::S3D& hit) const;
  // The pixel a world point shows at; false outside the view (the right
  // and bottom edges are outside).
  bool WorldToScreen(const math3d::S3D& point, int32_t& x, int32_t& y) const;

  // ---- scene state record (scenestate.cpp) -------------------------------------
  // Version 0, the persistent fields, the threaded-view-building and the
  // suspended bytes.
  bool Save(fileimage::CFileImageMaker& writer) const;
  // Reads a saved state over this scene and rebuilds it: the instances load
  // their data at once, the renderer is made when the draw mode asks for it
  // and the views are built once on the main thread.  False for another
  // version, a short or inconsistent record, or a failed load or build;
  // fields read before the failure keep their new values.
  bool Load(fileimage::CFileImageAnalyser& reader);
  // The persistent fields: the instance table, the camera and every
  // setting below that is saved.
  void WriteFields(fileimage::CFileImageMaker& writer) const;
  bool ReadFields(fileimage::CFileImageAnalyser& reader);

  // Lets go of the application's shared objects before the application
  // deletes them: the queue is waited idle, the instances and collision
  // maps are emptied, the renderer and the graph engine go, and the scene
  // forgets the timer, the caches and the queue.  A scene that something
  // else still holds then stays harmless; its later frame steps do
  // nothing.  Called again by the destructor.
  void Shutdown();

  // Frame timing.
  uint32_t GetLastTime() const { return m_lastTime; }
  int32_t GetElapsed() const { return m_elapsed; }
  int32_t rate = 1;

  // ---- settings the script library and the renderer read and write ------------
  SCameraPose camera;
  CDofSettings postEffect;
  CShadowSettings shadow;
  SRenderSettings render;
  common::CRect viewport{0, 0, 1280, 720};
  SProjection projection;
  CRenderOptions renderOptions;
  int32_t renderOptionA = 0;
  // Positions 0, 2 and 6 switch the instance views' debug display of
  // normals, bounding spheres and bones; not saved.
  std::array<int32_t, kRenderSwitchCount> renderSwitches{};
  int32_t renderOptionB = 0;
  int32_t renderOptionC = 1;
  std::shared_ptr<SLightParam> lightParams = std::make_shared<SLightParam>();
  std::vector<uint32_t> renderTable = std::vector<uint32_t>(kRenderTableSize, 0);

private:
  thread::CWorkerQueue* m_queue;
  CInstanceList m_instances;
  CDetectMapManager m_detectMaps;
  common::CInterfacePtr<IGraphEngine> m_graphEngine;
  std::unique_ptr<CRenderer> m_renderer;
  bool m_drawingOn = true;
  CResourceManager* m_manager;
  CGameTextureCache* m_textures;
  ITimer* m_timer;
  uint32_t m_lastTime = 0;
  int32_t m_elapsed = 0;
  int32_t m_drawMode = 0;
  bool m_threadedViewBuilding = true;
  bool m_suspended = false;
};

// The elapsed milliseconds of a model step from the last and the current
// timer value: 1 when there was none (0) or the value repeats, else the
// difference, capped at 100 as an unsigned number (a timer that runs back
// gives 100).
int32_t ModelStepMilliseconds(uint32_t lastTime, uint32_t now);

}  // namespace sealengine
