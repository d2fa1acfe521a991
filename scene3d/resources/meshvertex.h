// The mesh vertex of the 3D shaders and the keys that make polygon-data
// corners into shared vertices.
//
// A corner of a triangle becomes a vertex through its key: the corner itself
// and, for skinned meshes, the palette slots of its position's bones.  Two
// corners are one vertex when neither key is less than the other; vertex
// indices are handed out densely in order of first use.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "scene3d/resources/polydata.h"

namespace sealengine {

// The 88-byte vertex, element codes 1 to 10 of the graphics engine.
struct SMeshVertex {
  float position[3];
  float normal[3];
  float tangent[3];
  uint32_t color0;
  uint32_t color1;  // the layer byte in the alpha channel, for two-layer models
  float uv0[2];
  float uv1[2];
  float uv2[2];
  uint8_t blendIndices[4];
  float blendWeights[4];
};
static_assert(sizeof(SMeshVertex) == 88, "the mesh vertex is 88 bytes");

inline constexpr int32_t kMeshVertexCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline constexpr int kMeshVertexCodeCount = 10;
// A vertex carries at most four bone influences.
inline constexpr size_t kMeshVertexInfluences = 4;

// One distinct vertex: a triangle corner of the polygon data (borrowed) and
// its palette slots (empty unless skinned; -1 for a bone outside the mesh's
// palette).
struct SVertexKey {
  const SPolyDataCorner* corner = nullptr;
  std::vector<int32_t> bones;
};

// The key order: position, normal, colour, layer, the three texture
// coordinate pairs, the number of slots, the slots.
struct SVertexKeyLess {
  bool operator()(const SVertexKey& a, const SVertexKey& b) const;
};

// One triangle of a mesh: its corners in the polygon data's order and their
// vertex indices (-1 until assigned).
struct STriangleRef {
  SVertexKey corners[3];
  int32_t indices[3] = {-1, -1, -1};
};

// Hands out vertex indices while a mesh list is built.
class CVertexIndexMap {
public:
  explicit CVertexIndexMap(std::vector<SVertexKey>& keys) : m_keys(keys) {}

  // The key's index; a new key is appended to the keys and gets their count.
  int32_t GetIndex(const SVertexKey& key);
  void Clear() { m_map.clear(); }

private:
  std::vector<SVertexKey>& m_keys;
  std::map<SVertexKey, int32_t, SVertexKeyLess> m_map;
};

}  // namespace sealengine
