// The constant mesh list: the drawable, never-changing form of one polygon
// data.  One node per object with triangles, the material table the nodes
// draw with, the de-duplicated vertices, and the GPU vertex and index
// buffers made from them.
//
// A cached resource: the resource manager builds one per polygon-data name
// (the first request's skinning choice holds for every later user), and the
// model draw instances share it.  Build runs where the loader runs; the GPU
// buffers are made on the main thread by the first drawing object that
// needs them, which then sets the buffers-built flag.  After Build only the
// buffers and that flag change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interface.h"
#include "scene3d/resources/meshgeometry.h"
#include "scene3d/resources/meshmaterial.h"
#include "scene3d/resources/meshvertex.h"
#include "scene3d/resources/resourcecache.h"

class IGraphEngine;
class IMatrixList;

namespace sealengine {

class CConstMeshList;
class CDrawParam;
class CRenderContext;
class CShadowMap;

// One drawable object of a mesh list.  It owns its name and its mesh part;
// the object, the buffers and the materials are the list's.
class CMeshListNode {
public:
  CMeshListNode(const CPolyDataObject* object, const CMeshBuffers* buffers, CMeshPart part, bool skinned,
                CMeshNode* material, CMeshNode* secondMaterial);
  CMeshListNode(const CMeshListNode&) = delete;
  CMeshListNode& operator=(const CMeshListNode&) = delete;

  // One indexed draw of the node's triangles with a copy of the draw
  // parameter (the caller's is left as it was).  False when a buffer is
  // missing or a bind or the draw fails.
  bool Draw(const CDrawParam& draw, CRenderContext& context) const;
  // The node's triangles into the shadow map, skinned by the node's own
  // flag with its own palette.
  bool DrawCaster(CShadowMap& shadowMap, const CDrawParam& draw, const math3d::SMatrix& world,
                  IMatrixList* bones) const;

  const CPolyDataObject* GetObject() const { return m_object; }
  const std::string& GetName() const { return m_name; }
  const CMeshPart& GetPart() const { return m_part; }
  CMeshPart& GetPart() { return m_part; }
  bool IsSkinned() const { return m_skinned; }
  CMeshNode* GetMaterial() const { return m_material; }
  CMeshNode* GetSecondMaterial() const { return m_secondMaterial; }

private:
  const CPolyDataObject* m_object;
  const CMeshBuffers* m_buffers;
  std::string m_name;
  CMeshPart m_part;
  bool m_skinned;
  CMeshNode* m_material;
  CMeshNode* m_secondMaterial;
};

class CConstMeshList final : public CResourceCacheObject<CConstMeshList> {
public:
  // From 65,536 vertices on the indices are 32-bit.
  static constexpr size_t kMaxShortIndexVertices = 65535;

  CConstMeshList(std::string name, CResourceCacheBase* cache) : CResourceCacheObject(std::move(name), cache) {}
  ~CConstMeshList() override;

  // (Re)builds everything but the GPU buffers: the material table, a node
  // per object with triangles, vertex indices in order of first use.  An
  // object whose material is missing is reported by name; false then and
  // for a null object.
  bool Build(const CPolyData& polyData, bool skinning, CSurfaceTextureCache& textures);
  // An immutable vertex buffer of the 88-byte vertices; true without a
  // buffer when there are no vertices.
  bool CreateVertexBuffer(const CPolyData& polyData, bool tangents, bool skinning, IGraphEngine* engine);
  // An immutable index buffer, 16-bit up to kMaxShortIndexVertices
  // vertices, else 32-bit.
  bool CreateIndexBuffer(IGraphEngine* engine);
  // The vertex buffer exists, is created and holds its contents.
  bool IsValid() const;

  // The vertex bytes CreateVertexBuffer uploads.
  std::vector<SMeshVertex> MakeVertices(const CPolyData& polyData, bool tangents, bool skinning) const;

  const std::vector<std::unique_ptr<CMeshListNode>>& GetNodes() const { return m_nodes; }
  const CMeshMaterialTable& GetMaterialTable() const { return m_materials; }
  const std::vector<SVertexKey>& GetVertexKeys() const { return m_vertexKeys; }
  CMeshBuffers& GetBuffers() { return m_buffers; }
  const CMeshBuffers& GetBuffers() const { return m_buffers; }
  bool IsSkinning() const { return m_skinning; }
  // Creates the vertex buffer (with tangents when a material has a normal
  // map, skinned as the list is) and the index buffer the first time it is
  // asked; the objects drawing the list share them.  False when either fails.
  bool BuildBuffersOnce(const CPolyData& polyData, IGraphEngine* engine);

private:
  CMeshMaterialTable m_materials;
  std::vector<std::unique_ptr<CMeshListNode>> m_nodes;
  std::vector<SVertexKey> m_vertexKeys;
  CMeshBuffers m_buffers;
  bool m_skinning = false;
  bool m_buffersBuilt = false;
};

}  // namespace sealengine
