// The polygon object on a recording engine: its build through the resource
// manager, device buffers made once per shared mesh list, the origin depth,
// the shadow sphere, when it hands out its meshes and how it draws itself.
#include "scene3d/scene/polygonobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene3d/common/meshdrawlist.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/meshmaterial.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CPolyData;
using sealengine::CPolyObject;
using PolyCalls = std::vector<std::string>;

// A model of `objects` triangles of material 0; object k is translucent
// when `translucent` names it.
common::CInterfacePtr<CPolyData> PolyObjectModel(const std::string& name, int objects, int translucent = -1) {
  // AdoptRef gives the fresh object's reference to the pointer instead of adding another one.
  common::CInterfacePtr<CPolyData> data(new CPolyData(name, nullptr), common::AdoptRef);
  // Objects leave their material index unset, which the helper's comment gives as material 0; the
  // missing-material test sets it to 3.
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  // The Update test's expected radius (3 + 1) × scale starts from this 3.
  data->boundingRadius = 3.0f;
  data->scale = 1.0f;
  for (int k = 0; k < objects; ++k) {
    auto object = std::make_unique<sealengine::CPolyDataObject>();
    object->name = "part" + std::to_string(k);
    // Only index `translucent` blends; the default of −1 matches no object.
    object->alphaBlend = k == translucent;
    sealengine::SPolyDataTriangle triangle;
    for (int c = 0; c < 3; ++c) {
      sealengine::SPolyDataPosition position;
      position.point = {static_cast<float>(c), static_cast<float>(k), 0.0f};
      // Corners index the positions appended so far, so object k uses positions 3k..3k+2. For k =
      // 1 that is positions 3, 4 and 5, at (0, 1, 0), (1, 1, 0) and (2, 1, 0).
      triangle.corners[c].position = static_cast<int32_t>(data->positions.size());
      data->positions.push_back(position);
    }
    object->triangles.push_back(triangle);
    data->objects.push_back(std::move(object));
  }
  return data;
}

class PolyObject : public ::testing::Test {
protected:
  PolyObject() : engine(common::AdoptInterface(new testsupport::CRecordingGraphEngine({}))) {
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    math3d::SetIdentity(identity);
  }
  ~PolyObject() override { context.SetShaderBinder(nullptr); }

  std::unique_ptr<CPolyObject> Built(const common::CInterfacePtr<CPolyData>& data) {
    auto object = std::make_unique<CPolyObject>();
    EXPECT_TRUE(object->Build(data.Get(), manager, surfaces));
    EXPECT_TRUE(object->CreateDeviceObjects(engine.Get()));
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    // Gives the same white multiply, zero add and full alpha that the draw tests rely on.
    object->SetColours(white, none, 1.0f, 0.0f);
    return object;
  }

  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
  sealengine::CRenderContext context;
  // The manager gets no factory, graph or decoder, so these tests cannot depend on images loading.
  sealengine::CResourceManager manager{nullptr, nullptr, nullptr, nullptr, false};
  sealengine::CSurfaceTextureCache surfaces;
  math3d::SMatrix identity;
};

TEST_F(PolyObject, ObjectsOfOneModelShareTheMeshListAndItsBuffersAreMadeOnce) {
  auto data = PolyObjectModel("shared", 2);
  // Calls are cleared first, so the count below covers only these two builds.
  engine->calls.clear();
  auto first = Built(data);
  auto second = Built(data);
  EXPECT_EQ(first->GetConstMeshList(), second->GetConstMeshList());
  EXPECT_FALSE(first->GetConstMeshList()->IsSkinning());
  int vertexBuffers = 0;
  for (const std::string& call : engine->calls)
    vertexBuffers += call == "CreateVertexBuffer";
  // Two objects of one model, each with two parts, still create just one vertex buffer, because
  // the mesh list and its buffers are shared.
  EXPECT_EQ(vertexBuffers, 1);
  // One mesh per part of the model.
  EXPECT_EQ(first->GetMeshes().GetMeshes().size(), 2u);
  EXPECT_TRUE(first->IsBuilt());

  // A buffer that cannot be made fails the device step and leaves the
  // object unbuilt.
  auto other = std::make_unique<CPolyObject>();
  ASSERT_TRUE(other->Build(PolyObjectModel("", 1).Get(), manager, surfaces));
  // A different model gets its own mesh list, so its device step has to create new buffers and
  // runs into the failing call.
  engine->failing.insert("CreateIndexBuffer");
  EXPECT_FALSE(other->CreateDeviceObjects(engine.Get()));
  EXPECT_FALSE(other->IsBuilt());
}

TEST_F(PolyObject, ABuildFailsWithoutPolygonDataOrWithAMissingMaterial) {
  CPolyObject object;
  EXPECT_FALSE(object.Build(nullptr, manager, surfaces));
  auto data = PolyObjectModel("", 1);
  // Only materials[0] exists, so index 3 makes the build fail, and no mesh list is kept.
  data->objects[0]->material = 3;
  EXPECT_FALSE(object.Build(data.Get(), manager, surfaces));
  EXPECT_EQ(object.GetConstMeshList(), nullptr);
  // With no mesh list, there is nothing to make device buffers for.
  EXPECT_FALSE(object.CreateDeviceObjects(engine.Get()));
}

TEST_F(PolyObject, UpdateSetsTheOriginDepthUndividedAndTheShadowSphereOfACaster) {
  auto object = Built(PolyObjectModel("sphere", 1));
  math3d::SMatrix world = identity, viewProjection = identity;
  math3d::SetTranslationByValue(world, 4, 5, 6);
  viewProjection.m[2][3] = 1.0f;  // w = z: the depth stays undivided
  // The origin at z = 6 gives w = 6, so the sort depth is 6 in every case, whatever the x scale.
  viewProjection.m[3][3] = 0.0f;
  struct SCase {
    const char* what;
    bool casts;
    float scaleX;
    float radius;
  } cases[] = {{"not casting", false, 1.0f, 0.0f}, {"casting", true, 1.0f, 4.0f}, {"scaled by 2", true, 2.0f, 8.0f}};
  for (const SCase& c : cases) {
    object->GetOwner().castsShadow = c.casts;
    // Scaling only the x axis by 2 is enough to double the radius.
    world.m[0][0] = c.scaleX;
    object->Update(world, viewProjection, 0.0f, 1.0f);  // radius (3 + 1) x 1 x scale
    EXPECT_FLOAT_EQ(object->GetSortDepth(), 6.0f) << c.what;
    EXPECT_EQ(object->HasShadowBounds(), c.casts) << c.what;
    const sealengine::CSphereVolume& bounds = object->GetBoundingSphere();
    EXPECT_FLOAT_EQ(bounds.radius, c.radius) << c.what;
    EXPECT_FLOAT_EQ(bounds.x, c.casts ? 4.0f : 0.0f) << c.what;
    EXPECT_FLOAT_EQ(bounds.z, c.casts ? 6.0f : 0.0f) << c.what;
  }
  // The world translation carries over to the owner's world matrix.
  EXPECT_FLOAT_EQ(object->GetOwner().world.m[3][1], 5.0f);
}

TEST_F(PolyObject, MeshesAreHandedOutOnceBuiltAndWhileEveryMaterialIsReady) {
  auto data = PolyObjectModel("", 2, 1);
  CPolyObject object;
  ASSERT_TRUE(object.Build(data.Get(), manager, surfaces));
  sealengine::CDrawList drawList;
  object.AddTo(drawList);
  // Before CreateDeviceObjects, the object adds nothing at all.
  EXPECT_TRUE(drawList.singles.empty() && drawList.pending.empty());
  ASSERT_TRUE(object.CreateDeviceObjects(engine.Get()));
  const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
  object.SetColours(white, none, 1.0f, 0.0f);
  object.AddTo(drawList);
  EXPECT_EQ(drawList.pending.size(), 1u);  // the opaque part
  EXPECT_EQ(drawList.singles.size(), 1u);  // the translucent part
  EXPECT_TRUE(object.IsTranslucent());

  // A texture that is not made yet holds the whole object back.
  drawList.Clear();
  object.GetConstMeshList()->GetMaterialTable().Get(0)->textures.push_back(
      std::make_shared<sealengine::CSurfaceTexture>());
  object.AddTo(drawList);
  EXPECT_TRUE(drawList.singles.empty() && drawList.pending.empty());
}

TEST_F(PolyObject, DrawingItselfLaysTranslucentDepthFirstAndSkipsPassesOutsideItsOwn) {
  auto object = Built(PolyObjectModel("", 2, 1));
  engine->calls.clear();
  // Passes 6 and −1 make no engine calls at all.
  EXPECT_TRUE(object->Draw(6, &context, engine.Get()));
  EXPECT_TRUE(object->Draw(-1, &context, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());
  // Pass 1 without edges: no mesh draws, nothing is bound.
  EXPECT_TRUE(object->Draw(1, &context, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());

  auto drawCalls = [&] {
    PolyCalls out;
    for (const std::string& call : engine->calls)
      if (call.rfind("SetColorWrite", 0) == 0 || call.rfind("SetBlendMode", 0) == 0 ||
          call.rfind("VertexBuffer.DrawIndexed", 0) == 0)
        out.push_back(call.substr(0, call.rfind("VertexBuffer.DrawIndexed", 0) == 0 ? call.find(' ') : call.size()));
    engine->calls.clear();
    return out;
  };
  EXPECT_TRUE(object->Draw(0, &context, engine.Get()));
  // Pass 0 draws only the opaque part, with blend mode 0.
  EXPECT_EQ(drawCalls(), (PolyCalls{"SetBlendMode 0", "VertexBuffer.DrawIndexedTriangles"}));
  // Polygon objects take no part in the depth pre-pass, so the colourless
  // step draws nothing of its own.
  EXPECT_TRUE(object->Draw(4, &context, engine.Get()));
  // Colour writes go off and straight back on, then the translucent part draws with blend mode 1.
  EXPECT_EQ(drawCalls(),
            (PolyCalls{"SetColorWrite 0", "SetColorWrite 1", "SetBlendMode 1", "VertexBuffer.DrawIndexedTriangles"}));
  object->GetOwner().depthPrePass = true;
  // With the pre-pass on, the colourless step first draws the translucent part with blend mode 0
  // to lay its depth, then draws it again blended.
  EXPECT_TRUE(object->Draw(4, &context, engine.Get()));
  EXPECT_EQ(drawCalls(), (PolyCalls{"SetColorWrite 0", "SetBlendMode 0", "VertexBuffer.DrawIndexedTriangles",
                                    "SetColorWrite 1", "SetBlendMode 1", "VertexBuffer.DrawIndexedTriangles"}));
  engine->failing.insert("VertexBuffer.Bind");
  // A failing bind makes Draw return false.
  EXPECT_FALSE(object->Draw(0, &context, engine.Get()));
}

}  // namespace
