// The vertex key order and the vertex index map.
#include "scene3d/resources/meshvertex.h"

#include <cmath>
#include <cstring>

namespace sealengine {

namespace {

// -1, 0 or 1.  Numbers in their order; NaNs (which a file may hold) after
// every number and among themselves by their bits, so the order stays a
// strict weak order whatever the coordinates are.
int CompareVertexCoordinate(float a, float b) {
  if (a < b)
    return -1;
  if (b < a)
    return 1;
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (!nanA && !nanB)
    return 0;
  if (nanA != nanB)
    return nanA ? 1 : -1;
  uint32_t bitsA = 0, bitsB = 0;
  std::memcpy(&bitsA, &a, sizeof a);
  std::memcpy(&bitsB, &b, sizeof b);
  return bitsA < bitsB ? -1 : bitsA > bitsB ? 1 : 0;
}

template <class T>
int CompareVertexField(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

bool SVertexKeyLess::operator()(const SVertexKey& a, const SVertexKey& b) const {
  const SPolyDataCorner& x = *a.corner;
  const SPolyDataCorner& y = *b.corner;
  int order = CompareVertexField(x.position, y.position);
  if (order == 0)
    order = CompareVertexField(x.normal, y.normal);
  if (order == 0)
    order = CompareVertexField(x.color, y.color);
  if (order == 0)
    order = CompareVertexField(x.layer, y.layer);
  for (int set = 0; set < 3 && order == 0; ++set) {
    order = CompareVertexCoordinate(x.uv[set][0], y.uv[set][0]);
    if (order == 0)
      order = CompareVertexCoordinate(x.uv[set][1], y.uv[set][1]);
  }
  if (order == 0)
    order = CompareVertexField(a.bones.size(), b.bones.size());
  for (size_t i = 0; i < a.bones.size() && order == 0; ++i)
    order = CompareVertexField(a.bones[i], b.bones[i]);
  return order < 0;
}

int32_t CVertexIndexMap::GetIndex(const SVertexKey& key) {
  const auto it = m_map.find(key);
  if (it != m_map.end())
    return it->second;
  const int32_t index = static_cast<int32_t>(m_keys.size());
  m_keys.push_back(key);
  m_map.emplace(key, index);
  return index;
}

}  // namespace sealengine
