// Constant mesh lists: nodes, shared vertices and their bytes, index
// widths, the loader's cache, and the node draws on a recording engine.
#include "scene3d/resources/constmeshlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene3d/common/errorqueue.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/render/shadowmap.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CConstMeshList;
using sealengine::CDrawParam;
using sealengine::CPolyData;
using sealengine::CPolyDataObject;
using sealengine::SMeshVertex;
using sealengine::SPolyDataCorner;
using MeshListCalls = std::vector<std::string>;

// A polygon data written by hand: positions, normals, materials and objects
// with their triangles.
class CMeshModel {
public:
  // The CPolyData is adopted so that m_data owns it. Material 0 is added up front because Object
  // defaults to material 0.
  explicit CMeshModel(const std::string& name = "model") : m_data(new CPolyData(name, nullptr), common::AdoptRef) {
    AddMaterial(0);
  }
  CPolyData& Data() { return *m_data.Get(); }

  // The material goes into materials under its number, named "m" followed by that number; an
  // existing entry with the same number is replaced.
  void AddMaterial(int32_t number) {
    auto material = std::make_unique<sealengine::CPolyDataMaterial>();
    material->name = "m" + std::to_string(number);
    m_data->materials[number] = std::move(material);
  }
  // Each position also gets a tangent offset by 10 on each axis, so (1, 2, 3) has the tangent (11,
  // 12, 13). Returns the index of the new position, for use in corners.
  int32_t Position(float x, float y, float z, std::vector<int32_t> bones = {}, std::vector<float> weights = {}) {
    sealengine::SPolyDataPosition p;
    p.point = {x, y, z};
    p.bones = std::move(bones);
    p.weights = std::move(weights);
    m_data->positions.push_back(p);
    m_data->tangents.push_back({x + 10, y + 10, z + 10});
    return static_cast<int32_t>(m_data->positions.size()) - 1;
  }
  // Returns the index of the new normal; the first normal added is index 0, which is the default
  // normal of Corner.
  int32_t Normal(float x, float y, float z) {
    sealengine::SPolyDataNormal n;
    n.normal = {x, y, z};
    m_data->normals.push_back(n);
    return static_cast<int32_t>(m_data->normals.size()) - 1;
  }
  // The returned reference points at the object held by the unique_ptr, so it stays valid while
  // more objects are pushed.
  CPolyDataObject& Object(const std::string& name, int32_t material = 0) {
    auto object = std::make_unique<CPolyDataObject>();
    object->name = name;
    object->material = material;
    m_data->objects.push_back(std::move(object));
    return *m_data->objects.back();
  }
  // UV set 0 is derived from the position index: u = position × 0.25 and v = 1. Position 2, for
  // example, gets (0.5, 1), so corners at different positions never share UVs.
  static SPolyDataCorner Corner(int32_t position, int32_t normal = 0, uint32_t color = 0xFFFFFFFF) {
    SPolyDataCorner c;
    c.position = position;
    c.normal = normal;
    c.color = color;
    c.uv[0][0] = static_cast<float>(position) * 0.25f;
    c.uv[0][1] = 1.0f;
    return c;
  }
  static void Triangle(CPolyDataObject& object, const SPolyDataCorner& a, const SPolyDataCorner& b,
                       const SPolyDataCorner& c) {
    object.triangles.push_back({{a, b, c}});
  }
  // Two triangles over positions 0-3 sharing the edge 1-2.
  void Quad(CPolyDataObject& object, uint32_t sharedColour = 0xFFFFFFFF) {
    // i % 2 and i / 2 lay the four positions out as (0,0), (1,0), (0,1), (1,1).
    for (int i = 0; i < 4; ++i)
      Position(static_cast<float>(i % 2), static_cast<float>(i / 2), 0);
    Normal(0, 0, -1);
    Triangle(object, Corner(0), Corner(1), Corner(2));
    // Only the first corner of the second triangle takes sharedColour, so at most that one corner
    // can differ from its twin in the first triangle.
    Triangle(object, Corner(2, 0, sharedColour), Corner(1), Corner(3));
  }

private:
  common::CInterfacePtr<CPolyData> m_data;
};

class ConstMeshList : public ::testing::Test {
protected:
  ConstMeshList() {
    graphengined3d11::SGraphEngineCreate create;
    // The recording engine logs each call as a string and keeps the last index and vertex bytes it
    // was given, which the helpers below decode.
    engine = common::AdoptInterface(new testsupport::CRecordingGraphEngine(create));
  }
  // The list is keyed by the model's data key. It is returned even when the build fails, and
  // Build's result is checked against expectBuilt.
  common::CInterfacePtr<CConstMeshList> Build(CMeshModel& model, bool skinning, bool expectBuilt = true) {
    common::CInterfacePtr<CConstMeshList> list(new CConstMeshList(model.Data().GetKey(), nullptr), common::AdoptRef);
    EXPECT_EQ(list->Build(model.Data(), skinning, surfaces), expectBuilt);
    return list;
  }
  // Tangents are not requested. The && means the index buffer is only created once the vertex
  // buffer has succeeded.
  bool MakeBuffers(CMeshModel& model, CConstMeshList& list) {
    return list.CreateVertexBuffer(model.Data(), false, list.IsSkinning(), engine.Get()) &&
           list.CreateIndexBuffer(engine.Get());
  }
  // Reads lastIndices as 16-bit values, which is only meaningful after a 16-bit index buffer was
  // created.
  std::vector<uint16_t> ShortIndices() const {
    std::vector<uint16_t> out(engine->lastIndices.size() / 2);
    std::memcpy(out.data(), engine->lastIndices.data(), out.size() * 2);
    return out;
  }
  std::vector<SMeshVertex> Vertices() const {
    // The vertex count is the byte count divided by sizeof(SMeshVertex); the field-by-field test
    // expects 88 bytes per vertex.
    std::vector<SMeshVertex> out(engine->lastVertices.size() / sizeof(SMeshVertex));
    std::memcpy(out.data(), engine->lastVertices.data(), out.size() * sizeof(SMeshVertex));
    return out;
  }

  sealengine::CSurfaceTextureCache surfaces;
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
};

// With equal colours, the second triangle's corners 2 and 1 reuse vertices 2 and 1, giving 4
// vertices and the indices 0,1,2,2,1,3. With another colour, its corner 2 becomes new vertex 3 and
// position 3 becomes vertex 4, giving 0,1,2,3,1,4.
TEST_F(ConstMeshList, CornersEqualInEveryKeyFieldShareOneVertex) {
  const struct {
    const char* name;
    uint32_t sharedColour;
    size_t vertices;
    std::vector<uint16_t> indices;
  } cases[] = {
      {"equal shared corners", 0xFFFFFFFF, 4, {0, 1, 2, 2, 1, 3}},
      {"one shared corner of another colour", 0xFF00FF00, 5, {0, 1, 2, 3, 1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMeshModel model;
    model.Quad(model.Object("quad"), c.sharedColour);
    auto list = Build(model, false);
    EXPECT_EQ(list->GetVertexKeys().size(), c.vertices);
    ASSERT_TRUE(MakeBuffers(model, *list.Get()));
    EXPECT_EQ(ShortIndices(), c.indices);
    // Six indices at 16-bit width.
    EXPECT_EQ(engine->calls.back(), "IndexBuffer.CreateStatic 6 16");
    EXPECT_EQ(list->GetNodes()[0]->GetPart().GetMinVertex(), 0);
    // The single node's part spans every vertex, starting at vertex 0.
    EXPECT_EQ(list->GetNodes()[0]->GetPart().GetVertexCount(), static_cast<int32_t>(c.vertices));
  }
}

TEST_F(ConstMeshList, TheThirdTextureSetSeparatesVerticesEvenWhenItIsNotWritten) {
  CMeshModel model;
  CPolyDataObject& object = model.Object("flat");
  for (int i = 0; i < 3; ++i)
    model.Position(static_cast<float>(i), 0, 0);
  model.Normal(0, 1, 0);
  SPolyDataCorner a = CMeshModel::Corner(0), b = CMeshModel::Corner(1), c = CMeshModel::Corner(2);
  CMeshModel::Triangle(object, a, b, c);
  // Triangle copied the corners, so the first triangle keeps the unchanged a.
  a.uv[2][0] = 0.5f;  // only the third set differs
  CMeshModel::Triangle(object, a, b, c);
  auto list = Build(model, false);
  // The second triangle's changed corner adds one vertex to the three shared ones.
  EXPECT_EQ(list->GetVertexKeys().size(), 4u);
  ASSERT_TRUE(MakeBuffers(model, *list.Get()));
  // No object is two-layer or has a second UV set, so uv2 stays 0 and color1 stays white even
  // though the keys differ.
  for (const SMeshVertex& v : Vertices()) {
    EXPECT_EQ(v.uv2[0], 0.0f);
    EXPECT_EQ(v.color1, 0xFFFFFFFFu);
  }
}

TEST_F(ConstMeshList, ObjectsWithoutTrianglesGetNoNodeAndAnEmptyListMakesNoVertexBuffer) {
  CMeshModel model;
  model.Object("empty");
  model.Object("also empty");
  auto list = Build(model, false);
  EXPECT_TRUE(list->GetNodes().empty());
  // With no vertices, the vertex buffer call succeeds without reaching the engine, and the list is
  // not valid afterwards.
  EXPECT_TRUE(list->CreateVertexBuffer(model.Data(), false, false, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_FALSE(list->IsValid());
  // The index buffer is still created, empty and at 16-bit width.
  EXPECT_TRUE(list->CreateIndexBuffer(engine.Get()));
  EXPECT_EQ(engine->calls, (MeshListCalls{"CreateIndexBuffer", "IndexBuffer.CreateStatic 0 16"}));

  // A later object still starts its node at index 0.
  CMeshModel mixed;
  mixed.Object("empty");
  mixed.Quad(mixed.Object("quad"));
  auto second = Build(mixed, false);
  ASSERT_EQ(second->GetNodes().size(), 1u);
  EXPECT_EQ(second->GetNodes()[0]->GetName(), "quad");
  // The empty object in front takes up no indices.
  EXPECT_EQ(second->GetNodes()[0]->GetPart().GetStartIndex(), 0);
}

TEST_F(ConstMeshList, AMissingMaterialIsReportedWithTheObjectsNameAndNothingIsCached) {
  // The name becomes the data key.
  CMeshModel model("chara\\lost");
  model.Quad(model.Object("fine"));
  // Material 7 does not exist, so this object makes the build fail.
  model.Quad(model.Object("kabe", 7));
  testsupport::CNoticeCapture capture;
  sealengine::SetMainThread();  // the message shows at once
  Build(model, false, false);
  // The expected error message names the object, kabe, that lacks its material.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"メッシュ【 kabe 】にマテリアルが存在しません"});

  sealengine::CResourceManager manager(nullptr, nullptr, nullptr, nullptr, false);
  // A failed build returns nothing and leaves the cache empty, so a later request builds again.
  EXPECT_FALSE(manager.GetConstMeshList(model.Data(), false, surfaces));
  EXPECT_EQ(manager.GetConstMeshListCache().GetEntryCount(), 0u);
  // Once the material is there the next request builds and caches it.
  model.AddMaterial(7);
  EXPECT_TRUE(manager.GetConstMeshList(model.Data(), false, surfaces));
  EXPECT_EQ(manager.GetConstMeshListCache().GetEntryCount(), 1u);
}

// One plain object, and one that is two-layer with a second UV set and whose material 1 has a
// child material.
TEST_F(ConstMeshList, VertexBytesFieldByField) {
  CMeshModel model;
  CPolyDataObject& plain = model.Object("plain");
  CPolyDataObject& layered = model.Object("layered");
  layered.twoLayer = true;
  layered.secondUV = true;
  model.AddMaterial(1);
  layered.material = 1;
  model.Data().materials[1]->children.push_back(std::make_unique<sealengine::CPolyDataMaterial>());
  // These positions get the tangents (11,12,13), (14,15,16) and (17,18,19).
  const int32_t p0 = model.Position(1, 2, 3), p1 = model.Position(4, 5, 6), p2 = model.Position(7, 8, 9);
  model.Normal(0, 0, -1);
  const int32_t n1 = model.Normal(0.5f, 0.25f, 0.125f);
  SPolyDataCorner a = CMeshModel::Corner(p0, n1, 0x11223344);
  a.uv[1][0] = 0.75f;
  a.uv[1][1] = 0.5f;
  a.uv[2][0] = 0.125f;
  a.uv[2][1] = 0.0625f;
  a.layer = 0x9A;
  // Corner a carries every changed field: normal n1, its colour, UV sets 1 and 2, and the layer
  // byte.
  CMeshModel::Triangle(plain, a, CMeshModel::Corner(p1), CMeshModel::Corner(p2));
  // Corners p2 and p1 match the first triangle's, but the plain corner at p0 differs from a, so
  // there are 4 vertices.
  CMeshModel::Triangle(layered, CMeshModel::Corner(p2), CMeshModel::Corner(p1), CMeshModel::Corner(p0));
  auto list = Build(model, false);
  ASSERT_EQ(list->GetNodes().size(), 2u);
  EXPECT_NE(list->GetNodes()[1]->GetMaterial(), nullptr);
  // Tangents are requested this time.
  ASSERT_TRUE(list->CreateVertexBuffer(model.Data(), true, false, engine.Get()));
  // The second object's corners repeat the first's but for the changed one.
  EXPECT_EQ(engine->calls.back(), "VertexBuffer.CreateStatic 4 1,2,3,4,5,6,7,8,9,10");
  // 4 vertices × 88 bytes.
  ASSERT_EQ(engine->lastVertices.size(), 4u * 88u);
  const SMeshVertex v = Vertices()[0];
  const float position[3] = {1, 2, 3}, normal[3] = {0.5f, 0.25f, 0.125f}, tangent[3] = {11, 12, 13};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.position[i], position[i]);
    EXPECT_EQ(v.normal[i], normal[i]);
    EXPECT_EQ(v.tangent[i], tangent[i]);
  }
  EXPECT_EQ(v.color0, 0x11223344u);
  EXPECT_EQ(v.color1, 0x9A000000u);  // the layer byte in alpha: some object is two-layer
  // UV set 0 from Corner at position 0: u = 0 × 0.25 = 0 and v = 1.
  EXPECT_EQ(v.uv0[0], 0.0f);
  EXPECT_EQ(v.uv0[1], 1.0f);
  EXPECT_EQ(v.uv1[0], 0.75f);
  EXPECT_EQ(v.uv1[1], 0.5f);
  EXPECT_EQ(v.uv2[0], 0.125f);
  EXPECT_EQ(v.uv2[1], 0.0625f);
  const uint8_t zeros[4] = {};
  EXPECT_EQ(std::memcmp(v.blendIndices, zeros, 4), 0);
  EXPECT_EQ(v.blendWeights[0], 1.0f);
  EXPECT_EQ(v.blendWeights[3], 0.0f);
  // The raw bytes sit at the documented offsets.
  float at12[3], at72;
  // The normal starts at byte 12, right after the three 4-byte position floats.
  std::memcpy(at12, engine->lastVertices.data() + 12, 12);
  // Byte 72 holds the first blend weight, 1.0.
  std::memcpy(&at72, engine->lastVertices.data() + 72, 4);
  EXPECT_EQ(at12[0], 0.5f);
  EXPECT_EQ(at72, 1.0f);
  // Byte 36 holds 0x44, the low byte of color0 = 0x11223344, so color0 starts at 36 and is stored
  // low byte first.
  EXPECT_EQ(engine->lastVertices[36], 0x44);  // colour bytes as stored
  // color1 fills bytes 40 to 43, and its high byte, 0x9A, is the layer.
  EXPECT_EQ(engine->lastVertices[43], 0x9A);

  // Without tangents asked for, and for a model without the flags.
  ASSERT_TRUE(list->CreateVertexBuffer(model.Data(), false, false, engine.Get()));
  EXPECT_EQ(Vertices()[0].tangent[0], 0.0f);
  layered.twoLayer = layered.secondUV = false;
  // MakeVertices returns the vertices without creating a buffer. Once the flags are cleared on the
  // only object that set them, color1 becomes white and UV sets 1 and 2 become 0.
  const SMeshVertex flat = list->MakeVertices(model.Data(), false, false)[0];
  EXPECT_EQ(flat.color1, 0xFFFFFFFFu);
  EXPECT_EQ(flat.uv1[0], 0.0f);
  EXPECT_EQ(flat.uv2[0], 0.0f);
}

TEST_F(ConstMeshList, SkinnedVerticesCarryPaletteSlotsAndTheirWeights) {
  CMeshModel model;
  CPolyDataObject& body = model.Object("body");
  // The object's bones form the palette, so bone 40 is slot 0 and bone 7 is slot 1.
  body.bones = {40, 7};
  const int32_t p0 = model.Position(0, 0, 0, {40, 7}, {0.25f, 0.75f});
  const int32_t p1 = model.Position(1, 0, 0, {7}, {1.0f});
  const int32_t p2 = model.Position(0, 1, 0);                                    // no weights
  const int32_t p3 = model.Position(1, 1, 0, {40, 99, -1}, {0.5f, 0.3f, 0.2f});  // a bone outside the palette
  model.Normal(0, 0, -1);
  CMeshModel::Triangle(body, CMeshModel::Corner(p0), CMeshModel::Corner(p1), CMeshModel::Corner(p2));
  CMeshModel::Triangle(body, CMeshModel::Corner(p2), CMeshModel::Corner(p1), CMeshModel::Corner(p3));

  auto skinned = Build(model, true);
  const auto& part = skinned->GetNodes()[0]->GetPart();
  EXPECT_EQ(part.GetPalette().GetBones(), (std::vector<int32_t>{40, 7}));
  const std::vector<SMeshVertex> v = skinned->MakeVertices(model.Data(), false, true);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].blendIndices[0], 0);
  EXPECT_EQ(v[0].blendIndices[1], 1);
  EXPECT_EQ(v[0].blendWeights[0], 0.25f);
  EXPECT_EQ(v[0].blendWeights[1], 0.75f);
  // Bone 7 is palette slot 1.
  EXPECT_EQ(v[1].blendIndices[0], 1);
  EXPECT_EQ(v[1].blendWeights[0], 1.0f);
  // p2 has no weights.
  EXPECT_EQ(v[2].blendWeights[0], 1.0f);  // no weights: the first bone fully
  EXPECT_EQ(v[2].blendWeights[1], 0.0f);
  // Bones 99 and -1 have no slot: slot 0 without weight, never a byte past
  // the palette.
  EXPECT_EQ(v[3].blendIndices[0], 0);
  EXPECT_EQ(v[3].blendWeights[0], 0.5f);
  EXPECT_EQ(v[3].blendIndices[1], 0);
  EXPECT_EQ(v[3].blendWeights[1], 0.0f);
  EXPECT_EQ(v[3].blendIndices[2], 0);
  EXPECT_EQ(v[3].blendWeights[2], 0.0f);

  // Without skinning, the same model gets an empty palette, bone-free keys, all blend indices 0,
  // and the weights (1, 0, 0, 0).
  auto still = Build(model, false);
  EXPECT_EQ(still->GetNodes()[0]->GetPart().GetPalette().Count(), 0);
  for (const auto& key : still->GetVertexKeys())
    EXPECT_TRUE(key.bones.empty());
  for (const SMeshVertex& s : still->MakeVertices(model.Data(), false, false)) {
    EXPECT_EQ(s.blendIndices[0] | s.blendIndices[1] | s.blendIndices[2] | s.blendIndices[3], 0);
    EXPECT_EQ(s.blendWeights[0], 1.0f);
    EXPECT_EQ(s.blendWeights[1] + s.blendWeights[2] + s.blendWeights[3], 0.0f);
  }
}

TEST_F(ConstMeshList, IndicesWidenFromSixtyFiveThousandFiveHundredAndThirtySixVertices) {
  // 65535 = 3 × 21845, so every triangle fits without wrapping. With 65536 vertices the last
  // triangle starts at 65535 and wraps to 0 and 1, making 21846 triangles and 65538 indices.
  for (const size_t vertices : {size_t{65535}, size_t{65536}}) {
    CMeshModel model;
    CPolyDataObject& object = model.Object("many");
    model.Normal(0, 0, 1);
    for (size_t i = 0; i < vertices; ++i)
      model.Position(static_cast<float>(i), 0, 0);
    // Triangles over consecutive positions; the last one wraps to the start.
    for (size_t i = 0; i < vertices; i += 3)
      CMeshModel::Triangle(object, CMeshModel::Corner(static_cast<int32_t>(i)),
                           CMeshModel::Corner(static_cast<int32_t>((i + 1) % vertices)),
                           CMeshModel::Corner(static_cast<int32_t>((i + 2) % vertices)));
    auto list = Build(model, false);
    // Each position has its own UVs, so every position becomes its own vertex.
    ASSERT_EQ(list->GetVertexKeys().size(), vertices);
    // Clears earlier calls so that back() is the index buffer's call.
    engine->calls.clear();
    ASSERT_TRUE(list->CreateIndexBuffer(engine.Get()));
    const size_t count = 3 * object.triangles.size();
    EXPECT_EQ(engine->calls.back(),
              "IndexBuffer.CreateStatic " + std::to_string(count) + (vertices > 65535 ? " 32" : " 16"));
    // 4 bytes per 32-bit index and 2 per 16-bit index.
    EXPECT_EQ(engine->lastIndices.size(), count * (vertices > 65535 ? 4 : 2));
  }
}

TEST_F(ConstMeshList, NodesDrawTheirOwnRangeOnlyOnceBothBuffersExist) {
  CMeshModel model;
  model.Quad(model.Object("first"));
  CPolyDataObject& second = model.Object("second");
  // A second node with one triangle over the quad's positions; its indices follow the quad's six.
  CMeshModel::Triangle(second, CMeshModel::Corner(3), CMeshModel::Corner(2), CMeshModel::Corner(0));
  auto list = Build(model, false);
  ASSERT_EQ(list->GetNodes().size(), 2u);
  sealengine::CRenderContext context;
  context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
  context.shaderSettings = {2, 0};
  const CDrawParam draw;

  // Neither buffer, then only the vertex buffer: nothing is bound or drawn.
  engine->calls.clear();
  // Without buffers, the draw fails.
  EXPECT_FALSE(list->GetNodes()[0]->Draw(draw, context));
  ASSERT_TRUE(list->CreateVertexBuffer(model.Data(), false, false, engine.Get()));
  engine->calls.clear();
  EXPECT_FALSE(list->GetNodes()[0]->Draw(draw, context));
  EXPECT_TRUE(engine->calls.empty());

  ASSERT_TRUE(list->CreateIndexBuffer(engine.Get()));
  engine->calls.clear();
  // The second node binds the index buffer, then the vertex buffer, then sets up; its recorded
  // draw is "6 1", matching its start index of 6 and its one triangle.
  EXPECT_TRUE(list->GetNodes()[1]->Draw(draw, context));
  EXPECT_EQ(engine->calls, (MeshListCalls{"IndexBuffer.Bind", "VertexBuffer.Bind", "SetupDraw",
                                          "VertexBuffer.DrawIndexedTriangles 6 1"}));
  engine->calls.clear();
  EXPECT_TRUE(list->GetNodes()[0]->Draw(draw, context));
  EXPECT_EQ(engine->calls.back(), "VertexBuffer.DrawIndexedTriangles 0 2");

  // A refused bind or set-up fails the draw before anything is drawn.
  for (const char* failing : {"IndexBuffer.Bind", "SetupDraw"}) {
    // The recording engine refuses the named call.
    engine->failing = {failing};
    engine->calls.clear();
    EXPECT_FALSE(list->GetNodes()[0]->Draw(draw, context));
    // The draw is not the last call made.
    EXPECT_NE(engine->calls.back(), "VertexBuffer.DrawIndexedTriangles 0 2");
  }
}

TEST_F(ConstMeshList, ASkinnedDrawSeesTheNodesPaletteAndLeavesTheCallersAlone) {
  CMeshModel model;
  CPolyDataObject& body = model.Object("body");
  body.bones = {3, 9};
  const int32_t p0 = model.Position(0, 0, 0, {9}, {1}), p1 = model.Position(1, 0, 0, {3}, {1}),
                p2 = model.Position(0, 1, 0, {9}, {1});
  model.Normal(0, 0, -1);
  CMeshModel::Triangle(body, CMeshModel::Corner(p0), CMeshModel::Corner(p1), CMeshModel::Corner(p2));
  auto list = Build(model, true);
  ASSERT_TRUE(MakeBuffers(model, *list.Get()));
  const auto& node = *list->GetNodes()[0];
  sealengine::CRenderContext context;
  context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
  context.shaderSettings = {2, 0};

  std::vector<int32_t> seenPalette;
  bool seenSkinning = false;
  // Records the palette and the skinning flag the engine sees at set-up.
  engine->onSetupDraw = [&](IRenderParam*, IDrawParam* d, IShaderParam* s) {
    seenPalette.clear();
    if (IMatrixIndexList* palette = d->GetMatrixIndexList())
      for (int32_t i = 0; i < palette->Count(); ++i)
        seenPalette.push_back(palette->Get(i));
    seenSkinning = s->GetVertexOperation();
  };
  sealengine::CMatrixIndexList callers;
  callers.Add(5);
  CDrawParam draw;
  draw.vertexOperation = 1;
  // With skinning and no caller palette, set-up sees the node's palette {3, 9}. The draw's own
  // pointer is null again afterwards.
  ASSERT_TRUE(node.Draw(draw, context));
  EXPECT_EQ(seenPalette, (std::vector<int32_t>{3, 9}));
  EXPECT_TRUE(seenSkinning);
  EXPECT_EQ(draw.matrixIndexList, nullptr);

  draw.matrixIndexList = &callers;
  // A caller's palette is replaced by the node's for the draw, and the caller's pointer is back on
  // the draw afterwards.
  ASSERT_TRUE(node.Draw(draw, context));
  EXPECT_EQ(seenPalette, (std::vector<int32_t>{3, 9}));
  EXPECT_EQ(draw.matrixIndexList, &callers);

  draw.vertexOperation = 0;  // not skinned: the caller's palette goes through
  ASSERT_TRUE(node.Draw(draw, context));
  EXPECT_EQ(seenPalette, (std::vector<int32_t>{5}));

  // The caster draw skins by the node's own flag with the node's palette.
  sealengine::CShadowMap shadow(engine.Get());
  math3d::SMatrix world;
  math3d::SetIdentity(world);
  // A translation of 2 on x.
  world.m[3][0] = 2.0f;
  float seenX = 0.0f;
  int seenKind = -1;
  engine->onSetupDraw = [&](IRenderParam*, IDrawParam* d, IShaderParam* s) {
    seenPalette.clear();
    for (int32_t i = 0; i < d->GetMatrixIndexList()->Count(); ++i)
      seenPalette.push_back(d->GetMatrixIndexList()->Get(i));
    seenX = d->GetWorldMatrix()->m[3][0];
    seenKind = s->GetKind();
    seenSkinning = s->GetVertexOperation();
  };
  engine->calls.clear();
  // vertexOperation is still 0 here.
  ASSERT_TRUE(node.DrawCaster(shadow, draw, world, nullptr));
  EXPECT_EQ(seenPalette, (std::vector<int32_t>{3, 9}));
  EXPECT_TRUE(seenSkinning);
  EXPECT_EQ(seenKind, 1);
  // The caster's world matrix reaches set-up, while the draw's own world matrix is unchanged
  // afterwards.
  EXPECT_EQ(seenX, 2.0f);
  EXPECT_EQ(draw.GetWorldMatrix()->m[3][0], 0.0f);
  EXPECT_EQ(draw.matrixIndexList, &callers);
  // The caster draw sets the alpha test before set-up and sets it again after EndShaderUse.
  EXPECT_EQ(engine->calls,
            (MeshListCalls{"IndexBuffer.Bind", "VertexBuffer.Bind", "SetAlphaTest 0 0", "SetupDraw",
                           "VertexBuffer.DrawIndexedTriangles 0 1", "EndShaderUse", "SetAlphaTest 0 0"}));
}

}  // namespace
