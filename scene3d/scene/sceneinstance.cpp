/*
 * Implements scene instances and the numbered table that holds them. Each CInstance part has an
 * atomic loading flag and a pending worker task. Readers treat a part as absent while its flag is
 * set, and every clearing method first waits out that part's task through WaitOutPart before
 * freeing its data. Play-state frames that a finished load brings are not written by the load;
 * ApplyArrivedFrames copies them in, called from Update and the play-state accessors.
 * CInstanceList owns the instances through shared pointers in numbered slots and drives Update
 * over all of them.
 */
#include "scene3d/scene/sceneinstance.h"

#include <cmath>
#include <utility>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"

namespace sealengine {

namespace {

// Identity matrix by value, used to initialise and reset the base matrix and as the fallback of
// bone queries.
math3d::SMatrix IdentityMatrixOfInstance() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

}  // namespace

// Stopped states (mode 0) never move. Looping example: loopStart 10, loopEnd 20, frame 18 advanced
// by 5 gives 23, length 10, floor(3/10+1)=1, so frame 13; frame 35 gives floor(1.5+1)=2, so frame
// 15; a frame landing exactly on 20 wraps to 10.
void AdvanceMotionPlayState(SMotionPlayState& state, float frames) {
  if (state.mode == 0)
    return;
  state.frame += frames;
  if (state.mode == 2) {
    // A zero or negative loop length would divide by zero below, so the frame is pinned to
    // loopStart instead.
    const float length = state.loopEnd - state.loopStart;
    if (length <= 0.0f)
      state.frame = state.loopStart;
    else if (state.frame >= state.loopEnd)
      state.frame -= std::floor((state.frame - state.loopEnd) / length + 1.0f) * length;
  }
  // The clamp runs after the wrap, so a loop range that reaches outside [start, end] is still held
  // inside it.
  if (state.frame < state.start)
    state.frame = state.start;
  else if (state.frame > state.end)
    state.frame = state.end;
  // A play-once state that reaches its end stays on the end frame with mode 0, so later calls
  // leave it there.
  if (state.mode == 1 && state.frame >= state.end)
    state.mode = 0;
}

// ---------------------------------------------------------------------------
CInstance::CInstance(CInstanceList* owner, bool threadLoading, CDetectMapManager* maps, thread::CWorkerQueue* queue)
    : billboardCorners(4),
      billboardTexCoords{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}},
      links(kLinkCount, -1),
      m_baseMatrix(IdentityMatrixOfInstance()),
      m_maps(maps),
      m_threadLoading(threadLoading),
      m_owner(owner),
      m_queue(queue) {}

// Reset waits out each part's task, so no worker task is left writing into the destroyed instance.
CInstance::~CInstance() { Reset(); }

// True while any of the five parts has its flag set.
bool CInstance::IsLoading() const {
  for (const std::atomic<bool>& flag : m_loading)
    if (flag.load())
      return true;
  return false;
}

void CInstance::WaitOutPart(EPart part) {
  if (m_tasks[part]) {
    // Removed before it started, or waited for until it has run: either way
    // no task of this part touches the instance afterwards.
    if (m_queue)
      m_queue->Cancel(m_tasks[part].Get());
    // Drops the table's reference to the task; the flag and arrival mark are cleared below even
    // when no task was pending.
    m_tasks[part].Reset(nullptr);
  }
  m_loading[part].store(false);
  // Frames of a load that is being thrown away must not be applied later to whatever replaces the
  // slot.
  m_framesArrived[part] = false;
}

// ---- clearing ------------------------------------------------------------------

void CInstance::Reset() {
  // Parts are cleared one by one, each after its own wait; the billboard count and play states
  // have no task and are simply zeroed.
  ClearParticleEffect();
  WaitOutPart(kLightPart);
  m_light.reset();
  m_billboardFrames = 0;
  ClearMotion();
  ClearNextMotion();
  m_motionState = SMotionPlayState();
  m_nextMotionState = SMotionPlayState();
  ReleaseModel();
  m_skeleton.Create(nullptr, nullptr, 0);  // empties bones, colliders, path and matrices
  // With the name emptied, a later Load of the previous name no longer counts as unchanged.
  m_name.clear();
}

void CInstance::ReleaseModel() {
  WaitOutPart(kModelPart);
  if (m_model) {
    // Only a model with collision objects has a map in the manager to remove.
    if (m_maps && m_model->HasCollisionObject()) {
      m_maps->RemoveInstanceMap(*this);
      if (m_queue) {
        // The lambda captures the manager pointer by value, not the instance, so the queued
        // rebuild does not depend on this instance still existing.
        CDetectMapManager* maps = m_maps;
        // The rebuild is only queued; with no queue, the map is removed without a grid rebuild.
        m_queue->Push(thread::MakeWorkerThread([maps] { maps->RebuildGrid(); }));
      }
    }
    m_model.Reset(nullptr);
  }
  m_baseMatrix = IdentityMatrixOfInstance();
}

void CInstance::ClearMotion() {
  WaitOutPart(kMotionPart);
  m_motionSlot.reset();
  m_motionName.clear();
}

void CInstance::ClearNextMotion() {
  WaitOutPart(kNextMotionPart);
  m_nextMotionSlot.reset();
  m_nextMotionName.clear();
}

// Unlike ClearNextMotion this keeps the name, and it zeroes the play state.
void CInstance::ClearNextMotionState() {
  WaitOutPart(kNextMotionPart);
  m_nextMotionState = SMotionPlayState();
  m_nextMotionSlot.reset();
}

void CInstance::ClearParticleEffect() {
  WaitOutPart(kParticlePart);
  m_particle.reset();
  // The request is dropped with the effect, so a later effect load does not pick up an old play
  // mode.
  m_particlePlayRequest = 0;
}

void CInstance::FinishPendingPart(EPart part) {
  if (m_tasks[part]) {
    // A local copy keeps the task alive after the member is reset, so it can still be executed
    // below.
    const common::CInterfacePtr<IWorkerThread> task = m_tasks[part];
    m_tasks[part].Reset(nullptr);
    if (m_queue)
      m_queue->Cancel(task.Get());
    // Taken off the queue before it ran: it runs here instead, so the load
    // it stands for is not lost.
    if (m_loading[part].load())
      task->Execute();
  }
  // Cleared whether or not there was a task, so a body that left its flag set does not keep the
  // part unreadable.
  m_loading[part].store(false);
}

void CInstance::SwapMotions() {
  // A queued or running load writes its slot: both finish first, and the
  // frames they bring are applied before the slots trade places.  Those
  // frames come from the model's motion list, so a model load queued in the
  // same frame finishes before them.
  FinishPendingPart(kModelPart);
  FinishPendingPart(kMotionPart);
  FinishPendingPart(kNextMotionPart);
  // Applied before the swap, so each slot's entry lands in the state that travels with it.
  ApplyArrivedFrames();
  std::swap(m_motionState, m_nextMotionState);
  std::swap(m_motionSlot, m_nextMotionSlot);
}

// Same kind returns early, so nothing loaded is lost and debug lines and visibility stay as they
// are.
void CInstance::SetKind(int32_t kind) {
  if (kind == m_kind)
    return;
  Reset();
  // Reset does not touch debug lines, so a new kind drops them here.
  debugLines.clear();
  m_kind = kind;
  shown = true;
}

// ---- frame advance ---------------------------------------------------------------

SMotionPlayState& CInstance::MotionState() {
  // Returns a reference the caller may edit; pending ranges are copied in first so edits are not
  // overwritten afterwards.
  ApplyArrivedFrames();
  return m_motionState;
}

SMotionPlayState& CInstance::NextMotionState() {
  ApplyArrivedFrames();
  return m_nextMotionState;
}

// Each arrival mark is consumed only once its flag is clear, and cleared before the frames are
// applied, so each load's frames are applied once.
void CInstance::ApplyArrivedFrames() {
  if (!m_loading[kMotionPart].load() && m_framesArrived[kMotionPart]) {
    m_framesArrived[kMotionPart] = false;
    InitMotionFrames(false);
  }
  if (!m_loading[kNextMotionPart].load() && m_framesArrived[kNextMotionPart]) {
    m_framesArrived[kNextMotionPart] = false;
    InitMotionFrames(true);
  }
  if (!m_loading[kParticlePart].load() && m_framesArrived[kParticlePart]) {
    m_framesArrived[kParticlePart] = false;
    InitParticleFrames();
    // Only modes 1 and 2 are applied and consumed; any other request value stays stored.
    if (m_particlePlayRequest == 1 || m_particlePlayRequest == 2) {
      m_motionState.mode = m_particlePlayRequest;
      m_particlePlayRequest = 0;
    }
  }
}

// Looks the slot's name up among the model's motion entries by name, then by file; with no model,
// no slot or no entry the state is left as it is. Only the range fields change; mode and frame
// stay.
void CInstance::InitMotionFrames(bool next) {
  const CPolyData* model = GetModel();
  const CMotionSlot* slot = next ? m_nextMotionSlot.get() : m_motionSlot.get();
  if (!model || !slot)
    return;
  const std::string& name = next ? m_nextMotionName : m_motionName;
  const SPolyDataMotionEntry* entry = FindMotionEntryByName(model->motions, name);
  if (!entry)
    entry = FindMotionEntryByFile(model->motions, name);
  if (!entry)
    return;
  SMotionPlayState& state = next ? m_nextMotionState : m_motionState;
  state.start = entry->frameStart;
  state.end = entry->frameEnd;
  state.loopStart = entry->loopStart;
  state.loopEnd = entry->loopEnd;
}

void CInstance::InitParticleFrames() {
  // Only a state whose start and end are both 0 takes the effect's range, so a range already set
  // (for instance from a motion entry) wins.
  if (!m_particle || m_motionState.start != 0.0f || m_motionState.end != 0.0f)
    return;
  const auto [first, last] = m_particle->GetFrameRange();
  m_motionState.start = static_cast<float>(first);
  m_motionState.end = static_cast<float>(last);
  // The effect's own loop is used only when both ends are set; otherwise the loop covers the whole
  // range, e.g. frames 0 to 60.
  if (m_particle->GetLoopStart() != -1 && m_particle->GetLoopEnd() != -1) {
    m_motionState.loopStart = static_cast<float>(m_particle->GetLoopStart());
    m_motionState.loopEnd = static_cast<float>(m_particle->GetLoopEnd());
  } else {
    m_motionState.loopStart = static_cast<float>(first);
    m_motionState.loopEnd = static_cast<float>(last);
  }
}

void CInstance::Update(float elapsedMilliseconds, bool pose) {
  ApplyArrivedFrames();
  // The skeleton belongs to a model load while it runs.
  if (!m_loading[kModelPart].load())
    m_skeleton.ResetBoneAdjustments();
  AdvanceMotions(elapsedMilliseconds);
  if (pose)
    UpdatePose(elapsedMilliseconds);
}

void CInstance::AdvanceMotions(float milliseconds) {
  // Milliseconds to frames: 33.3 ms at 30 frames per second is about 1 frame.
  const float frames = milliseconds * framesPerSecond * 0.001f;
  AdvanceMotionPlayState(m_motionState, frames);
  AdvanceMotionPlayState(m_nextMotionState, frames);
}

void CInstance::UpdatePose(float milliseconds) {
  // No pose while hidden, while the current motion or the model loads, or without a current slot.
  if (!shown || m_loading[kMotionPart].load() || m_loading[kModelPart].load() || !m_motionSlot)
    return;
  const bool nextReady = !m_loading[kNextMotionPart].load() && m_nextMotionSlot;
  // Blending needs a ready next slot with the same track count; otherwise only the current motion
  // poses the skeleton, with the milliseconds truncated to an integer (16.7 becomes 16).
  if (blend && nextReady && m_motionSlot->GetTrackCount() == m_nextMotionSlot->GetTrackCount()) {
    m_skeleton.UpdateBlended(m_motionState.frame, m_motionSlot->GetMotion(), m_nextMotionSlot->GetMotion(),
                             m_nextMotionState.frame, blendFactor);
    return;
  }
  m_skeleton.Update(m_motionState.frame, m_motionSlot->GetMotion(), static_cast<int32_t>(milliseconds));
}

// ---- placement --------------------------------------------------------------------

void CInstance::SetPosition(float x, float y, float z) {
  {
    // The lock is held only inside this block, so it is released before the collision map is
    // rebuilt.
    auto position = m_position.Lock();
    // An exact match skips both the store and the map rebuild.
    if (position->x == x && position->y == y && position->z == z)
      return;
    *position = {x, y, z};
  }
  if (!RebuildCollisionMap())
    ReportError(SJIS("位置変更にともなう衝突判定データの更新に失敗しました"));
}

bool CInstance::RebuildCollisionMap() {
  // Without a map manager there is nothing to rebuild, which counts as success.
  if (!m_maps)
    return true;
  // A model that still loads builds its map at the end of its load, from the
  // position stored above.
  thread::CCriticalLock lock(m_mapBuildLock);
  // GetModel is null while the model loads, so this answers true and the map comes from the load.
  const CPolyData* model = GetModel();
  if (!model || !model->HasCollisionObject())
    return true;
  return m_maps->BuildInstanceMap(*this);
}

bool CInstance::SetBillboardCorner(int32_t corner, const math3d::S3D& point) {
  // The valid range follows the vector's size, four corners as constructed.
  if (corner < 0 || static_cast<size_t>(corner) >= billboardCorners.size())
    return false;
  billboardCorners[static_cast<size_t>(corner)] = point;
  return true;
}

CInstance* CInstance::GetLinkedInstance() const {
  // A slot of -1 means no link; a number outside the table or on a free slot gives null through
  // GetInstancePointer.
  if (!m_owner || links.empty() || links[0] < 0)
    return nullptr;
  return m_owner->GetInstancePointer(links[0]);
}

// ---- model queries ---------------------------------------------------------------

const CPolyData* CInstance::GetModel() const { return m_loading[kModelPart].load() ? nullptr : m_model.Get(); }

math3d::SMatrix CInstance::GetBoneWorldMatrix(int32_t bone) const {
  // Identity is the answer with no model or a bone outside the skeleton's matrices.
  math3d::SMatrix result = IdentityMatrixOfInstance();
  const std::vector<math3d::SMatrix>& matrices = m_skeleton.GetMatrices();
  if (!GetModel() || bone < 0 || static_cast<size_t>(bone) >= matrices.size())
    return result;
  math3d::SMatrix scaling;
  math3d::SetScaling(scaling, scale);
  math3d::SMatrix translation;
  math3d::SetTranslation(translation, GetPosition());
  // Chain: bone matrix, model base matrix, scale, rotation, then position.
  math3d::MultiplyMatrix(result, matrices[static_cast<size_t>(bone)], m_baseMatrix);
  math3d::MultiplyMatrix(result, result, scaling);
  math3d::MultiplyMatrix(result, result, rotation.matrix);
  math3d::MultiplyMatrix(result, result, translation);
  return result;
}

math3d::S3D CInstance::BoneToWorld(const math3d::S3D& point, int32_t bone) const {
  const std::vector<math3d::SMatrix>& matrices = m_skeleton.GetMatrices();
  // An invalid bone or missing model gives the point back unchanged.
  if (!GetModel() || bone < 0 || static_cast<size_t>(bone) >= matrices.size())
    return point;
  math3d::S3D out;
  math3d::TransformCoord(point, GetBoneWorldMatrix(bone), out);
  return out;
}

bool CInstance::GetBoneRotation(int32_t bone, math3d::S3D& degrees) const {
  const std::vector<SBone>& bones = m_skeleton.GetBones();
  // Tests the model flag itself instead of going through GetModel; a bone outside the skeleton's
  // bones answers false.
  if (m_loading[kModelPart].load() || bone < 0 || static_cast<size_t>(bone) >= bones.size())
    return false;
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(bones[static_cast<size_t>(bone)].rotation, m);
  // Clamping keeps rounding outside [-1, 1] from making asin return NaN; the y angle lies in [-90,
  // 90] degrees.
  const float sine = std::fmax(-1.0f, std::fmin(1.0f, -m.m[0][2]));
  const float y = std::asin(sine);
  float c = std::cos(y);
  if (c == 0.0f)
    c = 0.0001f;
  const float x = std::atan2(m.m[1][2] / c, m.m[2][2] / c);
  const float z = std::atan2(m.m[0][1] / c, m.m[0][0] / c);
  degrees = {x * math3d::kRadiansToDegrees, y * math3d::kRadiansToDegrees, z * math3d::kRadiansToDegrees};
  return true;
}

int32_t CInstance::GetBoneCount() const {
  const CPolyData* model = GetModel();
  return model ? static_cast<int32_t>(model->bones.size()) : 0;
}

int32_t CInstance::GetMaterialCount() const {
  const CPolyData* model = GetModel();
  return model ? static_cast<int32_t>(model->materials.size()) : 0;
}

bool CInstance::GetMaterialName(int32_t index, std::string& name) const {
  const CPolyData* model = GetModel();
  if (!model || index < 0 || static_cast<size_t>(index) >= model->materials.size())
    return false;
  // The index counts entries in the materials container's iteration order, stepping from the start
  // each call.
  auto it = model->materials.begin();
  std::advance(it, index);
  // A null material entry answers false.
  if (!it->second)
    return false;
  name = it->second->name;
  return true;
}

int32_t CInstance::GetTextureCount() const {
  const CPolyData* model = GetModel();
  return model ? model->CountTextures() : 0;
}

std::string CInstance::GetModelInfoText() const {
  const CPolyData* model = GetModel();
  return model ? model->Describe() : std::string();
}

std::string CInstance::GetMaterialInfoText() const {
  const CPolyData* model = GetModel();
  return model ? model->DescribeMaterials() : std::string();
}

bool CInstance::GetHeightAt(const math3d::S3D& point, float& height) const {
  const CPolyData* model = GetModel();
  return model && model->heightGrid.GetHeight(point.x, point.z, height);
}

bool CInstance::PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& matrix,
                            math3d::S3D& hit) const {
  const CPolyData* model = GetModel();
  // The hit point is zeroed when there is no model.
  if (!model) {
    hit = math3d::S3D();
    return false;
  }
  return model->heightGrid.PickSegment(a, b, matrix, hit);
}

// ---- other parts -------------------------------------------------------------------

bool CInstance::SaveLightParamFile(const std::string& path) {
  // Rejects an empty path, any kind but light, and a light still loading.
  if (path.empty() || m_kind != kLight || m_loading[kLightPart].load())
    return false;
  // Missing parameters are created with defaults and stay on the instance after the save.
  if (!m_light)
    m_light = std::make_unique<SLightParam>();
  fileimage::CFileImageMaker writer;
  m_light->Write(writer);
  return filesystem::WriteConfinedFile(path, writer.GetData(), static_cast<int64_t>(writer.GetSize()));
}

const SLightParam* CInstance::GetLightParam() const {
  return m_loading[kLightPart].load() ? nullptr : m_light.get();
}

SLightParam* CInstance::GetLightParam() { return m_loading[kLightPart].load() ? nullptr : m_light.get(); }

SLightParam* CInstance::MakeLightParam() {
  if (m_loading[kLightPart].load())
    return nullptr;
  if (!m_light)
    m_light = std::make_unique<SLightParam>();
  return m_light.get();
}

std::shared_ptr<CParticleEffect> CInstance::GetParticleEffect() const {
  // The returned shared pointer keeps the effect alive even if the instance clears it later.
  return m_loading[kParticlePart].load() ? nullptr : m_particle;
}

const CMotionSlot* CInstance::GetMotionSlot() const {
  return m_loading[kMotionPart].load() ? nullptr : m_motionSlot.get();
}

const CMotionSlot* CInstance::GetNextMotionSlot() const {
  return m_loading[kNextMotionPart].load() ? nullptr : m_nextMotionSlot.get();
}

// ---- debug lines --------------------------------------------------------------------

void CInstance::AddDebugLine(const math3d::S3D& start, uint32_t startColor, const math3d::S3D& end,
                             uint32_t endColor) {
  debugLines.push_back({{start, startColor}, {end, endColor}});
}

// 20 steps of 0.31415927 make a full turn, so each circle closes; three planes give 60 lines.
void CInstance::AddDebugCircles(const math3d::S3D& centre, uint32_t color, float radius) {
  // The planes XY, YZ and ZX: (first axis, second axis) offsets of a point.
  auto pointAt = [&](int plane, float angle) {
    const float a = std::cos(angle) * radius;
    const float b = std::sin(angle) * radius;
    switch (plane) {
      case 0:
        return math3d::Add(centre, {a, b, 0.0f});
      case 1:
        return math3d::Add(centre, {0.0f, a, b});
      default:
        // In the ZX plane the cosine offset goes to z and the sine offset to x.
        return math3d::Add(centre, {b, 0.0f, a});
    }
  };
  for (int plane = 0; plane < 3; ++plane)
    for (int i = 0; i < kDebugCircleSegments; ++i)
      AddDebugLine(pointAt(plane, static_cast<float>(i) * kDebugCircleStep), color,
                   pointAt(plane, static_cast<float>(i + 1) * kDebugCircleStep), color);
}

void CInstance::BuildBoneDebugLines(const CInstance& source, int32_t selected, int32_t secondSelected, bool clear) {
  if (clear)
    debugLines.clear();
  // The source's skeleton belongs to its model load, so nothing is drawn while it runs.
  if (source.m_loading[kModelPart].load())
    return;
  const size_t boneCount = source.m_skeleton.GetMatrices().size();
  const std::vector<SBoneCollider>& colliders = source.m_skeleton.GetColliders();
  for (size_t i = 0; i < colliders.size(); ++i) {
    const SBoneCollider& collider = colliders[i];
    // Colliders naming a bone outside the matrices are skipped, not drawn at the origin.
    if (collider.bone < 0 || static_cast<size_t>(collider.bone) >= boneCount)
      continue;
    const int32_t index = static_cast<int32_t>(i);
    // When both selections name the same collider, the first selection's colour wins.
    const uint32_t color = index == selected         ? kSelectedColliderColor
                           : index == secondSelected ? kSecondSelectedColliderColor
                                                     : kColliderColor;
    const math3d::S3D p1 = source.BoneToWorld(collider.point1, collider.bone);
    if (collider.type == SBoneCollider::kSphere) {
      AddDebugCircles(p1, color, collider.radius);
    } else if (collider.type == SBoneCollider::kCapsule) {
      const math3d::S3D p2 = source.BoneToWorld(collider.point2, collider.bone);
      AddDebugCircles(p1, color, collider.radius);
      AddDebugCircles(p2, color, collider.radius);
      const float r = collider.radius;
      // The four side lines are offset along the world x and z axes, not across the capsule's own
      // direction.
      for (const math3d::S3D& side : {math3d::S3D{r, 0, 0}, math3d::S3D{-r, 0, 0}, math3d::S3D{0, 0, r},
                                      math3d::S3D{0, 0, -r}})
        AddDebugLine(math3d::Add(p1, side), color, math3d::Add(p2, side), color);
    }
  }
}

// ---- collision maps -------------------------------------------------------------

IDetectMapSource::ETriangles CInstance::GetCollisionTriangles(std::vector<SCollisionTriangle>& triangles) const {
  // Called by a model load (worker, while the flag is still set) and by a
  // position change (main thread, flag clear): the model is settled in both.
  const CPolyData* model = m_model.Get();
  // Reads the model directly because GetModel answers null while the flag is set, and the load
  // calls this before clearing it.
  if (!model)
    return ETriangles::kNoModel;
  return model->CollectCollisionTriangles(triangles) ? ETriangles::kCollected : ETriangles::kFailed;
}

// ---------------------------------------------------------------------------
CInstanceList::~CInstanceList() { Clear(); }

int32_t CInstanceList::CreateInstance(CDetectMapManager* maps) {
  // The new instance gets the table's current threaded-loading setting and worker queue.
  auto instance = std::make_shared<CInstance>(this, m_threadLoading, maps, m_queue);
  // The first free slot is reused, so a freed number can name a new instance.
  for (size_t i = 0; i < m_instances.size(); ++i) {
    if (!m_instances[i]) {
      m_instances[i] = std::move(instance);
      return static_cast<int32_t>(i);
    }
  }
  m_instances.push_back(std::move(instance));
  return static_cast<int32_t>(m_instances.size() - 1);
}

std::shared_ptr<CInstance> CInstanceList::GetInstance(int32_t number) const {
  if (number < 0 || static_cast<size_t>(number) >= m_instances.size())
    return nullptr;
  return m_instances[static_cast<size_t>(number)];
}

CInstance* CInstanceList::GetInstancePointer(int32_t number) const {
  if (number < 0 || static_cast<size_t>(number) >= m_instances.size())
    return nullptr;
  return m_instances[static_cast<size_t>(number)].get();
}

bool CInstanceList::FreeInstance(int32_t number) {
  if (!GetInstancePointer(number))
    return false;
  // Only the table's reference goes; other shared pointers keep the instance alive.
  m_instances[static_cast<size_t>(number)].reset();
  return true;
}

void CInstanceList::Clear() {
  for (std::shared_ptr<CInstance>& instance : m_instances)
    instance.reset();
  m_instances.clear();
}

bool CInstanceList::UpdateAll(float elapsedMilliseconds, float rate, bool pose) {
  for (const std::shared_ptr<CInstance>& instance : m_instances) {
    if (!instance)
      continue;
    // Only instances that follow the scene rate get scaled time; a rate of 0.5 turns 20 ms into 10
    // ms.
    const float time = instance->followsSceneRate ? elapsedMilliseconds * rate : elapsedMilliseconds;
    instance->Update(time, pose);
  }
  return true;
}

void CInstanceList::SetThreadLoading(bool on) {
  // Stored for instances created later and passed to every existing one.
  m_threadLoading = on;
  for (const std::shared_ptr<CInstance>& instance : m_instances)
    if (instance)
      instance->SetThreadLoading(on);
}

bool CInstanceList::IsLoading() const {
  for (const std::shared_ptr<CInstance>& instance : m_instances)
    if (instance && instance->IsLoading())
      return true;
  return false;
}

}  // namespace sealengine
