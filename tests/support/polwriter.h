// Writes ".pol" polygon models for tests, fuzz seeds and benchmarks, with
// the reader's format constants (scene3d/resources/polformat.h).  Every
// version's layout is written as the version says: the old or recursive
// material records, the texture factors, the second and third UV sets, float
// or packed colours, the alpha and layer lists with their face groups, the
// legacy trailer and the bones.  Counts can be set apart from the lists and
// indices are written as given, so damaged files are as easy as sound ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace polwriter {

using Bytes = std::vector<uint8_t>;

struct STexture {
  std::string name;
  int32_t kind = 1;
  float factorA = 1.0f;  // written from version 3 on
  float factorB = 1.0f;
};

struct SMaterial {
  std::string name;
  int32_t multiFlag = 0;  // the recursive layout's flag
  std::vector<STexture> textures;
  std::vector<SMaterial> subMaterials;  // the old layout writes names and textures only
  std::optional<int32_t> subCount;      // written instead of subMaterials.size()
  std::optional<int32_t> textureCount;
};

struct SWeight {
  int32_t boneId = 0;
  float weight = 1.0f;
};

struct SVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::vector<SWeight> weights;
  std::optional<int32_t> weightCount;
};

struct SFace {
  int32_t vertices[3] = {0, 1, 2};
  int32_t uv1[3] = {0, 0, 0};
  int32_t uv2[3] = {0, 0, 0};  // written when the object has a second UV set
  int32_t uv3[3] = {0, 0, 0};  // written when the object has a third UV set
  int32_t colors[3] = {0, 0, 0};
  int32_t alphas[3] = {0, 0, 0};  // written when the object has alpha bytes
  int32_t layers[3] = {0, 0, 0};  // written when the object has layer bytes
  float normals[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  int32_t subMaterial = 0;
};

struct SFloatColor {
  float r = 1.0f, g = 1.0f, b = 1.0f;
};

struct SObject {
  std::string name = "object";
  int32_t material = 0;
  std::vector<SVertex> vertices;
  std::vector<float> uv1, uv2, uv3;  // u, v pairs flattened
  std::vector<SFloatColor> floatColors;  // versions 0 and 1
  std::vector<uint32_t> colors;          // versions 2 and later
  std::vector<uint8_t> alphas;           // version 2 and later
  std::vector<uint8_t> layers;           // version 3 and later
  std::vector<SFace> faces;
  // Versions 0 and 1: the trailer's records (items 1-10 only) and markers.
  std::vector<SObject> legacy;
  int32_t legacyMarker = 1;
  int32_t legacyRecordMarker = 0;
  std::optional<int32_t> vertexCount;
  std::optional<int32_t> faceCount;
  std::optional<int32_t> uv1Count;
};

struct SSlot {
  int32_t marker = 0;  // -1 writes an empty slot
  SObject object;
};

struct SBone {
  std::string name;
  int32_t id = 0;
  int32_t parentId = -1;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float qw = 1.0f, qx = 0.0f, qy = 0.0f, qz = 0.0f;  // w first, as stored
};

struct SPolFile {
  std::string tag = "POL";
  int32_t version = 4;
  std::vector<SMaterial> materials;
  std::vector<SSlot> slots;
  std::vector<SBone> bones;
  std::optional<int32_t> materialCount;
  std::optional<int32_t> slotCount;
  std::optional<int32_t> boneCount;
};

Bytes Write(const SPolFile& file);

// The face record size the reader expects for the object in the version.
int FaceSize(const SObject& object, int32_t version);

// A model of `objects` square grids of side `side` vertices, two triangles
// per cell, every vertex weighted to one of `bones` bones (a chain), with
// one material and colours, in version 4.
SPolFile MakeGridModel(int objects, int side, int bones);

}  // namespace polwriter
