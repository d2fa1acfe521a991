/*
 * Writes POL streams with polwriter and checks what CPolFile::Read makes of them: header, version
 * and slot rules, material layouts and nesting depth, vertex weight renormalisation, corner
 * colours, face record sizes, unit scaling with a sort of faces by height, bone ID resolution, and
 * failure on bad counts, bad indices and every truncated prefix. Each Read helper sets unitScale
 * before the read. Triangle and OneObject build a minimal valid one-object file, and each case
 * changes a single field of it. Some tests read several files into one CPolFile, and their checks
 * show that each read replaces what the earlier one left.
 */
#include "scene3d/resources/polfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "base/sjis.h"
#include "scene3d/common/errorqueue.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"

namespace {

using polwriter::SFace;
using polwriter::SObject;
using polwriter::SPolFile;
using polwriter::SVertex;
using sealengine::CPolFile;

bool Read(const polwriter::Bytes& bytes, CPolFile& pol, float scale = 1.0f) {
  // The scale defaults to 1, so positions come out as written unless a test passes another.
  pol.unitScale = scale;
  return pol.Read(bytes.data(), bytes.size());
}

bool Read(const SPolFile& file, CPolFile& pol, float scale = 1.0f) { return Read(polwriter::Write(file), pol, scale); }

// One triangle over three weighted vertices with one UV and one colour.
SObject Triangle(const std::string& name = "tri") {
  SObject object;
  object.name = name;
  for (int i = 0; i < 3; ++i)
    object.vertices.push_back({static_cast<float>(i), static_cast<float>(2 - i), 0.0f, {{0, 1.0f}}, {}});
  object.uv1 = {0.0f, 0.0f};
  object.colors = {0xFF102030u};
  object.floatColors = {{1.0f, 1.0f, 1.0f}};
  // The face starts zero-initialised, so every index points at entry 0 of its table; uv1 indices
  // are set to 0 explicitly.
  object.faces.push_back(SFace{});
  for (int k = 0; k < 3; ++k)
    object.faces[0].uv1[k] = 0;
  return object;
}

SPolFile OneObject(int32_t version, SObject object = Triangle()) {
  SPolFile file;
  file.version = version;
  // Slot marker 0 is followed by an object; the cases below use -1 for an empty slot and expect 1
  // to fail.
  file.slots.push_back({0, std::move(object)});
  return file;
}

TEST(PolFile, EmptyFileOfTwentyBytesReads) {
  SPolFile file;
  file.version = 0;
  const polwriter::Bytes bytes = polwriter::Write(file);
  // The version 0 header with nothing after it is 20 bytes long.
  ASSERT_EQ(bytes.size(), 20u);
  CPolFile pol;
  ASSERT_TRUE(Read(bytes, pol));
  EXPECT_TRUE(pol.materials.empty());
  EXPECT_TRUE(pol.objects.empty());
  EXPECT_TRUE(pol.bones.empty());
  // With no vertices the largest squared radius stays 0.
  EXPECT_EQ(pol.largestSquaredRadius, 0);
}

TEST(PolFile, HeaderAndSlotRules) {
  struct SCase {
    const char* name;
    std::function<void(SPolFile&)> change;
    bool ok;
    size_t objects;
  };
  // Each case changes the version 4 one-object file; versions 0 to 5 read, and a negative slot
  // count reads as no slots rather than failing.
  const SCase cases[] = {
      {"version 5", [](SPolFile& f) { f.version = 5; }, true, 1},
      {"version 6", [](SPolFile& f) { f.version = 6; }, false, 0},
      {"negative version", [](SPolFile& f) { f.version = -1; }, false, 0},
      {"other tag", [](SPolFile& f) { f.tag = "POM"; }, false, 0},
      {"empty slot before the object", [](SPolFile& f) { f.slots.insert(f.slots.begin(), {-1, {}}); }, true, 1},
      {"slot marker 1", [](SPolFile& f) { f.slots.push_back({1, {}}); }, false, 0},
      {"negative slot count", [](SPolFile& f) { f.slotCount = -3; }, true, 0},
      {"slot count past the data", [](SPolFile& f) { f.slotCount = 0x7FFFFFFF; }, false, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SPolFile file = OneObject(4);
    c.change(file);
    CPolFile pol;
    EXPECT_EQ(Read(file, pol), c.ok);
    if (c.ok) {
      EXPECT_EQ(pol.objects.size(), c.objects);
      if (c.objects)
        EXPECT_EQ(pol.objects[0]->name, "tri");
    }
  }
}

TEST(PolFile, VersionFiveReadsAsFour) {
  SPolFile file = OneObject(4);
  file.materials.push_back({"m", 1, {{"a.png", 1, 2.0f, 3.0f}}, {{"child", 0, {}, {}, {}, {}}}, {}, {}});
  CPolFile four, five;
  ASSERT_TRUE(Read(file, four));
  file.version = 5;
  ASSERT_TRUE(Read(file, five));
  // Version 5 is read with the version 4 layout, yet the version field keeps 5.
  EXPECT_EQ(five.version, 5);
  ASSERT_EQ(five.materials.size(), 1u);
  EXPECT_EQ(five.materials[0]->textures[0].factorB, four.materials[0]->textures[0].factorB);
  EXPECT_EQ(five.materials[0]->subMaterials[0]->name, "child");
  EXPECT_TRUE(five.materials[0]->multiMaterial);
}

TEST(PolFile, MaterialLayoutsAndTextureFactors) {
  // A material with two textures and two sub-materials; the first texture's factors 0.5 and 2 show
  // whether factors are read or set to 1.
  polwriter::SMaterial material{"body", 0, {{"body.png", 1, 0.5f, 2.0f}, {"body_n.png", 8, 1, 1}}, {}, {}, {}};
  material.subMaterials = {{"sub1", 0, {{"s1.png", 1, 3, 4}}, {}, {}, {}}, {"sub2", 0, {}, {}, {}, {}}};
  struct SCase {
    int32_t version;
    std::optional<int32_t> subCount;
    bool multi;
    size_t subs;
    float factorA;
  };
  const SCase cases[] = {
      {2, std::nullopt, true, 2, 1.0f},  // old layout, factors 1 before version 3
      {3, std::nullopt, true, 2, 0.5f},
      {3, -1, true, 0, 0.5f},  // old layout: -1 is a multi-material without sub-materials
      {3, 0, false, 0, 0.5f},
      {4, -1, false, 0, 0.5f},  // recursive layout: its own flag, no children
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.subCount.value_or(99));
    SPolFile file = OneObject(c.version);
    polwriter::SMaterial m = material;
    m.subCount = c.subCount;
    // With a count of zero or less, the children are dropped too, so the writer writes none.
    if (c.subCount && *c.subCount <= 0)
      m.subMaterials.clear();
    file.materials = {m};
    CPolFile pol;
    ASSERT_TRUE(Read(file, pol));
    ASSERT_EQ(pol.materials.size(), 1u);
    const sealengine::SPolMaterial& read = *pol.materials[0];
    EXPECT_EQ(read.name, "body");
    EXPECT_EQ(read.multiMaterial, c.multi);
    EXPECT_EQ(read.subMaterials.size(), c.subs);
    ASSERT_EQ(read.textures.size(), 2u);
    EXPECT_EQ(read.textures[0].factorA, c.factorA);
    EXPECT_EQ(read.textures[1].kind, 8);
    if (c.subs) {
      EXPECT_FALSE(read.subMaterials[0]->multiMaterial);
      EXPECT_EQ(read.subMaterials[0]->textures[0].fileName, "s1.png");
    }
  }
}

TEST(PolFile, MaterialsNestOnlySoDeep) {
  // Wraps the leaf in depth - 1 multi-material levels, so depth counts the leaf as well.
  auto nested = [](int depth) {
    polwriter::SMaterial material{"leaf", 0, {}, {}, {}, {}};
    for (int i = 1; i < depth; ++i)
      material = polwriter::SMaterial{"level", 1, {}, {material}, {}, {}};
    SPolFile file;
    file.materials = {material};
    return file;
  };
  CPolFile pol;
  // The deepest allowed nesting reads; one level more fails the whole file.
  EXPECT_TRUE(Read(nested(CPolFile::kMaxMaterialDepth), pol));
  EXPECT_FALSE(Read(nested(CPolFile::kMaxMaterialDepth + 1), pol));
}

TEST(PolFile, WeightsAreRenormalisedOrTrimmed) {
  struct SCase {
    const char* name;
    std::vector<polwriter::SWeight> weights;
    std::vector<std::pair<int32_t, float>> expected;  // bone ID, weight
  };
  // Weights summing to 0.7 are scaled up to 1, sums of 1.0 and 1.02 are left as they are, and a
  // zero sum stays 0 without a divide. Of five weights, the last of the lowest (ID 5) is dropped,
  // the other four are sorted by falling weight with ties in file order, and they are rescaled by
  // their sum of 0.9.
  const SCase cases[] = {
      {"sum 0.7", {{1, 0.5f}, {2, 0.2f}}, {{1, 0.5f / 0.7f}, {2, 0.2f / 0.7f}}},
      {"sum 1.0", {{1, 0.6f}, {2, 0.4f}}, {{1, 0.6f}, {2, 0.4f}}},
      {"sum 1.02", {{1, 0.5f}, {2, 0.52f}}, {{1, 0.5f}, {2, 0.52f}}},
      {"sum 0", {{1, 0.0f}}, {{1, 0.0f}}},
      {"five weights",
       {{1, 0.1f}, {2, 0.4f}, {3, 0.2f}, {4, 0.2f}, {5, 0.1f}},
       {{2, 0.4f / 0.9f}, {3, 0.2f / 0.9f}, {4, 0.2f / 0.9f}, {1, 0.1f / 0.9f}}},
  };
  // Versions 1 and 4 must give the same weights.
  for (const int32_t version : {1, 4}) {
    for (const SCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " version " << version);
      SObject object = Triangle();
      object.vertices[0].weights = c.weights;
      CPolFile pol;
      ASSERT_TRUE(Read(OneObject(version, object), pol));
      const auto& weights = pol.objects[0]->vertices[0].weights;
      ASSERT_EQ(weights.size(), c.expected.size());
      for (size_t i = 0; i < weights.size(); ++i) {
        EXPECT_EQ(weights[i].boneId, c.expected[i].first) << i;
        EXPECT_NEAR(weights[i].weight, c.expected[i].second, 1e-6) << i;
      }
    }
  }
}

TEST(PolFile, CornerColoursByVersionWithAlphaAndLayers) {
  SObject v1 = Triangle();
  v1.floatColors = {{0.5f, 1.0f, 0.0f}};
  CPolFile pol;
  ASSERT_TRUE(Read(OneObject(1, v1), pol));
  // Version 1 takes float colours: 0.5 * 255 = 127.5 becomes 0x7F, and alpha is 0xFF, packed as A,
  // R, G, B.
  EXPECT_EQ(pol.objects[0]->faces[0].colors[0], 0xFF7FFF00u);

  SObject channels = Triangle();
  // Version 0 does the same: -1 clamps to 0x00, 2 to 0xFF, and NaN becomes 0x00.
  channels.floatColors = {{-1.0f, 2.0f, NAN}};  // held inside a byte
  ASSERT_TRUE(Read(OneObject(0, channels), pol));
  EXPECT_EQ(pol.objects[0]->faces[0].colors[0], 0xFF00FF00u);

  SObject alpha = Triangle();
  alpha.colors.clear();
  alpha.alphas = {0x40, 0x80};
  alpha.faces[0].alphas[1] = 1;
  // With no packed colours, version 2 gives white and takes each corner's alpha from the alpha
  // list: corner 0 uses entry 0 (0x40) and corner 1 entry 1 (0x80).
  ASSERT_TRUE(Read(OneObject(2, alpha), pol));
  EXPECT_EQ(pol.objects[0]->faces[0].colors[0], 0x40FFFFFFu);
  EXPECT_EQ(pol.objects[0]->faces[0].colors[1], 0x80FFFFFFu);

  SObject layered = Triangle();
  layered.uv3 = {0.5f, 0.5f};
  layered.layers = {7, 9};
  layered.faces[0].layers[2] = 1;
  ASSERT_TRUE(Read(OneObject(3, layered), pol));
  // A third UV set together with layers makes the object two-layer, and corner 2's layer index 1
  // picks the second layer, 9.
  EXPECT_TRUE(pol.objects[0]->twoLayer);
  EXPECT_EQ(pol.objects[0]->faces[0].layers[0], 7);
  EXPECT_EQ(pol.objects[0]->faces[0].layers[2], 9);
  // In version 3 the corner colour comes from the packed colour list.
  EXPECT_EQ(pol.objects[0]->faces[0].colors[0], 0xFF102030u);
}

TEST(PolFile, FaceRecordsGrowWithTheObjectsOptionalGroups) {
  SObject object = Triangle();
  object.uv3 = {0.1f, 0.2f, 0.3f, 0.4f};  // the third set: 2 entries, the table holds 3
  object.faces[0].uv3[0] = 2;
  // The size of one face record for this object in version 3; each optional group the object has
  // adds to it.
  EXPECT_EQ(polwriter::FaceSize(object, 3), 88);
  CPolFile pol;
  ASSERT_TRUE(Read(OneObject(3, object), pol));
  const sealengine::SPolObject& read = *pol.objects[0];
  // A third UV set alone sets neither the second UV flag nor two-layer.
  EXPECT_FALSE(read.hasSecondUV);
  EXPECT_FALSE(read.twoLayer);
  EXPECT_EQ(read.uvs.size(), 3u);
  EXPECT_EQ(read.faces[0].uv3[0], 2);

  object.uv2 = {0.9f, 0.9f};
  object.alphas = {1};
  object.layers = {2};
  // The same object grows from 88 to 124 bytes per face once it has a second UV set, alphas and
  // layers.
  EXPECT_EQ(polwriter::FaceSize(object, 3), 124);
  ASSERT_TRUE(Read(OneObject(3, object), pol));
  EXPECT_TRUE(pol.objects[0]->hasSecondUV);
  EXPECT_TRUE(pol.objects[0]->twoLayer);
}

TEST(PolFile, PositionsAreScaledAndFacesSortedByLowestHeight) {
  SObject object = Triangle();
  // A fourth vertex at (100, -50), which becomes (2.54, -1.27) at the 0.0254 scale and is the
  // farthest from the origin.
  object.vertices.push_back({100.0f, -50.0f, 0.0f, {{0, 1.0f}}, {}});
  SFace low;
  // Corner 0 uses vertex 3, and the other corners stay at vertex 0, so this face has the lowest
  // height, -1.27.
  low.vertices[0] = 3;
  low.normals[0] = 5.0f;  // marks the face
  SFace same = object.faces[0];
  same.subMaterial = 7;
  object.faces = {object.faces[0], low, same};
  SPolFile file = OneObject(4, object);
  file.bones.push_back({"root", 0, -1, 100.0f, 0.0f, 0.0f, 0.5f, 0.1f, 0.2f, 0.3f});
  CPolFile pol;
  ASSERT_TRUE(Read(file, pol, 0.0254f));
  const sealengine::SPolObject& read = *pol.objects[0];
  EXPECT_FLOAT_EQ(read.vertices[3].position.x, 2.54f);
  // The radius comes from vertex 3: 2.54 squared plus 1.27 squared.
  EXPECT_NEAR(pol.largestSquaredRadius, 2.54 * 2.54 + 1.27 * 1.27, 1e-4);
  // The face over the lowest vertex comes first; equal heights keep their order.
  EXPECT_EQ(read.faces[0].normals[0].x, 5.0f);
  EXPECT_EQ(read.faces[1].subMaterial, 0);
  EXPECT_EQ(read.faces[2].subMaterial, 7);
  // The triangle's lowest vertex is vertex 2 at y = 0, so its lowest height is 0.
  EXPECT_FLOAT_EQ(read.faces[1].lowestHeight, 0.0f);
  const sealengine::SPolBone& bone = pol.bones[0];
  EXPECT_FLOAT_EQ(bone.position.x, 2.54f);
  // The bone's position is scaled but its rotation is not; the written values (0.5, 0.1, 0.2, 0.3)
  // land in w, x, y and z.
  EXPECT_EQ(bone.rotation.w, 0.5f);
  EXPECT_EQ(bone.rotation.x, 0.1f);
  EXPECT_EQ(bone.rotation.z, 0.3f);
}

TEST(PolFile, FaceHeightsOrderLikeNumbersWithNaNLastAndTiesInFileOrder) {
  // Face i lies flat at the height of vertex i; its sub-material marks it.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  // The second list mixes -0 with 0, both infinities, tiny values of either sign and NaN, so the
  // sort has ties of every kind to keep in file order.
  const std::vector<std::vector<float>> orders = {
      {0.0f, 1.0f, 2.0f, 2.0f, 3.0f},  // already in order
      {3.0f, -0.0f, 0.0f, nan, -inf, inf, 1.0f, 3.0f, -0.0f, nan, 1e-30f, -1e-30f, -2.5f, inf, -inf, 0.0f},
      {5.0f, 4.0f, 3.0f, 3.0f, 2.0f, 1.0f, -1.0f, -1.0f},
  };
  for (const std::vector<float>& heights : orders) {
    SObject object;
    object.uv1 = {0.0f, 0.0f};
    object.colors = {0xFFFFFFFFu};
    for (size_t i = 0; i < heights.size(); ++i) {
      object.vertices.push_back({0.0f, heights[i], 0.0f, {{0, 1.0f}}, {}});
      SFace face;
      for (int k = 0; k < 3; ++k)
        face.vertices[k] = static_cast<int32_t>(i);
      face.subMaterial = static_cast<int32_t>(i);
      object.faces.push_back(face);
    }
    // What a stable sort on the heights, NaN taken as +infinity, gives.
    std::vector<int32_t> expected(heights.size());
    for (size_t i = 0; i < expected.size(); ++i)
      expected[i] = static_cast<int32_t>(i);
    const auto key = [&heights](int32_t i) {
      const float h = heights[static_cast<size_t>(i)];
      return std::isnan(h) ? std::numeric_limits<float>::infinity() : h;
    };
    // NaN is mapped to +infinity, so NaN faces tie with +infinity faces and keep their file order
    // among them.
    std::stable_sort(expected.begin(), expected.end(), [&key](int32_t a, int32_t b) { return key(a) < key(b); });
    CPolFile pol;
    ASSERT_TRUE(Read(OneObject(4, object), pol));
    std::vector<int32_t> read;
    for (const sealengine::SPolFace& face : pol.objects[0]->faces)
      read.push_back(face.subMaterial);
    EXPECT_EQ(read, expected);
  }
}

TEST(PolFile, BonesAndWeightsResolveByFirstMatchingID) {
  SObject object = Triangle();
  object.vertices[0].weights = {{20, 1.0f}};
  object.vertices[1].weights = {{99, 1.0f}};
  SPolFile file = OneObject(4, object);
  // "c" reuses ID 20 with a parent ID that no bone has; "d" names 20, which must resolve to the
  // first bone with that ID.
  file.bones = {{"a", 10, -1}, {"b", 20, 10}, {"c", 20, 77}, {"d", 30, 20}};
  CPolFile pol;
  ASSERT_TRUE(Read(file, pol));
  EXPECT_EQ(pol.bones[0].parentIndex, -1);
  EXPECT_EQ(pol.bones[1].parentIndex, 0);
  EXPECT_EQ(pol.bones[2].parentIndex, -1);  // no bone has ID 77
  EXPECT_EQ(pol.bones[3].parentIndex, 1);   // the first bone of ID 20
  EXPECT_EQ(pol.objects[0]->vertices[0].weights[0].boneIndex, 1);
  // A weight on a bone ID that no bone has gets index -1, and the file still reads.
  EXPECT_EQ(pol.objects[0]->vertices[1].weights[0].boneIndex, -1);
}

TEST(PolFile, AWeightlessVertexFailsAFileWithBones) {
  SObject object = Triangle("arm");
  // Vertex 2 keeps no weight at all.
  object.vertices[2].weights.clear();
  SPolFile file = OneObject(4, object);
  CPolFile pol;
  EXPECT_TRUE(Read(file, pol));  // no bones: fine
  file.bones = {{"root", 0, -1}};
  testsupport::CNoticeCapture notices;
  sealengine::SetMainThread();
  // Once the file has bones, a vertex without weights fails the read, and the error names the
  // object.
  EXPECT_FALSE(Read(file, pol));
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{
                                  "ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれていました\n\n"
                                  "オブジェクト名 = [arm]"});
}

TEST(PolFile, LegacyTrailerIsReadAndDropped) {
  SObject object = Triangle("kept");
  // Two older objects trail the kept one; versions 0 and 1 read them but leave only "kept" in the
  // object list.
  object.legacy = {Triangle("old1"), Triangle("old2")};
  CPolFile pol;
  for (const int32_t version : {0, 1}) {
    ASSERT_TRUE(Read(OneObject(version, object), pol)) << version;
    ASSERT_EQ(pol.objects.size(), 1u);
    EXPECT_EQ(pol.objects[0]->name, "kept");
  }
  SObject badMarker = object;
  badMarker.legacyMarker = 2;
  // A trailer marker other than the expected one, or a bad record marker, fails the read.
  EXPECT_FALSE(Read(OneObject(1, badMarker), pol));
  SObject badRecord = object;
  badRecord.legacyRecordMarker = 1;
  EXPECT_FALSE(Read(OneObject(1, badRecord), pol));
}

// Counts and indices are outside input: each is checked before it sizes a
// list or reaches into one.
TEST(PolFile, BadCountsAndIndicesFail) {
  struct SCase {
    const char* name;
    int32_t version;
    std::function<void(SPolFile&, SObject&)> change;
  };
  // Each case spoils one count or index in a valid file. Version 1 is used for the large weight
  // count and version 2 for the material count, because those fields are laid out differently
  // there.
  const SCase cases[] = {
      {"negative vertex count", 4, [](SPolFile&, SObject& o) { o.vertexCount = -1; }},
      {"huge vertex count", 4, [](SPolFile&, SObject& o) { o.vertexCount = 0x7FFFFFFF; }},
      {"negative face count", 4, [](SPolFile&, SObject& o) { o.faceCount = -2; }},
      {"huge face count", 4, [](SPolFile&, SObject& o) { o.faceCount = 0x10000000; }},
      {"negative UV count", 4, [](SPolFile&, SObject& o) { o.uv1Count = -1; }},
      {"huge weight count", 1, [](SPolFile&, SObject& o) { o.vertices[0].weightCount = 0x40000000; }},
      {"negative short weight count", 4, [](SPolFile&, SObject& o) { o.vertices[0].weightCount = -1; }},
      {"negative bone count", 4, [](SPolFile& f, SObject&) { f.boneCount = -1; }},
      {"huge bone count", 4, [](SPolFile& f, SObject&) { f.boneCount = 0x7FFFFFFF; }},
      {"negative material count", 4, [](SPolFile& f, SObject&) { f.materialCount = -1; }},
      {"huge material count", 2, [](SPolFile& f, SObject&) { f.materialCount = 0x7FFFFFFF; }},
      {"vertex index past the list", 4, [](SPolFile&, SObject& o) { o.faces[0].vertices[1] = 3; }},
      {"negative vertex index", 4, [](SPolFile&, SObject& o) { o.faces[0].vertices[0] = -1; }},
      {"UV index past the table", 4, [](SPolFile&, SObject& o) { o.faces[0].uv1[2] = 1; }},
      {"colour index past the list", 4, [](SPolFile&, SObject& o) { o.faces[0].colors[0] = 1; }},
      {"alpha index past the list", 4,
       [](SPolFile&, SObject& o) {
         o.alphas = {1};
         o.faces[0].alphas[0] = 1;
       }},
      {"layer index past the list", 4,
       [](SPolFile&, SObject& o) {
         o.uv3 = {0, 0};
         o.layers = {1};
         o.faces[0].layers[0] = -5;
       }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SPolFile file = OneObject(c.version);
    c.change(file, file.slots[0].object);
    CPolFile pol;
    EXPECT_FALSE(Read(file, pol));
  }
  // An empty colour list ignores the colour indices.
  SObject white = Triangle();
  white.colors.clear();
  // An out-of-range colour index is not checked when there is no colour list, and the corner is
  // white.
  white.faces[0].colors[0] = 12345;
  CPolFile pol;
  ASSERT_TRUE(Read(OneObject(4, white), pol));
  EXPECT_EQ(pol.objects[0]->faces[0].colors[0], 0xFFFFFFFFu);
}

// Every version with every part it has, cut at every length.
TEST(PolFile, EveryTruncationFailsCleanly) {
  // Every version carries every optional part: second and third UV sets, alpha, layers, a legacy
  // trailer, a nested material and a bone.
  for (int32_t version = 0; version <= 5; ++version) {
    SObject object = Triangle();
    object.uv2 = {0.5f, 0.5f};
    object.uv3 = {0.25f, 0.25f};
    object.alphas = {0x80};
    object.layers = {3};
    object.legacy = {Triangle("old")};
    SPolFile file = OneObject(version, object);
    file.materials = {{"m", 1, {{"t.png", 1, 2, 3}}, {{"s", 0, {{"u.png", 7, 1, 1}}, {}, {}, {}}}, {}, {}}};
    file.bones = {{"root", 0, -1, 1, 2, 3}};
    const polwriter::Bytes bytes = polwriter::Write(file);
    CPolFile whole;
    // The whole stream must read, so the failures below come only from cutting it short.
    ASSERT_TRUE(Read(bytes, whole)) << version;
    for (size_t size = 0; size < bytes.size(); ++size) {
      CPolFile pol;
      // Each prefix, from empty to one byte short, must fail.
      EXPECT_FALSE(pol.Read(bytes.data(), size)) << "version " << version << " size " << size;
    }
  }
}

}  // namespace
