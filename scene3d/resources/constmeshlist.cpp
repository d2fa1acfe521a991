// The constant mesh list and its nodes.
#include "scene3d/resources/constmeshlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/render/shadowmap.h"

namespace sealengine {

CMeshListNode::CMeshListNode(const CPolyDataObject* object, const CMeshBuffers* buffers, CMeshPart part, bool skinned,
                             CMeshNode* material, CMeshNode* secondMaterial)
    : m_object(object),
      m_buffers(buffers),
      m_name(object != nullptr ? object->name : std::string()),
      m_part(std::move(part)),
      m_skinned(skinned),
      m_material(material),
      m_secondMaterial(secondMaterial) {}

// A failed bind of the list's shared buffers ends the draw with false before the part is asked.
bool CMeshListNode::Draw(const CDrawParam& draw, CRenderContext& context) const {
  if (!m_buffers->Bind())
    return false;
  // The part draws a copy: a skinned draw points the copy, never the
  // caller's parameter, at this node's palette.
  return m_part.Draw(context, draw, m_buffers->GetVertexBuffer());
}

bool CMeshListNode::DrawCaster(CShadowMap& shadowMap, const CDrawParam& draw, const math3d::SMatrix& world,
                               IMatrixList* bones) const {
  if (!m_buffers->Bind())
    return false;
  // The node's skinned flag goes to the part as 1 or 0, together with the caller's bone list.
  return m_part.DrawShadowCaster(shadowMap, world, bones, m_buffers->GetVertexBuffer(), m_skinned ? 1 : 0, draw);
}

// Nodes hold pointers into m_buffers and into the material table, so they are cleared before the
// table.
CConstMeshList::~CConstMeshList() {
  m_buffers.Release();
  m_vertexKeys.clear();
  m_nodes.clear();
  m_materials.Clear();
}

bool CConstMeshList::Build(const CPolyData& polyData, bool skinning, CSurfaceTextureCache& textures) {
  // Everything is reset first, so a rebuild keeps no nodes or keys of earlier polygon data, and
  // the cleared flag makes BuildBuffersOnce make the GPU buffers again.
  m_buffers.Release();
  m_vertexKeys.clear();
  m_nodes.clear();
  m_materials.Clear();
  m_skinning = false;
  m_buffersBuilt = false;

  // The material table comes first because each node looks its materials up in it.
  if (!m_materials.Build(polyData, textures))
    return false;
  m_nodes.reserve(polyData.objects.size());
  int32_t firstIndex = 0;
  for (const auto& object : polyData.objects) {
    // A null object fails the whole build; an object without triangles gets no node.
    if (!object)
      return false;
    if (object->triangles.empty())
      continue;
    // Each triangle ref points at the object's own corners, so polyData must stay alive while the
    // parts use them.
    std::vector<STriangleRef> triangles(object->triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
      for (int corner = 0; corner < 3; ++corner)
        triangles[t].corners[corner].corner = &object->triangles[t].corners[corner];
    CMeshNode* material = nullptr;
    CMeshNode* second = nullptr;
    // Both material pointers come from the table by the object's material, sub-material and
    // two-layer flag; a failed lookup reports the object's name.
    if (!m_materials.Find(object->material, object->subMaterial, object->twoLayer, material, second))
      return ReportError(SJIS("メッシュ【 ") + object->name + SJIS(" 】にマテリアルが存在しません"));
    CMeshPart part(std::move(triangles), skinning, object->bones, polyData, firstIndex);
    m_nodes.push_back(
        std::make_unique<CMeshListNode>(object.get(), &m_buffers, std::move(part), skinning, material, second));
    // firstIndex counts index slots, three per triangle: objects of 2 and 5 triangles start at 0
    // and 6.
    firstIndex += 3 * static_cast<int32_t>(object->triangles.size());
  }

  // The map works over m_vertexKeys; each part computes its index range through it in node order,
  // and the map is cleared once all parts are done.
  CVertexIndexMap map(m_vertexKeys);
  for (auto& node : m_nodes)
    node->GetPart().ComputeIndexRange(map);
  map.Clear();
  // Set only after every node was made, so it stays false after any failure.
  m_skinning = skinning;
  return true;
}

std::vector<SMeshVertex> CConstMeshList::MakeVertices(const CPolyData& polyData, bool tangents, bool skinning) const {
  bool secondUV = false, twoLayer = false;
  // All vertices share one format, so a second UV or a layer on any object turns those fields on
  // for all; null objects are skipped.
  for (const auto& object : polyData.objects)
    if (object) {
      secondUV = secondUV || object->secondUV;
      twoLayer = twoLayer || object->twoLayer;
    }
  std::vector<SMeshVertex> vertices(m_vertexKeys.size());
  for (size_t i = 0; i < m_vertexKeys.size(); ++i) {
    const SVertexKey& key = m_vertexKeys[i];
    const SPolyDataCorner& corner = *key.corner;
    SMeshVertex& v = vertices[i];
    // Zeroing first leaves 0 in every field a corner has no valid source for.
    std::memset(&v, 0, sizeof v);
    const SPolyDataPosition* position = nullptr;
    if (corner.position >= 0 && static_cast<size_t>(corner.position) < polyData.positions.size())
      position = &polyData.positions[static_cast<size_t>(corner.position)];
    if (position != nullptr) {
      v.position[0] = position->point.x;
      v.position[1] = position->point.y;
      v.position[2] = position->point.z;
    }
    if (corner.normal >= 0 && static_cast<size_t>(corner.normal) < polyData.normals.size()) {
      const math3d::S3D& n = polyData.normals[static_cast<size_t>(corner.normal)].normal;
      v.normal[0] = n.x;
      v.normal[1] = n.y;
      v.normal[2] = n.z;
    }
    // Tangents are indexed by the corner's position index, not by its normal index.
    if (tangents && corner.position >= 0 && static_cast<size_t>(corner.position) < polyData.tangents.size()) {
      const math3d::S3D& t = polyData.tangents[static_cast<size_t>(corner.position)];
      v.tangent[0] = t.x;
      v.tangent[1] = t.y;
      v.tangent[2] = t.z;
    }
    v.color0 = corner.color;
    // With layers the layer sits in the top byte (layer 3 gives 0x03000000); otherwise every bit
    // is set.
    v.color1 = twoLayer ? static_cast<uint32_t>(corner.layer) << 24 : 0xFFFFFFFFu;
    v.uv0[0] = corner.uv[0][0];
    v.uv0[1] = corner.uv[0][1];
    if (secondUV) {
      v.uv1[0] = corner.uv[1][0];
      v.uv1[1] = corner.uv[1][1];
    }
    if (twoLayer) {
      v.uv2[0] = corner.uv[2][0];
      v.uv2[1] = corner.uv[2][1];
    }
    // An unskinned vertex puts its full weight on slot 0.
    v.blendWeights[0] = 1.0f;
    if (skinning && position != nullptr && !position->weights.empty()) {
      v.blendWeights[0] = 0.0f;
      // At most kMeshVertexInfluences weights are copied; a key with fewer bones than weights maps
      // the rest to slot 0.
      const size_t count = std::min(position->weights.size(), kMeshVertexInfluences);
      for (size_t k = 0; k < count; ++k) {
        const int32_t slot = k < key.bones.size() ? key.bones[k] : 0;
        // A bone outside the palette would index past it: slot 0 without
        // weight instead.
        if (slot < 0 || slot > 255)
          continue;
        v.blendIndices[k] = static_cast<uint8_t>(slot);
        v.blendWeights[k] = position->weights[k];
      }
    }
  }
  return vertices;
}

bool CConstMeshList::CreateVertexBuffer(const CPolyData& polyData, bool tangents, bool skinning, IGraphEngine* engine) {
  // No vertices means nothing to upload; IsValid then stays false.
  if (m_vertexKeys.empty())
    return true;
  const std::vector<SMeshVertex> vertices = MakeVertices(polyData, tangents, skinning);
  if (!m_buffers.CreateVertexBufferObject(engine))
    return false;
  return m_buffers.GetVertexBuffer()->CreateStatic(static_cast<int>(vertices.size()), kMeshVertexCodes,
                                                   kMeshVertexCodeCount, vertices.data());
}

bool CConstMeshList::CreateIndexBuffer(IGraphEngine* engine) {
  size_t count = 0;
  // Every node's triangles are written back to back in node order, matching the firstIndex each
  // part was given.
  for (const auto& node : m_nodes)
    count += 3 * node->GetPart().GetTriangles().size();
  // 70,000 vertices cannot be addressed by 16 bits, so that list gets 32-bit indices; 65,535 or
  // fewer stay 16-bit.
  const bool wide = m_vertexKeys.size() > kMaxShortIndexVertices;
  std::vector<uint32_t> wideIndices;
  std::vector<uint16_t> shortIndices;
  if (wide)
    wideIndices.reserve(count);
  else
    shortIndices.reserve(count);
  for (const auto& node : m_nodes)
    for (const STriangleRef& triangle : node->GetPart().GetTriangles())
      for (int32_t index : triangle.indices) {
        if (wide)
          wideIndices.push_back(static_cast<uint32_t>(index));
        else
          shortIndices.push_back(static_cast<uint16_t>(index));
      }
  if (!m_buffers.CreateIndexBufferObject(engine))
    return false;
  const void* data = wide ? static_cast<const void*>(wideIndices.data()) : shortIndices.data();
  return m_buffers.GetIndexBuffer()->CreateStatic(static_cast<int>(count), wide, data);
}

bool CConstMeshList::IsValid() const {
  // Only the vertex buffer is checked; the index buffer is not looked at.
  IVertexBuffer* vertices = m_buffers.GetVertexBuffer();
  return vertices != nullptr && vertices->IsCreated() && vertices->IsFilled();
}

bool CConstMeshList::BuildBuffersOnce(const CPolyData& polyData, IGraphEngine* engine) {
  // The flag is set only after both buffers succeed, so a failure is tried again on the next call.
  if (m_buffersBuilt)
    return true;
  if (!CreateVertexBuffer(polyData, m_materials.AnyNormalMap(), m_skinning, engine) || !CreateIndexBuffer(engine))
    return false;
  m_buffersBuilt = true;
  return true;
}

}  // namespace sealengine
