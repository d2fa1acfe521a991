// Seeds for fuzz_pol and fuzz_mot: models of every version with every
// optional part, and motions with linked and looping parents, from the test
// writers.
#include "fuzz/seeds/registry.h"
#include "tests/support/motwriter.h"
#include "tests/support/polwriter.h"

namespace {

// Builds one object with its optional fields filled: four vertices with two half weights each,
// three UV sets, byte and float colors, alphas, layers and two faces. Versions 0 and 1 also get a
// legacy copy named "old".
polwriter::SObject Full(int32_t version) {
  polwriter::SObject object;
  object.name = "body";
  for (int i = 0; i < 4; ++i)
    object.vertices.push_back({static_cast<float>(i), static_cast<float>(i % 2), 1.0f, {{0, 0.5f}, {1, 0.5f}}, {}});
  object.uv1 = {0, 0, 1, 0, 0, 1};
  object.uv2 = {0.5f, 0.5f};
  object.uv3 = {0.25f, 0.25f};
  object.colors = {0xFF112233u, 0x80FFFFFFu};
  object.floatColors = {{0.5f, 0.25f, 1.0f}};
  object.alphas = {0x40, 0xFF};
  object.layers = {1, 2};
  polwriter::SFace face;
  face.uv1[1] = 1;
  face.uv1[2] = 2;
  object.faces = {face, face};
  // The second face starts at vertex 3, so the two faces differ.
  object.faces[1].vertices[0] = 3;
  if (version <= 1) {
    polwriter::SObject old = object;
    old.name = "old";
    object.legacy = {old};
  }
  return object;
}

}  // namespace

TAZRE_FUZZ_SEEDS(pol) {
  // One file per version from 0 to 5, each with an empty slot of -1 beside the full object.
  for (int32_t version = 0; version <= 5; ++version) {
    polwriter::SPolFile file;
    file.version = version;
    file.materials = {{"m", 1, {{"m.png", 1, 1.5f, 2.0f}, {"m_n.png", 8, 1, 1}}, {{"s", 0, {}, {}, {}, {}}}, {}, {}}};
    file.slots = {{-1, {}}, {0, Full(version)}};
    file.bones = {{"root", 0, -1, 0, 1, 0}, {"arm", 1, 0, 1, 0, 0, 0.7f, 0.7f, 0, 0}};
    Add("v" + std::to_string(version), polwriter::Write(file));
  }
  Add("grid", polwriter::Write(polwriter::MakeGridModel(2, 4, 3)));
}

TAZRE_FUZZ_SEEDS(mot) {
  motwriter::SMotFile file;
  for (int t = 0; t < 3; ++t) {
    // Track t names t - 1 as its parent, so track 0 has parent -1 and the tracks form the chain 0,
    // 1, 2.
    motwriter::STrack track{"bone" + std::to_string(t), t, t - 1, {}};
    for (int k = 0; k < 4; ++k)
      track.keys.push_back({static_cast<float>(k), 0, static_cast<float>(t), 1, 0, 0, 0, {}});
    file.tracks.push_back(track);
  }
  Add("chain", motwriter::Write(file));
  // Track 0 now names 2 as its parent, which closes the loop 0 → 2 → 1 → 0.
  file.tracks[0].parentId = 2;
  Add("loop", motwriter::Write(file));
  motwriter::SMotFile empty;
  // A frame count of 2 with no tracks at all.
  empty.frameCount = 2;
  Add("no_tracks", motwriter::Write(empty));
  Add("wrapping_counts", motwriter::WriteWrappingCounts());
}

TAZRE_FUZZ_SEEDS(polydata) {
  Add("grid", polwriter::Write(polwriter::MakeGridModel(2, 4, 3)));
  polwriter::SPolFile file;
  file.version = 4;
  polwriter::SMaterial material{"mat", 1, {{"t.png", 1}, {"t_a.png", 6}, {"l.png", 7}, {"n.png", 8}}, {}, {}, {}};
  material.subMaterials = {{"a", 0, {}, {}, {}, {}}, {"b(sprite)", 0, {{"t.png", 1}}, {}, {}, {}}};
  file.materials = {material, {"plain", 0, {}, {}, {}, {}}};
  for (int b = 0; b < 3; ++b)
    file.bones.push_back({b == 1 ? "hip(Root)" : "bone", b, b - 1});
  polwriter::SObject object = Full(4);
  object.name = "body(both)";
  for (auto& vertex : object.vertices)
    vertex.weights = {{0, 0.5f}, {7, 0.5f}};
  object.faces[1].subMaterial = 1;
  polwriter::SObject collision = object;
  collision.name = "collision";
  collision.material = 1;
  // The collision copy uses material 1, "plain", and an empty slot lies between it and the object.
  file.slots = {{0, object}, {-1, {}}, {0, collision}};
  Add("materials_bones", polwriter::Write(file));
}
