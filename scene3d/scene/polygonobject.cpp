// The polygon object.
#include "scene3d/scene/polygonobject.h"

#include <algorithm>
#include <cmath>

#include "interfaces/igraphengine.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

// Tears down in the reverse of the build: meshes first, then the constant mesh list, then the
// polygon data. The meshes point into both, so they must go before either.
CPolyObject::~CPolyObject() {
  // The meshes point into the list and the polygon data: they go first.
  m_meshes.Clear();
  m_constMeshList.Release();
  m_polyData.Release();
}

// Every call first drops whatever an earlier build held and clears the built flag. A failing call
// therefore leaves the object empty, unbuilt and with an empty sphere. The polygon data is adopted
// only on success, after the meshes are made and their centres computed.
bool CPolyObject::Build(CPolyData* polyData, CResourceManager& manager, CSurfaceTextureCache& textures) {
  m_meshes.Clear();
  m_polyData.Release();
  m_constMeshList.Release();
  m_bounds = CSphereVolume();
  m_built = false;
  if (polyData == nullptr)
    return false;
  m_constMeshList = manager.GetConstMeshList(*polyData, false, textures);
  if (m_constMeshList.IsNull())
    return false;
  // Each mesh gets the owner's address rather than a copy of it, so the world matrix Update stores
  // in m_owner is the one the meshes see.
  if (!m_meshes.Build(*polyData, &m_owner, m_constMeshList.Get()))
    return false;
  m_meshes.ComputeCentres(*polyData);
  m_polyData.Reset(polyData);
  return true;
}

// Only here does m_built become true. Update, AddTo, Draw and DrawShadowCaster do nothing until
// then. The call fails without touching the flag when Build left no list or no polygon data.
bool CPolyObject::CreateDeviceObjects(IGraphEngine* engine) {
  CConstMeshList* list = m_constMeshList.Get();
  if (list == nullptr || m_polyData.IsNull())
    return false;
  if (!list->BuildBuffersOnce(*m_polyData.Get(), engine))
    return false;
  m_built = true;
  return true;
}

void CPolyObject::SetColours(const float multiply[4], const float add[4], float alpha, float materialFactor) {
  m_meshes.SetMultiplyColours(multiply, nullptr, 0.0f);
  m_meshes.SetAddColours(add, nullptr, 0.0f);
  m_meshes.SetAlpha(alpha, nullptr, 0.0f);
  m_meshes.SetMaterialFactor(materialFactor);
}

void CPolyObject::Update(const math3d::SMatrix& world, const math3d::SMatrix& viewProjection, float elapsedMilliseconds,
                         float boundsMargin) {
  // Until CreateDeviceObjects succeeds, the depths and bounds keep the values Build reset them to.
  if (!m_built)
    return;
  m_meshes.Scroll(elapsedMilliseconds);
  m_owner.world = world;
  math3d::SMatrix toScreen;
  // toScreen takes object space straight to clip space, and the mesh depths are computed from this
  // same matrix.
  math3d::MultiplyMatrix(toScreen, world, viewProjection);
  // The origin's z after the projection, not divided by w.
  m_originDepth = toScreen.m[3][2];
  m_meshes.ComputeDepths(toScreen);

  // A non-caster, or an object without data, gets an empty sphere with radius 0, which makes
  // HasShadowBounds false.
  if (!m_owner.castsShadow || m_polyData.IsNull()) {
    m_bounds = CSphereVolume();
    return;
  }
  // scale is the longest of the world matrix's three basis rows, its largest axis scale. For rows
  // of lengths 1, 2 and 0.5 it is 2. Then a bounding radius of 10, margin 1 and data scale 0.5
  // give a radius of (10 + 1) × 0.5 × 2 = 11, centred on the translation row.
  float scale = 0.0f;
  for (int row = 0; row < 3; ++row)
    scale = std::max(scale, std::sqrt(world.m[row][0] * world.m[row][0] + world.m[row][1] * world.m[row][1] +
                                      world.m[row][2] * world.m[row][2]));
  const CPolyData& data = *m_polyData.Get();
  m_bounds = CSphereVolume(world.m[3][0], world.m[3][1], world.m[3][2],
                           (data.boundingRadius + boundsMargin) * data.scale * scale);
}

void CPolyObject::AddTo(CDrawList& drawList) const {
  const CConstMeshList* list = m_constMeshList.Get();
  if (!m_built || list == nullptr)
    return;
  // Nothing shows until every texture of the model can be drawn.
  if (!list->GetMaterialTable().IsReady() || !list->IsValid())
    return;
  m_meshes.AddTo(drawList);
}

bool CPolyObject::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  // Passes outside opaque to additive, an unbuilt object, or a pass none of its meshes draws in,
  // all count as success with nothing drawn. Only a failed buffer bind or a failed mesh draw
  // returns false.
  if (pass < kPassOpaque || pass > kPassAdditive || !m_built)
    return true;
  if (!m_meshes.AnyDraws(pass))
    return true;
  const CConstMeshList* list = m_constMeshList.Get();
  if (list == nullptr || !list->GetBuffers().Bind())
    return false;
  // Colour writing is turned back on even when the depth pre-pass fails, before false is returned.
  if (pass == kPassAlphaBlend || pass == kPassAdditive) {
    // The depth of the translucent meshes first, without colour.
    if (engine != nullptr)
      engine->SetColorWrite(false);
    const bool laid = m_meshes.DrawAll(kPassTranslucentDepth, context, engine);
    if (engine != nullptr)
      engine->SetColorWrite(true);
    if (!laid)
      return false;
  }
  return m_meshes.DrawAll(pass, context, engine);
}

bool CPolyObject::DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) {
  if (!m_built)
    return true;
  return m_meshes.DrawAllShadowCasters(shadowMap, engine);
}

}  // namespace sealengine
