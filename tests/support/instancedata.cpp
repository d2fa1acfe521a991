/*
 * Builds the scene-instance fixtures as writer structures and serialises them into strings. The
 * square object has four vertices at y 0, each fully weighted to bone 0. It has four triangles:
 * the square's two triangles, then the same two with their winding reversed. ModelPol and
 * MotionMot share the bone names, ids and parent chain, so the tracks match the bones one for one.
 */
#include "tests/support/instancedata.h"

#include <array>
#include <utility>

#include "tests/support/motwriter.h"
#include "tests/support/polwriter.h"

namespace instancedata {

namespace {

// The corners are (-half,-half), (half,-half), (-half,half) and (half,half), which become vertex
// indices 0 to 3.
polwriter::SObject SquareObject(const std::string& name, float half) {
  polwriter::SObject object;
  object.name = name;
  object.uv1 = {0, 0};
  for (const auto& [x, z] : {std::pair{-half, -half}, {half, -half}, {-half, half}, {half, half}})
    object.vertices.push_back({x, 0.0f, z, {{0, 1.0f}}, {}});
  // {2,1,0} and {3,1,2} are {0,1,2} and {2,1,3} read backwards, so the square shows from either
  // side.
  for (const auto& corners : {std::array{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}) {
    polwriter::SFace face;
    for (int c = 0; c < 3; ++c)
      face.vertices[c] = corners[static_cast<size_t>(c)];
    object.faces.push_back(face);
  }
  return object;
}

}  // namespace

std::string ModelPol(float half, int bones, bool collision) {
  polwriter::SPolFile file;
  file.materials.push_back({"mat", 0, {}, {}, {}, {}});
  file.slots.push_back({0, SquareObject("body", half)});
  if (collision)
    file.slots.push_back({0, SquareObject("collision", half)});
  for (int i = 0; i < bones; ++i) {
    polwriter::SBone bone;
    bone.name = "bone" + std::to_string(i);
    bone.id = i;
    // Bone 0 gets parent -1, and each later bone hangs from the bone before it.
    bone.parentId = i - 1;
    bone.y = i == 0 ? 0.0f : 10.0f;
    file.bones.push_back(bone);
  }
  const polwriter::Bytes bytes = polwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

std::string MotionMot(int bones, int frames) {
  motwriter::SMotFile file;
  for (int i = 0; i < bones; ++i) {
    motwriter::STrack track;
    track.name = "bone" + std::to_string(i);
    track.id = i;
    track.parentId = i - 1;
    for (int f = 0; f < frames; ++f) {
      motwriter::SKey key;
      // With frames 3, bone 0's keys have x 0, 1, 2 and y 0. Every other bone keeps x 0 and y 10
      // in every key.
      key.x = i == 0 ? static_cast<float>(f) : 0.0f;
      key.y = i == 0 ? 0.0f : 10.0f;
      track.keys.push_back(key);
    }
    file.tracks.push_back(track);
  }
  const motwriter::Bytes bytes = motwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace instancedata
