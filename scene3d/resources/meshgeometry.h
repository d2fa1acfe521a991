// Mesh geometry as the drawing code sees it: the bone matrix list and bone
// palette a skinned draw points to, the vertex and index buffer pair of a
// constant mesh list, and the mesh part (one mesh's triangles in those
// buffers, with its palette) with its draws.
//
// Main thread only, except construction and index assignment, which run
// while a mesh list is built on a loading worker.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/imatrixlist.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/resources/meshvertex.h"

class IGraphEngine;

namespace sealengine {

class CPolyData;
class CRenderContext;
class CShadowMap;

class CMatrixList final : public IMatrixList {
public:
  int32_t Count() const override { return static_cast<int32_t>(m_matrices.size()); }
  const math3d::SMatrix* Get(int32_t i) const override {
    return i >= 0 && i < Count() ? &m_matrices[static_cast<size_t>(i)] : nullptr;
  }
  // New entries are identities.
  void Resize(size_t count);
  void SetIdentity();
  math3d::SMatrix* At(size_t i) { return i < m_matrices.size() ? &m_matrices[i] : nullptr; }

private:
  std::vector<math3d::SMatrix> m_matrices;
};

// Slot k holds the bone number whose matrix goes to palette slot k.
class CMatrixIndexList final : public IMatrixIndexList {
public:
  int32_t Count() const override { return static_cast<int32_t>(m_bones.size()); }
  int32_t Get(int32_t i) const override { return i >= 0 && i < Count() ? m_bones[static_cast<size_t>(i)] : 0; }
  void Add(int32_t bone) { m_bones.push_back(bone); }
  void Clear() { m_bones.clear(); }
  const std::vector<int32_t>& GetBones() const { return m_bones; }

private:
  std::vector<int32_t> m_bones;
};

// The vertex and index buffers of one constant mesh list.  Each pointer is
// replaced under its exclusive lock and read under its shared one.
class CMeshBuffers {
public:
  // A new, empty object of the engine in place of the held one; true when
  // one is held afterwards.
  bool CreateVertexBufferObject(IGraphEngine* engine);
  bool CreateIndexBufferObject(IGraphEngine* engine);
  void Release();
  // False when either buffer is missing (then neither is bound); else binds
  // the index buffer, then the vertex buffer.
  bool Bind() const;

  IVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer.Get(); }
  IIndexBuffer* GetIndexBuffer() const { return m_indexBuffer.Get(); }

private:
  common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
  common::CInterfacePtr<IIndexBuffer> m_indexBuffer;
};

// One mesh's triangles in the shared buffers.
class CMeshPart {
public:
  // Bone numbers a vertex may name: the slot table has one entry each.
  static constexpr int32_t kBoneSlotTableSize = 1024;

  // Numbers the used bones densely in order of first appearance; with
  // skinning, fills the palette and turns each corner's bone list into the
  // palette slots of its position's bones through the slot table (-1 for a
  // bone outside the palette or outside 0 to kBoneSlotTableSize - 1).
  CMeshPart(std::vector<STriangleRef> triangles, bool skinned, const std::vector<int32_t>& usedBones,
            const CPolyData& polyData, int32_t startIndex);

  // Each corner's vertex index from the map, then the vertex range.
  void ComputeIndexRange(CVertexIndexMap& map);

  // One indexed draw of the part.  With the parameter's skinning switch set
  // the palette is this part's; the shader is bound through the context.
  bool Draw(CRenderContext& context, CDrawParam draw, IVertexBuffer* vertexBuffer) const;
  // The same for every instance matrix of the parameter, which is not
  // copied (a batch's 64 matrices each draw): with the skinning switch set
  // it keeps this part's palette.
  bool DrawInstanced(CRenderContext& context, CDrawParam& draw, IVertexBuffer* vertexBuffer) const;
  // A shadow-caster draw: bind through the shadow map, draw, end the draw.
  bool DrawShadowCaster(CShadowMap& shadowMap, const math3d::SMatrix& world, IMatrixList* bones,
                        IVertexBuffer* vertexBuffer, uint8_t vertexOperation, CDrawParam draw) const;
  bool DrawShadowCasterInstanced(CShadowMap& shadowMap, IMatrixList* bones, IVertexBuffer* vertexBuffer,
                                 uint8_t vertexOperation, CDrawParam draw) const;

  const std::vector<STriangleRef>& GetTriangles() const { return m_triangles; }
  int32_t GetTriangleCount() const { return static_cast<int32_t>(m_triangles.size()); }
  const CMatrixIndexList& GetPalette() const { return m_palette; }
  // The palette slot of a bone number; -1 when the part does not use it.
  int32_t GetBoneSlot(int32_t bone) const;
  int32_t GetStartIndex() const { return m_startIndex; }
  int32_t GetMinVertex() const { return m_minVertex; }
  int32_t GetVertexCount() const { return m_vertexCount; }
  // A number of its own, never 0, for ordering and grouping draws by
  // geometry.
  uint32_t GetSerial() const { return m_serial; }

private:
  bool DrawIndexed(IVertexBuffer* vertexBuffer) const;

  std::vector<STriangleRef> m_triangles;
  std::unordered_map<int32_t, int32_t> m_boneSlots;
  // The draws point a copied parameter at it, hence mutable access.
  mutable CMatrixIndexList m_palette;
  int32_t m_startIndex = 0;
  int32_t m_minVertex = 0;
  int32_t m_vertexCount = 0;
  uint32_t m_serial = 0;
};

}  // namespace sealengine
