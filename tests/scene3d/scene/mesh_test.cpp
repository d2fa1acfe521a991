// Meshes on a recording engine: in which passes a mesh draws and which
// states each pass sets, what its draw parameter carries, the sort keys,
// the per-frame values (centres, depths, scroll, colours with key lists),
// the draw list's split and the instanced batches with their order; bone
// palettes and matrix lists.
#include "scene3d/model/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene3d/common/meshdrawlist.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/render/shadowmap.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/meshgeometry.h"
#include "scene3d/resources/meshmaterial.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/polydata.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CConstMeshList;
using sealengine::CDrawList;
using sealengine::CMesh;
using sealengine::CMeshList;
using sealengine::CPolyData;
using sealengine::CPolyDataObject;
using sealengine::SMeshOwner;
using MeshCalls = std::vector<std::string>;

// A model of one triangle per object; object k sits at x = 10 k and uses
// material 0 unless the setup says otherwise.
common::CInterfacePtr<CPolyData> MeshModel(int objects, const std::function<void(CPolyDataObject&, int)>& setup = {}) {
  // Exercises CMeshList, CMesh, CDrawList batching and the mesh geometry helpers over a constant
  // mesh list built from a synthetic model. A recording engine's SetupDraw hook copies each draw
  // parameter into drawn. Make rebuilds the constant list, its vertex and index buffers and the
  // meshes. It then sets a white multiply colour, no add colour and alpha 1, and clears the call
  // log, so a test sees only its own calls. StateCalls reads state and draw calls and clears the
  // log. Batch tests build one CMeshList per owner over one constant list and add them all to one
  // draw list.
  common::CInterfacePtr<CPolyData> data(new CPolyData("meshmodel", nullptr), common::AdoptRef);
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  data->materials[0]->name = "m0";
  sealengine::SPolyDataNormal normal;
  normal.normal = {0, 0, -1};
  // One normal record, shared by every corner of every triangle.
  data->normals = {normal};
  for (int k = 0; k < objects; ++k) {
    auto object = std::make_unique<CPolyDataObject>();
    object->name = "mesh" + std::to_string(k);
    // This object's first position index, so each triangle names only its own three positions.
    const int32_t first = static_cast<int32_t>(data->positions.size());
    const float x = 10.0f * static_cast<float>(k);
    // Corners at x, x + 2 and x again, spanning y 0 to 6 and z 0 to 4; for object 1 the box centre
    // is (11, 3, 2).
    for (const math3d::S3D& p : {math3d::S3D{x, 0, 0}, math3d::S3D{x + 2, 0, 4}, math3d::S3D{x, 6, 0}}) {
      sealengine::SPolyDataPosition position;
      position.point = p;
      data->positions.push_back(position);
    }
    sealengine::SPolyDataTriangle triangle;
    for (int c = 0; c < 3; ++c) {
      triangle.corners[c].position = first + c;
      triangle.corners[c].normal = 0;
      triangle.corners[c].color = 0xFFFFFFFF;
    }
    object->triangles.push_back(triangle);
    // Setup runs after the triangle is built, so it can override any flag of the object.
    if (setup)
      setup(*object, k);
    data->objects.push_back(std::move(object));
  }
  return data;
}

class Meshes : public ::testing::Test {
protected:
  Meshes() : engine(common::AdoptInterface(new testsupport::CRecordingGraphEngine({}))) {
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    // Each parameter is copied by value, so it can be inspected after the draw returns.
    engine->onSetupDraw = [this](IRenderParam*, IDrawParam* draw, IShaderParam*) {
      drawn.push_back(*static_cast<sealengine::CDrawParam*>(draw));
    };
  }
  ~Meshes() override { context.SetShaderBinder(nullptr); }

  // The model's constant mesh list with buffers on the engine and a mesh
  // list over it.
  void Make(const common::CInterfacePtr<CPolyData>& model, bool skinning = false) {
    data = model;
    list = common::CInterfacePtr<CConstMeshList>(new CConstMeshList("meshmodel", nullptr), common::AdoptRef);
    // The skinning flag decides whether bone palettes are built; the same flag is passed to the
    // vertex buffer.
    ASSERT_TRUE(list->Build(*data.Get(), skinning, surfaces));
    ASSERT_TRUE(list->CreateVertexBuffer(*data.Get(), false, skinning, engine.Get()));
    ASSERT_TRUE(list->CreateIndexBuffer(engine.Get()));
    ASSERT_TRUE(meshes.Build(*data.Get(), &owner, list.Get()));
    meshes.ComputeCentres(*data.Get());
    const float white[4] = {1, 1, 1, 1};
    const float none[4] = {0, 0, 0, 0};
    // Null motion at frame 0 applies only the base values, so every mesh starts white, with no add
    // colour and fully opaque.
    meshes.SetMultiplyColours(white, nullptr, 0);
    meshes.SetAddColours(none, nullptr, 0);
    meshes.SetAlpha(1.0f, nullptr, 0);
    engine->calls.clear();
  }
  CMesh& Mesh(size_t i) { return *meshes.GetMeshes()[i]; }

  // The state and draw calls since the last look, without binds.
  MeshCalls StateCalls() {
    MeshCalls out;
    for (const std::string& call : engine->calls)
      if ((call.rfind("Set", 0) == 0 && call.rfind("SetupDraw", 0) != 0) ||
          call.find("DrawIndexed") != std::string::npos)
        out.push_back(
            call.substr(0, call.find("DrawIndexed") != std::string::npos ? call.find(' ') : std::string::npos));
    engine->calls.clear();
    return out;
  }

  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
  sealengine::CRenderContext context;
  sealengine::CSurfaceTextureCache surfaces;
  common::CInterfacePtr<CPolyData> data;
  common::CInterfacePtr<CConstMeshList> list;
  SMeshOwner owner;
  CMeshList meshes;
  std::vector<sealengine::CDrawParam> drawn;
};

TEST_F(Meshes, ThePassRuleFollowsOpacityBlendTypeAndTheOwnersFlags) {
  struct SCase {
    const char* what;
    bool alphaBlendFlag;
    float alpha;
    int32_t blendType;
    bool edge;
    bool depthPrePass;
    std::vector<int> passes;  // of 0 to 8
  } cases[] = {
      {"opaque", false, 1.0f, 0, false, false, {0, 3, 7, 8}},
      {"opaque with edges", false, 1.0f, 0, true, false, {0, 1, 3, 7, 8}},
      {"alpha 0.5, flag clear", false, 0.5f, 0, false, false, {4}},
      {"alpha 0.5, additive", false, 0.5f, 1, false, false, {5}},
      {"flag set, alpha 1", true, 1.0f, 0, true, true, {2, 4}},
      {"alpha 0", false, 0.0f, 0, true, true, {}},
      {"alpha 0, flag set", true, 0.0f, 1, true, true, {}},
  };
  // Opaque draws in 0, 3, 7 and 8, plus 1 when the owner has edges. Alpha below 1 moves the mesh
  // to 4, or to 5 with blend type 1. The flag at alpha 1 with a pre-pass gives 2 and 4, and alpha
  // 0 draws nowhere whatever the flags.
  for (const SCase& c : cases) {
    Make(MeshModel(1, [&](CPolyDataObject& o, int) {
      o.alphaBlend = c.alphaBlendFlag;
      o.blendMode = c.blendType;
    }));
    owner.edge = c.edge;
    owner.depthPrePass = c.depthPrePass;
    meshes.SetAlpha(c.alpha, nullptr, 0);
    std::vector<int> passes;
    for (int pass = 0; pass <= 8; ++pass)
      if (Mesh(0).DrawsInPass(pass))
        passes.push_back(pass);
    EXPECT_EQ(passes, c.passes) << c.what;
    // A mesh counts as translucent when the flag is set or alpha is anything but 1, including
    // alpha 0.
    EXPECT_EQ(Mesh(0).IsTranslucent(), c.alphaBlendFlag || c.alpha != 1.0f) << c.what;
  }
}

TEST_F(Meshes, EachPassAndFlagSetsItsStatesAroundTheDraw) {
  struct SCase {
    const char* what;
    bool cutOut;
    bool depthWrite;
    bool alphaBlendFlag;
    int32_t blendType;
    int pass;
    MeshCalls calls;
  } cases[] = {
      {"opaque in 0",
       false,
       true,
       false,
       0,
       0,
       {"SetBlendMode 0", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedTriangles"}},
      {"opaque in 3",
       false,
       true,
       false,
       0,
       3,
       {"SetBlendMode 0", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedTriangles"}},
      {"opaque without depth writes",
       false,
       false,
       false,
       0,
       0,
       {"SetBlendMode 0", "SetZTest 1", "SetZWrite 0", "VertexBuffer.DrawIndexedTriangles"}},
      {"cut-out in 0",
       true,
       true,
       false,
       0,
       0,
       {"SetAlphaTest 1 192", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedTriangles", "SetAlphaTest 0 0"}},
      {"cut-out in 1",
       true,
       true,
       false,
       0,
       1,
       {"SetAlphaTest 1 192", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedTriangles", "SetAlphaTest 0 0"}},
      {"cut-out in 3",
       true,
       true,
       false,
       0,
       3,
       {"SetBlendMode 0", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedTriangles"}},
      {"translucent in 2",
       false,
       true,
       true,
       0,
       2,
       {"SetBlendMode 0", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedTriangles"}},
      {"translucent in 4",
       false,
       true,
       true,
       0,
       4,
       {"SetBlendMode 1", "SetZTest 1", "SetZWrite 0", "VertexBuffer.DrawIndexedTriangles"}},
      {"additive in 5",
       false,
       true,
       true,
       1,
       5,
       {"SetBlendMode 3", "SetZTest 1", "SetZWrite 0", "VertexBuffer.DrawIndexedTriangles"}},
      {"cut-out translucent in 4",
       true,
       true,
       true,
       0,
       4,
       {"SetBlendMode 1", "SetZTest 1", "SetZWrite 0", "VertexBuffer.DrawIndexedTriangles", "SetAlphaTest 0 0"}},
      {"translucent in 0", false, true, true, 0, 0, {}},
      {"opaque in 4", false, true, false, 0, 4, {}},
      {"opaque in 6", false, true, false, 0, 6, {}},
      {"opaque in 1 without edges", false, true, false, 0, 1, {}},
  };
  // A cut-out (sprite) mesh takes alpha test 1 with 192 in place of a blend mode in passes 0 and 1
  // and switches the test off after the draw. In pass 3 it draws as opaque. In pass 4 it blends
  // and still ends with the test off.
  for (const SCase& c : cases) {
    Make(MeshModel(1, [&](CPolyDataObject& o, int) {
      o.sprite = c.cutOut;
      o.depthWrite = c.depthWrite;
      o.alphaBlend = c.alphaBlendFlag;
      o.blendMode = c.blendType;
    }));
    // Only the row named "opaque in 1 without edges" clears the owner's edge flag.
    owner.edge = std::string(c.what) != "opaque in 1 without edges";
    // The pre-pass is on for every row, so pass 2 is open to translucent meshes.
    owner.depthPrePass = true;
    EXPECT_TRUE(Mesh(0).Draw(c.pass, &context, engine.Get())) << c.what;
    EXPECT_EQ(StateCalls(), c.calls) << c.what;
  }
}

TEST_F(Meshes, TheDrawParameterCarriesColoursOnlyWhereColourShowsAndLightingOutsideTheDepthPasses) {
  Make(MeshModel(1, [](CPolyDataObject& o, int) {
    o.alphaBlend = true;
    o.skyDome = true;
    o.parallaxScale = 0.3f;
    o.reliefScale = 0.4f;
    o.environmentMap = true;
    o.specularColor[0] = 0.5f;
    o.specularStrength = 7.0f;
    o.shadowDrawValue = 0.25f;
  }));
  owner.depthPrePass = true;
  owner.receivesShadow = true;
  owner.edge = true;
  math3d::SetTranslationByValue(owner.world, 1, 2, 3);
  const float multiply[4] = {0.5f, 0.25f, 1.0f, 0.8f}, add[4] = {0.1f, 0.2f, 0.3f, 0.0f};
  meshes.SetMultiplyColours(multiply, nullptr, 0);
  meshes.SetAddColours(add, nullptr, 0);
  meshes.SetAlpha(0.5f, nullptr, 0);
  meshes.SetMaterialFactor(0.75f);
  Mesh(0).scrollU = 0.125f;
  Mesh(0).scrollV = 0.5f;

  struct SCase {
    int pass;
    float colour0, alpha, add0;
    int lighting, zPass;
  } cases[] = {{2, 1.0f, 1.0f, 0.0f, 0, 0}, {4, 0.5f, 0.5f, 0.1f, 1, 0}};
  for (const SCase& c : cases) {
    drawn.clear();
    ASSERT_TRUE(Mesh(0).Draw(c.pass, &context, engine.Get()));
    ASSERT_EQ(drawn.size(), 1u) << c.pass;
    const sealengine::CDrawParam& d = drawn[0];
    EXPECT_FLOAT_EQ(d.color[0], c.colour0) << c.pass;
    // The multiply alpha 0.8 shows only in pass 4; in pass 2 it is 1.
    EXPECT_FLOAT_EQ(d.color[3], c.pass == 4 ? 0.8f : 1.0f) << c.pass;
    EXPECT_FLOAT_EQ(d.colorFactor, c.alpha) << c.pass;
    EXPECT_FLOAT_EQ(d.addColor[0], c.add0) << c.pass;
    EXPECT_EQ(d.lighting, c.lighting) << c.pass;
    EXPECT_EQ(d.zPass, c.zPass) << c.pass;
    // Every pass carries the owner's world and the object's material values regardless of colour.
    EXPECT_FLOAT_EQ(d.worldMatrix.m[3][1], 2.0f);
    // The material factor set above arrives as grayscale.
    EXPECT_FLOAT_EQ(d.grayscale, 0.75f);
    EXPECT_EQ(d.skyDome, 1);
    EXPECT_FLOAT_EQ(d.parallaxScale, 0.3f);
    EXPECT_FLOAT_EQ(d.reliefScale, 0.4f);
    EXPECT_EQ(d.envMapping, 1);
    EXPECT_FLOAT_EQ(d.specularColor[0], 0.5f);
    EXPECT_FLOAT_EQ(d.specularPower, 7.0f);
    EXPECT_FLOAT_EQ(d.shadowFactor, 0.25f);
    // The scroll offsets travel as object parameters 0 and 1.
    EXPECT_FLOAT_EQ(d.objectParam[0], 0.125f);
    EXPECT_FLOAT_EQ(d.objectParam[1], 0.5f);
    EXPECT_EQ(d.shadowReceive, 1);
    EXPECT_EQ(d.edge, 1);
    EXPECT_EQ(d.vertexOperation, 0);
  }
  // The Z map pass.
  Make(MeshModel(1));
  drawn.clear();
  ASSERT_TRUE(Mesh(0).Draw(3, &context, engine.Get()));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].zPass, 1);
  EXPECT_EQ(drawn[0].lighting, 0);
}

TEST_F(Meshes, SkinnedMeshesPointTheDrawAtTheOwnersBonesAndTheirPalette) {
  auto model = MeshModel(1, [](CPolyDataObject& o, int) { o.bones = {40, 7}; });
  for (size_t p = 0; p < 3; ++p) {
    model->positions[p].bones = {p == 1 ? 7 : 40};
    model->positions[p].weights = {1.0f};
  }
  Make(model, true);
  sealengine::CMatrixList bones;
  // Without bone matrices the mesh draws unskinned.
  owner.bones = &bones;
  ASSERT_TRUE(Mesh(0).Draw(0, &context, engine.Get()));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].vertexOperation, 0);
  // With 41 matrices bone 40 is present and the draw skins against the owner's list.
  bones.Resize(41);
  ASSERT_TRUE(Mesh(0).Draw(0, &context, engine.Get()));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].vertexOperation, 1);
  EXPECT_EQ(drawn[1].matrixList, &bones);
  ASSERT_NE(drawn[1].matrixIndexList, nullptr);
  // The palette gives the object's bones in its own order: 40, then 7.
  EXPECT_EQ(drawn[1].matrixIndexList->Count(), 2);
  EXPECT_EQ(drawn[1].matrixIndexList->Get(0), 40);
  EXPECT_EQ(drawn[1].matrixIndexList->Get(1), 7);
  // Skinned meshes are never batched.
  CDrawList drawList;
  // Skinned meshes go to singles only.
  meshes.AddTo(drawList);
  EXPECT_EQ(drawList.singles.size(), 1u);
  EXPECT_TRUE(drawList.pending.empty());
}

TEST_F(Meshes, SortKeysAreTheTextureSerialsWithTheFirstFrameForAFrameOutsideTheList) {
  Make(MeshModel(1));
  sealengine::CMeshNode* material = list->GetMaterialTable().Get(0);
  ASSERT_NE(material, nullptr);
  // With no textures both keys are 0.
  EXPECT_EQ(Mesh(0).GetSortKey(1), 0u);
  EXPECT_EQ(Mesh(0).GetSortKey(0), 0u);
  auto first = std::make_shared<sealengine::CSurfaceTexture>();
  auto second = std::make_shared<sealengine::CSurfaceTexture>();
  auto light = std::make_shared<sealengine::CSurfaceTexture>();
  EXPECT_NE(first->GetSerial(), second->GetSerial());
  material->textures = {first, second};
  material->lightMap = light;
  for (const auto& [index, want] : std::vector<std::pair<int32_t, uint32_t>>{
           {0, first->GetSerial()}, {1, second->GetSerial()}, {2, first->GetSerial()}, {-1, first->GetSerial()}}) {
    Mesh(0).textureIndex = index;
    EXPECT_EQ(Mesh(0).GetSortKey(1), want) << index;
    EXPECT_EQ(Mesh(0).GetSortKey(0), light->GetSerial()) << index;
  }
  // With one mesh, the list's first pass-0 key is that mesh's light-map serial.
  EXPECT_EQ(meshes.FirstSortKey(0), light->GetSerial());
}

TEST_F(Meshes, CentresDepthsAndScrollFollowTheirRules) {
  Make(MeshModel(2, [](CPolyDataObject& o, int k) {
    o.scroll[0] = k == 0 ? 0.5f : 0.0f;  // per second
    o.scroll[1] = k == 0 ? -0.25f : 0.0f;
  }));
  // Centres are box centres, not vertex averages: x from (10 + 12) / 2, y from 6 / 2, z from 4 /
  // 2.
  EXPECT_FLOAT_EQ(Mesh(1).centre.x, 11.0f);
  EXPECT_FLOAT_EQ(Mesh(1).centre.y, 3.0f);
  EXPECT_FLOAT_EQ(Mesh(1).centre.z, 2.0f);

  // z divided by w unless w is 0 or 1.
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  m.m[2][3] = 1.0f;  // w = z + 1
  m.m[3][3] = 1.0f;
  // Mesh 0's centre (1, 3, 2) gives z = 2 and w = 3, so the depth is 2/3. With m[2][3] cleared
  // below, w = 1 and the raw 2 stays.
  meshes.ComputeDepths(m);
  EXPECT_FLOAT_EQ(Mesh(0).depth, 2.0f / 3.0f);
  m.m[2][3] = 0.0f;
  meshes.ComputeDepths(m);
  EXPECT_FLOAT_EQ(Mesh(0).depth, 2.0f);

  // The time is in milliseconds against per-second rates. Offsets wrap into [0, 1): 1.5 keeps 0.5,
  // and -0.75 becomes 0.25.
  meshes.Scroll(3000.0f);  // 1.5 and -0.75
  EXPECT_FLOAT_EQ(Mesh(0).scrollU, 0.5f);
  EXPECT_FLOAT_EQ(Mesh(0).scrollV, 0.25f);
  EXPECT_EQ(Mesh(1).scrollU, 0.0f);
  meshes.Scroll(1000.0f);  // 0.5 + 0.5 and 0.25 - 0.25: back at 0, give or take rounding
  // Rounding may leave either a little above 0 or a little below 1, so the distance to the nearer
  // end is checked.
  for (const float offset : {Mesh(0).scrollU, Mesh(0).scrollV}) {
    EXPECT_TRUE(offset >= 0.0f && offset < 1.0f) << offset;
    EXPECT_NEAR(std::min(offset, 1.0f - offset), 0.0f, 1e-6f);
  }

  struct SCase {
    float offset, step, want;
  } cases[] = {{0.0f, 2.25f, 0.25f}, {0.5f, -1.75f, 0.75f},  {0.0f, -1.0f, 0.0f},
               {0.0f, -1e-9f, 0.0f}, {0.0f, INFINITY, 0.0f}, {0.0f, NAN, 0.0f}};
  for (const SCase& c : cases) {
    const float got = sealengine::WrapMeshScroll(c.offset, c.step);
    EXPECT_NEAR(got, c.want, 1e-6f) << c.offset << " + " << c.step;
    EXPECT_TRUE(got >= 0.0f && got < 1.0f) << c.offset << " + " << c.step;
  }
}

TEST_F(Meshes, KeyListsOfTheMotionApplyToTheMeshesTheyName) {
  Make(MeshModel(2));
  common::CInterfacePtr<sealengine::CMotionData> motion(new sealengine::CMotionData("m/walk", nullptr),
                                                        common::AdoptRef);
  motion->meshDiffuse["mesh0"] = {{0, 0, 0.5f, 0.5f, 0.5f, 1.0f}};
  motion->meshAmbient["mesh0"] = {{0, 0, 0.25f, 0.0f, 0.0f, 0.0f}};
  motion->meshAlpha["mesh0"] = {{0, 0, 0.5f}};
  motion->meshTextureFrames["mesh0"] = {{10, 0, 3}, {20, 0, 5}, {30, 0, 7}};
  const float colour[4] = {0.8f, 0.8f, 0.8f, 1.0f}, add[4] = {0.1f, 0.1f, 0.1f, 0.0f};
  meshes.SetMultiplyColours(colour, motion.Get(), 15.0f);
  meshes.SetAddColours(add, motion.Get(), 15.0f);
  meshes.SetAlpha(0.8f, motion.Get(), 15.0f);
  // At frame 15, mesh0's diffuse key 0.5 scales the base 0.8 to 0.4. Its ambient 0.25 adds to the
  // base 0.1 for 0.35, and its alpha key 0.5 scales 0.8 to 0.4. mesh1 has no key list and keeps
  // the base values.
  EXPECT_FLOAT_EQ(Mesh(0).multiplyColour[0], 0.4f);
  EXPECT_FLOAT_EQ(Mesh(1).multiplyColour[0], 0.8f);
  EXPECT_FLOAT_EQ(Mesh(0).addColour[0], 0.35f);
  EXPECT_FLOAT_EQ(Mesh(1).addColour[0], 0.1f);
  EXPECT_FLOAT_EQ(Mesh(0).alpha, 0.4f);
  EXPECT_FLOAT_EQ(Mesh(1).alpha, 0.8f);
  // A frame before the first key takes the first key's value; the last key
  // is open-ended.
  for (const auto& [frame, want] :
       std::vector<std::pair<float, int32_t>>{{5, 3}, {10, 3}, {19.5f, 3}, {20, 5}, {99, 7}}) {
    // Mesh 1 is set to 9 each time to show that a mesh with no key list is reset to frame 0.
    Mesh(1).textureIndex = 9;
    meshes.SetTextureFrames(motion.Get(), frame);
    EXPECT_EQ(Mesh(0).textureIndex, want) << frame;
    EXPECT_EQ(Mesh(1).textureIndex, 0) << frame;
  }
  // Without motion every mesh goes back to frame 0.
  meshes.SetTextureFrames(nullptr, 25);
  EXPECT_EQ(Mesh(0).textureIndex, 0);
}

TEST_F(Meshes, AddToSplitsSingleFromPendingDrawsOnlyWhileTheBuffersAreValid) {
  Make(MeshModel(3, [](CPolyDataObject& o, int k) { o.alphaBlend = k == 1; }));
  meshes.SetAlpha(1.0f, nullptr, 0);
  Mesh(2).alpha = 0.5f;
  CDrawList drawList;
  // Opaque mesh 0 waits to be grouped, while the flagged mesh 1 and the alpha-0.5 mesh 2 draw
  // singly, in mesh order.
  meshes.AddTo(drawList);
  ASSERT_EQ(drawList.pending.size(), 1u);
  EXPECT_EQ(drawList.pending[0], &Mesh(0));
  ASSERT_EQ(drawList.singles.size(), 2u);
  EXPECT_EQ(drawList.singles[0], &Mesh(1));
  EXPECT_EQ(drawList.singles[1], &Mesh(2));
  drawList.Clear();
  // After the device generation changes, AddTo adds nothing.
  ++engine->deviceGeneration;  // the buffers lose their contents
  meshes.AddTo(drawList);
  EXPECT_TRUE(drawList.singles.empty() && drawList.pending.empty());
}

TEST_F(Meshes, AMissingMaterialFailsTheBuild) {
  Make(MeshModel(1));
  // Material 5 is not in the model's table.
  data->objects[0]->material = 5;
  sealengine::CMeshList other;
  EXPECT_FALSE(other.Build(*data.Get(), &owner, list.Get()));
  // A failed build leaves the other list with no meshes.
  EXPECT_TRUE(other.GetMeshes().empty());
}

TEST_F(Meshes, ShadowCastersDrawOnlyOpaqueCastingMeshesOfACastingOwner) {
  struct SCase {
    const char* what;
    bool ownerCasts, recordCasts, alphaBlendFlag;
    float alpha;
    bool draws;
  } cases[] = {{"casting", true, true, false, 1.0f, true},
               {"owner does not cast", false, true, false, 1.0f, false},
               {"record does not cast", true, false, false, 1.0f, false},
               {"alpha-blend flag", true, true, true, 1.0f, false},
               {"alpha below 1", true, true, false, 0.99f, false}};
  // A mesh casts only when owner and record both cast, the flag is clear and alpha is exactly 1.
  // Otherwise the call still returns true but issues no draw.
  for (const SCase& c : cases) {
    Make(MeshModel(1, [&](CPolyDataObject& o, int) {
      o.shadowCast = c.recordCasts;
      o.alphaBlend = c.alphaBlendFlag;
    }));
    owner.castsShadow = c.ownerCasts;
    meshes.SetAlpha(c.alpha, nullptr, 0);
    sealengine::CShadowMap shadowMap(engine.Get());
    engine->calls.clear();
    EXPECT_TRUE(Mesh(0).DrawShadowCaster(&shadowMap, engine.Get())) << c.what;
    const MeshCalls calls = StateCalls();
    const bool drew = std::find(calls.begin(), calls.end(), "VertexBuffer.DrawIndexedTriangles") != calls.end();
    EXPECT_EQ(drew, c.draws) << c.what;
  }
}

// ---- batches --------------------------------------------------------------------------

TEST_F(Meshes, OneHundredThirtyEqualMeshesDrawAs64And64And2Instances) {
  // One model, 130 owners: the same geometry under 130 world matrices.
  Make(MeshModel(1));
  std::vector<SMeshOwner> owners(130);
  std::vector<std::unique_ptr<CMeshList>> lists;
  CDrawList drawList;
  for (size_t i = 0; i < owners.size(); ++i) {
    math3d::SetTranslationByValue(owners[i].world, static_cast<float>(i), 0, 0);
    lists.push_back(std::make_unique<CMeshList>());
    ASSERT_TRUE(lists.back()->Build(*data.Get(), &owners[i], list.Get()));
    lists.back()->SetAlpha(1.0f, nullptr, 0);
    lists.back()->AddTo(drawList);
  }
  // One geometry over 130 owners groups into one batch, with nothing left single or pending.
  drawList.GroupPending(true);
  ASSERT_EQ(drawList.batches.size(), 1u);
  EXPECT_TRUE(drawList.singles.empty());
  EXPECT_TRUE(drawList.pending.empty());
  engine->calls.clear();
  ASSERT_TRUE(drawList.DrawPass(0, &context, engine.Get()));
  // A batch draws at most 64 instances per call: 64 + 64 + 2 = 130.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].GetInstanceCount(), 64);
  EXPECT_EQ(drawn[1].GetInstanceCount(), 64);
  EXPECT_EQ(drawn[2].GetInstanceCount(), 2);
  // The instances are the owners' worlds, the draw's own world the identity.
  EXPECT_FLOAT_EQ(drawn[1].GetInstanceMatrix(5)->m[3][0], 69.0f);
  EXPECT_FLOAT_EQ(drawn[2].GetInstanceMatrix(1)->m[3][0], 129.0f);
  EXPECT_FLOAT_EQ(drawn[0].worldMatrix.m[3][0], 0.0f);
  // The states are set once for the whole batch, not once per instanced draw.
  EXPECT_EQ(StateCalls(), (MeshCalls{"SetBlendMode 0", "SetZTest 1", "SetZWrite 1", "VertexBuffer.DrawIndexedInstanced",
                                     "VertexBuffer.DrawIndexedInstanced", "VertexBuffer.DrawIndexedInstanced"}));

  // The shadow casters batch the same way.
  for (SMeshOwner& o : owners)
    o.castsShadow = true;
  sealengine::CShadowMap shadowMap(engine.Get());
  engine->calls.clear();
  ASSERT_TRUE(drawList.DrawShadowCasters(&shadowMap, engine.Get()));
  int instancedDraws = 0;
  for (const std::string& call : engine->calls)
    instancedDraws += call == "VertexBuffer.DrawIndexedInstanced";
  // Once all owners cast, the shadow pass splits the same 130 into three instanced draws.
  EXPECT_EQ(instancedDraws, 3);

  // Without instancing every mesh is a single draw.
  CDrawList plain;
  for (const auto& meshList : lists)
    meshList->AddTo(plain);
  // With instancing off, grouping leaves every mesh as a single draw.
  plain.GroupPending(false);
  EXPECT_EQ(plain.singles.size(), 130u);
  EXPECT_TRUE(plain.batches.empty());
}

TEST_F(Meshes, ACutOutBatchSwitchesTheAlphaTestOffAfterItsDrawsAndAFailingDrawEndsIt) {
  Make(MeshModel(1, [](CPolyDataObject& o, int) { o.sprite = true; }));
  std::vector<SMeshOwner> owners(3);
  std::vector<std::unique_ptr<CMeshList>> lists;
  CDrawList drawList;
  for (SMeshOwner& o : owners) {
    lists.push_back(std::make_unique<CMeshList>());
    ASSERT_TRUE(lists.back()->Build(*data.Get(), &o, list.Get()));
    lists.back()->SetAlpha(1.0f, nullptr, 0);
    lists.back()->AddTo(drawList);
  }
  drawList.GroupPending(true);
  ASSERT_EQ(drawList.batches.size(), 1u);
  engine->calls.clear();
  ASSERT_TRUE(sealengine::DrawMeshBatch(drawList.batches[0], 0, &context, engine.Get()));
  EXPECT_EQ(StateCalls(), (MeshCalls{"SetAlphaTest 1 192", "SetZTest 1", "SetZWrite 1",
                                     "VertexBuffer.DrawIndexedInstanced", "SetAlphaTest 0 0"}));
  // Pass 4 has nothing for an opaque cut-out batch, so no call at all.
  ASSERT_TRUE(sealengine::DrawMeshBatch(drawList.batches[0], 4, &context, engine.Get()));
  EXPECT_EQ(StateCalls(), MeshCalls{});
  engine->failing.insert("VertexBuffer.DrawIndexedInstanced");
  // A failing instanced draw fails the batch.
  EXPECT_FALSE(sealengine::DrawMeshBatch(drawList.batches[0], 0, &context, engine.Get()));
  engine->failing.clear();
  engine->failing.insert("IndexBuffer.Bind");
  // A failing index bind fails the whole pass.
  EXPECT_FALSE(drawList.DrawPass(0, &context, engine.Get()));
}

TEST_F(Meshes, TheBatchOrderComparesGeometryColoursFactorFrameAndScrollInTurn) {
  Make(MeshModel(2));
  CMesh& a = Mesh(0);
  CMesh& b = Mesh(1);
  // a and b are the model's two objects, so their geometries differ.
  ASSERT_LT(a.GetGeometrySerial(), b.GetGeometrySerial());
  struct SCase {
    const char* what;
    std::function<void(CMesh&)> raise;
  } cases[] = {
      {"multiply r", [](CMesh& m) { m.multiplyColour[0] = 2; }},
      {"multiply a", [](CMesh& m) { m.multiplyColour[3] = 2; }},
      {"add g", [](CMesh& m) { m.addColour[1] = 1; }},
      {"add a", [](CMesh& m) { m.addColour[3] = 1; }},
      {"material factor", [](CMesh& m) { m.materialFactor = 1; }},
      {"texture frame", [](CMesh& m) { m.textureIndex = 1; }},
      {"scroll u", [](CMesh& m) { m.scrollU = 0.5f; }},
      {"scroll v", [](CMesh& m) { m.scrollV = 0.5f; }},
      {"NaN colour", [](CMesh& m) { m.multiplyColour[1] = NAN; }},
  };
  // Over one geometry each value orders; over two the geometry comes first.
  auto list2 = std::make_unique<CMeshList>();
  SMeshOwner other;
  ASSERT_TRUE(list2->Build(*data.Get(), &other, list.Get()));
  // c is a's geometry under another owner, so only the raised value can tell them apart.
  CMesh& c = *list2->GetMeshes()[0];
  for (const SCase& row : cases) {
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    for (CMeshList* l : {&meshes, list2.get()}) {
      // Each row starts both lists from the same defaults, so exactly one value differs.
      l->SetMultiplyColours(white, nullptr, 0);
      l->SetAddColours(none, nullptr, 0);
      l->SetMaterialFactor(0);
      l->SetTextureFrames(nullptr, 0);
      for (const auto& m : l->GetMeshes())
        m->scrollU = m->scrollV = 0;
    }
    EXPECT_TRUE(sealengine::MeshInstancingEqual(a, c)) << row.what;
    row.raise(c);
    // The raised value orders after the default; in the NaN row a NaN channel sorts after 1.
    EXPECT_TRUE(sealengine::MeshInstancingLess(a, c)) << row.what;
    EXPECT_FALSE(sealengine::MeshInstancingLess(c, a)) << row.what;
    EXPECT_FALSE(sealengine::MeshInstancingEqual(a, c)) << row.what;
    row.raise(a);
    // Raising a to match makes them equal again, including two NaN channels.
    EXPECT_TRUE(sealengine::MeshInstancingEqual(a, c)) << row.what;
    // Geometry decides before any value: a stays below b and c stays below b.
    EXPECT_TRUE(sealengine::MeshInstancingLess(a, b)) << row.what;
    EXPECT_FALSE(sealengine::MeshInstancingLess(b, c)) << row.what;
  }
}

TEST_F(Meshes, GroupingSortsPendingMeshesIntoRunsWithRunsOfOneAsSingleDraws) {
  Make(MeshModel(2));
  std::vector<SMeshOwner> owners(5);
  std::vector<std::unique_ptr<CMeshList>> lists;
  CDrawList drawList;
  for (size_t i = 0; i < owners.size(); ++i) {
    lists.push_back(std::make_unique<CMeshList>());
    ASSERT_TRUE(lists.back()->Build(*data.Get(), &owners[i], list.Get()));
    lists.back()->SetAlpha(1.0f, nullptr, 0);
    // Owner 4's meshes are tinted: each a run of one.
    const float tint[4] = {1, 0.5f, 1, 1}, white[4] = {1, 1, 1, 1};
    // Owner 4 is tinted, so its two meshes match none of the others and each forms a run of one.
    lists.back()->SetMultiplyColours(i == 4 ? tint : white, nullptr, 0);
    lists.back()->AddTo(drawList);
  }
  drawList.GroupPending(true);
  // Five owners with two objects each give ten meshes: two batches of four and two singles.
  ASSERT_EQ(drawList.batches.size(), 2u);
  EXPECT_EQ(drawList.batches[0].size(), 4u);
  EXPECT_EQ(drawList.batches[1].size(), 4u);
  // Sorted by geometry first; stable within a run.
  EXPECT_LT(drawList.batches[0][0]->GetGeometrySerial(), drawList.batches[1][0]->GetGeometrySerial());
  // Within a batch the meshes keep the order their owners were added in.
  EXPECT_EQ(drawList.batches[0][0]->GetOwner(), &owners[0]);
  EXPECT_EQ(drawList.batches[0][3]->GetOwner(), &owners[3]);
  EXPECT_EQ(drawList.singles.size(), 2u);
}

// ---- geometry -------------------------------------------------------------------------

TEST(MeshGeometry, PalettesNumberBonesByFirstAppearanceAndBonesOutsideTheTableGetNoSlot) {
  auto model = MeshModel(1);
  CPolyDataObject& object = *model->objects[0];
  const int32_t bones[3][2] = {{40, 5000}, {7, -3}, {40, 1023}};
  for (size_t p = 0; p < 3; ++p) {
    model->positions[p].bones = {bones[p][0], bones[p][1]};
    model->positions[p].weights = {0.5f, 0.5f};
  }
  std::vector<sealengine::STriangleRef> triangles(1);
  for (int c = 0; c < 3; ++c)
    triangles[0].corners[c].corner = &object.triangles[0].corners[c];
  // The used-bone list as the model lists it: 40 twice, then 7, 1023 and a
  // number past the table.
  const sealengine::CMeshPart part(triangles, true, {40, 7, 40, 1023, 5000}, *model.Get(), 0);
  ASSERT_EQ(part.GetPalette().Count(), 4);
  // The palette keeps each bone at its first appearance: 40, 7, 1023, 5000.
  EXPECT_EQ(part.GetPalette().GetBones(), (std::vector<int32_t>{40, 7, 1023, 5000}));
  // Corner bones become palette slots. 5000 keeps a palette entry yet corners naming it get -1,
  // and so does -3; 1023 gets slot 2.
  EXPECT_EQ(part.GetTriangles()[0].corners[0].bones, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(part.GetTriangles()[0].corners[1].bones, (std::vector<int32_t>{1, -1}));
  EXPECT_EQ(part.GetTriangles()[0].corners[2].bones, (std::vector<int32_t>{0, 2}));
  // Slots outside the palette answer 0.
  EXPECT_EQ(part.GetPalette().Get(-1), 0);
  EXPECT_EQ(part.GetPalette().Get(4), 0);
  // Unskinned: slots numbered, no palette.
  const sealengine::CMeshPart plain(triangles, false, {40, 7}, *model.Get(), 0);
  // Unskinned parts build no palette, but a bone's slot is still its place in the used list: 7 is
  // at 1.
  EXPECT_EQ(plain.GetPalette().Count(), 0);
  EXPECT_EQ(plain.GetBoneSlot(7), 1);
  // Each part gets its own serial.
  EXPECT_NE(plain.GetSerial(), part.GetSerial());
}

TEST(MeshGeometry, MatrixListsFillWithIdentitiesAndAnswerNullOutsideThemselves) {
  sealengine::CMatrixList matrices;
  matrices.Resize(2);
  matrices.At(1)->m[3][0] = 5.0f;
  // Growing keeps the existing matrices and fills the new one with the identity.
  matrices.Resize(3);
  ASSERT_EQ(matrices.Count(), 3);
  EXPECT_FLOAT_EQ(matrices.Get(1)->m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(matrices.Get(2)->m[2][2], 1.0f);
  // Indices outside the list answer null.
  EXPECT_EQ(matrices.Get(-1), nullptr);
  EXPECT_EQ(matrices.Get(3), nullptr);
  // SetIdentity resets every entry, including those already set.
  matrices.SetIdentity();
  EXPECT_FLOAT_EQ(matrices.Get(1)->m[3][0], 0.0f);
  sealengine::CMatrixIndexList indices;
  indices.Add(9);
  EXPECT_EQ(indices.Get(0), 9);
  // Out-of-range index-list reads answer 0.
  EXPECT_EQ(indices.Get(-1), 0);
  EXPECT_EQ(indices.Get(1), 0);
}

TEST(MeshGeometry, BuffersBindIndexThenVertexAndNeitherWhenOneIsMissing) {
  auto engine = common::AdoptInterface(new testsupport::CRecordingGraphEngine({}));
  sealengine::CMeshBuffers buffers;
  EXPECT_FALSE(buffers.Bind());
  ASSERT_TRUE(buffers.CreateVertexBufferObject(engine.Get()));
  engine->calls.clear();
  // A vertex buffer alone does not bind, and no call is made.
  EXPECT_FALSE(buffers.Bind());
  EXPECT_TRUE(engine->calls.empty());
  ASSERT_TRUE(buffers.CreateIndexBufferObject(engine.Get()));
  engine->calls.clear();
  EXPECT_TRUE(buffers.Bind());
  // With both buffers, the index buffer binds before the vertex buffer.
  EXPECT_EQ(engine->calls, (MeshCalls{"IndexBuffer.Bind", "VertexBuffer.Bind"}));
  engine->failing.insert("CreateIndexBuffer");
  EXPECT_FALSE(buffers.CreateIndexBufferObject(engine.Get()));
  // A failed re-create leaves no index buffer, so Bind fails although one existed before.
  EXPECT_FALSE(buffers.Bind());
}

}  // namespace
