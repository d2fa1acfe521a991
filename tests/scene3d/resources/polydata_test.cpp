// Polygon data: the build from POL files (materials and textures, objects
// per sub-material and bone limit, corners, normals, tangents, both-sided
// copies, sorting and merging), the EX extra data and the queries.
#include "scene3d/resources/polydata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "base/sjis.h"
#include "exdata/exfile.h"
#include "scene3d/resources/polformat.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"
#include "tests/support/polydatadigest.h"

namespace {

using polwriter::SFace;
using polwriter::SObject;
using polwriter::SPolFile;
using sealengine::CPolyData;
using scene3dtest::EWhere;
using PolyDataPtr = common::CInterfacePtr<CPolyData>;

// Converts the UTF-8 text to Shift-JIS before handing the bytes to the text EX reader, so the
// Japanese keys used by the tests reach the reader in that encoding; a failed parse is recorded as
// a test failure, but the possibly empty reader is still returned, and callers pass it on with
// Get().
common::CInterfacePtr<IEXReader> PolyDefinition(const std::string& utf8) {
  std::string text;
  common::UTF8ToSJIS(text, utf8);
  auto reader = exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_TRUE(reader) << utf8;
  return reader;
}

// An object of n triangles side by side, each with three vertices of its
// own (all at y = 0, so the reader keeps the face order); vertex weights
// name bone IDs when given.
SObject Strip(const std::string& name, int triangles, int32_t material = 0) {
  // Triangle t owns vertices 3t, 3t + 1 and 3t + 2, at x = t, x = t + 1 and z = 1, so no two
  // triangles share a vertex and each triangle adds three positions.
  SObject object;
  object.name = name;
  object.material = material;
  // Two UV pairs: (0.25, -0.25) at index 0 and (0.5, 0.5) at index 1, which faces pick per corner.
  object.uv1 = {0.25f, -0.25f, 0.5f, 0.5f};
  for (int t = 0; t < triangles; ++t) {
    const float x = static_cast<float>(t);
    object.vertices.push_back({x, 0, 0, {}, {}});
    object.vertices.push_back({x + 1, 0, 0, {}, {}});
    object.vertices.push_back({x, 0, 1, {}, {}});
    SFace face;
    for (int k = 0; k < 3; ++k) {
      face.vertices[k] = 3 * t + k;
      // Corners 0 and 1 take pair 0 and corner 2 takes pair 1, so the built triangle's corner 0,
      // which is the file's corner 2, reads (0.5, 0.5).
      face.uv1[k] = k == 2 ? 1 : 0;
    }
    object.faces.push_back(face);
  }
  return object;
}

// Materials are named mat0, mat1, ... in order, and each object gets its own slot in the order
// given, with the slot's first field left 0.
SPolFile Model(std::vector<SObject> objects, int materials = 1) {
  SPolFile file;
  for (int m = 0; m < materials; ++m)
    file.materials.push_back({"mat" + std::to_string(m), 0, {}, {}, {}, {}});
  for (SObject& object : objects)
    file.slots.push_back({0, std::move(object)});
  return file;
}

// Each test gets the texture folder of the base fixture plus a capture of the error notices that a
// build posts.
class PolyData : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    m_notices = std::make_unique<testsupport::CNoticeCapture>();
  }
  void TearDown() override {
    // The texture cache was built over *m_manager, so it is released before the base class tears
    // down.
    m_textures.reset();
    m_notices.reset();
    CTextureFolder::TearDown();
  }

  // Builds the file as the model m (textures from the folder "m").
  PolyDataPtr Build(const SPolFile& file, IEXTreeReader* tree = nullptr, bool merge = false) {
    return BuildBytes(polwriter::Write(file), tree, merge);
  }
  PolyDataPtr BuildBytes(const polwriter::Bytes& bytes, IEXTreeReader* tree = nullptr, bool merge = false) {
    // The image manager and the texture cache are made on the first build, after the test's
    // PutImage calls, and every later build in the same test reuses them.
    if (!m_manager)
      MakeImageManager(true);
    if (!m_textures)
      m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    // AdoptRef takes over the new object's reference; texture names are resolved against
    // "m\\m.pol", which is why loaded textures and error messages carry "m\\". A failed Build
    // yields an empty pointer, which tests check with EXPECT_FALSE.
    PolyDataPtr data(new CPolyData("m", nullptr), common::AdoptRef);
    if (!data->Build(bytes.data(), bytes.size(), tree, "m\\m.pol", *m_textures, *m_manager, m_factory.Get(),
                     m_graph.Get(), merge))
      return {};
    return data;
  }

  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  std::unique_ptr<testsupport::CNoticeCapture> m_notices;
};

// Gives each built object's sub-material in the order of data.objects.
std::vector<int32_t> SubMaterials(const CPolyData& data) {
  std::vector<int32_t> out;
  for (const auto& object : data.objects)
    out.push_back(object->subMaterial);
  return out;
}

// ---------------------------------------------------------------------------
// Objects and corners

TEST_F(PolyData, ObjectsFollowSubMaterialsMaterialsAndFaces) {
  // Three faces on material 1, whose sub-material keys are set below to 2, 7 and 0.
  SObject multi = Strip("multi", 3, 1);
  multi.faces[0].subMaterial = 2;
  multi.faces[1].subMaterial = 7;  // outside the sub-materials: sub-material 0
  multi.faces[2].subMaterial = 0;
  SObject plain = Strip("plain", 1, 0);
  plain.faces[0].subMaterial = 5;  // ignored without sub-materials
  // No faces but one vertex, so it adds a position but no object.
  SObject empty = Strip("empty", 0, 0);
  empty.vertices.push_back({9, 9, 9, {}, {}});
  // Objects are given as multi, empty, plain; the build orders them by material, so plain
  // (material 0) comes first.
  SPolFile file = Model({multi, empty, plain}, 2);
  // Only material 1 gets the three sub-materials; material 0 has none, so plain's key 5 changes
  // nothing.
  file.materials[1].multiFlag = 1;
  for (int i = 0; i < 3; ++i)
    file.materials[1].subMaterials.push_back({"sub" + std::to_string(i), 0, {}, {}, {}, {}});

  // Both builds must agree on positions, triangle count and material lookup; only the split into
  // objects differs.
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "apart");
    const PolyDataPtr data = Build(file, nullptr, merge);
    ASSERT_TRUE(data);
    // Material 0 first; its empty object makes none, but its vertex is a
    // position: 9 + 1 + 3.
    EXPECT_EQ(data->positions.size(), 13u);
    std::vector<std::string> names;
    for (const auto& object : data->objects)
      names.push_back(object->name);
    // Merged, keys 0 and 7 (both resolving to sub-material 0) become one multi object of two
    // triangles with mergeCount 1, followed by the sub-material 2 object.
    if (merge) {
      EXPECT_EQ(names, (std::vector<std::string>{"plain", "multi", "multi"}));
      EXPECT_EQ(SubMaterials(*data.Get()), (std::vector<int32_t>{0, 0, 2}));
      EXPECT_EQ(data->objects[1]->mergeCount, 1);
      EXPECT_EQ(data->objects[1]->triangles.size(), 2u);
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"plain", "multi", "multi", "multi"}));
      // Keys 0, 2, 7 made the objects; 7 resolves to 0 and sorts before 2.
      EXPECT_EQ(SubMaterials(*data.Get()), (std::vector<int32_t>{0, 0, 0, 2}));
    }
    // One triangle from plain and three from multi, however they are split.
    EXPECT_EQ(data->triangleCount, 4);
    // FindMaterial(material, sub): an in-range sub gives that sub-material, an out-of-range one
    // (9) falls back to sub0, a material without sub-materials gives itself for any index, and
    // material index 4, past the two materials, gives nullptr.
    EXPECT_EQ(data->FindMaterial(1, 2)->name, "sub2");
    EXPECT_EQ(data->FindMaterial(1, 9)->name, "sub0");
    EXPECT_EQ(data->FindMaterial(0, 3)->name, "mat0");
    EXPECT_EQ(data->FindMaterial(4, 0), nullptr);
  }
}

TEST_F(PolyData, CornersAreReversedWithShiftedVAndSharedNormals) {
  // Two triangles over vertices 0 to 2 and 3 to 5, with per-object colour and layer tables that
  // each face indexes.
  SObject object = Strip("o", 2);
  object.colors = {0x11223344u, 0x55667788u, 0x99AABBCCu};
  object.layers = {7, 8, 9};
  object.uv3 = {0.0f, 0.0f};
  for (SFace& face : object.faces)
    for (int k = 0; k < 3; ++k) {
      // Each face's corner k takes colour k and layer k.
      face.colors[k] = k;
      face.layers[k] = k;
    }
  // Face 1 reuses face 0's first vertex with the same normal, and its
  // second with another normal.
  object.faces[1].vertices[0] = 0;
  object.faces[1].vertices[1] = 1;
  object.faces[1].normals[3] = 1.0f;
  object.faces[1].normals[4] = 0.0f;
  SPolFile file = Model({object});
  const PolyDataPtr data = Build(file);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->objects.size(), 1u);
  // Built corner c is the file's corner 2 - c, so corner 0 holds vertex 2 and corner 2 holds
  // vertex 0.
  const auto& t0 = data->objects[0]->triangles[0];
  const auto& t1 = data->objects[0]->triangles[1];
  EXPECT_EQ(t0.corners[0].position, 2);
  EXPECT_EQ(t0.corners[2].position, 0);
  // Corner 0 is the file's corner 2, so colour index 2; corner 2 is the file's corner 0, so layer
  // index 0, which is 7.
  EXPECT_EQ(t0.corners[0].color, 0x99AABBCCu);
  EXPECT_EQ(t0.corners[2].layer, 7);
  // Corner 0 reads UV pair 1, (0.5, 0.5); its v is stored plus 1, giving 1.5, just as pair 0's v
  // of -0.25 becomes 0.75 below.
  EXPECT_EQ(t0.corners[0].uv[0][0], 0.5f);
  EXPECT_EQ(t0.corners[0].uv[0][1], 1.5f);
  EXPECT_EQ(t0.corners[2].uv[0][1], 0.75f);  // v = -0.25 read
  // Face 1's file corner 0 is vertex 0 with face 0's normal, so that record is reused; its file
  // corner 1 is vertex 1 with x = 1, so a new record is made.
  EXPECT_EQ(t1.corners[2].normal, t0.corners[2].normal);
  EXPECT_NE(t1.corners[1].normal, t0.corners[1].normal);
  // Three records from face 0, then one each for face 1's changed corner 1 and for its vertex 5.
  EXPECT_EQ(data->normals.size(), 5u);
  EXPECT_EQ(data->normals[static_cast<size_t>(t1.corners[1].normal)].normal.x, 1.0f);
  // Positions are scaled to metres.
  EXPECT_FLOAT_EQ(data->positions[4].point.x, 2.0f * 0.0254f);
  // No material has a normal map, so no tangents are made.
  EXPECT_TRUE(data->tangents.empty());
}

TEST_F(PolyData, NormalsAreSharedAsAFloatComparisonFromTheStartWouldShareThem) {
  // Four faces over the same three vertices: +0 and -0 compare equal, a NaN
  // equals nothing.
  SObject object = Strip("o", 1);
  // Faces 1 to 3 copy face 0 before their first corner's normal x is changed.
  for (int i = 0; i < 3; ++i)
    object.faces.push_back(object.faces[0]);
  object.faces[1].normals[0] = -0.0f;
  object.faces[2].normals[0] = std::nanf("");
  object.faces[3].normals[0] = std::nanf("");
  const PolyDataPtr data = Build(Model({object}));
  ASSERT_TRUE(data);
  const auto& triangles = data->objects[0]->triangles;
  // Corner 2 is the file's first corner, whose normal the faces vary.
  EXPECT_EQ(triangles[1].corners[2].normal, triangles[0].corners[2].normal);
  // A NaN never compares equal, so faces 2 and 3 each get a new record, even apart from each
  // other.
  EXPECT_NE(triangles[2].corners[2].normal, triangles[0].corners[2].normal);
  EXPECT_NE(triangles[3].corners[2].normal, triangles[2].corners[2].normal);
  EXPECT_EQ(triangles[3].corners[1].normal, triangles[0].corners[1].normal);
  // Three from face 0, plus one for each of the two NaN faces.
  EXPECT_EQ(data->normals.size(), 5u);
}

TEST_F(PolyData, BusyCornersShareNormalsAsALinearSearchWouldShareThem) {
  // Forty faces over the same three vertices: the file's first corner
  // cycles through 24 normals (more than a handful at one position), with
  // -0 for +0 on every third face and NaNs; the second corner through two.
  // The object is both-sided, so its back halves look up negated records.
  SObject object = Strip("hub(both)", 1);
  // The faces are rebuilt from default SFace values, so they use the default vertex indices that
  // findOrAdd reads below.
  object.faces.clear();
  for (int f = 0; f < 40; ++f) {
    SFace face;
    // Corner 2 takes UV pair 1, as in Strip.
    face.uv1[2] = 1;
    // Corner 0's normal x runs over 24 values; since 3 divides 24, each x value always comes with
    // the same sign of its zero y.
    face.normals[0] = static_cast<float>(f % 24) * 0.125f;
    face.normals[1] = f % 3 == 0 ? -0.0f : 0.0f;
    face.normals[2] = 1.0f;
    face.normals[3] = static_cast<float>(f % 2);
    if (f == 30 || f == 31)
      face.normals[0] = std::nanf("");
    object.faces.push_back(face);
  }

  // The records a search from the table's start gives, front halves then
  // back halves.
  std::vector<sealengine::SPolyDataNormal> expected;
  // Mirrors the build's sharing rule: a record matches only when every normal component compares
  // ==, so -0 matches +0 and NaN matches nothing, and position, source object and sub-material key
  // are equal; otherwise it is appended.
  const auto findOrAdd = [&expected](const sealengine::SPolyDataNormal& r) {
    for (size_t i = 0; i < expected.size(); ++i) {
      const sealengine::SPolyDataNormal& e = expected[i];
      if (e.normal.x == r.normal.x && e.normal.y == r.normal.y && e.normal.z == r.normal.z &&
          e.position == r.position && e.sourceObject == r.sourceObject && e.subMaterialKey == r.subMaterialKey)
        return static_cast<int32_t>(i);
    }
    expected.push_back(r);
    return static_cast<int32_t>(expected.size() - 1);
  };
  std::vector<std::array<int32_t, 3>> corners;
  for (const SFace& face : object.faces) {
    std::array<int32_t, 3> triangle{};
    for (int c = 0; c < 3; ++c) {
      // Built corner c reads the file's corner 2 - c, as in the corner test above.
      const int k = 2 - c;
      triangle[static_cast<size_t>(c)] = findOrAdd(
          {{face.normals[3 * k], face.normals[3 * k + 1], face.normals[3 * k + 2]}, face.vertices[k], 0, 0});
    }
    corners.push_back(triangle);
  }
  const size_t fronts = corners.size();
  // Each front corner's record is negated and looked up again, then corners 1 and 2 are swapped so
  // the back half turns the winding, as in the both-sided test below.
  const auto addBackHalves = [&] {
    // Drops earlier back halves so this can run again after a reapply.
    corners.resize(fronts);
    for (size_t t = 0; t < fronts; ++t) {
      std::array<int32_t, 3> back{};
      for (size_t c = 0; c < 3; ++c) {
        sealengine::SPolyDataNormal record = expected[static_cast<size_t>(corners[t][c])];
        record.normal = {-record.normal.x, -record.normal.y, -record.normal.z};
        back[c] = findOrAdd(record);
      }
      std::swap(back[1], back[2]);
      corners.push_back(back);
    }
  };
  addBackHalves();

  const PolyDataPtr data = Build(Model({object}));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->objects.size(), 1u);
  const auto check = [&] {
    ASSERT_EQ(data->normals.size(), expected.size());
    const auto& triangles = data->objects[0]->triangles;
    ASSERT_EQ(triangles.size(), corners.size());
    for (size_t t = 0; t < triangles.size(); ++t)
      for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(triangles[t].corners[c].normal, corners[t][c]) << "triangle " << t << " corner " << c;
  };
  check();
  // Reapplying drops the back halves and looks their records up again:
  // found but for the NaN ones, which are added anew.
  data->ReapplyExtraData(nullptr);
  addBackHalves();
  EXPECT_EQ(expected.size(), 60u);
  check();
}

TEST_F(PolyData, ObjectsSplitAtTheBoneLimitWithoutSplittingTriangles) {
  // 300 triangles and 300 bones with IDs 0 to 299 and no parents.
  SPolFile file = Model({Strip("skin", 300)});
  for (int b = 0; b < 300; ++b)
    file.bones.push_back({"b" + std::to_string(b), b, -1});
  // Triangle t weighs all its vertices to bone t, and its first vertex also
  // to an ID no bone has.
  SObject& object = file.slots[0].object;
  // Vertex v weighs half to bone v / 3, its triangle's index, so each triangle uses one bone and
  // no two triangles share one.
  for (size_t v = 0; v < object.vertices.size(); ++v) {
    object.vertices[v].weights = {{static_cast<int32_t>(v / 3), 0.5f}};
    if (v % 3 == 0)
      object.vertices[v].weights.push_back({5000, 0.5f});
  }
  // The 300 bones exceed the per-object limit that the split shows (256), so the first object
  // takes triangles 0 to 255 with bones 0 to 255, and the other 44 triangles go to a second object
  // of the same name.
  const PolyDataPtr data = Build(file);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->objects.size(), 2u);
  EXPECT_EQ(data->objects[0]->name, "skin");
  EXPECT_EQ(data->objects[1]->name, "skin");
  EXPECT_EQ(data->objects[0]->triangles.size(), 256u);
  EXPECT_EQ(data->objects[1]->triangles.size(), 44u);
  ASSERT_EQ(data->objects[0]->bones.size(), 256u);
  EXPECT_EQ(data->objects[0]->bones.front(), 0);
  EXPECT_EQ(data->objects[0]->bones.back(), 255);
  EXPECT_EQ(data->objects[1]->bones.front(), 256);
  // The unknown bone stays in the position, out of the bone lists.
  EXPECT_EQ(data->positions[0].bones, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(data->positions[0].weights.size(), 2u);
}

TEST_F(PolyData, BothSidedObjectsGetNegatedCopiesAndAlphaSortsLast) {
  // "(alpha)" and "(both)" in the first name set its flags; both objects use material 0.
  SPolFile file = Model({Strip("glass(alpha)(both)", 2), Strip("wall", 1)});
  const PolyDataPtr data = Build(file);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->objects.size(), 2u);
  // The alpha object sorts after the opaque wall although it was given first.
  EXPECT_EQ(data->objects[0]->name, "wall");
  const auto& glass = *data->objects[1];
  EXPECT_TRUE(glass.alphaBlend);
  EXPECT_TRUE(glass.bothSided);
  // Two fronts followed by their two back halves.
  ASSERT_EQ(glass.triangles.size(), 4u);
  // The back halves count: 4 + 1.
  EXPECT_EQ(data->triangleCount, 5);
  for (size_t i = 0; i < 2; ++i) {
    const auto& front = glass.triangles[i];
    const auto& back = glass.triangles[i + 2];
    // Back corner c has the position of front corner swapped[c], so corners 1 and 2 are exchanged,
    // and its normal is negated.
    const int swapped[3] = {0, 2, 1};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(back.corners[c].position, front.corners[swapped[c]].position);
      const auto& n = data->normals[static_cast<size_t>(back.corners[c].normal)].normal;
      const auto& m = data->normals[static_cast<size_t>(front.corners[swapped[c]].normal)].normal;
      EXPECT_EQ(n.y, -m.y);
    }
  }
}

TEST_F(PolyData, TangentsFollowTheNormalTexture) {
  // A loose 4x4 image in the model's folder, used as the normal map below.
  PutImage("m/n.png", imagewriters::WritePNG(scene3dtest::Flat(4, 4, 1, 2, 3, 4), 6, 8), EWhere::kLoose);
  SObject object = Strip("o", 2);
  // Pair 0 is (0, 0) and pair 1 is (0, 1); with the plus-1 shift each stored v is 1 or 2.
  object.uv1 = {0.0f, 0.0f, 0.0f, 1.0f};
  object.faces[0].uv1[1] = 1;  // stored v of the file's corners: 1, 2, 1
  object.faces[0].uv1[2] = 0;
  // Face 1 is degenerate: T = 0, taken as (1, 0, 0).
  object.faces[1].vertices[0] = 3;
  object.faces[1].vertices[1] = 3;
  object.faces[1].vertices[2] = 3;
  SPolFile file = Model({object});
  // The normal map on material 0 is what makes the build compute tangents, one per position.
  file.materials[0].textures = {{"n.png", sealengine::pol::kTextureNormalMap}};
  const PolyDataPtr data = Build(file);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->tangents.size(), data->positions.size());
  // Triangle 0: P0 = (0, 0, 1), P1 = (1, 0, 0), P2 = (0, 0, 0) scaled;
  // vA = 1, vB = 2, vC = 1: T = -(P2 - P0) = (0, 0, 1) normalised.
  EXPECT_FLOAT_EQ(data->tangents[0].z, 1.0f);
  EXPECT_FLOAT_EQ(data->tangents[1].z, 1.0f);
  // Position 3 belongs only to the degenerate triangle.
  EXPECT_FLOAT_EQ(data->tangents[3].x, 1.0f);
  // A position no triangle uses gets (1, 0, 0).
  EXPECT_FLOAT_EQ(data->tangents[4].x, 1.0f);
  ASSERT_TRUE(data->materials.at(0)->normalMap);
}

TEST_F(PolyData, MaterialTexturesAndTheirMessages) {
  // Each image is a flat 4x4 picture whose red value tells the files apart.
  const auto png = [](uint8_t red) { return imagewriters::WritePNG(scene3dtest::Flat(4, 4, red, 2, 3, 4), 6, 8); };
  PutImage("m/col.png", png(10), EWhere::kLoose);
  PutImage("m/col[1].png", png(11), EWhere::kLoose);
  PutImage("m/col_a.png", png(12), EWhere::kLoose);
  PutImage("m/col_a[1].png", png(13), EWhere::kLoose);
  PutImage("m/light.png", png(14), EWhere::kLoose);
  SPolFile file = Model({Strip("o", 1, 0), Strip("s", 1, 1)}, 2);
  // The entry with an empty name is dropped, so no normal map is loaded; light.png becomes the
  // light map.
  file.materials[0].textures = {{"col.png", 1}, {"col_a.png", 6}, {"light.png", 7}, {"", 8}};
  // "(sprite)" in the material name makes object s, drawn with it, a sprite.
  file.materials[1].name = "leaf(sprite)";
  file.materials[1].textures = {{"col.png", 1}};
  const PolyDataPtr data = Build(file);
  ASSERT_TRUE(data);
  const auto& first = *data->materials.at(0);
  EXPECT_EQ(first.textures.size(), 3u);  // the empty name is dropped
  ASSERT_EQ(first.textureList.size(), 2u);
  // Frame 1 is found through the file with the "[1]" suffix beside col.png, and its name carries
  // the model folder.
  EXPECT_EQ(first.textureList[1]->GetName(), "m\\col[1].png");
  EXPECT_EQ(scene3dtest::PixelOf(first.textureList[1]->GetDrawSurface().Get(), 0, 0),
            (std::vector<uint8_t>{11, 2, 3, 4}));  // frame 1's colour, its map's alpha
  ASSERT_TRUE(first.lightMap);
  EXPECT_FALSE(first.normalMap);
  EXPECT_FALSE(data->objects[0]->sprite);
  EXPECT_TRUE(data->objects[1]->sprite);
  // Two alpha-mapped frames and the light map; the plain col.png and
  // col[1].png are two more.
  EXPECT_EQ(data->materials.at(1)->textureList.size(), 2u);
  EXPECT_EQ(data->CountTextures(), 5);
  EXPECT_TRUE(m_notices->Errors().empty());

  struct SCase {
    std::vector<polwriter::STexture> textures;
    std::string message;
  };
  // Each case fails the build with exactly one error naming the path within the model folder; two
  // missing files of one kind share one message, joined by " / ".
  const SCase cases[] = {
      {{{"none.png", 7}}, "ライトマップテクスチャ【 m\\none.png 】\nの読み込みに失敗しました"},
      {{{"none.png", 8}}, "法線テクスチャ【 m\\none.png 】\nの読み込みに失敗しました"},
      {{{"none.png", 8}, {"two.png", 11}}, "法線テクスチャ【 m\\none.png / m\\two.png 】\nの読み込みに失敗しました"},
      {{{"none.png", 1}}, "テクスチャ【 m\\none.png 】\nの読み込みに失敗しました"},
  };
  for (const SCase& c : cases) {
    // Errors of the previous case are cleared, so each case sees only its own message.
    m_notices->Clear();
    SPolFile bad = Model({Strip("o", 1)});
    bad.materials[0].textures = c.textures;
    EXPECT_FALSE(Build(bad));
    EXPECT_EQ(m_notices->Errors(), std::vector<std::string>{c.message});
  }
}

TEST_F(PolyData, MergingNeedsTheFlagEqualSettingsAndRoomForBones) {
  // All four objects use material 0; "d(env)" carries a name marker.
  SPolFile file = Model({Strip("a", 1), Strip("b", 1), Strip("c", 1), Strip("d(env)", 1)});
  // The setting of 0 under section c keeps c out of merging.
  const auto tree = PolyDefinition("メッシュ追加データ * c\n** メッシュ統合許可 = 0\n");
  for (const bool merge : {false, true}) {
    const PolyDataPtr data = Build(file, tree.Get(), merge);
    ASSERT_TRUE(data);
    std::vector<std::string> names;
    for (const auto& object : data->objects)
      names.push_back(object->name + ":" + std::to_string(object->mergeCount));
    // Merged, b is absorbed into a (mergeCount 1); c is held back by the definition and d(env)
    // stays apart, so only a and b combine.
    EXPECT_EQ(names, merge ? (std::vector<std::string>{"a:1", "c:0", "d(env):0"})
                           : (std::vector<std::string>{"a:0", "b:0", "c:0", "d(env):0"}));
  }
}

TEST_F(PolyData, DamagedModelsFailTheBuild) {
  SPolFile badUV = Model({Strip("o", 1)});
  // UV index 9 lies past the two UV pairs Strip writes.
  badUV.slots[0].object.faces[0].uv1[0] = 9;
  EXPECT_FALSE(Build(badUV));
  polwriter::Bytes cut = polwriter::Write(Model({Strip("o", 1)}));
  // Half the bytes, and then no bytes at all, must also fail the build.
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(BuildBytes(cut));
  EXPECT_FALSE(BuildBytes({}));
}

// A grid of side x side vertices on uneven ground (so the reader reorders
// its faces), two triangles a cell, normals per vertex (shared corners share
// them) but for one face, sub-materials by cell, and weights that vary from
// one to six per vertex (six are cut to four) over bone IDs 10 to 15 and an
// ID no bone has.
SObject PinnedGrid(const std::string& name, int32_t material, int side, int seed) {
  SObject object;
  object.name = name;
  object.material = material;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int i = y * side + x;
      // Height y = ((3x + 5y + seed) mod 7) * 0.5, from 0 to 3 in half steps, so the seed varies
      // the ground between objects.
      polwriter::SVertex vertex{static_cast<float>(x), static_cast<float>((x * 3 + y * 5 + seed) % 7) * 0.5f,
                                static_cast<float>(y), {}, {}};
      // Weight counts run from 1 to 6; weight w goes to bone ID 10 + (i + w) mod 6, except the
      // sixth, which goes to ID 99.
      const int weights = (i + seed) % 6 + 1;
      for (int w = 0; w < weights; ++w)
        vertex.weights.push_back({w == 5 ? 99 : 10 + (i + w) % 6, 0.1f * static_cast<float>(w + 1)});
      object.vertices.push_back(vertex);
      object.uv1.push_back(static_cast<float>(x) / static_cast<float>(side));
      // v is lowered by 0.25, so the first row's v is negative.
      object.uv1.push_back(static_cast<float>(y) / static_cast<float>(side) - 0.25f);
      object.colors.push_back(0x80000000u | static_cast<uint32_t>(i * 977));
    }
  // Normal x is -1, 0 or 1 by column mod 3, y is 1, and z alternates 0 and 1 by row, so every face
  // touching a vertex gives it the same normal.
  const auto normal = [side](int vertex, float* out) {
    out[0] = static_cast<float>(vertex % side % 3) - 1.0f;
    out[1] = 1.0f;
    out[2] = static_cast<float>(vertex / side % 2);
  };
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int a = y * side + x;
      // The cell at a splits into (a, a + side, a + 1) and (a + 1, a + side, a + side + 1).
      const int corners[2][3] = {{a, a + side, a + 1}, {a + 1, a + side, a + side + 1}};
      for (const auto& c : corners) {
        SFace face;
        for (int k = 0; k < 3; ++k) {
          // A corner's vertex, UV and colour indices all equal the vertex index, since those
          // tables are per vertex.
          face.vertices[k] = face.uv1[k] = face.colors[k] = c[k];
          normal(c[k], &face.normals[3 * k]);
        }
        face.subMaterial = (x + y) % 4;  // 3 lies outside three sub-materials
        object.faces.push_back(face);
      }
    }
  // Face 3's first corner gets a normal of its own, the one face that breaks the sharing.
  object.faces[3].normals[1] = 0.5f;
  return object;
}

TEST_F(PolyData, TheBuildOfASkinnedModelWithSeveralMaterialsIsPinned) {
  SPolFile file;
  // Three materials: a plain one, one with three sub-materials, and a sprite one whose normal map
  // makes the build produce tangents.
  file.materials.push_back({"plain", 0, {}, {}, {}, {}});
  file.materials.push_back({"multi", 1, {}, {}, {}, {}});
  for (int i = 0; i < 3; ++i)
    file.materials[1].subMaterials.push_back({"sub" + std::to_string(i), 0, {}, {}, {}, {}});
  file.materials.push_back({"third(sprite)", 0, {{"n.png", sealengine::pol::kTextureNormalMap}}, {}, {}, {}});
  PutImage("m/n.png", imagewriters::WritePNG(scene3dtest::Flat(4, 4, 1, 2, 3, 4), 6, 8), EWhere::kLoose);
  for (int b = 0; b < 6; ++b)
    file.bones.push_back({"bone" + std::to_string(b), 10 + b, b == 0 ? -1 : 9 + b, 0.0f, static_cast<float>(b)});
  // Objects out of material order; "d" and "e" can merge, "b(both)" is
  // doubled, "c(alpha)" sorts after its material's opaque objects.
  for (const auto& [name, material, side] : std::vector<std::tuple<std::string, int32_t, int>>{
           {"a", 1, 6}, {"b(both)", 0, 5}, {"c(alpha)", 2, 4}, {"d", 0, 4}, {"e", 0, 3}, {"f", 2, 4}}) {
    // Each object's seed is its slot index, so the grids differ.
    file.slots.push_back({0, PinnedGrid(name, material, side, static_cast<int>(file.slots.size()))});
  }
  // The expected values are the digests of the data this build gave when it
  // was checked by the tests above; any change to the built positions,
  // normals, objects, triangles or bone lists changes them.
  const PolyDataPtr apart = Build(file, nullptr, false);
  const PolyDataPtr merged = Build(file, nullptr, true);
  ASSERT_TRUE(apart);
  ASSERT_TRUE(merged);
  // Apart, "a" splits by sub-material keys 0 to 3 into four objects, beside the five others;
  // merged, its keys 0 and 3 (3 resolving to sub-material 0) join and d joins e, leaving seven.
  EXPECT_EQ(apart->objects.size(), 9u);
  EXPECT_EQ(merged->objects.size(), 7u);
  EXPECT_EQ(apart->tangents.size(), apart->positions.size());
  // A grid has 2 (side - 1)^2 triangles: 50 for a, 32 doubled for b(both), 18 each for c, d and f,
  // and 8 for e.
  EXPECT_EQ(apart->triangleCount, 50 + 2 * 32 + 18 + 18 + 8 + 18);
  EXPECT_EQ(polydatadigest::Digest(*apart.Get()), 17698443207066263246ull);
  EXPECT_EQ(polydatadigest::Digest(*merged.Get()), 12988274281312702825ull);
}

// ---------------------------------------------------------------------------
// Extra data

TEST_F(PolyData, ExtraDataSetsPlacementObjectsAndMotions) {
  // Placement and scale, three object sections and two motion sections.
  const auto tree = PolyDefinition(
      "オフセット位置 = [1, 2]\n"
      "スケール = 2.5\n"
      "メッシュ追加データ * arm\n"
      "** 部分指定 = 1\n"
      "** シャドウ描画 = 0\n"
      "** ブレンドモード = \"加算\"\n"
      "* arm_l\n"
      "** ブレンドモード = \"加算合成\"\n"
      "** スペキュラ色 = [0.5, 0.5, 0.5]\n"
      "** ＵＶ座標スクロール = 3\n"
      "** 未知のキー = 1\n"
      "* body\n"
      "** 両面レンダリング = 1\n"
      "** 高さ当たり判定 = 1\n"
      "モーション * idle\n"
      "** モーション名 = \"wait\"\n"
      "** フレーム = [10, 40]\n"
      "* run\n"
      "** フレーム = [0, 20]\n"
      "** ループフレーム = [5, 15]\n");
  // "upperarm" contains "arm" but not "arm_l", and leg is named by no section.
  const PolyDataPtr data = Build(Model({Strip("arm_l", 1), Strip("upperarm", 1), Strip("body", 1), Strip("leg", 1)}),
                                 tree.Get());
  ASSERT_TRUE(data);
  // The two-element offset sets x and y; z stays 0.
  EXPECT_FLOAT_EQ(data->offset.y, 2.0f);
  EXPECT_FLOAT_EQ(data->offset.z, 0.0f);
  EXPECT_FLOAT_EQ(data->scale, 2.5f);
  // The definition does not set it, so it keeps 0.1.
  EXPECT_FLOAT_EQ(data->shadowBoneRadius, 0.1f);
  const auto find = [&](const std::string& name) -> const sealengine::CPolyDataObject& {
    for (const auto& object : data->objects)
      if (object->name == name)
        return *object;
    ADD_FAILURE() << name;
    return *data->objects[0];
  };
  const auto& armL = find("arm_l");
  const auto& upper = find("upperarm");
  const auto& body = find("body");
  const auto& leg = find("leg");
  // Section arm allows partial matching, so its settings also reach arm_l and upperarm, whose
  // names contain "arm".
  EXPECT_FALSE(armL.shadowDraw);
  EXPECT_FALSE(upper.shadowDraw);
  EXPECT_EQ(upper.shadowDrawValue, 0.0f);
  EXPECT_TRUE(leg.shadowDraw);
  EXPECT_EQ(upper.blendMode, 0);  // a prefix is no additive blend
  // arm_l's own section sets blend mode 1.
  EXPECT_EQ(armL.blendMode, 1);
  EXPECT_EQ(armL.specularColor[0], 0.5f);
  // A three-element specular colour is taken with the fourth element 1; without one, upperarm
  // shows first element 1 and fourth 0.
  EXPECT_EQ(armL.specularColor[3], 1.0f);
  EXPECT_EQ(upper.specularColor[0], 1.0f);
  EXPECT_EQ(upper.specularColor[3], 0.0f);
  // The scroll value is a plain number, not an array.
  EXPECT_EQ(armL.scroll[0], 0.0f);  // no array: zeros
  EXPECT_TRUE(body.bothSided);
  // The definition doubles body into front and back halves.
  EXPECT_EQ(body.triangles.size(), 2u);
  // The height grid keeps the upward half of the both-sided body.
  ASSERT_EQ(data->heightGrid.GetPolygons().size(), 1u);
  const sealengine::SHeightPolygon& up = data->heightGrid.GetPolygons()[0];
  EXPECT_FLOAT_EQ(std::max({up.corners[0].z, up.corners[1].z, up.corners[2].z}), 0.0254f);  // scaled
  float height = -1.0f;
  // The polygon's centroid lies inside it, and the flat polygon's height there equals its corners'
  // y.
  EXPECT_TRUE(data->heightGrid.GetHeight((up.corners[0].x + up.corners[1].x + up.corners[2].x) / 3.0f,
                                         (up.corners[0].z + up.corners[1].z + up.corners[2].z) / 3.0f, height));
  EXPECT_FLOAT_EQ(height, up.corners[0].y);

  ASSERT_EQ(data->motions.size(), 2u);
  // Motions keep their section names as entry names; idle's motion name comes from its own key.
  EXPECT_EQ(data->motions[0].entryName, "idle");
  EXPECT_EQ(data->motions[0].motionName, "wait");
  // idle has no loop key, so its loop spans its frames, 10 to 40; run's loop is its own [5, 15].
  EXPECT_EQ(data->motions[0].loopStart, 10.0f);
  EXPECT_EQ(data->motions[0].loopEnd, 40.0f);
  EXPECT_EQ(data->motions[1].loopStart, 5.0f);
  EXPECT_EQ(data->motions[1].frameEnd, 20.0f);

  // Without partial matching only the exact name is chosen.
  const auto exact = PolyDefinition("メッシュ追加データ * arm\n** シャドウ描画 = 0\n");
  const PolyDataPtr second = Build(Model({Strip("arm_l", 1), Strip("arm", 1)}), exact.Get());
  ASSERT_TRUE(second);
  // arm_l keeps the default shadow drawing; arm, given second, loses it.
  EXPECT_TRUE(second->objects[0]->shadowDraw);
  EXPECT_FALSE(second->objects[1]->shadowDraw);
}

TEST_F(PolyData, AnEmptySectionNameSelectsEveryObject) {
  // A section whose name is an empty string.
  const auto tree = PolyDefinition("メッシュ追加データ * \"\"\n** 両面レンダリング = 1\n");
  const PolyDataPtr data = Build(Model({Strip("a", 1), Strip("b", 2)}), tree.Get());
  ASSERT_TRUE(data);
  // Each object is doubled: 1 triangle becomes 2 and 2 become 4.
  EXPECT_EQ(data->objects[0]->triangles.size(), 2u);
  EXPECT_EQ(data->objects[1]->triangles.size(), 4u);
  EXPECT_EQ(data->triangleCount, 6);
}

TEST_F(PolyData, ReapplyingResetsFromNamesAndDoublesAgain) {
  // The old definition makes wall shadowless and both-sided and adds motion idle.
  const auto old = PolyDefinition(
      "メッシュ追加データ * wall\n** シャドウ描画 = 0\n** 両面レンダリング = 1\n"
      "モーション * idle\n** フレーム = [1, 2]\n");
  const PolyDataPtr data = Build(Model({Strip("wall", 2), Strip("pane(both)", 1)}), old.Get());
  ASSERT_TRUE(data);
  const auto& wall = *data->objects[0];
  const auto& pane = *data->objects[1];
  ASSERT_EQ(wall.triangles.size(), 4u);
  EXPECT_FALSE(wall.shadowDraw);
  // Kept to show that reapplying finds its back records again instead of adding them.
  const size_t normals = data->normals.size();

  const auto replaced = PolyDefinition("スケール = 3\n");
  // The new definition names no object, so each object's settings are reset from its name: wall
  // loses its shadow setting and both-sidedness, while pane keeps "(both)" from its name.
  data->ReapplyExtraData(replaced.Get());
  EXPECT_TRUE(wall.shadowDraw);
  EXPECT_EQ(wall.shadowDrawValue, 1.0f);
  EXPECT_FALSE(wall.bothSided);
  EXPECT_EQ(wall.triangles.size(), 2u);
  EXPECT_EQ(pane.triangles.size(), 2u);  // halved and doubled again
  EXPECT_EQ(data->triangleCount, 4);
  EXPECT_EQ(data->normals.size(), normals);  // the back normals are found again
  EXPECT_FLOAT_EQ(data->scale, 3.0f);
  EXPECT_EQ(data->motions.size(), 1u);  // the list only grows
}

TEST_F(PolyData, ReapplyingToMergedBothSidedObjectsKeepsEveryObjectsFaces) {
  // Two both-sided objects of one material merge into one; a new definition
  // must give back each one's fronts and backs, not the first one's twice.
  const PolyDataPtr data = Build(Model({Strip("p(both)", 1), Strip("q(both)", 2)}), nullptr, true);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->objects.size(), 1u);
  const auto& merged = *data->objects[0];
  EXPECT_EQ(merged.mergeCount, 1);
  using Corners = std::vector<std::array<int32_t, 6>>;
  // Collects each triangle's three positions and three normal indices, so the merged order and its
  // state after reapplying can be compared.
  const auto corners = [&merged] {
    Corners out;
    for (const auto& t : merged.triangles)
      out.push_back({t.corners[0].position, t.corners[1].position, t.corners[2].position, t.corners[0].normal,
                     t.corners[1].normal, t.corners[2].normal});
    return out;
  };
  const Corners built = corners();
  // p's one triangle and q's two, each doubled.
  ASSERT_EQ(built.size(), 6u);
  // Fronts of both, then their backs: the same positions, the winding turned.
  for (size_t i = 0; i < 3; ++i) {
    // Back corner 0 keeps front corner 0's position and back corner 1 takes front corner 2's; the
    // back normal is a different record.
    EXPECT_EQ(built[i + 3][0], built[i][0]) << i;
    EXPECT_EQ(built[i + 3][1], built[i][2]) << i;
    EXPECT_NE(built[i + 3][3], built[i][3]) << i;
  }
  // Reapplying must rebuild the back halves from each merged source's own fronts, giving the same
  // positions and normal indices as the build.
  data->ReapplyExtraData(PolyDefinition("スケール = 2\n").Get());
  EXPECT_EQ(corners(), built);
  EXPECT_EQ(data->triangleCount, 6);
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(PolyData, RootBoneRules) {
  struct SCase {
    const char* label;
    std::vector<std::pair<std::string, int32_t>> bones;  // name, parent ID (-1 none); IDs are 0, 1, ...
    int32_t root;
  };
  // The labels give the order: "(Root)" in a name beats a bone without a parent, a bone named like
  // Root2 beats an earlier parentless one, otherwise the first parentless bone wins, and no bones
  // give 0.
  const SCase cases[] = {
      {"(Root) wins over parentless", {{"top", -1}, {"hip(Root)", 0}}, 1},
      {"second named Root", {{"a", -1}, {"Root2", -1}}, 1},
      {"neither named", {{"a", -1}, {"b", -1}, {"c", 1}}, 0},
      {"one parentless", {{"child", 1}, {"top", -1}}, 1},
      {"no bones", {}, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.label);
    SPolFile file = Model({Strip("o", 1)});
    for (size_t i = 0; i < c.bones.size(); ++i)
      file.bones.push_back({c.bones[i].first, static_cast<int32_t>(i), c.bones[i].second});
    // Each vertex weighs fully to bone 0, so the bones are in use.
    if (!c.bones.empty())
      for (auto& vertex : file.slots[0].object.vertices)
        vertex.weights = {{0, 1.0f}};
    const PolyDataPtr data = Build(file);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->FindRootBone(), c.root);
  }
  const PolyDataPtr none = Build(Model({Strip("o", 1)}));
  std::string name = "kept";
  int32_t parent = 7;
  // With no bones, lookups by ID fail and leave their outputs unchanged.
  EXPECT_FALSE(none->GetBoneName(0, name));
  EXPECT_FALSE(none->GetBoneParent(-1, parent));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(parent, 7);
}

TEST_F(PolyData, ExportsBoundsAndCollisionTriangles) {
  SObject object = Strip("collision", 3);
  // Vertex 6 lands at (1, 2, 3) metres, because it is divided by the factor the build multiplies
  // positions by.
  object.vertices[6] = {1 / 0.0254f, 2 / 0.0254f, 3 / 0.0254f, {}, {}};
  const PolyDataPtr data = Build(Model({object}));
  ASSERT_TRUE(data);
  // The object name "collision" sets its collision flag.
  EXPECT_TRUE(data->objects[0]->collision);
  math3d::SMatrix identity;
  for (int i = 0; i < 4; ++i)
    identity.m[i][i] = 1.0f;
  // Three floats for each of the nine positions.
  const std::vector<float> positions = data->ExportPositions(identity);
  ASSERT_EQ(positions.size(), 27u);
  // Vertex 6 comes out at (1, 2, -3): the export negates z.
  EXPECT_NEAR(positions[18], 1.0f, 1e-5);
  EXPECT_NEAR(positions[19], 2.0f, 1e-5);
  EXPECT_NEAR(positions[20], -3.0f, 1e-5);
  // A w of 2 divides.
  math3d::SMatrix half = identity;
  // With w = 2, each exported coordinate is divided by 2.
  half.m[3][3] = 2.0f;
  EXPECT_NEAR(data->ExportPositions(half)[18], 0.5f, 1e-5);

  // Triangle 2 reads the file's corners 6, 7, 8 as 8, 7, 6.
  const std::vector<int32_t> indices = data->ExportPolygonIndices();
  ASSERT_EQ(indices.size(), 9u);
  // Each triangle's last index is stored as its bitwise complement, here ~7.
  EXPECT_EQ((std::vector<int32_t>(indices.begin() + 6, indices.end())), (std::vector<int32_t>{8, 6, ~7}));

  math3d::S3D low, high;
  ASSERT_TRUE(data->GetBoundingBox(low, high));
  // The box keeps the build's own axes, so z is +3 here, and the flat strip gives a low y of 0.
  EXPECT_NEAR(high.z, 3.0f, 1e-5);
  EXPECT_EQ(low.y, 0.0f);
  std::vector<sealengine::SCollisionTriangle> triangles;
  // The predicate keeps objects with the collision flag, so all three triangles are collected.
  ASSERT_TRUE(data->CollectTriangles(triangles, [](const auto& o) { return o.collision; }));
  ASSERT_EQ(triangles.size(), 3u);
  // Point 2 is vertex 6, the file's corner 0, by the same corner reversal.
  EXPECT_NEAR(triangles[2].points[2].x, 1.0f, 1e-5);
  // No height setting is given, so the height grid stays empty.
  EXPECT_TRUE(data->heightGrid.IsEmpty());
  CPolyData empty("e", nullptr);
  // An object that was never built has no positions, so it has no box.
  EXPECT_FALSE(empty.GetBoundingBox(low, high));
}

TEST_F(PolyData, SummariesAndTextureMemory) {
  // A 256x256 and a 4x2 image in the model's folder.
  PutImage("m/big.png", imagewriters::WritePNG(scene3dtest::Flat(256, 256, 1, 2, 3, 4), 2, 8), EWhere::kLoose);
  PutImage("m/small.png", imagewriters::WritePNG(scene3dtest::Flat(4, 2, 1, 2, 3, 4), 6, 8), EWhere::kLoose);
  // Material 1 gets one sub-material, which the material description lists under it.
  SPolFile file = Model({Strip("a(alpha)", 2, 0), Strip("b", 1, 1)}, 2);
  file.materials[0].textures = {{"big.png", 1}, {"small.png", 7}};
  file.materials[1].textures = {{"big.png", 1}};
  file.materials[1].subMaterials.push_back({"child", 0, {}, {}, {}, {}});
  const PolyDataPtr data = Build(file);
  ASSERT_TRUE(data);
  // big.png is used by both materials but counted once.
  EXPECT_EQ(data->CountTextures(), 2);
  // Six bytes per pixel for each distinct image: 256 x 256 x 6 for big.png plus 4 x 2 x 6 for
  // small.png.
  EXPECT_EQ(data->EstimateTextureMemory(), 256 * 256 * 6 + 4 * 2 * 6);

  std::string summary;
  // Describe returns Shift-JIS text, converted here so it can be compared with the UTF-8 literal.
  common::SJISToUTF8(summary, data->Describe());
  // Nine positions and nine normals, since the three triangles share no vertex, no bones, then two
  // lines per object giving its material and sub-material, its flags and its triangle count.
  EXPECT_EQ(summary,
            "頂点数 = 9\n法線数 = 9\nボーン数 = 0\n\nオブジェクト数 = 2\n"
            "[  0] \"a(alpha)\" 統合(0)\n"
            "    Mat( 0,  0), Alpha(1), Sprite(0), UVWrap(1), 使用ボーン数 =   0, ポリゴン数 =    2\n"
            "[  1] \"b\" 統合(0)\n"
            "    Mat( 1,  0), Alpha(0), Sprite(0), UVWrap(1), 使用ボーン数 =   0, ポリゴン数 =    1\n");
  // Each material gives its name and a fixed run of lines in which big.png's size (256, 256) and
  // small.png's size (4, 2) come before their names; the sub-material follows with a ">" prefix
  // and empty lines.
  EXPECT_EQ(data->DescribeMaterials(),
            "mat0\n256\n256\n0\nbig.png\n4\n2\n1\nsmall.png\n\n\n\n\n"
            "mat1\n256\n256\n0\nbig.png\n\n\n\n\n\n\n\n\n"
            ">child\n\n\n\n\n\n\n\n\n\n\n\n\n");
}

}  // namespace
