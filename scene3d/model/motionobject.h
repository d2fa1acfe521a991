// The motion object: a skinned model drawn as the meshes of one polygon data
// with bones, deformed every frame by the bone matrices of its instance's
// skeleton.
//
// The pose (one model-space matrix per bone) becomes the skinning matrices
// offset x pose, where a bone's offset T(p) x R(q) comes from its record in
// the model; the meshes draw with them on the GPU.  The object keeps a
// sphere around the posed bones for shadow casting and can show two debug
// displays: an axis gizmo per bone (overlay pass) and the vertex normals as
// short lines (opaque pass), the latter skinned on the CPU.
//
// Unlike the polygon object it enters the frame's draw list itself, as one
// draw instance, and draws its meshes from there.  Build runs on the loading
// worker on a new object; everything else on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/model/bonegizmo.h"
#include "scene3d/model/linelist.h"
#include "scene3d/model/mesh.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/meshgeometry.h"
#include "scene3d/resources/polydata.h"

class IGraphEngine;

namespace sealengine {

class CDrawList;
class CResourceManager;
class CSurfaceTextureCache;

class CMotionObject final : public IDrawInstance {
public:
  CMotionObject();
  ~CMotionObject() override;
  CMotionObject(const CMotionObject&) = delete;
  CMotionObject& operator=(const CMotionObject&) = delete;

  // Loading worker: the model's constant mesh list with bones, its meshes,
  // the root bone and one identity skinning matrix and one offset per bone.
  // False when the list cannot be had or a mesh's material is missing.
  bool Build(CPolyData* polyData, bool boneDisplay, bool normalDisplay, CResourceManager& manager,
             CSurfaceTextureCache& textures);
  // Main thread: the list's device buffers when it has none yet, and a bone
  // gizmo per bone.  The object is built afterwards.
  bool CreateDeviceObjects(IGraphEngine* engine);
  // Main thread, every frame: scroll, skinning matrices (only from a pose
  // of one matrix per bone), world, origin depth, root position, the shadow
  // sphere, the gizmos and the normal lines.  False when the normal lines
  // cannot be rebuilt.
  bool Update(const std::vector<math3d::SMatrix>& pose, const math3d::SMatrix& world,
              const math3d::SMatrix& viewProjection, float elapsedMilliseconds, float boundsMargin,
              IGraphEngine* engine);
  // The object itself as one single draw, once built and while every
  // material is ready and the buffers are valid.
  void AddTo(CDrawList& drawList);

  // ---- IDrawInstance ------------------------------------------------------------
  // Passes 0-5 its meshes (pass 0 also the normal lines), pass 6 the bone
  // gizmos.
  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override;
  bool DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) override;
  bool IsTranslucent() override { return m_meshes.AnyTranslucent(); }
  float GetSortDepth() override { return m_originDepth; }
  uint32_t GetSortKey(int which) override { return m_meshes.FirstSortKey(which); }
  bool HasShadowBounds() override { return m_owner.castsShadow && m_bounds.radius > 0.0f; }
  const CSphereVolume& GetBoundingSphere() override { return m_bounds; }

  SMeshOwner& GetOwner() { return m_owner; }
  CMeshList& GetMeshes() { return m_meshes; }
  bool IsBuilt() const { return m_built; }
  CConstMeshList* GetConstMeshList() const { return m_constMeshList.Get(); }
  CPolyData* GetPolyData() const { return m_polyData.Get(); }
  const CMatrixList& GetSkinMatrices() const { return m_skinMatrices; }
  const std::vector<math3d::SMatrix>& GetOffsetMatrices() const { return m_offsetMatrices; }
  int32_t GetRootBone() const { return m_rootBone; }
  const math3d::S3D& GetRootPosition() const { return m_rootPosition; }
  bool IsBoneDisplay() const { return m_boneDisplay; }
  bool IsNormalDisplay() const { return m_normalDisplay; }
  const CBoneGizmoSet& GetBoneGizmos() const { return m_boneGizmos; }
  const CLineListView& GetNormalLines() const { return m_normalLines; }

private:
  // Everything Build makes, dropped.
  void ResetModel();
  // The sphere around the pose's bones (grown by the margin) in the world.
  CSphereVolume ComputeBounds(const std::vector<math3d::SMatrix>& pose, const math3d::SMatrix& world,
                              float margin) const;

  bool m_built = false;
  common::CInterfacePtr<CPolyData> m_polyData;
  CMatrixList m_skinMatrices;
  SMeshOwner m_owner;
  common::CInterfacePtr<CConstMeshList> m_constMeshList;
  CMeshList m_meshes;
  float m_originDepth = 0.0f;
  int32_t m_rootBone = -1;
  math3d::S3D m_rootPosition;
  std::vector<math3d::SMatrix> m_offsetMatrices;
  bool m_boneDisplay = false;
  bool m_normalDisplay = false;
  CBoneGizmoSet m_boneGizmos;
  CLineListView m_normalLines;
  CSphereVolume m_bounds;
};

}  // namespace sealengine
