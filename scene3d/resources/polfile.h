// Reading a ".pol" polygon model (format in polformat.h) into plain records:
// materials with their textures, objects with vertices, weights, UV table
// and faces, and bones.  Positions are multiplied by the caller's unit
// scale while they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "scene3d/resources/inlinelist.h"

namespace sealengine {

struct SPolTexture {
  std::string fileName;
  int32_t kind = -1;
  float factorA = 0.0f;
  float factorB = 0.0f;
};

struct SPolMaterial {
  std::string name;
  bool multiMaterial = false;
  std::vector<SPolTexture> textures;
  std::vector<std::unique_ptr<SPolMaterial>> subMaterials;
};

struct SPolWeight {
  int32_t boneId = 0;
  float weight = 0.0f;
  int32_t boneIndex = -1;  // position of the first bone with that ID
};

// A vertex keeps at most this many weights: the heaviest, when the file
// gives more.
inline constexpr size_t kMaxPolVertexWeights = 4;

struct SPolVertex {
  math3d::S3D position;  // scaled
  CInlineList<SPolWeight, kMaxPolVertexWeights> weights;
};

struct SPolUV {
  float u = 0.0f;
  float v = 0.0f;
};

struct SPolFace {
  int32_t vertices[3] = {};
  int32_t uv1[3] = {};
  int32_t uv2[3] = {};
  int32_t uv3[3] = {};
  uint32_t colors[3] = {};  // 0xAARRGGBB
  uint8_t layers[3] = {};
  math3d::S3D normals[3];
  int32_t subMaterial = 0;
  float lowestHeight = 0.0f;  // the smallest y of its three vertices
};

struct SPolObject {
  std::string name;
  int32_t materialIndex = -1;
  std::vector<SPolVertex> vertices;
  std::vector<SPolUV> uvs;  // sets 1, 2 and 3 one after another
  std::vector<SPolFace> faces;
  bool hasSecondUV = false;
  bool twoLayer = false;
};

struct SPolBone {
  int32_t parentIndex = -1;  // position of the first bone with the parent ID
  std::string name;
  int32_t id = 0;
  int32_t parentId = 0;
  math3d::SQuaternion rotation;  // x, y, z, w (w first in the file)
  math3d::S3D position;          // scaled
};

class CPolFile {
public:
  // Materials nest at most this deep; a deeper file fails.
  static constexpr int kMaxMaterialDepth = 64;

  // Reads the whole file; false at the first failure (the records then hold
  // what was read so far).  Every count is checked against the bytes left
  // before anything is sized from it, and every index a face holds against
  // its list.  A file with bones and a vertex without weights is reported
  // with the object's name.  One call per object.
  bool Read(const uint8_t* data, size_t size);

  float unitScale = 1.0f;
  int32_t version = 0;
  std::vector<std::unique_ptr<SPolMaterial>> materials;
  std::vector<std::unique_ptr<SPolObject>> objects;
  std::vector<SPolBone> bones;
  // The largest x*x + y*y + z*z of a scaled vertex position.
  float largestSquaredRadius = 0.0f;
};

}  // namespace sealengine
