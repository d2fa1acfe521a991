// A small skinned model for the motion-object tests: a flat bar along +X
// from x = 0 to 2, 2h high, facing -z, on two bones.  Bone 0 ("(Root)")
// sits at the origin, bone 1 at x = 1 (its record's offset moves x = 1 to
// the origin).  The corners at x = 0 hang on bone 0, those at x = 2 on
// bone 1, the middle ones half on each.  Every position has one normal
// record pointing at -z.  Unlit, white, material 0.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "scene3d/resources/polydata.h"

namespace scene3dtest {

inline common::CInterfacePtr<sealengine::CPolyData> MakeSkinnedBar(float halfHeight) {
  common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("skinnedbar", nullptr),
                                                    common::AdoptRef);
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  data->boundingRadius = 2.0f;
  data->scale = 1.0f;
  data->bones.resize(2);
  data->bones[0].name = "(Root)";
  data->bones[0].rotation = {0, 0, 0, 1};
  data->bones[1].name = "tip";
  data->bones[1].parent = 0;
  data->bones[1].rotation = {0, 0, 0, 1};
  data->bones[1].position = {-1, 0, 0};
  // Positions column by column: (x, -h) then (x, +h).
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 2; ++row) {
      sealengine::SPolyDataPosition position;
      position.point = {static_cast<float>(column), row == 0 ? -halfHeight : halfHeight, 0.0f};
      if (column == 0) {
        position.bones = {0};
        position.weights = {1.0f};
      } else if (column == 1) {
        position.bones = {0, 1};
        position.weights = {0.5f, 0.5f};
      } else {
        position.bones = {1};
        position.weights = {1.0f};
      }
      data->positions.push_back(position);
      sealengine::SPolyDataNormal normal;
      normal.normal = {0, 0, -1};
      normal.position = static_cast<int32_t>(data->positions.size()) - 1;
      data->normals.push_back(normal);
    }
  auto object = std::make_unique<sealengine::CPolyDataObject>();
  object->name = "bar";
  object->bones = {0, 1};
  object->lighting = false;
  auto corner = [&](int position) {
    sealengine::SPolyDataCorner c;
    c.position = position;
    c.normal = position;
    c.color = 0xFFFFFFFF;
    return c;
  };
  for (int column = 0; column < 2; ++column) {
    const int a = column * 2, b = a + 1, c = a + 2, d = a + 3;
    object->triangles.push_back({{corner(a), corner(b), corner(c)}});
    object->triangles.push_back({{corner(c), corner(b), corner(d)}});
  }
  data->objects.push_back(std::move(object));
  return data;
}

// The bar's pose bent at bone 1 by `degrees` about Z: bone 0 unmoved, bone 1
// turned, then placed at x = 1.
inline std::vector<math3d::SMatrix> BentSkinnedBarPose(float degrees) {
  std::vector<math3d::SMatrix> pose(2);
  math3d::SetIdentity(pose[0]);
  math3d::SMatrix turn, place;
  const float radians = degrees * math3d::kDegreesToRadians;
  math3d::SetRotationZCosSin(turn, std::cos(radians), std::sin(radians));
  math3d::SetTranslationByValue(place, 1, 0, 0);
  math3d::MultiplyMatrix(pose[1], turn, place);
  return pose;
}

}  // namespace scene3dtest
