// The loads of scene instances: starters (main thread), the task objects and
// the bodies that run on the worker queue or at once.
#include "scene3d/scene/instancejob.h"

#include <memory>
#include <utility>

#include "base/sjis.h"
#include "base/workerqueue.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {

namespace {

// The most billboard frames counted (a folder holds fewer in practice).
constexpr int kMaxBillboardFrames = 100000;

// Joins the three pieces into one message and answers whatever ReportError answers, so a load body
// can return its result directly.
bool ReportInstanceLoadError(const std::string& before, const std::string& name, const std::string& after) {
  return ReportError(before + name + after);
}

}  // namespace

// ---- starters ------------------------------------------------------------------

bool CInstance::Load(const std::string& name, CGameTextureCache& textures, CResourceManager& manager) {
  // The name already held counts as loaded and nothing starts. Unlike LoadIfChanged, a new name
  // here does not reset the instance first.
  if (name == m_name)
    return true;
  // Pending tasks read the name: they end (or leave the queue) first.
  for (int part = 0; part < kPartCount; ++part)
    if (m_tasks[part])
      WaitOutPart(static_cast<EPart>(part));
  // The name changes only after every pending part task has ended or left the queue, because those
  // tasks read m_name while they run.
  m_name = name;
  // The kind picks the load. All four model kinds share one part, and a billboard only counts its
  // frames at once, with no task. Any other kind answers false with the new name already stored.
  switch (m_kind) {
    case kPolygonModel:
    case kMotionModel:
    case kUnmergedPolygonModel:
    case kUnmergedMotionModel:
      return StartModelLoad(textures, manager);
    case kBillboard:
      return CountBillboardFrames(manager);
    case kLight:
      return StartLightParamLoad(manager);
    case kParticleEffect:
      return StartParticleEffectLoad(manager);
    default:
      return false;
  }
}

// Differs from Load only in the Reset, which drops what the previous name loaded before the new
// load starts.
bool CInstance::LoadIfChanged(const std::string& name, CGameTextureCache& textures, CResourceManager& manager) {
  if (name == m_name)
    return true;
  Reset();
  return Load(name, textures, manager);
}

// Each lambda captures this and raw pointers, so the instance, the manager and (for the model
// part) a non-null texture cache must outlive the task. The default branch serves kParticlePart
// and any other value.
IWorkerThread* CInstance::MakePartTask(EPart part, CGameTextureCache* textures, CResourceManager& manager) {
  CResourceManager* resources = &manager;
  IWorkerThread* task = nullptr;
  switch (part) {
    case kModelPart:
      task = thread::MakeWorkerThread([this, textures, resources] { DoLoadModel(*textures, *resources); });
      break;
    case kMotionPart:
      task = thread::MakeWorkerThread([this, resources] { DoLoadMotion(*resources); });
      break;
    case kNextMotionPart:
      task = thread::MakeWorkerThread([this, resources] { DoLoadNextMotion(*resources); });
      break;
    case kLightPart:
      task = thread::MakeWorkerThread([this, resources] { LoadLightParam(*resources); });
      break;
    default:
      task = thread::MakeWorkerThread([this, resources] { LoadParticleEffect(*resources); });
      break;
  }
  // The flag is raised before the task is handed back, so the part reads as loading from the
  // moment a caller can queue it.
  m_loading[part].store(true);
  // The task is kept in m_tasks so that WaitOutPart can later take it off the queue or wait for
  // it.
  m_tasks[part].Reset(task);
  return task;
}

// Runs the same body a task would, but on the calling thread. ApplyArrivedFrames follows at once,
// so frames the body marked in m_framesArrived are taken up before the answer returns, instead of
// on a later main-thread pass.
bool CInstance::RunPart(EPart part, CGameTextureCache* textures, CResourceManager& manager) {
  bool loaded = false;
  switch (part) {
    case kModelPart:
      loaded = DoLoadModel(*textures, manager);
      break;
    case kMotionPart:
      loaded = DoLoadMotion(manager);
      break;
    case kNextMotionPart:
      loaded = DoLoadNextMotion(manager);
      break;
    case kLightPart:
      loaded = LoadLightParam(manager);
      break;
    default:
      loaded = LoadParticleEffect(manager);
      break;
  }
  ApplyArrivedFrames();
  return loaded;
}

bool CInstance::StartPart(EPart part, CGameTextureCache* textures, CResourceManager& manager) {
  // A load of the same part still pending is superseded.
  WaitOutPart(part);
  // Queuing needs both thread loading and a queue. On this path true only means queued, not
  // loaded; the synchronous path answers the body's own result.
  if (m_threadLoading && m_queue) {
    m_queue->Push(MakePartTask(part, textures, manager));
    return true;
  }
  // The flag is set here just as MakePartTask sets it on the queued path, so each body's
  // FinishPart meets the same state either way.
  m_loading[part].store(true);
  return RunPart(part, textures, manager);
}

bool CInstance::StartModelLoad(CGameTextureCache& textures, CResourceManager& manager) {
  // An empty name loads nothing and counts as success; the light and particle starters below do
  // the same.
  if (m_name.empty())
    return true;
  return StartPart(kModelPart, &textures, manager);
}

bool CInstance::StartLightParamLoad(CResourceManager& manager) {
  if (m_name.empty())
    return true;
  return StartPart(kLightPart, nullptr, manager);
}

bool CInstance::StartParticleEffectLoad(CResourceManager& manager) {
  if (m_name.empty())
    return true;
  return StartPart(kParticlePart, nullptr, manager);
}

bool CInstance::LoadMotion(const std::string& motion, CResourceManager& manager) {
  return StartMotionLoad(false, motion, manager);
}

bool CInstance::LoadNextMotion(const std::string& motion, CResourceManager& manager) {
  return StartMotionLoad(true, motion, manager);
}

// The chosen slot is cleared before anything else, so every outcome, including a failure, leaves
// no old motion in it. Without a model name the motion name is not stored and the call answers
// what ReportError answers.
bool CInstance::StartMotionLoad(bool next, const std::string& motion, CResourceManager& manager) {
  if (next)
    ClearNextMotion();
  else
    ClearMotion();
  if (m_name.empty()) {
    return ReportInstanceLoadError(
        next ? SJIS("ネクストモーション【 ") : SJIS("モーション【 "), motion,
        SJIS(" 】のロードにおいて、オブジェクトがロードされていませんでした"));
  }
  (next ? m_nextMotionName : m_motionName) = motion;
  // An empty motion name stores the empty name and succeeds with the slot cleared; this is how a
  // motion is removed.
  if (motion.empty())
    return true;
  return StartPart(next ? kNextMotionPart : kMotionPart, nullptr, manager);
}

// The batch form returns the task for the caller to queue instead of queuing it. The result is
// nullptr for an unchanged name, a billboard (counted at once), an empty name, thread loading off,
// or a kind without a part. With thread loading off only the name is stored.
IWorkerThread* CInstance::PrepareLoad(const std::string& name, CGameTextureCache& textures,
                                      CResourceManager& manager) {
  if (name == m_name)
    return nullptr;
  Reset();
  m_name = name;
  if (m_kind == kBillboard) {
    CountBillboardFrames(manager);
    return nullptr;
  }
  if (m_name.empty() || !m_threadLoading)
    return nullptr;
  if (IsModelKind(m_kind))
    return MakePartTask(kModelPart, &textures, manager);
  if (m_kind == kLight)
    return MakePartTask(kLightPart, nullptr, manager);
  if (m_kind == kParticleEffect)
    return MakePartTask(kParticlePart, nullptr, manager);
  return nullptr;
}

bool CInstance::CreatePolyData(const SScriptGeometry& geometry, CGameTextureCache& textures,
                               CResourceManager& manager) {
  Reset();
  m_model = manager.CreatePolyDataFromTriangles(geometry.positions, geometry.colours, geometry.withCollision,
                                                textures);
  if (!m_model)
    return ReportError(SJIS("ポリゴンデータの作成に失敗しました"));
  // A collision map is built only when a map set is attached and the new model carries a collision
  // object; otherwise the model alone is success.
  if (m_maps && m_model->HasCollisionObject() && !m_maps->BuildInstanceMap(*this))
    return ReportInstanceLoadError(SJIS("ポリゴンデータ【 "), m_name,
                                   SJIS(" 】\nからの衝突判定マップの作成に失敗しました"));
  return true;
}

bool CInstance::ExistsMotion(const std::string& motion, const CResourceManager& manager) const {
  if (m_name.empty())
    return false;
  // A motion exists when the file named from the model and motion names is found, either plain or
  // as zlb.
  return manager.ExistsPlainOrZlb(MakeMotFileName(m_name, motion));
}

// The first frame is the name's png. Further frames are stem[1].png, stem[2].png and so on,
// counted up to the first index that is missing. For example, a.png, a[1].png and a[2].png give 3,
// and a[4].png is never reached when a[3].png is absent. A missing first file answers false and
// leaves m_billboardFrames as it was.
bool CInstance::CountBillboardFrames(const CResourceManager& manager) {
  if (m_name.empty())
    return true;
  const std::string first = MakePngFileName(m_name);
  if (!manager.ExistsPlainOrZlb(first))
    return false;
  const std::string stem = first.substr(0, first.size() - 4);  // without ".png"
  int count = 1;
  // The cap keeps the count at 100000 or less even if every lookup succeeds.
  while (count < kMaxBillboardFrames &&
         manager.ExistsPlainOrZlb(stem + "[" + std::to_string(count) + "].png"))
    ++count;
  m_billboardFrames = count;
  return true;
}

// ---- bodies ------------------------------------------------------------------------

void CInstance::EndFailedPart(EPart part) {
  // Only the model, light and particle parts hold results to drop here; the motion bodies empty
  // their own slot. A failed model also leaves an empty skeleton and an identity base matrix, so
  // no transform of the failed model lingers.
  switch (part) {
    case kModelPart:
      m_model.Reset(nullptr);
      m_skeleton.Create(nullptr, nullptr, 0);
      math3d::SetIdentity(m_baseMatrix);
      break;
    case kLightPart:
      m_light.reset();
      break;
    case kParticlePart:
      m_particle.reset();
      break;
    default:
      break;
  }
  FinishPart(part);
}

bool CInstance::DoLoadModel(CGameTextureCache& textures, CResourceManager& manager) {
  // Only the two unmerged kinds load without merging; every other kind that reaches here merges.
  const bool merge = m_kind != kUnmergedPolygonModel && m_kind != kUnmergedMotionModel;
  m_model = manager.GetPolyData(m_name, merge, textures);
  if (!m_model) {
    ReportInstanceLoadError(SJIS("ポリゴンデータ【 "), m_name, SJIS(" 】\nの読み込みに失敗しました"));
    EndFailedPart(kModelPart);
    return false;
  }
  // The skeleton takes the bones' parent indices in model order, so bone i of the skeleton is bone
  // i of the model.
  SSkeletonModel skeleton;
  skeleton.parents.reserve(m_model->bones.size());
  for (const SPolyDataBone& bone : m_model->bones)
    skeleton.parents.push_back(bone.parent);
  skeleton.filePath = m_model->sourcePath;
  if (!m_skeleton.Create(&skeleton, &manager)) {
    ReportInstanceLoadError(SJIS("ポリゴンデータ【 "), m_name, SJIS(" 】\nからのスケルトン作成に失敗しました"));
    EndFailedPart(kModelPart);
    return false;
  }

  // Base = scaling × translation with row vectors, so a point is scaled first and offset second.
  // For example, scale 2 and offset (1,0,0) take (1,1,1) to (2,2,2) and then to (3,2,2).
  math3d::SMatrix scaling;
  math3d::SetScalingByValue(scaling, m_model->scale, m_model->scale, m_model->scale);
  math3d::SMatrix translation;
  math3d::SetTranslation(translation, m_model->offset);
  math3d::MultiplyMatrix(m_baseMatrix, scaling, translation);
  // The instance view later passes this margin to each frame's object update through
  // GetBoundsMargin.
  m_boundsMargin = m_model->shadowBoneRadius;

  // The map is built and the flag cleared under the lock a position change
  // takes, so a move made meanwhile is either seen here or rebuilds the map.
  thread::CCriticalLock lock(m_mapBuildLock);
  // A failed collision map drops the whole model through EndFailedPart, not just the map.
  if (m_maps && m_model->HasCollisionObject() && !m_maps->BuildInstanceMap(*this)) {
    ReportInstanceLoadError(SJIS("ポリゴンデータ【 "), m_name, SJIS(" 】\nからの衝突判定マップの作成に失敗しました"));
    EndFailedPart(kModelPart);
    return false;
  }
  FinishPart(kModelPart);
  return true;
}

bool CInstance::DoLoadMotion(CResourceManager& manager) { return DoLoadMotionSlot(false, manager); }

bool CInstance::DoLoadNextMotion(CResourceManager& manager) { return DoLoadMotionSlot(true, manager); }

bool CInstance::DoLoadMotionSlot(bool next, CResourceManager& manager) {
  // Both references follow next, so one body serves both the current and the next motion slot.
  std::unique_ptr<CMotionSlot>& slot = next ? m_nextMotionSlot : m_motionSlot;
  const std::string& motion = next ? m_nextMotionName : m_motionName;
  const EPart part = next ? kNextMotionPart : kMotionPart;
  // A fresh slot replaces the old one before the load. On failure it is reset, so the slot ends
  // empty rather than half loaded.
  slot = std::make_unique<CMotionSlot>();
  if (!slot->Load(m_name, motion, manager)) {
    ReportError((next ? SJIS("ネクストモーション【 ") : SJIS("モーション【 ")) + m_name + " - " + motion +
                SJIS(" 】\nの読み込みに失敗しました"));
    slot.reset();
    FinishPart(part);
    return false;
  }
  // The model's motion-list frames are applied on the main thread.
  m_framesArrived[part] = true;
  FinishPart(part);
  return true;
}

bool CInstance::LoadLightParam(CResourceManager& manager) {
  // Any previous light parameters are replaced by this result, even when it is empty.
  m_light = manager.LoadLightParam(m_name);
  if (!m_light) {
    ReportInstanceLoadError(SJIS("ライトパラメータデータ【 "), m_name, SJIS(" 】\nの読み込みに失敗しました"));
    EndFailedPart(kLightPart);
    return false;
  }
  FinishPart(kLightPart);
  return true;
}

bool CInstance::LoadParticleEffect(CResourceManager& manager) {
  // A failed creation leaves m_particle empty; EndFailedPart resets it again and finishes the
  // part.
  m_particle = manager.CreateParticleEffect(m_name);
  if (!m_particle) {
    ReportInstanceLoadError(SJIS("パーティクルエフェクト【 "), m_name, SJIS(" 】\nの読み込みに失敗しました"));
    EndFailedPart(kParticlePart);
    return false;
  }
  // The frame range and the play-mode request are applied on the main
  // thread.
  m_framesArrived[kParticlePart] = true;
  FinishPart(kParticlePart);
  return true;
}

// ---------------------------------------------------------------------------
size_t LoadInstanceBatch(CInstanceList& instances, const std::vector<std::pair<int32_t, std::string>>& loads,
                         CGameTextureCache& textures, CResourceManager& manager) {
  // Numbers that name no instance are skipped, and so are instances whose PrepareLoad makes no
  // task. This leaves tasks holding only real loads, in the order of loads.
  std::vector<IWorkerThread*> tasks;
  for (const auto& [number, name] : loads) {
    CInstance* instance = instances.GetInstancePointer(number);
    if (!instance)
      continue;
    if (IWorkerThread* task = instance->PrepareLoad(name, textures, manager))
      tasks.push_back(task);
  }
  if (tasks.empty())
    return 0;
  // All tasks go to the queue in one PushAll. Without a worker queue each prepared task is
  // released instead.
  if (thread::CWorkerQueue* queue = instances.GetWorkerQueue()) {
    queue->PushAll(tasks);
  } else {
    for (IWorkerThread* task : tasks)
      task->Release();
  }
  return tasks.size();
}

}  // namespace sealengine
