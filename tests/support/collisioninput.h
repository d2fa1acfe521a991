// The byte layout of the collision fuzz target's input: little-endian
// floats, the first one the number of triangles (truncated, limited to
// kMaxTriangles), then nine floats per triangle, then the instance position
// and the query values the target reads in turn (missing ones read as 0).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "scene3d/math/collisiontriangle.h"

namespace collisioninput {

constexpr int kMaxTriangles = 300;

inline std::vector<uint8_t> Write(const std::vector<sealengine::SCollisionTriangle>& triangles,
                                  const std::vector<float>& queries) {
  std::vector<float> values{static_cast<float>(triangles.size())};
  for (const auto& t : triangles)
    for (const auto& p : t.points)
      values.insert(values.end(), {p.x, p.y, p.z});
  values.insert(values.end(), queries.begin(), queries.end());
  std::vector<uint8_t> bytes(values.size() * sizeof(float));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

}  // namespace collisioninput
