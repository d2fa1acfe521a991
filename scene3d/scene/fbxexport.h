// The FBX export of a scene instance: the geometry of its model (stored
// vertex positions, no bone deformation, and triangles) as an FBX 7.4 ASCII
// text in Shift-JIS.  The mesh is transformed by the instance's model base
// matrix, scale and rotation and scaled by 100 with z mirrored; the node
// carries the instance's position (times 100, z negated) as its
// translation.  Apart from the generated numbers and the model name the
// text is fixed: two exports of an unchanged instance are identical.
#pragma once

#include <cstdint>
#include <string>

namespace sealengine {

class CInstance;

// The instance of a scene of the running 3D application; the empty string
// when there is no application, no such scene or instance, or no model.
std::string MakeFbxText(int32_t sceneNumber, int32_t instanceNumber);
// The same for an instance at hand; `instanceNumber` follows the model name
// in the model line.
std::string MakeInstanceFbxText(const CInstance& instance, int32_t instanceNumber);

}  // namespace sealengine
