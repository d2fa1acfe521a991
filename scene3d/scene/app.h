// The 3D application: the 3D engine's one component object.  It owns what
// every scene shares (the resource manager, the game-texture cache and one
// worker queue) and the table of draw plug-ins, each carrying one scene.
//
// Callers:
//   - 3D layer parts create, bind, unbind and release plug-ins through the
//     I3DLayerScene interface (the system hands the application to the
//     parts engine at the component start-up);
//   - the "SealEngine" script library reaches scenes and instances by plug-in
//     and instance number: sealengine::GetApp(), then LockPluginsShared with
//     GetPluginCount / GetPluginSlot, or FindScene for one look;
//   - the model engine calls Update (BuildModels) once per "MarmotModelEngine"
//     Update;
//   - the graph engine calls Detach when the main view releases it.
//
// A plug-in number is an index into the table; a released plug-in leaves an
// empty slot that the next creation reuses.  Operations given a negative
// number, one past the table or an empty slot answer false, -1 or null and
// change nothing (ReleasePlugin answers true for an empty slot).
//
// Main thread only, except that the table itself is read under a shared
// lock and changed under an exclusive one.  The application's own
// operations take that lock only for a moment: never call them while
// holding LockPluginsShared.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/workerqueue.h"
#include "interfaces/i3dlayerscene.h"
#include "interfaces/idrawd3dpluginmanager.h"
#include "interfaces/igraphengine.h"
#include "interfaces/igraphplugin.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imarmotmodelengine.h"
#include "scene3d/scene/plugin.h"

namespace sealengine {

class CGameTextureCache;
class CResourceManager;

class CApp final : public IGraphPlugin, public IMarmotModel, public I3DLayerScene {
public:
  // The data kinds ExistsDataFile knows.
  enum EDataKind : int32_t {
    kDataPolygonModel = 1,
    kDataMotionModel = 2,
    kDataBillboard = 3,
    kDataLight = 4,
    kDataParticleEffect = 8,
    kDataUnmergedPolygonModel = 10,
    kDataUnmergedMotionModel = 11,
  };

  // Empty: no graph engine, no resources, no worker, no plug-ins.  The
  // supplier is borrowed.
  explicit CApp(IComponentSupplier* supplier);
  // Shutdown, then the manager and the worker queue go.
  ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // Not counted: the component start-up owns the application.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  // ---- IGraphPlugin: the registration only releases the 3D device objects
  // when the main view releases the graph engine; the frame steps draw
  // nothing (the scenes draw inside the sprite engine).
  bool Prepare() override { return true; }
  bool Draw() override { return true; }
  // Every scene's renderer drops its device objects and the scene forgets
  // the engine; the application unregisters and forgets it too.  A later
  // plug-in creation asks the main system for the engine again.
  void Detach() override;
  bool IsActive() override { return false; }

  // ---- IMarmotModel
  bool Update() override { return BuildModels(); }

  // ---- plug-ins (I3DLayerScene) ------------------------------------------------
  // Brings up, once each and in this order, the graph engine, the resources,
  // the worker, the model-engine registration and the draw-plug-in manager,
  // then makes a plug-in in the first empty slot (else appended).  -1 on any
  // failure, without a message and without undoing the earlier steps.
  int32_t CreatePlugin() override;
  // Unbinds the stored parts number, binds the new one and stores it (the
  // manager's answers are ignored).
  bool BindPlugin(int32_t number, int32_t partsNumber) override;
  // Unbinds the stored number, which stays stored.
  bool UnbindPlugin(int32_t number) override;
  // Unbinds the stored number, takes the plug-in out of its parts and
  // empties the slot.
  bool ReleasePlugin(int32_t number) override;
  // The plug-in's scene state record, through the "SealEngine" save hooks
  // (sealenginestate.h), which find the scene of the number in this, the
  // one application.
  bool SaveSceneState(int32_t number, fileimage::CFileImageMaker& writer) override;
  bool LoadSceneState(int32_t number, fileimage::CFileImageAnalyser& reader) override;
  // The table's size and its trim, each under the table's lock.
  int32_t GetPluginSlotCount() override;
  void TrimEmptyPluginSlots(int32_t keep) override;

  // A positive mode registers the application with the graph engine (on
  // failure: "描画モードの切り替えに失敗しました", nothing changes), sets the
  // scene's mode and, when the old mode was 0 or less, binds every plug-in.
  // Zero or less sets the mode and unbinds every plug-in.  True for a valid
  // number.
  bool SetDrawMode(int32_t number, int32_t mode);
  // Every plug-in to its stored number (also -1) / from it; nothing
  // without a manager.  True.
  bool BindAllPlugins();
  bool UnbindAllPlugins();
  // False without a graph engine or when its device cannot be made; a
  // second registration is refused by the engine, harmlessly.
  bool RegisterWithGraphEngine();

  // The per-frame model update: each scene's model step in table order,
  // stopping at the first failure (false, no purge); then the unused
  // polygon data, motions, surfaces and constant mesh lists are purged.
  bool BuildModels();

  // Whether the data folder or the archive holds the file of a name for a
  // data kind: the model (".pol"), the billboard image (".png"), the light
  // file (the name itself) or the particle effect (".txtex"), plain or
  // packed.  Other kinds, or no resources, answer false.
  bool ExistsDataFile(const std::string& name, int32_t kind) const;
  // The motion names of a model (empty without resources).
  std::vector<std::string> ListMotionNames(const std::string& model) const;
  // The instance of a plug-in's scene (the scene keeps owning it), or null.
  CInstance* GetInstance(int32_t pluginNumber, int32_t instanceNumber) const;

  // ---- the plug-in table for lookups -----------------------------------------
  // Holds the table still while the caller looks.
  std::shared_lock<std::shared_mutex> LockPluginsShared() const { return std::shared_lock(m_pluginLock); }
  // With the lock held: the table's size and a slot (null for a bad number
  // or an empty slot).
  int32_t GetPluginCount() const { return static_cast<int32_t>(m_plugins.size()); }
  CPlugin* GetPluginSlot(int32_t number) const;
  // Takes the lock for the look itself: the plug-in with a reference, or
  // empty.
  common::CInterfacePtr<CPlugin> GetPlugin(int32_t number) const;
  // The scene of a plug-in, or null (the lock is taken for the look).
  CScene* FindScene(int32_t number) const;

  // ---- shared objects ---------------------------------------------------------
  CResourceManager* GetResourceManager() const { return m_resources.get(); }
  CGameTextureCache* GetTextureCache() const { return m_textures.get(); }
  thread::CWorkerQueue& GetWorkerQueue() { return m_queue; }
  IGraphEngine* GetGraphEngine() const { return m_graphEngine.Get(); }
  IMarmotModelEngine* GetModelEngine() const { return m_modelEngine; }

  // The first step of destruction: the worker stops (its queued tasks never
  // run), every plug-in leaves its parts and the table, the model engine
  // forgets the application, the caches and the resource manager go, and
  // the application leaves the graph engine.  A plug-in that a parts still
  // holds keeps an empty scene that does nothing.
  void Shutdown();

private:
  bool InitResources();
  // Copies of the occupied slots, in table order.
  std::vector<common::CInterfacePtr<CPlugin>> PluginsInOrder() const;

  IComponentSupplier* m_supplier;
  common::CInterfacePtr<IGraphEngine> m_graphEngine;
  std::unique_ptr<CResourceManager> m_resources;
  std::unique_ptr<CGameTextureCache> m_textures;
  thread::CWorkerQueue m_queue;
  bool m_workerStarted = false;
  IMarmotModelEngine* m_modelEngine = nullptr;
  mutable std::shared_mutex m_pluginLock;
  std::vector<common::CInterfacePtr<CPlugin>> m_plugins;
  common::CInterfacePtr<IDrawD3DPluginManager> m_pluginManager;
  bool m_shutDown = false;
};

// CApp::ExistsDataFile over the given resources: whether they hold the
// file of a name for a data kind, plain or packed.
bool ExistsDataFileOfKind(const CResourceManager& resources, const std::string& name, int32_t kind);

// The application of the running engine (borrowed), or null.
CApp* GetApp();

// Deletes the previous application and makes a new one over the supplier;
// true.
bool CreateComponent(IComponentSupplier* supplier);
// Shuts the application down and deletes it.
void DestroyComponent();
bool ComponentExists();

}  // namespace sealengine
