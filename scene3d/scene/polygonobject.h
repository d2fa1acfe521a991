// The polygon object: a static model drawn as the meshes of one polygon
// data without bones, all sharing one world matrix.
//
// Built on the loading worker (Build), finished on the main thread
// (CreateDeviceObjects), then given its colours and updated every frame.
// It puts its meshes, not itself, into the frame's draw list, so that its
// opaque meshes can share instanced draws with equal meshes of other
// objects.  A polygon object is never rebuilt in place.
#pragma once

#include <cstdint>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/model/mesh.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/polydata.h"

class IGraphEngine;

namespace sealengine {

class CDrawList;
class CResourceManager;
class CSurfaceTextureCache;

class CPolyObject final : public IDrawInstance {
public:
  CPolyObject() = default;
  ~CPolyObject() override;
  CPolyObject(const CPolyObject&) = delete;
  CPolyObject& operator=(const CPolyObject&) = delete;

  // Loading worker: the model's constant mesh list without bones from the
  // manager, one mesh per mesh record with triangles, their centres.  False
  // when the list cannot be had or a mesh's material is missing (reported).
  bool Build(CPolyData* polyData, CResourceManager& manager, CSurfaceTextureCache& textures);
  // Main thread: the list's device buffers when it has none yet; false when
  // one cannot be made.  The object is built afterwards.
  bool CreateDeviceObjects(IGraphEngine* engine);
  // The instance's colours go to every mesh unchanged.
  void SetColours(const float multiply[4], const float add[4], float alpha, float materialFactor);
  // Main thread, once built: scroll, world matrix, depths and, for a caster,
  // the bounding sphere (radius grown by `boundsMargin` before scaling).
  void Update(const math3d::SMatrix& world, const math3d::SMatrix& viewProjection, float elapsedMilliseconds,
              float boundsMargin);
  // The meshes, once built, while every material is ready and the buffers
  // are valid.
  void AddTo(CDrawList& drawList) const;

  // ---- IDrawInstance ------------------------------------------------------------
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

private:
  bool m_built = false;
  common::CInterfacePtr<CPolyData> m_polyData;
  SMeshOwner m_owner;
  common::CInterfacePtr<CConstMeshList> m_constMeshList;
  CMeshList m_meshes;
  float m_originDepth = 0.0f;
  CSphereVolume m_bounds;
};

}  // namespace sealengine
