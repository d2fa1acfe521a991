// Matrix lists, mesh buffers and mesh parts.
#include "scene3d/resources/meshgeometry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <utility>

#include "interfaces/igraphengine.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/render/shadowmap.h"
#include "scene3d/resources/polydata.h"

namespace sealengine {

namespace {

std::atomic<uint32_t> g_meshPartSerials{0};

uint32_t NextMeshPartSerial() {
  // Increments wrap past the largest value to 0; the loop skips it, so 0 is never handed out as a
  // serial.
  uint32_t serial = ++g_meshPartSerials;
  while (serial == 0)
    serial = ++g_meshPartSerials;
  return serial;
}

}  // namespace

void CMatrixList::Resize(size_t count) {
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  // New entries start as identity and existing ones are kept; a smaller count drops the tail.
  m_matrices.resize(count, identity);
}

void CMatrixList::SetIdentity() {
  for (math3d::SMatrix& matrix : m_matrices)
    math3d::SetIdentity(matrix);
}

bool CMeshBuffers::CreateVertexBufferObject(IGraphEngine* engine) {
  if (engine == nullptr)
    return false;
  // Any earlier buffer is replaced; the result reports whether the engine gave a buffer.
  m_vertexBuffer.Attach(engine->CreateVertexBuffer());
  return m_vertexBuffer.IsNotNull();
}

bool CMeshBuffers::CreateIndexBufferObject(IGraphEngine* engine) {
  if (engine == nullptr)
    return false;
  m_indexBuffer.Attach(engine->CreateIndexBuffer());
  return m_indexBuffer.IsNotNull();
}

void CMeshBuffers::Release() {
  m_vertexBuffer.Release();
  m_indexBuffer.Release();
}

bool CMeshBuffers::Bind() const {
  // Copies hold their own references while they bind.
  const common::CInterfacePtr<IVertexBuffer> vertices = m_vertexBuffer;
  const common::CInterfacePtr<IIndexBuffer> indices = m_indexBuffer;
  if (vertices.IsNull() || indices.IsNull())
    return false;
  // The index buffer binds first; if it fails, the vertex buffer is not bound.
  return indices->Bind() && vertices->Bind();
}

CMeshPart::CMeshPart(std::vector<STriangleRef> triangles, bool skinned, const std::vector<int32_t>& usedBones,
                     const CPolyData& polyData, int32_t startIndex)
    : m_triangles(std::move(triangles)), m_startIndex(startIndex), m_serial(NextMeshPartSerial()) {
  for (int32_t bone : usedBones) {
    // The slot is the map's size before the insert, so slots follow first appearance and repeats
    // keep their first slot: bones {7, 3, 7, 12} give 7→0, 3→1, 12→2. Slots are kept even when the
    // part is not skinned, so GetBoneSlot still answers.
    const auto [it, added] = m_boneSlots.try_emplace(bone, static_cast<int32_t>(m_boneSlots.size()));
    if (added && skinned)
      m_palette.Add(bone);
  }
  if (!skinned)
    return;
  // Bone numbers come from the model file: only those inside the table
  // index it, any other gives -1.
  std::array<int32_t, kBoneSlotTableSize> slotTable;
  slotTable.fill(-1);
  for (const auto& [bone, slot] : m_boneSlots)
    if (bone >= 0 && bone < kBoneSlotTableSize)
      slotTable[static_cast<size_t>(bone)] = slot;
  for (STriangleRef& triangle : m_triangles)
    for (SVertexKey& key : triangle.corners) {
      // Each corner's bones are rebuilt from the position's bone list; a corner whose position is
      // missing or out of range keeps an empty list.
      key.bones.clear();
      const int32_t position = key.corner != nullptr ? key.corner->position : -1;
      if (position < 0 || static_cast<size_t>(position) >= polyData.positions.size())
        continue;
      for (int32_t bone : polyData.positions[static_cast<size_t>(position)].bones)
        key.bones.push_back(bone >= 0 && bone < kBoneSlotTableSize ? slotTable[static_cast<size_t>(bone)] : -1);
    }
}

int32_t CMeshPart::GetBoneSlot(int32_t bone) const {
  const auto it = m_boneSlots.find(bone);
  return it == m_boneSlots.end() ? -1 : it->second;
}

void CMeshPart::ComputeIndexRange(CVertexIndexMap& map) {
  int32_t smallest = std::numeric_limits<int32_t>::max();
  int32_t largest = -1;
  for (STriangleRef& triangle : m_triangles)
    for (int corner = 0; corner < 3; ++corner) {
      // Each corner's index is stored in the triangle and widens the range; indices 10, 12 and 15
      // give a range starting at 10 with 6 vertices.
      const int32_t index = map.GetIndex(triangle.corners[corner]);
      triangle.indices[corner] = index;
      smallest = std::min(smallest, index);
      largest = std::max(largest, index);
    }
  // With no triangles, largest stays -1 and the range is empty.
  if (largest < 0) {
    m_minVertex = 0;
    m_vertexCount = 0;
    return;
  }
  m_minVertex = smallest;
  m_vertexCount = largest - smallest + 1;
}

bool CMeshPart::DrawIndexed(IVertexBuffer* vertexBuffer) const {
  return vertexBuffer != nullptr &&
         vertexBuffer->DrawIndexedTriangles(0, m_minVertex, m_vertexCount, m_startIndex, GetTriangleCount());
}

bool CMeshPart::Draw(CRenderContext& context, CDrawParam draw, IVertexBuffer* vertexBuffer) const {
  // draw is a copy here, so pointing it at this part's palette leaves the caller's parameters
  // unchanged.
  if (draw.vertexOperation != 0)
    draw.matrixIndexList = &m_palette;
  return context.BindShader(draw) && DrawIndexed(vertexBuffer);
}

bool CMeshPart::DrawInstanced(CRenderContext& context, CDrawParam& draw, IVertexBuffer* vertexBuffer) const {
  // draw is taken by reference here, so the caller's parameters still point at this part's palette
  // afterwards.
  if (draw.vertexOperation != 0)
    draw.matrixIndexList = &m_palette;
  if (!context.BindShader(draw) || vertexBuffer == nullptr)
    return false;
  return vertexBuffer->DrawIndexedInstanced(0, m_minVertex, m_vertexCount, m_startIndex, GetTriangleCount(),
                                            draw.GetInstanceCount());
}

bool CMeshPart::DrawShadowCaster(CShadowMap& shadowMap, const math3d::SMatrix& world, IMatrixList* bones,
                                 IVertexBuffer* vertexBuffer, uint8_t vertexOperation, CDrawParam draw) const {
  // EndCasterDraw runs only when both the bind and the draw succeed.
  return shadowMap.BindCasterShader(world, vertexOperation, false, bones, &m_palette, draw) &&
         DrawIndexed(vertexBuffer) && shadowMap.EndCasterDraw();
}

bool CMeshPart::DrawShadowCasterInstanced(CShadowMap& shadowMap, IMatrixList* bones, IVertexBuffer* vertexBuffer,
                                          uint8_t vertexOperation, CDrawParam draw) const {
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  // An identity matrix is passed in place of a world matrix.
  if (!shadowMap.BindCasterShader(identity, vertexOperation, true, bones, &m_palette, draw) || vertexBuffer == nullptr)
    return false;
  return vertexBuffer->DrawIndexedInstanced(0, m_minVertex, m_vertexCount, m_startIndex, GetTriangleCount(),
                                            draw.GetInstanceCount()) &&
         shadowMap.EndCasterDraw();
}

}  // namespace sealengine
