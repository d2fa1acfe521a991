// How the "SealEngine" functions find what they work on: the scene of a
// scene number S, the instance of an instance number I, the resource
// manager, and the loaded parts of an instance they may read now.
//
// The 3D application answers through ISealEngineScenes, which it installs
// with SetSealEngineScenes when it is made and removes when it goes.  With
// none installed every lookup finds nothing, so every function answers its
// failure value.
//
// Threads: everything here runs on the main thread, inside the machine's
// call of the library.  A found scene or instance is used through a plain
// pointer for the rest of that call: only the main thread deletes scenes and
// instances.
#pragma once

#include <cstdint>
#include <memory>

namespace sealengine {

class CDetectMapManager;
class CGameTextureCache;
class CInstance;
class CInstanceList;
class CMotionSlot;
class CParticleEffect;
class CPolyData;
class CResourceManager;
class CScene;
class CSkeleton;
struct SLightParam;

// What the library asks of the 3D application.
class ISealEngineScenes {
public:
  // The number of positions of the plug-in table, empty ones included.
  virtual int32_t GetSceneSlotCount() = 0;
  // The scene of position `slot` (0 <= slot < GetSceneSlotCount()), the
  // position's pointer read under its shared lock; null for a position
  // without plug-in.
  virtual CScene* FindScene(int32_t slot) = 0;
  // The scene's instance table (null when it has none).
  virtual CInstanceList* GetInstanceList(CScene& scene) = 0;
  // Null until the first scene made it.
  virtual CResourceManager* GetResourceManager() = 0;

  // What the instance lifecycle functions use of a real scene.  The
  // defaults answer as a directory whose scenes have none of it.
  // The scene's collision maps (null: its instances keep none).
  virtual CDetectMapManager* GetDetectMaps(CScene& /*scene*/) { return nullptr; }
  // The texture cache the scenes share; null until the first scene made it.
  virtual CGameTextureCache* GetTextureCache() { return nullptr; }
  // Stores the rate by which the scene's instances advance.
  virtual void SetSceneRate(CScene& /*scene*/, int32_t /*rate*/) {}
  // Switches the draw mode of the scene at `slot`; the application also
  // registers with the graph engine and binds or unbinds its plug-ins.  The
  // default only stores the mode on the scene.
  virtual bool SwitchDrawMode(int32_t slot, CScene& scene, int32_t mode);

protected:
  ~ISealEngineScenes() = default;
};

// Installs the application's answers (null: no application); returns the
// previous ones.
ISealEngineScenes* SetSealEngineScenes(ISealEngineScenes* scenes);
ISealEngineScenes* GetSealEngineScenes();

// Installs answers for a scope and puts the previous ones back after it.
class CSealEngineScenesScope {
public:
  explicit CSealEngineScenesScope(ISealEngineScenes* scenes) : m_previous(SetSealEngineScenes(scenes)) {}
  ~CSealEngineScenesScope() { SetSealEngineScenes(m_previous); }
  CSealEngineScenesScope(const CSealEngineScenesScope&) = delete;
  CSealEngineScenesScope& operator=(const CSealEngineScenesScope&) = delete;

private:
  ISealEngineScenes* m_previous;
};

// ---------------------------------------------------------------------------
// The lookups every function taking S, or S and I, goes through.

// The number of scene positions; 0 without application.
int32_t GetSealSceneCount();
// Null ("no scene") for S below 0, not below the number of positions, or a
// position without plug-in.
CScene* FindSealScene(int32_t scene);
// Null ("no instance") when the scene is missing, or for I below 0, not
// below the instance table's size, or an empty position.
CInstance* FindSealInstance(int32_t scene, int32_t instance);
// Null without application or before the first scene.
CResourceManager* GetSealResourceManager();

// ---------------------------------------------------------------------------
// Readiness of an instance's loaded parts.  A part is read only while its
// loading flag is clear (the worker hands it over by clearing the flag as
// its last write); while the flag is set, or when nothing is loaded, these
// answer null and a function answers as for an instance without that part.

// The model; its skeleton comes with it.
const CPolyData* ReadyModel(const CInstance& instance);
// The skeleton of a ready model (null without one).
CSkeleton* ReadySkeleton(CInstance& instance);
// The current motion, or the next one.
const CMotionSlot* ReadyMotion(const CInstance& instance);
const CMotionSlot* ReadyNextMotion(const CInstance& instance);
// The light block of a light instance.
SLightParam* ReadyLight(CInstance& instance);
// The particle effect, with a reference held for the caller.
std::shared_ptr<CParticleEffect> ReadyParticleEffect(const CInstance& instance);

}  // namespace sealengine
