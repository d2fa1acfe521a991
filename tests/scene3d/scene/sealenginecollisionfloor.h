// A floor model for the "SealEngine" collision functions, in metres (the
// model reader scales file units by 0.0254):
//
//   lower floor   y 0, 2 m squares over [-4, 4] x [-4, 4] with a trench
//                 z 0 .. 2 for x -2 .. 4: the only way from the south
//                 (z < 0) to the north (z > 2) is the passage x -4 .. -2
//   wall          a vertical quad along the trench's south edge (z 0,
//                 x -2 .. 4, up to y 2): not a floor, so only the edge
//                 stops movement
//   upper floor   y 2, the square x -1 .. 1, z -3 .. -1
//   ground        a height object at y 1 over [-4, 4] x [-4, 4] (made one
//                 by the definition text)
//
// The first three are the object "collision".  Faces are written in both
// windings; only the upward ones count as floor.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "tests/support/polwriter.h"
#include "tests/support/sealdefinitionwriter.h"

namespace sealenginecollisiontest {

inline constexpr float kFloorFileMetre = 1.0f / 0.0254f;

// The quad of four corners (metres) as two triangles a-b-d, d-c-a, in both
// windings.
inline void AddFloorQuad(polwriter::SObject& object, const std::array<std::array<float, 3>, 4>& corners) {
  const int32_t first = int32_t(object.vertices.size());
  for (const auto& [x, y, z] : corners)
    object.vertices.push_back({x * kFloorFileMetre, y * kFloorFileMetre, z * kFloorFileMetre, {{0, 1.0f}}, {}});
  for (const auto& face : {std::array{0, 1, 3}, {3, 2, 0}, {3, 1, 0}, {0, 2, 3}}) {
    polwriter::SFace written;
    for (int c = 0; c < 3; ++c)
      written.vertices[c] = first + face[size_t(c)];
    object.faces.push_back(written);
  }
}

// The horizontal square [x0, x0 + size] x [z0, z0 + size] at height y.
inline void AddFloorSquare(polwriter::SObject& object, float x0, float z0, float size, float y) {
  AddFloorQuad(object, {{{x0, y, z0}, {x0 + size, y, z0}, {x0, y, z0 + size}, {x0 + size, y, z0 + size}}});
}

inline std::string CollisionFloorPol() {
  polwriter::SObject collision;
  collision.name = "collision";
  collision.uv1 = {0, 0};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      if (j == 2 && i >= 1)
        continue;  // the trench
      AddFloorSquare(collision, -4.0f + 2.0f * float(i), -4.0f + 2.0f * float(j), 2.0f, 0.0f);
    }
  AddFloorQuad(collision, {{{-2, 0, 0}, {4, 0, 0}, {-2, 2, 0}, {4, 2, 0}}});
  AddFloorSquare(collision, -1.0f, -3.0f, 2.0f, 2.0f);
  polwriter::SObject ground;
  ground.name = "ground";
  ground.uv1 = {0, 0};
  AddFloorSquare(ground, -4.0f, -4.0f, 8.0f, 1.0f);

  polwriter::SPolFile file;
  file.materials.push_back({"stone", 0, {}, {}, {}, {}});
  file.slots.push_back({0, collision});
  file.slots.push_back({0, ground});
  const polwriter::Bytes bytes = polwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string CollisionFloorDefinition() {
  return sealdefinitionwriter::CDefinitionText().Line("メッシュ追加データ * ground").Line("** 高さ当たり判定 = 1").Build();
}

}  // namespace sealenginecollisiontest
