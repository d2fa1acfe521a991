// The objects of a 3D scene: CInstance, one per thing in the world, and the
// numbered table that holds them, CInstanceList.
//
// An instance has a kind, a data name that says what to load for the kind,
// a placement (position, rotation, scale), colours and draw switches, two
// motion slots with their play states, sixteen link slots, a skeleton and
// debug lines.  Its loaded data is one of: a polygon model (kinds 1, 2, 10,
// 11), billboard frames (3), light parameters (4) or a particle effect (8).
//
// Threads.  Everything here runs on the main thread except the load task
// bodies (instancejob.cpp), which run on the scene's worker queue when
// threaded loading is on.  Each loaded part (model, motion, next motion,
// light, particle effect) has an atomic loading flag: the main thread sets
// it before it queues the part's task, the task writes only its own part and
// clears the flag with an atomic exchange as its last write, and the main
// thread reads the part only while the flag is clear.  A load that fails
// reports it, leaves its part empty and clears the flag all the same: the
// instance shows nothing of it and the scene is not kept busy.  The play-state frames that a load
// brings (the model's motion-list entry, the effect's frame range) are
// handed over the same way and applied on the main thread.  The position is
// the one field both threads read at any time: it has its own lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "base/thread.h"
#include "base/workerqueue.h"
#include "scene3d/common/camera.h"
#include "scene3d/model/skeleton.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/detectmap.h"
#include "scene3d/scene/detectpolygon.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

class CGameTextureCache;
class CInstanceList;
class CParticleEffect;
class CResourceManager;

// Play values of one motion slot.  Mode 0 stopped, 1 play once, 2 loop.
struct SMotionPlayState {
  int32_t mode = 0;
  float frame = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
  float loopStart = 0.0f;
  float loopEnd = 0.0f;
};

// Moves a playing state on by `frames` frames: loop wrap (mode 2), clamp to
// the range, and a play-once state stops at its end.  A stopped state stays.
void AdvanceMotionPlayState(SMotionPlayState& state, float frames);

// Geometry a script hands over to make a model from: three positions a
// triangle and one colour a position (see
// CResourceManager::CreatePolyDataFromTriangles).
struct SScriptGeometry {
  std::vector<math3d::S3D> positions;
  std::vector<math3d::SColorF> colours;
  bool withCollision = false;
};

class CInstance final : public IDetectMapSource {
public:
  enum EKind : int32_t {
    kEmpty = 0,
    kPolygonModel = 1,
    kMotionModel = 2,
    kBillboard = 3,
    kLight = 4,
    kParticleEffect = 8,
    kLineList = 9,
    kUnmergedPolygonModel = 10,
    kUnmergedMotionModel = 11,
  };
  // The loaded parts, each with its loading flag and pending task.
  enum EPart : int { kModelPart, kMotionPart, kNextMotionPart, kLightPart, kParticlePart, kPartCount };

  static constexpr int kLinkCount = 16;
  static constexpr int kDebugCircleSegments = 20;
  static constexpr float kDebugCircleStep = 0.31415927f;
  static constexpr uint32_t kSelectedColliderColor = 0x0040FFFF;
  static constexpr uint32_t kSecondSelectedColliderColor = 0x00FFFF40;
  static constexpr uint32_t kColliderColor = 0x00FF40FF;

  // owner and queue must outlive the instance; maps may be null (no
  // collision maps are kept then).
  CInstance(CInstanceList* owner, bool threadLoading, CDetectMapManager* maps, thread::CWorkerQueue* queue);
  // Waits out every pending load, then frees everything (Reset).
  ~CInstance() override;
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  static bool IsModelKind(int32_t kind) {
    return kind == kPolygonModel || kind == kMotionModel || kind == kUnmergedPolygonModel ||
           kind == kUnmergedMotionModel;
  }

  // ---- clearing ------------------------------------------------------------------
  // Clears the particle effect, the light parameters, the billboard frame
  // count, both motions and play states, the model, the skeleton and the
  // data name, each after waiting out its load.
  void Reset();
  // Cancels (or waits for) the model task; a model with collision objects
  // loses its collision map and a grid rebuild is queued.  The model base
  // matrix becomes identity.
  void ReleaseModel();
  // Wait out the slot's load, drop the slot and clear its name; the play
  // state stays.
  void ClearMotion();
  void ClearNextMotion();
  // Waits out the next motion's load, zeroes its play state and drops the
  // slot (the name stays).
  void ClearNextMotionState();
  // Waits out the particle load, releases the effect and the play-mode
  // request.
  void ClearParticleEffect();
  // Exchanges play states and slots (not names); the model's load and both
  // motions' loads are finished first, and the motions' frames applied.
  void SwapMotions();
  // A new kind: everything is cleared and the instance is shown.  Nothing
  // happens when the kind is the same.
  void SetKind(int32_t kind);

  // ---- loading (instancejob.cpp) ---------------------------------------------------
  // An unchanged name (same bytes): true and nothing else.  Otherwise the
  // name is stored and the kind's load starts: threaded, the task is queued
  // and the answer is true; otherwise the load runs now and answers.  Kinds
  // without a load answer false.
  bool Load(const std::string& name, CGameTextureCache& textures, CResourceManager& manager);
  // As Load, but a changed name resets the instance first.
  bool LoadIfChanged(const std::string& name, CGameTextureCache& textures, CResourceManager& manager);
  // For batch loads: resets the instance and stores the name, then answers
  // the kind's load task (one reference, for the caller to queue) with its
  // flag set, or null (unchanged name, threaded loading off, no data name,
  // or a kind whose work is done at once).
  IWorkerThread* PrepareLoad(const std::string& name, CGameTextureCache& textures, CResourceManager& manager);
  bool LoadMotion(const std::string& motion, CResourceManager& manager);
  bool LoadNextMotion(const std::string& motion, CResourceManager& manager);
  // The model made from script geometry, at once (no task, no skeleton).
  bool CreatePolyData(const SScriptGeometry& geometry, CGameTextureCache& textures, CResourceManager& manager);
  // Whether data name\motion.mot exists (plain or packed).
  bool ExistsMotion(const std::string& motion, const CResourceManager& manager) const;
  // The billboard frames: data name\stem.png, then stem[1].png, stem[2].png
  // ... while they exist.  False (the count kept) when the first is missing.
  bool CountBillboardFrames(const CResourceManager& manager);

  // The load bodies; they run on the worker or at once.
  bool DoLoadModel(CGameTextureCache& textures, CResourceManager& manager);
  bool DoLoadMotion(CResourceManager& manager);
  bool DoLoadNextMotion(CResourceManager& manager);
  bool LoadLightParam(CResourceManager& manager);
  bool LoadParticleEffect(CResourceManager& manager);

  // Loading flags.  IsLoading: any of the five.
  bool IsPartLoading(EPart part) const { return m_loading[part].load(); }
  bool IsLoading() const;

  // ---- frame advance ---------------------------------------------------------------
  // One frame of `elapsedMilliseconds` (already scaled by the scene rate
  // when the instance follows it): bone adjustments reset, motions advanced,
  // pose updated when `pose` is set.
  void Update(float elapsedMilliseconds, bool pose = true);
  void AdvanceMotions(float milliseconds);
  void UpdatePose(float milliseconds);
  // Applies the frames that finished loads brought (motion-list entries, a
  // particle effect's range and its play-mode request).
  void ApplyArrivedFrames();

  // ---- placement --------------------------------------------------------------------
  // Stores a changed position and moves the collision map with it.
  void SetPosition(float x, float y, float z);
  math3d::S3D GetPosition() const override { return m_position.Get(); }
  bool SetBillboardCorner(int32_t corner, const math3d::S3D& point);
  // The instance in link slot 0 (itself included), or null.
  CInstance* GetLinkedInstance() const;

  // ---- model queries (no model while it loads) ----------------------------------
  const CPolyData* GetModel() const;
  math3d::S3D BoneToWorld(const math3d::S3D& point, int32_t bone) const;
  math3d::SMatrix GetBoneWorldMatrix(int32_t bone) const;
  bool GetBoneRotation(int32_t bone, math3d::S3D& degrees) const;
  int32_t GetBoneCount() const;
  int32_t GetMaterialCount() const;
  bool GetMaterialName(int32_t index, std::string& name) const;
  int32_t GetTextureCount() const;
  std::string GetModelInfoText() const;
  std::string GetMaterialInfoText() const;
  bool GetHeightAt(const math3d::S3D& point, float& height) const;
  bool PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& matrix,
                   math3d::S3D& hit) const;

  // ---- other parts -------------------------------------------------------------------
  // Kind 4 only: the light parameters (defaults made when there are none)
  // as a "LITP" record into the file the script names, confined as every
  // such write is (base/file.h).
  bool SaveLightParamFile(const std::string& path);
  // Null while loading.
  const SLightParam* GetLightParam() const;
  SLightParam* GetLightParam();
  // The light parameters, made with the defaults when there are none; null
  // while they load.
  SLightParam* MakeLightParam();
  std::shared_ptr<CParticleEffect> GetParticleEffect() const;
  const CMotionSlot* GetMotionSlot() const;
  const CMotionSlot* GetNextMotionSlot() const;

  // ---- debug lines --------------------------------------------------------------------
  void AddDebugLine(const math3d::S3D& start, uint32_t startColor, const math3d::S3D& end, uint32_t endColor);
  // Three circles (one in each coordinate plane), 20 segments each.
  void AddDebugCircles(const math3d::S3D& centre, uint32_t color, float radius);
  // The bone colliders of `source` (this instance or another) as circles
  // and lines; with `clear` the old lines go first.
  void BuildBoneDebugLines(const CInstance& source, int32_t selected, int32_t secondSelected, bool clear = true);

  // ---- collision maps -------------------------------------------------------------
  ETriangles GetCollisionTriangles(std::vector<SCollisionTriangle>& triangles) const override;

  // ---- saved state (scenestate.cpp) ---------------------------------------------------
  // The instance record: kind, data name, placement, colours, flags, motion
  // play states and names, links, light parameters, debug lines.
  void Write(fileimage::CFileImageMaker& writer) const;
  // Reads an instance record over this instance, then loads its data name
  // and named motions at once (threaded loading is off meanwhile); the
  // saved modes and frames are kept and the frame ranges come from the
  // model.  False for a short or inconsistent record (nothing changed) or
  // a failed load.
  bool Read(fileimage::CFileImageAnalyser& reader, CGameTextureCache& textures, CResourceManager& manager);

  // ---- fields of the main thread ---------------------------------------------------
  int32_t GetKind() const { return m_kind; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetMotionName() const { return m_motionName; }
  const std::string& GetNextMotionName() const { return m_nextMotionName; }
  // The play states, with any arrived frames applied first.
  SMotionPlayState& MotionState();
  SMotionPlayState& NextMotionState();
  const math3d::SMatrix& GetModelBaseMatrix() const { return m_baseMatrix; }
  int32_t GetBillboardFrameCount() const { return m_billboardFrames; }
  float GetBoundsMargin() const { return m_boundsMargin; }
  void SetBoundsMargin(float margin) { m_boundsMargin = margin; }
  bool IsThreadLoading() const { return m_threadLoading; }
  void SetThreadLoading(bool on) { m_threadLoading = on; }
  // The skeleton: main thread, while the model does not load.
  CSkeleton& GetSkeleton() { return m_skeleton; }
  const CSkeleton& GetSkeleton() const { return m_skeleton; }
  // A play mode of 1 or 2 asked for while the particle effect loads.
  int32_t GetParticlePlayRequest() const { return m_particlePlayRequest; }
  void SetParticlePlayRequest(int32_t mode) { m_particlePlayRequest = mode; }
  CInstanceList* GetOwner() const { return m_owner; }

  CEulerRotation rotation;
  math3d::S3D scale{1.0f, 1.0f, 1.0f};
  std::vector<math3d::S3D> billboardCorners;
  std::vector<std::array<float, 2>> billboardTexCoords;
  std::array<float, 4> multiplyColor{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> addColor{0.0f, 0.0f, 0.0f, 1.0f};
  float alpha = 1.0f;
  float materialFactor = 0.0f;
  bool shown = true;
  bool drawFlagA = false;
  bool drawFlagB = false;
  std::vector<int32_t> drawSwitches{1, 1, 0};
  bool followsSceneRate = true;
  float reservedValue = 0.0f;
  bool blend = false;
  float blendFactor = 0.0f;
  std::vector<int32_t> links;
  float framesPerSecond = 30.0f;
  std::vector<SDetectLine> debugLines;
  bool scriptFlag = false;

private:
  // Queues the part's task, or runs the body at once.
  bool StartPart(EPart part, CGameTextureCache* textures, CResourceManager& manager);
  bool StartModelLoad(CGameTextureCache& textures, CResourceManager& manager);
  bool StartLightParamLoad(CResourceManager& manager);
  bool StartParticleEffectLoad(CResourceManager& manager);
  // A new task for the part, with its flag set and kept as pending.
  IWorkerThread* MakePartTask(EPart part, CGameTextureCache* textures, CResourceManager& manager);
  bool RunPart(EPart part, CGameTextureCache* textures, CResourceManager& manager);
  bool StartMotionLoad(bool next, const std::string& motion, CResourceManager& manager);
  bool DoLoadMotionSlot(bool next, CResourceManager& manager);
  // Removes the part's pending task or waits for the running one, then
  // clears its flag.
  void WaitOutPart(EPart part);
  // The flag's clear as a task's last write.
  void FinishPart(EPart part) { m_loading[part].exchange(false); }
  // A body's end after a reported failure: the part emptied, then its flag
  // cleared.
  void EndFailedPart(EPart part);
  // Lets the part's queued or running task finish (a task still queued runs
  // here, at once), then clears what is left of its flag.
  void FinishPendingPart(EPart part);
  void InitMotionFrames(bool next);
  void InitParticleFrames();
  bool RebuildCollisionMap();

  int32_t m_kind = kEmpty;
  std::string m_name;
  math3d::SMatrix m_baseMatrix;
  mutable thread::CCriticalObject<math3d::S3D> m_position;
  CSkeleton m_skeleton;
  std::string m_motionName;
  SMotionPlayState m_motionState;
  std::unique_ptr<CMotionSlot> m_motionSlot;
  std::string m_nextMotionName;
  SMotionPlayState m_nextMotionState;
  std::unique_ptr<CMotionSlot> m_nextMotionSlot;
  common::CInterfacePtr<CPolyData> m_model;
  CDetectMapManager* m_maps;
  int32_t m_billboardFrames = 0;
  std::unique_ptr<SLightParam> m_light;
  std::shared_ptr<CParticleEffect> m_particle;
  int32_t m_particlePlayRequest = 0;
  float m_boundsMargin = 0.1f;
  bool m_threadLoading;
  CInstanceList* m_owner;
  thread::CWorkerQueue* m_queue;

  std::array<std::atomic<bool>, kPartCount> m_loading{};
  std::array<common::CInterfacePtr<IWorkerThread>, kPartCount> m_tasks;
  // Written by a body before its flag clears; read on the main thread.
  std::array<bool, kPartCount> m_framesArrived{};
  // Held by a model load from its map build to its flag clear, and by a
  // position change while it tests the flag and rebuilds the map, so that a
  // map built while a move happens is built again.
  thread::CCriticalSection m_mapBuildLock;
};

// The scene's instance table.  The index is the instance number; an empty
// pointer is a free slot, reused by the next instance.
class CInstanceList {
public:
  explicit CInstanceList(thread::CWorkerQueue* queue) : m_queue(queue) {}
  ~CInstanceList();
  CInstanceList(const CInstanceList&) = delete;
  CInstanceList& operator=(const CInstanceList&) = delete;

  // A new kind-0 instance in the first free slot (else appended); its number.
  int32_t CreateInstance(CDetectMapManager* maps);
  // Empty for a negative number, one past the end or a free slot.
  std::shared_ptr<CInstance> GetInstance(int32_t number) const;
  CInstance* GetInstancePointer(int32_t number) const;
  // Empties the slot; false when it held nothing.
  bool FreeInstance(int32_t number);
  void Clear();
  int32_t GetSlotCount() const { return static_cast<int32_t>(m_instances.size()); }

  // Advances every instance by the elapsed time (times the rate for those
  // that follow it).  Always true.
  bool UpdateAll(float elapsedMilliseconds, float rate, bool pose = true);
  void SetThreadLoading(bool on);
  bool IsThreadLoading() const { return m_threadLoading; }
  bool IsLoading() const;
  thread::CWorkerQueue* GetWorkerQueue() const { return m_queue; }

  // ---- saved state (scenestate.cpp) ----------------------------------------------
  // The slot count, each slot (1 and an instance record, or 0) and the
  // threaded-loading byte.
  void Write(fileimage::CFileImageMaker& writer) const;
  // The table takes the saved slot count; a slot saved as present gets an
  // instance (made with `maps` when free) and reads its record, any other
  // slot is freed.  False at the first failure.
  bool Read(fileimage::CFileImageAnalyser& reader, CDetectMapManager* maps, CGameTextureCache& textures,
            CResourceManager& manager);

private:
  std::vector<std::shared_ptr<CInstance>> m_instances;
  thread::CWorkerQueue* m_queue;
  bool m_threadLoading = true;
};

}  // namespace sealengine
