// Material nodes: a polygon-data material as the drawing code uses it, with
// the surface textures of its colour frames, light map and normal map and
// its selectable sub-materials; and the material table of a constant mesh
// list, which finds the materials a mesh draws with.
//
// Built where the mesh list is built (possibly a loading worker); the
// textures are made on the main thread later, so a node draws once it is
// ready.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene3d/resources/surfacetexture.h"

namespace sealengine {

class CPolyData;
class CPolyDataMaterial;

class CMeshNode {
public:
  CMeshNode() = default;
  CMeshNode(const CMeshNode&) = delete;
  CMeshNode& operator=(const CMeshNode&) = delete;

  // Clears the node and fills it from the material: kind, texture scale,
  // name, one surface texture per colour frame that has a surface (kept at
  // the frame's position), the light and normal maps, then the children in
  // order (an empty child stays an empty slot).
  void Build(const CPolyDataMaterial& material, CSurfaceTextureCache& cache);
  // Every texture held, and every child, is ready.
  bool IsReady() const;
  // This node or a descendant holds a normal map.
  bool HasNormalMap() const;
  // Frame i; the first frame for an index outside; null without frames.
  SurfaceTexturePtr GetTexture(int32_t i) const;
  // Children are selectable sub-materials (only the lowest byte counts).
  bool IsMulti() const { return (nodeType & 0xFF) != 0; }

  int32_t nodeType = 0;
  float textureScale[2] = {1.0f, 1.0f};
  std::vector<SurfaceTexturePtr> textures;
  SurfaceTexturePtr lightMap;
  SurfaceTexturePtr normalMap;
  std::vector<std::unique_ptr<CMeshNode>> children;
  std::string name;
};

class CMeshMaterialTable {
public:
  // Empties the table, then one node per material of the polygon data under
  // its number; false for an entry without a material.
  bool Build(const CPolyData& polyData, CSurfaceTextureCache& cache);
  // The material (and, for two-layer meshes, the second layer) of a mesh's
  // material number and sub-material index; false when none results.
  bool Find(int32_t number, int32_t subMaterial, bool twoLayer, CMeshNode*& first, CMeshNode*& second) const;
  // Some node of the table holds a normal map (the vertices then need
  // tangents).
  bool AnyNormalMap() const;
  bool IsReady() const;
  void Clear() { m_nodes.clear(); }
  size_t GetCount() const { return m_nodes.size(); }
  CMeshNode* Get(int32_t number) const;

private:
  std::unordered_map<int32_t, std::unique_ptr<CMeshNode>> m_nodes;
};

}  // namespace sealengine
