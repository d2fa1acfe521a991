// The motion object.
#include "scene3d/model/motionobject.h"

#include <algorithm>
#include <cmath>

#include "interfaces/igraphengine.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

// The largest finite float, used as the starting corners of the bone box.
constexpr float kMotionBoundsLargest = 3.4028235e38f;

// The longest of the world matrix's first three rows: its largest scale.
float LargestMotionAxisScale(const math3d::SMatrix& world) {
  // Row lengths are the axis scales: rows of length 1, 3 and 2 give 3, so the sphere still covers
  // the most stretched axis.
  float scale = 0.0f;
  for (int row = 0; row < 3; ++row)
    scale = std::max(scale, std::sqrt(world.m[row][0] * world.m[row][0] + world.m[row][1] * world.m[row][1] +
                                      world.m[row][2] * world.m[row][2]));
  return scale;
}

// The translation sits in row 3.
math3d::S3D MotionTranslationOf(const math3d::SMatrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

CMotionObject::CMotionObject() {
  // The meshes read their bone matrices through the owner, which points at this object's own skin
  // list.
  m_owner.depthPrePass = true;
  m_owner.bones = &m_skinMatrices;
}

CMotionObject::~CMotionObject() {
  m_normalLines.ReleaseBuffer();
  m_boneGizmos.Clear();
  m_offsetMatrices.clear();
  // The meshes point into the list and the polygon data: they go first.
  m_meshes.Clear();
  m_constMeshList.Release();
  m_skinMatrices.Resize(0);
  m_polyData.Release();
}

// Build calls this first, so a rebuild starts from nothing; with m_built false, Update, AddTo and
// DrawShadowCaster do nothing until CreateDeviceObjects succeeds again.
void CMotionObject::ResetModel() {
  m_normalLines.ReleaseBuffer();
  m_boneGizmos.Clear();
  m_skinMatrices.Resize(0);
  m_offsetMatrices.clear();
  m_meshes.Clear();
  m_constMeshList.Release();
  m_bounds = CSphereVolume();
  m_boneDisplay = false;
  m_normalDisplay = false;
  m_polyData.Release();
  m_built = false;
}

bool CMotionObject::Build(CPolyData* polyData, bool boneDisplay, bool normalDisplay, CResourceManager& manager,
                          CSurfaceTextureCache& textures) {
  ResetModel();
  if (polyData == nullptr)
    return false;
  m_constMeshList = manager.GetConstMeshList(*polyData, true, textures);
  if (m_constMeshList.IsNull())
    return false;
  if (!m_meshes.Build(*polyData, &m_owner, m_constMeshList.Get()))
    return false;
  m_rootBone = polyData->FindRootBone();

  const size_t bones = polyData->bones.size();
  m_skinMatrices.Resize(bones);
  m_offsetMatrices.resize(bones);
  // Offset = T(position) x R(rotation) from the bone's record: a bone at (0, 1, 0) with no
  // rotation gets a plain shift by (0, 1, 0).
  for (size_t i = 0; i < bones; ++i) {
    const SPolyDataBone& bone = polyData->bones[i];
    math3d::SMatrix translation, rotation;
    math3d::SetTranslation(translation, bone.position);
    math3d::QuaternionToMatrix(bone.rotation, rotation);
    math3d::MultiplyMatrix(m_offsetMatrices[i], translation, rotation);
  }
  // Kept only on success, so a failed Build leaves no poly data and CreateDeviceObjects refuses.
  m_polyData.Reset(polyData);
  m_boneDisplay = boneDisplay;
  m_normalDisplay = normalDisplay;
  return true;
}

bool CMotionObject::CreateDeviceObjects(IGraphEngine* engine) {
  CConstMeshList* list = m_constMeshList.Get();
  // Needs a Build that succeeded.
  if (list == nullptr || m_polyData.IsNull())
    return false;
  if (!list->BuildBuffersOnce(*m_polyData.Get(), engine))
    return false;
  if (!m_boneGizmos.Build(static_cast<int32_t>(m_polyData->bones.size()), engine))
    return false;
  m_built = true;
  return true;
}

CSphereVolume CMotionObject::ComputeBounds(const std::vector<math3d::SMatrix>& pose, const math3d::SMatrix& world,
                                           float margin) const {
  const float scale = LargestMotionAxisScale(world);
  const CPolyData* data = m_polyData.Get();
  const float factor = data != nullptr ? data->scale : 1.0f;
  // Without a pose, the model's own radius around the object's world position: radius 2, margin
  // 0.5, factor 1 and axis scale 2 give (2 + 0.5) x 1 x 2 = 5.
  if (pose.empty() && data != nullptr)
    return CSphereVolume(world.m[3][0], world.m[3][1], world.m[3][2],
                         (data->boundingRadius + margin) * factor * scale);

  math3d::S3D low{kMotionBoundsLargest, kMotionBoundsLargest, kMotionBoundsLargest};
  math3d::S3D high{-kMotionBoundsLargest, -kMotionBoundsLargest, -kMotionBoundsLargest};
  // Box of the bone positions grown by the margin: bones at x 0 and 4 with margin 1 span -1 to 5,
  // centre 2.
  for (const math3d::SMatrix& bone : pose) {
    const math3d::S3D p = MotionTranslationOf(bone);
    low = {std::min(low.x, p.x - margin), std::min(low.y, p.y - margin), std::min(low.z, p.z - margin)};
    high = {std::max(high.x, p.x + margin), std::max(high.y, p.y + margin), std::max(high.z, p.z + margin)};
  }
  const math3d::S3D centre = math3d::Scale(math3d::Add(low, high), 0.5f);
  float radius = 0.0f;
  for (const math3d::SMatrix& bone : pose) {
    const math3d::S3D d = math3d::Sub(MotionTranslationOf(bone), centre);
    // The farthest bone from the centre plus the margin: 2 + 1 = 3 in that example.
    radius = std::max(radius, std::sqrt(math3d::Dot(d, d)) + margin);
  }
  math3d::S3D placed;
  math3d::TransformCoord(centre, world, placed);
  return CSphereVolume(placed.x, placed.y, placed.z, factor * radius * scale);
}

bool CMotionObject::Update(const std::vector<math3d::SMatrix>& pose, const math3d::SMatrix& world,
                           const math3d::SMatrix& viewProjection, float elapsedMilliseconds, float boundsMargin,
                           IGraphEngine* engine) {
  if (!m_built)
    return true;
  m_meshes.Scroll(elapsedMilliseconds);

  const size_t bones = static_cast<size_t>(m_skinMatrices.Count());
  // A pose of the wrong length leaves the skin matrices of the last frame as they are.
  const bool poseMatches = pose.size() == bones;
  if (poseMatches) {
    const bool offsetsMatch = m_offsetMatrices.size() == bones;
    for (size_t i = 0; i < bones; ++i) {
      math3d::SMatrix* skin = m_skinMatrices.At(i);
      if (offsetsMatch)
        math3d::MultiplyMatrix(*skin, m_offsetMatrices[i], pose[i]);
      else
        math3d::SetIdentity(*skin);
    }
  }

  m_owner.world = world;
  math3d::SMatrix toScreen;
  // The object's origin after world and view projection; its z is what GetSortDepth returns.
  math3d::MultiplyMatrix(toScreen, world, viewProjection);
  m_originDepth = toScreen.m[3][2];

  if (m_rootBone >= 0 && static_cast<size_t>(m_rootBone) < pose.size())
    m_rootPosition = MotionTranslationOf(pose[static_cast<size_t>(m_rootBone)]);
  else
    m_rootPosition = {};

  // Only a shadow caster gets a sphere around its bones; any other object gets a default one.
  m_bounds = m_owner.castsShadow ? ComputeBounds(pose, world, boundsMargin) : CSphereVolume();

  std::vector<math3d::SMatrix> gizmoPose;
  if (m_boneDisplay && poseMatches && m_offsetMatrices.size() == bones) {
    gizmoPose.resize(bones);
    for (size_t i = 0; i < bones; ++i) {
      // Skin = offset x pose, so inverse(offset) x skin gives the pose back for the gizmos;
      // otherwise they get an empty pose.
      math3d::SMatrix undo = m_offsetMatrices[i];
      math3d::InverseMatrix(undo);
      math3d::MultiplyMatrix(gizmoPose[i], undo, *m_skinMatrices.Get(static_cast<int32_t>(i)));
    }
  }
  m_boneGizmos.Update(gizmoPose, m_polyData.Get(), world);

  // The normal lines are skinned on the CPU, and only from a full pose.
  if (m_normalDisplay && poseMatches && m_polyData.IsNotNull() &&
      !m_normalLines.RebuildNormalLines(world, m_skinMatrices, *m_polyData.Get(), engine))
    return false;
  return true;
}

void CMotionObject::AddTo(CDrawList& drawList) {
  const CConstMeshList* list = m_constMeshList.Get();
  if (!m_built || list == nullptr)
    return;
  // Nothing shows until every texture of the model can be drawn.
  if (!list->GetMaterialTable().IsReady() || !list->IsValid())
    return;
  // The object goes in as one single draw, so its meshes are never batched with others.
  drawList.singles.push_back(this);
}

bool CMotionObject::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  // Passes outside the range are not an error.
  if (pass < kPassOpaque || pass > kPassOverlay)
    return true;
  if (pass == kPassOverlay) {
    if (engine != nullptr)
      engine->SetBlendMode(0);
    // The overlay draws the gizmos even before the object is built.
    return m_boneGizmos.Draw(context, engine);
  }
  if (!m_built || !m_meshes.AnyDraws(pass))
    return true;
  if (engine != nullptr)
    engine->SetBlendMode(0);
  const CConstMeshList* list = m_constMeshList.Get();
  // The list's shared buffers are bound once for all meshes of the pass.
  if (list == nullptr || !list->GetBuffers().Bind())
    return false;
  if (!m_meshes.DrawAll(pass, context, engine))
    return false;
  if (pass == kPassOpaque && m_normalDisplay && m_normalLines.GetLineCount() > 0)
    return m_normalLines.Draw(kPassOpaque, context, engine);
  return true;
}

bool CMotionObject::DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) {
  if (!m_built)
    return true;
  return m_meshes.DrawAllShadowCasters(shadowMap, engine);
}

}  // namespace sealengine
