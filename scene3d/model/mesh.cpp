// Meshes and the mesh list.
#include "scene3d/model/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "interfaces/imatrixlist.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/math/keysampling.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/render/shadowmap.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/meshmaterial.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/polydata.h"

namespace sealengine {

namespace {

// Returns a borrowed raw pointer, and null for a null surface texture, so absent normal maps,
// light maps and second layers can be passed straight into the draw parameter.
ITexture* MeshTextureOf(const SurfaceTexturePtr& texture) {
  // The surface texture keeps its texture for as long as it lives, and the
  // material keeps the surface texture: the pointer outlives the draw.
  return texture ? texture->GetTexture().Get() : nullptr;
}

// The owner must not be null. An owner with a matrix list of zero matrices counts as having no
// bones, so Fill and DrawShadowCaster fall back to the plain world matrix.
bool HasMeshBones(const SMeshOwner* owner) { return owner->bones != nullptr && owner->bones->Count() > 0; }

// The value of the texture-frame key whose range holds the frame: from its
// frame up to the next key's, the last open-ended; the first key's value
// when none does, 0 without keys.
int32_t MeshTextureFrameAt(const std::vector<SMotionIntKey>& keys, float frame) {
  if (keys.empty())
    return 0;
  // Each key covers its frame up to the next key's frame. With keys (frame 10, value 2) and (frame
  // 20, value 5): frame 15 is started but not ended at k = 0, giving 2. Frame 25 ends key 0 and is
  // caught by the open-ended last key, giving 5.
  for (size_t k = 0; k < keys.size(); ++k) {
    const bool started = frame >= static_cast<float>(keys[k].frame);
    const bool ended = k + 1 < keys.size() && frame >= static_cast<float>(keys[k + 1].frame);
    if (started && !ended)
      return keys[k].value;
  }
  // Reached only when no key has started yet, for example frame 5 in the keys above, which answers
  // 2.
  return keys.front().value;
}

}  // namespace

// ---- CMesh ----------------------------------------------------------------------------

CMesh::CMesh(SMeshOwner* owner, CMeshNode* material, CMeshNode* secondMaterial, const CPolyDataObject* record,
             const CMeshListNode* geometry, const CMeshBuffers* buffers, bool skinned)
    : m_record(record),
      m_geometry(geometry),
      m_buffers(buffers),
      m_owner(owner),
      m_name(record != nullptr ? record->name : std::string()),
      m_skinned(skinned),
      m_material(material),
      m_secondMaterial(secondMaterial) {}

// A mesh without geometry reports 0 triangles. This is how PassesDrawTest, PassesCasterTest and
// AddTo skip it before anything dereferences m_geometry.
int32_t CMesh::GetTriangleCount() const { return m_geometry != nullptr ? m_geometry->GetPart().GetTriangleCount() : 0; }

uint32_t CMesh::GetGeometrySerial() const { return m_geometry != nullptr ? m_geometry->GetPart().GetSerial() : 0; }

// The alpha comparison is exact, so an alpha of 0.999 already makes the mesh translucent. A mesh
// without a record is never opaque.
bool CMesh::IsOpaque() const { return m_record != nullptr && !m_record->alphaBlend && alpha == 1.0f; }

bool CMesh::DrawsInPass(int pass) const {
  const bool opaque = IsOpaque();
  const bool additive = m_record != nullptr && m_record->blendMode == kBlendTypeAdditive;
  // An opaque mesh draws in the default passes and, if its owner has edges, the edge pass. A
  // translucent mesh with alpha above 0 draws in exactly one of the alpha-blend or additive
  // passes, chosen by its record's blend type. A translucent mesh with alpha 0 draws in no pass.
  switch (pass) {
    case kPassEdge:
      return m_owner->edge && opaque;
    case kPassTranslucentDepth:
      return !opaque && alpha > 0.0f && m_owner->depthPrePass;
    case kPassAlphaBlend:
      return !opaque && alpha > 0.0f && !additive;
    case kPassAdditive:
      return !opaque && alpha > 0.0f && additive;
    case kPassOverlay:
      return false;
    default:
      // 0, 3 and anything past the overlay (and below 0).
      return opaque;
  }
}

bool CMesh::PassesDrawTest(int pass) const {
  // The triangle check comes first because it also guarantees geometry for Draw. The record check
  // lets Fill dereference m_record unconditionally.
  if (GetTriangleCount() == 0 || m_record == nullptr)
    return false;
  // Collision meshes are never drawn.
  if (m_material != nullptr && m_record->collision)
    return false;
  return DrawsInPass(pass);
}

// This mirrors IsOpaque (no alpha-blend flag, alpha exactly 1) and adds the record's and the
// owner's shadow switches, so translucent meshes never cast.
bool CMesh::PassesCasterTest() const {
  return GetTriangleCount() > 0 && m_record != nullptr && m_record->shadowCast && !m_record->alphaBlend &&
         alpha == 1.0f && m_owner->castsShadow;
}

// Matches the branch in Fill that switches the cut-out alpha test on for sprite records outside
// the z-map pass.
bool CMesh::EndsWithAlphaTestOff(int pass) const {
  return m_record != nullptr && m_record->sprite && pass != kPassZMap;
}

// textureIndex is the value SetTextureFrames chose for the current frame.
ITexture* CMesh::FrameTexture(const CMeshNode* node) const {
  return node != nullptr ? MeshTextureOf(node->GetTexture(textureIndex)) : nullptr;
}

// A key of 0 means "no texture", which FirstSortKey skips while looking for a usable key.
uint32_t CMesh::GetSortKey(int which) {
  if (m_material == nullptr)
    return 0;
  const SurfaceTexturePtr texture = which == 0 ? m_material->lightMap : m_material->GetTexture(textureIndex);
  return texture ? texture->GetSerial() : 0;
}

void CMesh::Fill(CDrawParam& draw, int pass, IGraphEngine* engine) const {
  const CPolyDataObject& record = *m_record;
  // Only the coloured passes take the mesh's tint, its extra texture layers and the blended alpha.
  // The depth, z-map and edge passes draw untinted.
  const bool coloured = pass == kPassOpaque || pass == kPassAlphaBlend || pass == kPassAdditive;
  const bool blended = pass == kPassAlphaBlend || pass == kPassAdditive;
  if (pass == kPassZMap)
    draw.zPass = 1;

  // Textures: the frame's in every pass, the rest only where colour shows.
  draw.texture = pass >= kPassOpaque && pass <= kPassAdditive ? FrameTexture(m_material) : nullptr;
  const bool anyNormalMap = m_material != nullptr && m_material->HasNormalMap();
  if (coloured) {
    draw.layerTexture = FrameTexture(m_secondMaterial);
    if (anyNormalMap)
      draw.normalTexture = MeshTextureOf(m_material->normalMap);
    if (m_secondMaterial != nullptr)
      draw.layerTexture2 = MeshTextureOf(m_secondMaterial->normalMap);
    if (m_material != nullptr)
      draw.lightMapTexture = MeshTextureOf(m_material->lightMap);
  }
  draw.textureSampler = draw.layerTextureSampler = draw.normalTextureSampler = 0;
  draw.layerTexture2Sampler = draw.lightMapTextureSampler = 0;

  // Colours: the mesh's where colour shows; the alpha is 1 but in the
  // blended passes.
  for (int c = 0; c < 4; ++c) {
    // Outside the coloured passes the multiply colour is white and the add colour zero. For
    // example, a multiply colour of 0.5 affects the opaque pass but not the edge pass.
    draw.color[c] = coloured ? multiplyColour[c] : 1.0f;
    draw.addColor[c] = coloured ? addColour[c] : 0.0f;
  }
  // Blended passes replace this with the mesh's alpha. Every other pass, including the translucent
  // depth pre-pass, keeps a factor of 1.
  float drawAlpha = 1.0f;
  draw.grayscale = materialFactor;

  if (blended) {
    if (engine != nullptr)
      engine->SetBlendMode(record.blendMode == kBlendTypeAdditive ? kBlendAdditive : kBlendAlpha);
    drawAlpha = alpha;
  } else if (engine != nullptr) {
    // Sprites use the cut-out test at 192 instead of blending. Draw switches the test off again
    // once the part has drawn.
    if (record.sprite && pass != kPassZMap)
      engine->SetAlphaTest(true, kCutOutAlphaReference);
    else
      engine->SetBlendMode(kBlendNone);
  }
  // The draw's alpha is its colour factor.
  draw.colorFactor = drawAlpha;
  if (engine != nullptr) {
    engine->SetZTest(true);
    // Blended passes never write depth. The translucent depth pre-pass and opaque passes write
    // depth only when the record asks for it.
    engine->SetZWrite(record.depthWrite && !blended);
  }

  draw.SetWorldMatrix(m_owner->world);
  // Skinned meshes whose owner has bones get vertex operation 1 and the owner's current bone list.
  // Every other mesh is placed by the world matrix alone.
  if (m_skinned && HasMeshBones(m_owner)) {
    draw.vertexOperation = 1;
    draw.matrixList = m_owner->bones;
  }

  draw.bumpMapping = anyNormalMap ? 1 : 0;
  // The record's material settings, unchanged.
  draw.skyDome = record.skyDome ? 1 : 0;
  draw.parallaxScale = record.parallaxScale;
  draw.reliefScale = record.reliefScale;
  draw.envMapping = record.environmentMap ? 1 : 0;
  for (int c = 0; c < 4; ++c)
    draw.specularColor[c] = record.specularColor[c];
  draw.specularPower = record.specularStrength;
  draw.shadowFactor = record.shadowDrawValue;
  draw.objectParam[0] = scrollU;
  draw.objectParam[1] = scrollV;
  // Texture scales default to 1. The second pair comes from the second material only for two-layer
  // records that have one.
  draw.textureParam[0] = m_material != nullptr ? m_material->textureScale[0] : 1.0f;
  draw.textureParam[1] = m_material != nullptr ? m_material->textureScale[1] : 1.0f;
  const bool second = record.twoLayer && m_secondMaterial != nullptr;
  draw.textureParam[2] = second ? m_secondMaterial->textureScale[0] : 1.0f;
  draw.textureParam[3] = second ? m_secondMaterial->textureScale[1] : 1.0f;

  // Lighting is forced off in the translucent depth and z-map passes, whatever the record says.
  draw.lighting = pass == kPassTranslucentDepth || pass == kPassZMap ? 0 : (record.lighting ? 1 : 0);
  draw.shadowReceive = m_owner->receivesShadow && record.shadowDraw ? 1 : 0;
  // Edges need both the owner's edge switch and a record that writes depth.
  draw.edge = m_owner->edge && record.depthWrite ? 1 : 0;
}

void CMesh::FillCaster(CDrawParam& draw) const { draw.texture = FrameTexture(m_material); }

// A mesh that does not take part in the pass answers true, so DrawAll carries on. False comes only
// from a missing context or buffers, a failed bind, or a failed part draw, and DrawAll stops at
// the first false.
bool CMesh::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  if (!PassesDrawTest(pass))
    return true;
  if (context == nullptr || m_buffers == nullptr)
    return false;
  CDrawParam draw;
  Fill(draw, pass, engine);
  // The list's shared buffers must be bound before the part draws from them.
  if (!m_buffers->Bind())
    return false;
  const bool drawn = m_geometry->GetPart().Draw(*context, draw, m_buffers->GetVertexBuffer());
  // The alpha test is only reset after a successful draw. On failure, Draw returns false with the
  // state Fill left.
  if (drawn && EndsWithAlphaTestOff(pass) && engine != nullptr)
    engine->SetAlphaTest(false, 0);
  return drawn;
}

bool CMesh::DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) {
  (void)engine;
  if (!PassesCasterTest())
    return true;
  if (shadowMap == nullptr || m_buffers == nullptr)
    return false;
  CDrawParam draw;
  FillCaster(draw);
  if (!m_buffers->Bind())
    return false;
  const bool skinning = m_skinned && HasMeshBones(m_owner);
  // The bone list and the skinning flag 1 are passed only when Fill would also skin, so the shadow
  // matches the drawn shape.
  return m_geometry->GetPart().DrawShadowCaster(*shadowMap, m_owner->world, skinning ? m_owner->bones : nullptr,
                                                m_buffers->GetVertexBuffer(), skinning ? 1 : 0, draw);
}

// For example, offset 0.9 with step 0.25 gives 1.15, which wraps to 0.15. Offset 0.1 with step
// -0.3 gives -0.2, which becomes 0.8. An infinite or NaN sum gives 0.
float WrapMeshScroll(float offset, float step) {
  float value = step + offset;
  if (!std::isfinite(value))
    return 0.0f;
  value -= std::floor(value);
  // A value just below 0 can round up to exactly 1.
  return value >= 1.0f ? 0.0f : value;
}

// ---- CMeshList ------------------------------------------------------------------------

void CMeshList::Clear() {
  m_meshes.clear();
  // With no constant list, AddTo adds nothing until Build succeeds again.
  m_constMeshList = nullptr;
}

bool CMeshList::Build(const CPolyData& polyData, SMeshOwner* owner, const CConstMeshList* meshList) {
  Clear();
  if (owner == nullptr || meshList == nullptr)
    return false;
  (void)polyData;
  const CMeshMaterialTable& table = meshList->GetMaterialTable();
  for (const auto& node : meshList->GetNodes()) {
    const CPolyDataObject* record = node->GetObject();
    // Nodes without a record or without triangles get no mesh, so mesh positions need not match
    // node positions.
    if (record == nullptr || node->GetPart().GetTriangleCount() == 0)
      continue;
    CMeshNode* material = nullptr;
    CMeshNode* second = nullptr;
    // On a missing material the list is left empty and m_constMeshList stays null from Clear, then
    // the error naming the mesh is reported and its answer returned.
    if (!table.Find(record->material, record->subMaterial, record->twoLayer, material, second)) {
      m_meshes.clear();
      return ReportError(SJIS("メッシュ【 ") + record->name + SJIS(" 】にマテリアルが存在しません"));
    }
    // A second material found for a one-layer record is dropped, so FrameTexture and Fill see no
    // second layer.
    if (!record->twoLayer)
      second = nullptr;
    m_meshes.push_back(std::make_unique<CMesh>(owner, material, second, record, node.get(), &meshList->GetBuffers(),
                                               meshList->IsSkinning()));
  }
  // This is set only after every node succeeded, so a failed build never counts as valid in AddTo.
  m_constMeshList = meshList;
  return true;
}

// The box spans the positions the mesh's triangle corners name. Corners with no corner data or an
// out-of-range position are skipped. For example, corners at (0, 0, 0) and (2, 4, -2) give a
// centre of (1, 2, -1). A mesh with no usable corner gets (0, 0, 0).
void CMeshList::ComputeCentres(const CPolyData& polyData) {
  constexpr float kFarthest = std::numeric_limits<float>::max();
  for (auto& mesh : m_meshes) {
    math3d::S3D low{kFarthest, kFarthest, kFarthest};
    math3d::S3D high{-kFarthest, -kFarthest, -kFarthest};
    bool any = false;
    for (const STriangleRef& triangle : mesh->GetGeometry()->GetPart().GetTriangles())
      for (const SVertexKey& key : triangle.corners) {
        const int32_t position = key.corner != nullptr ? key.corner->position : -1;
        if (position < 0 || static_cast<size_t>(position) >= polyData.positions.size())
          continue;
        const math3d::S3D& p = polyData.positions[static_cast<size_t>(position)].point;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        any = true;
      }
    mesh->centre =
        any ? math3d::S3D{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f} : math3d::S3D{};
  }
}

// The centre is treated as a row vector (x, y, z, 1), using the matrix's third and fourth columns.
// For example, z = 6 with w = 2 gives a depth of 3. A w of 0 keeps z and so avoids a division by
// zero.
void CMeshList::ComputeDepths(const math3d::SMatrix& m) {
  for (auto& mesh : m_meshes) {
    const math3d::S3D& c = mesh->centre;
    const float z = c.x * m.m[0][2] + c.y * m.m[1][2] + c.z * m.m[2][2] + m.m[3][2];
    const float w = c.x * m.m[0][3] + c.y * m.m[1][3] + c.z * m.m[2][3] + m.m[3][3];
    mesh->depth = w == 0.0f || w == 1.0f ? z : z / w;
  }
}

// Record scroll values are per second. For example, a speed of 0.5 over 100 ms gives a step of
// 0.05 before wrapping.
void CMeshList::Scroll(float elapsedMilliseconds) {
  for (auto& mesh : m_meshes) {
    const CPolyDataObject* record = mesh->GetRecord();
    if (record == nullptr)
      continue;
    if (record->scroll[0] != 0.0f)
      mesh->scrollU = WrapMeshScroll(mesh->scrollU, elapsedMilliseconds * record->scroll[0] * 0.001f);
    if (record->scroll[1] != 0.0f)
      mesh->scrollV = WrapMeshScroll(mesh->scrollV, elapsedMilliseconds * record->scroll[1] * 0.001f);
  }
}

void CMeshList::SetMultiplyColours(const float colour[4], const CMotionData* motion, float frame) {
  for (auto& mesh : m_meshes) {
    // Without a key list the factor stays 1, so the plain colour is kept. For example, a colour of
    // 0.8 with a sampled key of 0.5 gives 0.4.
    float key[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (motion != nullptr) {
      const auto it = motion->meshDiffuse.find(mesh->GetName());
      if (it != motion->meshDiffuse.end())
        SampleMulColorKeys(it->second, frame, key);
    }
    for (int c = 0; c < 4; ++c)
      mesh->multiplyColour[c] = colour[c] * key[c];
  }
}

void CMeshList::SetAddColours(const float colour[4], const CMotionData* motion, float frame) {
  for (auto& mesh : m_meshes) {
    // Add-colour keys are summed onto the colour, so a mesh without keys adds zero.
    float key[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (motion != nullptr) {
      const auto it = motion->meshAmbient.find(mesh->GetName());
      if (it != motion->meshAmbient.end())
        SampleAddColorKeys(it->second, frame, key);
    }
    for (int c = 0; c < 4; ++c)
      mesh->addColour[c] = colour[c] + key[c];
  }
}

void CMeshList::SetAlpha(float alpha, const CMotionData* motion, float frame) {
  for (auto& mesh : m_meshes) {
    // The sampled alpha multiplies the object's alpha. For example, 0.5 times 0.5 gives 0.25,
    // which makes the mesh translucent.
    float key = 1.0f;
    if (motion != nullptr) {
      const auto it = motion->meshAlpha.find(mesh->GetName());
      if (it != motion->meshAlpha.end())
        key = SampleScalarKeys(it->second, frame);
    }
    mesh->alpha = alpha * key;
  }
}

void CMeshList::SetTextureFrames(const CMotionData* motion, float frame) {
  for (auto& mesh : m_meshes) {
    int32_t index = 0;
    if (motion != nullptr) {
      const auto it = motion->meshTextureFrames.find(mesh->GetName());
      if (it != motion->meshTextureFrames.end())
        index = MeshTextureFrameAt(it->second, frame);
    }
    // Frame 0 applies to meshes without keys as well as the no-motion case.
    mesh->textureIndex = index;
  }
}

void CMeshList::SetMaterialFactor(float factor) {
  for (auto& mesh : m_meshes)
    mesh->materialFactor = factor;
}

void CMeshList::AddTo(CDrawList& drawList) const {
  if (m_constMeshList == nullptr || !m_constMeshList->IsValid())
    return;
  for (const auto& mesh : m_meshes) {
    if (mesh->GetTriangleCount() == 0)
      continue;
    // Translucent or skinned meshes go to the single draws. Only opaque rigid meshes reach the
    // pending list, where they can be grouped.
    if (mesh->IsTranslucent() || mesh->IsSkinned())
      drawList.singles.push_back(mesh.get());
    else
      drawList.pending.push_back(mesh.get());
  }
}

bool CMeshList::AnyDraws(int pass) const {
  // This checks only the pass rules, not triangles or records, so it can answer true for a mesh
  // that Draw would skip.
  return std::any_of(m_meshes.begin(), m_meshes.end(), [pass](const auto& mesh) { return mesh->DrawsInPass(pass); });
}

bool CMeshList::DrawAll(int pass, CRenderContext* context, IGraphEngine* engine) const {
  // The meshes draw in list order, and the first failure stops the remaining meshes from drawing.
  for (const auto& mesh : m_meshes)
    if (!mesh->Draw(pass, context, engine))
      return false;
  return true;
}

bool CMeshList::DrawAllShadowCasters(CShadowMap* shadowMap, IGraphEngine* engine) const {
  // This stops at the first failing caster, just as DrawAll stops at the first failing mesh.
  for (const auto& mesh : m_meshes)
    if (!mesh->DrawShadowCaster(shadowMap, engine))
      return false;
  return true;
}

bool CMeshList::AnyTranslucent() const {
  return std::any_of(m_meshes.begin(), m_meshes.end(), [](const auto& mesh) { return mesh->IsTranslucent(); });
}

uint32_t CMeshList::FirstSortKey(int which) const {
  // Meshes are checked in list order, so the first mesh with a texture decides the key.
  for (const auto& mesh : m_meshes)
    if (const uint32_t key = mesh->GetSortKey(which); key != 0)
      return key;
  return 0;
}

}  // namespace sealengine
