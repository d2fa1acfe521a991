// The scene renderer on the GL engine: a lit cube standing over a floor with
// a shadow map.  The floor in the cube's shadow is darker than the floor in
// the light, the face toward the light brighter than a face turned from it;
// the histogram of a frame is the read-back frame's bytes counted; the
// collision display draws the collision floor's edges over the floor.  A
// view moved at one size keeps its targets and shows the same picture where
// it now stands; at render level 1 a frame draws nothing and fails nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/irendertexture.h"
#include "interfaces/itexture.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/model/mesh.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/surfacetexture.h"
#include "scene3d/scene/detectmap.h"
#include "scene3d/scene/renderer.h"
#include "scene3d/scene/scene.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/support/notices.h"
#include "tests/support/testsurface.h"

namespace {

constexpr int kLitSceneSide = 96;

// One model of quads, each with its own normal: the polygon data the mesh
// lists are built from.
class CQuadModel {
public:
  explicit CQuadModel(const char* name)
      : name(name), data(new sealengine::CPolyData(name, nullptr), common::AdoptRef) {
    data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
    data->materials[0]->name = "paint";
    auto object = std::make_unique<sealengine::CPolyDataObject>();
    object->name = name;
    data->objects.push_back(std::move(object));
  }
  // Corners counter-clockwise seen from the side the normal points to.
  void AddQuad(const math3d::S3D (&corners)[4], const math3d::S3D& normal) {
    sealengine::SPolyDataNormal n;
    n.normal = normal;
    const int32_t normalIndex = static_cast<int32_t>(data->normals.size());
    data->normals.push_back(n);
    const int32_t first = static_cast<int32_t>(data->positions.size());
    for (const math3d::S3D& p : corners) {
      sealengine::SPolyDataPosition position;
      position.point = p;
      data->positions.push_back(position);
    }
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : triangles) {
      sealengine::SPolyDataTriangle triangle;
      for (int c = 0; c < 3; ++c) {
        triangle.corners[c].position = first + t[c];
        triangle.corners[c].normal = normalIndex;
        triangle.corners[c].color = 0xFFFFFFFF;
      }
      data->objects[0]->triangles.push_back(triangle);
    }
  }

  std::string name;
  common::CInterfacePtr<sealengine::CPolyData> data;
};

// A box from `low` to `high`, faces outward.
void AddLitSceneBox(CQuadModel& model, const math3d::S3D& l, const math3d::S3D& h) {
  model.AddQuad({{l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}, {h.x, l.y, l.z}}, {0, 0, -1});
  model.AddQuad({{h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}, {l.x, l.y, h.z}}, {0, 0, 1});
  model.AddQuad({{l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}, {l.x, l.y, l.z}}, {-1, 0, 0});
  model.AddQuad({{h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z}}, {1, 0, 0});
  model.AddQuad({{l.x, h.y, l.z}, {l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}}, {0, 1, 0});
  model.AddQuad({{l.x, l.y, h.z}, {l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}}, {0, -1, 0});
}

// The stand-in view list: the meshes of the cube and the floor, and their
// bounding spheres as the frame's shadow casters.
class CLitSceneViews final : public sealengine::IRenderViews {
public:
  bool Sync(const sealengine::SViewSync&) override { return true; }
  bool BuildParticleCameras(sealengine::SCameraOrientation&) override { return true; }
  bool UpdateParticles(const sealengine::SViewFrame&) override { return true; }
  bool Update(const sealengine::SViewFrame&) override { return true; }
  void CollectShadowBounds(std::vector<sealengine::CSphereVolume>& casters) override {
    casters.push_back(sealengine::CSphereVolume(0.0f, 1.0f, 0.0f, 0.9f));
    casters.push_back(sealengine::CSphereVolume(0.0f, 0.0f, 0.0f, 8.5f));
  }
  void CollectDrawInstances(sealengine::CDrawList& drawList) override {
    for (sealengine::CMeshList* meshes : lists)
      meshes->AddTo(drawList);
  }
  bool IsLoading() const override { return false; }
  bool IsWorkPending() const override { return false; }
  bool IsInSync(const sealengine::CInstanceList&) const override { return true; }
  void SetThreadedBuilding(bool) override {}

  std::vector<sealengine::CMeshList*> lists;
};

// A square collision floor lying on the visible floor, its diagonal
// passing under the cube.
class CLitSceneCollisionFloor final : public sealengine::IDetectMapSource {
public:
  ETriangles GetCollisionTriangles(std::vector<sealengine::SCollisionTriangle>& triangles) const override {
    const math3d::S3D a{-2, 0, -2}, b{-2, 0, 2}, c{2, 0, 2}, d{2, 0, -2};
    triangles.push_back({{a, b, c}});
    triangles.push_back({{a, c, d}});
    return ETriangles::kCollected;
  }
  math3d::S3D GetPosition() const override { return {}; }
};

class RendererPixels : public graphtest::ShaderDrawTest {
protected:
  void SetUp() override {
    ShaderDrawTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_scene = std::make_unique<sealengine::CScene>(nullptr, &Engine(), nullptr, nullptr, nullptr);
    m_renderer = std::make_unique<sealengine::CSceneRenderer>([this] {
      auto views = std::make_unique<CLitSceneViews>();
      views->lists = {&m_cubeMeshes, &m_floorMeshes};
      return views;
    });
    AddLitSceneBox(m_cube, {-0.5f, 0.5f, -0.5f}, {0.5f, 1.5f, 0.5f});
    m_floor.AddQuad({{-6, 0, -6}, {-6, 0, 6}, {6, 0, 6}, {6, 0, -6}}, {0, 1, 0});
    MakeMeshes(m_cube, m_cubeList, m_cubeMeshes, m_cubeOwner);
    MakeMeshes(m_floor, m_floorList, m_floorMeshes, m_floorOwner);
    // Both cast, so the light's box holds the floor's depths too.
    m_cubeOwner.castsShadow = m_floorOwner.castsShadow = true;
    m_floorOwner.receivesShadow = true;

    // Light slanting down toward +x; a camera in front, above, looking down.
    m_light = math3d::S3D{0.6f, -1.0f, 0.0f};
    m_lights = std::make_shared<sealengine::SLightParam>();
    float* v = m_lights->values;
    const float length = std::sqrt(0.36f + 1.0f);
    v[sealengine::SLightParam::kLightDirection] = m_light.x / length;
    v[sealengine::SLightParam::kLightDirection + 1] = m_light.y / length;
    v[sealengine::SLightParam::kLightDirection + 2] = 0.0f;
    for (int c = 0; c < 3; ++c) {
      v[sealengine::SLightParam::kLightColor + c] = 1.0f;
      v[sealengine::SLightParam::kAmbientColor + c] = 0.15f;
      v[sealengine::SLightParam::kThirdLightColor + c] = 0.0f;
    }
    m_pose.position = {0.0f, 4.0f, -7.0f};
    m_pose.pitch = -25.0f;
    m_renderer->SetSettingsHook([this](sealengine::SRenderFrameSettings& s) {
      s.requestedLevel = m_level;
      s.viewport = common::CRect(m_origin[0], m_origin[1], m_side, m_side);
      s.projection.Set(float(m_side), float(m_side), 0.5f, 40.0f, 60.0f);
      if (m_viewTargets) {
        s.options.Set(sealengine::kRenderOptionDepthOfField, 1);
        s.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
      }
      // Black occlusion that darkens the cube's foot on the floor.
      s.occlusion = {0.0f, 0.0f, 0.0f, 0.05f, 1.0f, 1.0f, 3.0f, 0.05f, 0.2f};
      s.dof.on = m_depthOfField;
      s.dof.values[0] = 2.0f;
      s.dof.values[1] = 6.0f;
      s.dof.values[2] = 1000.0f;
      s.debugView = m_debugView;
      s.camera = sealengine::MakeCameraOrientation(m_pose);
      s.shadow.on = m_shadows ? 1 : 0;
      s.shadow.fitMode = sealengine::kShadowFitCasters;
      s.shadow.sizeLevel = 3;  // 512 texels a side
      s.shadow.lightDirection = m_light;
      s.shadow.density = 0.8f;
      s.shadow.minimumRadius = 1.0f;
      s.lights = m_lights;
      s.filterLevel = 0;
    });
    ASSERT_TRUE(m_renderer->Initialize(m_scene.get(), &Engine()));
  }
  void TearDown() override {
    m_renderer.reset();
    m_scene.reset();
    ShaderDrawTest::TearDown();
  }

  void MakeMeshes(CQuadModel& model, common::CInterfacePtr<sealengine::CConstMeshList>& constList,
                  sealengine::CMeshList& meshes, sealengine::SMeshOwner& owner) {
    constList = common::CInterfacePtr<sealengine::CConstMeshList>(
        new sealengine::CConstMeshList(model.name, nullptr), common::AdoptRef);
    ASSERT_TRUE(constList->Build(*model.data.Get(), false, m_surfaces));
    ASSERT_TRUE(constList->CreateVertexBuffer(*model.data.Get(), false, false, &Engine()));
    ASSERT_TRUE(constList->CreateIndexBuffer(&Engine()));
    ASSERT_TRUE(meshes.Build(*model.data.Get(), &owner, constList.Get()));
    meshes.ComputeCentres(*model.data.Get());
    const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float none[4] = {0, 0, 0, 0};
    meshes.SetMultiplyColours(grey, nullptr, 0);
    meshes.SetAddColours(none, nullptr, 0);
    meshes.SetAlpha(1.0f, nullptr, 0);
  }

  // One frame built and drawn into a target of the viewport's size, or of
  // `targetSide` (a view away from the origin needs room around it).
  common::CInterfacePtr<testsupport::CTestSurface> Frame(int targetSide = 0) {
    const int side = targetSide > 0 ? targetSide : m_side;
    EXPECT_TRUE(m_renderer->BuildViews(m_scene->GetInstances(), 16, nullptr, nullptr, nullptr));
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(side, side));
    EXPECT_TRUE(target->Create(side, side, 0, 1, 0, true));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().ClearWithDepth(0xFF000000, 1.0f));
    EXPECT_TRUE(m_renderer->Render());
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    return surface;
  }

  // The pixel a world point shows at (row 0 at the top).
  std::array<int, 2> PixelOf(const math3d::S3D& point) const {
    sealengine::SProjection projection;
    projection.Set(kLitSceneSide, kLitSceneSide, 0.5f, 40.0f, 60.0f);
    math3d::SMatrix viewProjection;
    math3d::MultiplyMatrix(viewProjection, sealengine::MakeViewMatrix(m_pose), projection.matrix);
    math3d::S3D clip;
    math3d::TransformCoord(point, viewProjection, clip);
    return {static_cast<int>((clip.x * 0.5f + 0.5f) * kLitSceneSide),
            static_cast<int>((0.5f - clip.y * 0.5f) * kLitSceneSide)};
  }
  // Whether a pixel within one of the point's shows the colour test.
  template <class Test>
  bool ShowsNear(testsupport::CTestSurface* surface, const math3d::S3D& point, Test test) const {
    const auto [x, y] = PixelOf(point);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < kLitSceneSide && y + dy < kLitSceneSide &&
            test(surface->Pixel(x + dx, y + dy)))
          return true;
    return false;
  }
  int Brightness(testsupport::CTestSurface* surface, const math3d::S3D& point) const {
    const auto [x, y] = PixelOf(point);
    if (!(x >= 0 && y >= 0 && x < kLitSceneSide && y < kLitSceneSide)) {
      ADD_FAILURE() << "outside the picture: " << x << "," << y;
      return -1;
    }
    const std::vector<uint8_t> p = surface->Pixel(x, y);
    return p[0] + p[1] + p[2];
  }

  std::unique_ptr<sealengine::CScene> m_scene;
  std::unique_ptr<sealengine::CSceneRenderer> m_renderer;
  sealengine::CSurfaceTextureCache m_surfaces;
  CQuadModel m_cube{"cube"};
  CQuadModel m_floor{"floor"};
  common::CInterfacePtr<sealengine::CConstMeshList> m_cubeList, m_floorList;
  sealengine::CMeshList m_cubeMeshes, m_floorMeshes;
  sealengine::SMeshOwner m_cubeOwner, m_floorOwner;
  std::shared_ptr<sealengine::SLightParam> m_lights;
  math3d::S3D m_light;
  sealengine::SCameraPose m_pose;
  bool m_shadows = true;
  int m_side = kLitSceneSide;  // the viewport's width and height
  bool m_viewTargets = false;  // depth of field and occlusion, with their targets of the view's size
  std::array<int, 2> m_origin{0, 0};  // the viewport's top left corner
  int m_level = 2;
  bool m_depthOfField = false;  // the scene's depth-of-field settings on (with m_viewTargets)
  int m_debugView = 0;
};

TEST_F(RendererPixels, ALitCubeCastsItsShadowOnTheFloor) {
  auto surface = Frame();
  Screenshot(surface.Get(), "renderer_lit_cube", 4);
  ASSERT_TRUE(m_renderer->AreShadowMapsBuilt());
  // The floor beside the cube toward +x lies in its shadow; far to the -x
  // side it is in the light.
  const math3d::S3D shadowed{1.1f, 0.0f, 0.0f};
  const math3d::S3D lit{-2.5f, 0.0f, -1.5f};
  const int inShadow = Brightness(surface.Get(), shadowed);
  const int inLight = Brightness(surface.Get(), lit);
  EXPECT_LT(inShadow + 60, inLight) << inShadow << " " << inLight;
  // The top faces the light; the front face is turned from it.
  const int top = Brightness(surface.Get(), {0.0f, 1.5f, 0.0f});
  const int front = Brightness(surface.Get(), {0.0f, 1.0f, -0.5f});
  EXPECT_LT(front + 60, top) << front << " " << top;

  // Without the shadow map the same floor pixel is lit.
  m_shadows = false;
  auto unshadowed = Frame();
  EXPECT_FALSE(m_renderer->AreShadowMapsBuilt());
  EXPECT_NEAR(Brightness(unshadowed.Get(), shadowed), inLight, 24);
}

TEST_F(RendererPixels, AViewBackAtItsSizeAfterOthersDrawsWhatItDrewThere) {
  // At each new size the view's targets of the old size are dropped before
  // the new ones are made, in the middle of the frame's preparation.
  m_viewTargets = true;
  auto first = Frame();
  ASSERT_TRUE(m_renderer->GetDofTarget().IsMade());
  ASSERT_TRUE(m_renderer->IsOcclusionMade());
  for (int side : {64, 128, 95}) {
    m_side = side;
    auto between = Frame();
    EXPECT_EQ(m_renderer->GetZMap().GetWidth(), side);
    EXPECT_NE(between->Pixel(side / 2, side / 2), std::vector<uint8_t>({0, 0, 0, 255})) << side;
  }
  m_side = kLitSceneSide;
  auto again = Frame();
  EXPECT_TRUE(again->Bytes() == first->Bytes());
  Screenshot(again.Get(), "renderer_view_resized", 4);
}

TEST_F(RendererPixels, AViewMovedAtOneSizeKeepsItsTargetsAndDrawsItsPictureWhereItNowStands) {
  // The occlusion is composited where the view stands: on the screen at the
  // viewport's corner, or, with depth of field, at the corner of the target
  // the scene is drawn into first.
  m_viewTargets = true;
  constexpr int kRoom = kLitSceneSide + 24;
  // The screen the composite's viewport spans is the target.
  Engine().SetViewSize(kRoom, kRoom);
  const std::vector<uint8_t> clear{0, 0, 0, 255};
  // Pixels of `moved` unlike `still` shifted by the origin (or unlike the
  // clear colour outside the view).
  const auto mismatches = [&](testsupport::CTestSurface* still, testsupport::CTestSurface* moved,
                              std::array<int, 2> origin) {
    int n = 0;
    for (int y = 0; y < kRoom; ++y)
      for (int x = 0; x < kRoom; ++x) {
        const int sx = x - origin[0], sy = y - origin[1];
        const bool inView = sx >= 0 && sy >= 0 && sx < kLitSceneSide && sy < kLitSceneSide;
        const std::vector<uint8_t> want = inView ? still->Pixel(sx, sy) : clear;
        const std::vector<uint8_t> got = moved->Pixel(x, y);
        for (size_t c = 0; c < 3; ++c)
          if (std::abs(int(got[c]) - int(want[c])) > 2) {
            ++n;
            break;
          }
      }
    return n;
  };

  const struct {
    const char* what;
    bool depthOfField;
    int debugView;
  } cases[] = {{"occlusion", false, 0}, {"occlusion view", false, 5}, {"depth of field", true, 0}};
  for (const auto& c : cases) {
    m_depthOfField = c.depthOfField;
    m_debugView = c.debugView;
    m_origin = {0, 0};
    // The occlusion shows in the picture, so a misplaced composite would.
    m_viewTargets = false;
    auto without = Frame(kRoom);
    m_viewTargets = true;
    auto still = Frame(kRoom);
    ASSERT_TRUE(m_renderer->IsOcclusionMade()) << c.what;
    EXPECT_GT(mismatches(without.Get(), still.Get(), {0, 0}), 40) << c.what;
    const ITexture* occlusion = m_renderer->GetOcclusion().GetResult();
    const IRenderTexture* zMap = m_renderer->GetZMap().GetTexture();
    for (const std::array<int, 2> origin : {std::array{17, 5}, std::array{24, 24}, std::array{3, 11}}) {
      m_origin = origin;
      auto moved = Frame(kRoom);
      EXPECT_EQ(m_renderer->GetOcclusion().GetResult(), occlusion) << c.what << ": the occlusion was remade";
      EXPECT_EQ(m_renderer->GetZMap().GetTexture(), zMap) << c.what << ": the Z map was remade";
      EXPECT_EQ(mismatches(still.Get(), moved.Get(), origin), 0) << c.what << " at " << origin[0] << "," << origin[1];
      if (origin[0] == 24)
        Screenshot(
            moved.Get(),
            std::string("renderer_moved_") + (c.depthOfField ? "dof" : "occlusion") + std::to_string(c.debugView), 4);
    }
  }
  Engine().SetViewSize(kWidth, kHeight);
}

TEST_F(RendererPixels, AtLevelOneAFrameDrawsNothingAndFailsNothingAndLevelTwoDrawsAgain) {
  // Every option that wants a target is on: level 1 makes none of them.
  m_viewTargets = true;
  m_depthOfField = true;
  m_level = 1;
  testsupport::CNoticeCapture capture;
  for (int frame = 0; frame < 2; ++frame) {
    auto nothing = Frame();
    EXPECT_EQ(m_renderer->GetRenderLevel(), 1);
    int drawn = 0;
    for (int y = 0; y < kLitSceneSide; ++y)
      for (int x = 0; x < kLitSceneSide; ++x)
        drawn += nothing->Pixel(x, y) != std::vector<uint8_t>({0, 0, 0, 255}) ? 1 : 0;
    EXPECT_EQ(drawn, 0) << "frame " << frame;
  }
  EXPECT_FALSE(m_renderer->AreShadowMapsBuilt());
  EXPECT_FALSE(m_renderer->GetDofTarget().IsMade());
  EXPECT_FALSE(m_renderer->GetZMap().IsMade());
  EXPECT_FALSE(m_renderer->IsOcclusionMade());
  EXPECT_TRUE(capture.Errors().empty());

  m_level = 2;
  auto again = Frame();
  EXPECT_GT(Brightness(again.Get(), {0.0f, 1.5f, 0.0f}), 150) << "the cube's top, lit";
  EXPECT_GT(Brightness(again.Get(), {-2.5f, 0.0f, -1.5f}), 150) << "the floor in the light";
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(RendererPixels, TheHistogramCountsTheFramesColourBytes) {
  auto surface = Frame();
  std::array<int32_t, 256> expected{};
  for (int y = 0; y < kLitSceneSide; ++y)
    for (int x = 0; x < kLitSceneSide; ++x) {
      const std::vector<uint8_t> p = surface->Pixel(x, y);
      for (int c = 0; c < 3; ++c)
        ++expected[p[c]];
    }
  std::array<int32_t, 256> counts{};
  ASSERT_TRUE(m_renderer->RenderHistogram(counts, m_scene->GetInstances(), nullptr, nullptr, nullptr));
  int total = 0;
  for (int32_t n : counts)
    total += n;
  EXPECT_EQ(total, kLitSceneSide * kLitSceneSide * 3);
  // The same picture, up to a few pixels of rasterising noise.
  int differing = 0;
  for (int i = 0; i < 256; ++i)
    differing += std::abs(counts[i] - expected[i]);
  EXPECT_LE(differing, 6) << "background " << counts[0] << " vs " << expected[0];
}

TEST_F(RendererPixels, HistogramsOfOneViewSizeShareTheirTarget) {
  // Every capture counts the same frame; only the first makes texture
  // storage (the target, its depth buffer and its read-back copy).
  std::array<int32_t, 256> first{};
  ASSERT_TRUE(m_renderer->RenderHistogram(first, m_scene->GetInstances(), nullptr, nullptr, nullptr));
  const uint64_t storage = Stats().textureStorage;
  for (int i = 0; i < 20; ++i) {
    std::array<int32_t, 256> counts{};
    ASSERT_TRUE(m_renderer->RenderHistogram(counts, m_scene->GetInstances(), nullptr, nullptr, nullptr));
    EXPECT_EQ(counts, first) << "capture " << i;
  }
  EXPECT_EQ(Stats().textureStorage, storage) << "captures of one size made new targets";
}

TEST_F(RendererPixels, TheCollisionDisplayDrawsTheCollisionFloorsEdges) {
  m_shadows = false;
  const CLitSceneCollisionFloor collision;
  ASSERT_TRUE(m_scene->GetDetectMaps().BuildInstanceMap(collision));
  // Walls cyan, the linked diagonal dark red.
  const auto wall = [](const std::vector<uint8_t>& p) { return p[0] < 60 && p[1] > 200 && p[2] > 200; };
  const auto link = [](const std::vector<uint8_t>& p) { return p[0] > 90 && p[1] < 40 && p[2] < 40; };
  const auto count = [&](testsupport::CTestSurface* surface, auto test) {
    int n = 0;
    for (int y = 0; y < kLitSceneSide; ++y)
      for (int x = 0; x < kLitSceneSide; ++x)
        n += test(surface->Pixel(x, y)) ? 1 : 0;
    return n;
  };

  auto hidden = Frame();
  EXPECT_EQ(count(hidden.Get(), wall), 0);
  EXPECT_EQ(count(hidden.Get(), link), 0);

  m_scene->renderSwitches[sealengine::kSwitchShowDebugLines] = 1;
  auto shown = Frame();
  Screenshot(shown.Get(), "renderer_collision_lines", 4);
  for (const math3d::S3D& edge : {math3d::S3D{0, 0, -2}, math3d::S3D{-2, 0, 0}, math3d::S3D{2, 0, 0}})
    EXPECT_TRUE(ShowsNear(shown.Get(), edge, wall)) << edge.x << "," << edge.z;
  EXPECT_TRUE(ShowsNear(shown.Get(), {-1.5f, 0, -1.5f}, link));
  EXPECT_GT(count(shown.Get(), wall), kLitSceneSide / 2);
  // Depth-tested: the cube hides the diagonal where it runs beneath it.
  EXPECT_FALSE(ShowsNear(shown.Get(), {0.0f, 1.0f, -0.5f}, link));

  m_scene->renderSwitches[sealengine::kSwitchShowDebugLines] = 0;
  auto again = Frame();
  EXPECT_EQ(count(again.Get(), wall), 0);
  m_scene->GetDetectMaps().Clear();
}

}  // namespace
