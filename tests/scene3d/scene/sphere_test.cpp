/*
 * Checks CSphere, the translucent marker drawn in the alpha pass, against a recording graph engine
 * that logs each call as a string, keeps the last bytes written to its vertex and index buffers,
 * and can fail chosen calls. The fixture turns those bytes back into vertex records and 16-bit
 * indices and filters the call log by prefix. The tests cover the generated mesh and its winding,
 * failure at each creation step, refilling after a device change, the draw's state calls, a pixel
 * check on a real target, and MakeBoundingSphere.
 */
#include "scene3d/render/sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/scene/instanceview.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/scenedrawtest.h"
#include "tests/support/testsurface.h"

namespace {

using sealengine::CSphere;
using sealengine::CSphereVolume;
using testsupport::CRecordingGraphEngine;

// Mirrors one vertex in the buffer: 9 floats, two colours, 6 texture floats, blend indices and 4
// weights, 36 + 8 + 24 + 4 + 16 = 88 bytes, the size the assert pins.
struct SVertexRecord {
  float position[3];
  float normal[3];
  float tangent[3];
  uint32_t color0;
  uint32_t color1;
  float texcoords[6];
  uint32_t blendIndices;
  float blendWeights[4];
};
static_assert(sizeof(SVertexRecord) == 88);

class Sphere : public ::testing::Test {
protected:
  // Each test starts with a fresh engine that fails no call.
  Sphere() : m_engine(common::AdoptInterface(new CRecordingGraphEngine({}))) {}
  CRecordingGraphEngine& Engine() { return *m_engine.Get(); }

  std::vector<SVertexRecord> Vertices() {
    // Only whole records are copied, so trailing bytes short of a record are dropped; memcpy
    // avoids reading floats through a byte pointer.
    std::vector<SVertexRecord> v(Engine().lastVertices.size() / sizeof(SVertexRecord));
    std::memcpy(v.data(), Engine().lastVertices.data(), v.size() * sizeof(SVertexRecord));
    return v;
  }
  std::vector<uint16_t> Indices() {
    // Two bytes per index.
    std::vector<uint16_t> v(Engine().lastIndices.size() / 2);
    std::memcpy(v.data(), Engine().lastIndices.data(), v.size() * 2);
    return v;
  }
  std::vector<std::string> CallsWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : Engine().calls)
      if (call.rfind(prefix, 0) == 0)
        found.push_back(call);
    return found;
  }

  common::CInterfacePtr<CRecordingGraphEngine> m_engine;
};

TEST_F(Sphere, CreateMakesTheUnitSphereOfSixteenStacksAndSlices) {
  CSphere sphere;
  ASSERT_TRUE(sphere.Create(&Engine()));
  EXPECT_TRUE(sphere.IsReady());
  // Exactly one dynamic vertex buffer of 226 vertices and one index buffer of 1344 entries are
  // made.
  EXPECT_EQ(CallsWith("VertexBuffer.CreateDynamic"),
            std::vector<std::string>{"VertexBuffer.CreateDynamic 226 1,2,3,4,5,6,7,8,9,10"});
  EXPECT_EQ(CallsWith("IndexBuffer.CreateDynamic"), std::vector<std::string>{"IndexBuffer.CreateDynamic 1344 16"});

  const std::vector<SVertexRecord> vertices = Vertices();
  // 226 is the top pole, 14 rings of 16 and the bottom pole, as the index test below shows; vertex
  // 0 is the top (y = 1) and 225 the bottom (y = -1).
  ASSERT_EQ(vertices.size(), 226u);
  EXPECT_EQ(vertices.front().position[1], 1);
  EXPECT_EQ(vertices.back().position[1], -1);
  EXPECT_EQ(vertices.back().normal[1], -1);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const SVertexRecord& v = vertices[i];
    const float length = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                   v.position[2] * v.position[2]);
    EXPECT_NEAR(length, 1, 1e-5) << i;
    // On a unit sphere the normal equals the position.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(v.normal[c], v.position[c], 1e-5) << i;
    EXPECT_EQ(v.color0, 0x80FF0000u);
    EXPECT_EQ(v.color1, 0xFFFFFFFFu);
    // Only position, normal and the two colours are filled; tangent, texture coordinates and blend
    // data stay zero.
    const bool restZero = std::all_of(std::begin(v.tangent), std::end(v.tangent), [](float f) { return f == 0; }) &&
                          std::all_of(std::begin(v.texcoords), std::end(v.texcoords), [](float f) { return f == 0; }) &&
                          v.blendIndices == 0 &&
                          std::all_of(std::begin(v.blendWeights), std::end(v.blendWeights), [](float f) { return f == 0; });
    EXPECT_TRUE(restZero) << i;
  }
  // Ring 1, slice 0 lies toward +z below the top; slice 4 a quarter turn on.
  EXPECT_GT(vertices[1].position[2], 0);
  EXPECT_NEAR(vertices[1].position[0], 0, 1e-6);
  EXPECT_NEAR(vertices[5].position[2], 0, 1e-6);
  EXPECT_GT(vertices[5].position[0], 0);
}

TEST_F(Sphere, TrianglesRunTopFanBandsBottomFan) {
  CSphere sphere;
  ASSERT_TRUE(sphere.Create(&Engine()));
  const std::vector<uint16_t> indices = Indices();
  // 448 triangles: 16 in the top fan, 13 bands of 32, and 16 in the bottom fan.
  ASSERT_EQ(indices.size(), 1344u);
  auto triangle = [&](size_t n) { return std::vector<uint16_t>(indices.begin() + n * 3, indices.begin() + n * 3 + 3); };
  // Top fan triangles join the pole to neighbours on ring 1, and the last one wraps from vertex 16
  // back to 1.
  EXPECT_EQ(triangle(0), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(triangle(15), (std::vector<uint16_t>{0, 16, 1}));
  // Each band quad is split into two triangles sharing vertices 1 and 18, the rows being 16 apart.
  EXPECT_EQ(triangle(16), (std::vector<uint16_t>{1, 17, 18}));
  EXPECT_EQ(triangle(17), (std::vector<uint16_t>{1, 18, 2}));
  // Triangle 432 opens the bottom fan, which joins vertex 225 to the last ring, 209 to 224.
  EXPECT_EQ(triangle(448 - 16), (std::vector<uint16_t>{210, 209, 225}));
  EXPECT_EQ(triangle(447), (std::vector<uint16_t>{209, 224, 225}));
  EXPECT_LT(*std::max_element(indices.begin(), indices.end()), 226);
  // Every triangle is wound the same way: its normal points away from the
  // centre.
  const std::vector<SVertexRecord> v = Vertices();
  for (size_t t = 0; t < 448; ++t) {
    const float* a = v[indices[t * 3]].position;
    const float* b = v[indices[t * 3 + 1]].position;
    const float* c = v[indices[t * 3 + 2]].position;
    const math3d::S3D n = math3d::TriangleNormal({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]});
    // The sphere is centred on the origin, so the dot product of the face normal with the sum of
    // the corners, three times the centroid, is positive only for outward faces.
    const float outward = n.x * (a[0] + b[0] + c[0]) + n.y * (a[1] + b[1] + c[1]) + n.z * (a[2] + b[2] + c[2]);
    EXPECT_GT(outward, 0) << t;
  }
}

TEST_F(Sphere, EachFailingStepLeavesItNotReady) {
  // Each pass uses a new engine failing one named call, and Create must report failure at
  // whichever step fails.
  for (const char* step : {"CreateVertexBuffer", "VertexBuffer.CreateDynamic", "VertexBuffer.Lock",
                           "VertexBuffer.Unlock", "CreateIndexBuffer", "IndexBuffer.CreateDynamic", "IndexBuffer.Lock",
                           "IndexBuffer.Unlock"}) {
    m_engine = common::AdoptInterface(new CRecordingGraphEngine({}));
    Engine().failing = {step};
    CSphere sphere;
    EXPECT_FALSE(sphere.Create(&Engine())) << step;
    EXPECT_FALSE(sphere.IsReady()) << step;
    // Nothing to draw answers true.
    EXPECT_TRUE(sphere.Draw(sealengine::kPassAlphaBlend, nullptr, &Engine())) << step;
  }
}

TEST_F(Sphere, SetSphereRefillsBuffersMadeAgainAndPlacesTheSphere) {
  CSphere sphere;
  ASSERT_TRUE(sphere.Create(&Engine()));
  const std::vector<uint8_t> vertices = Engine().lastVertices;
  const std::vector<uint8_t> indices = Engine().lastIndices;

  Engine().calls.clear();
  // While the buffers stay valid, SetSphere only places the sphere and locks nothing.
  ASSERT_TRUE(sphere.SetSphere({1, 2, 3, 4}));
  EXPECT_TRUE(CallsWith("VertexBuffer.Lock").empty());  // still filled: no refill

  // After deviceGeneration is bumped, SetSphere must make and fill the buffers again: the cleared
  // copies have to come back byte for byte.
  ++Engine().deviceGeneration;
  Engine().lastVertices.clear();
  Engine().lastIndices.clear();
  ASSERT_TRUE(sphere.SetSphere({-1, 0, 5, 0.5f}));
  EXPECT_EQ(Engine().lastVertices, vertices);
  EXPECT_EQ(Engine().lastIndices, indices);
  const math3d::SMatrix world = sphere.GetWorldMatrix();
  // Uniform scale by the radius with the centre in the last row: radius 0.5 at (-1, 0, 5).
  const math3d::SMatrix expected = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {-1, 0, 5, 1}}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(world.m[r][c], expected.m[r][c]) << r << c;

  ++Engine().deviceGeneration;
  // After another device change, a failing index lock makes SetSphere fail.
  Engine().failing = {"IndexBuffer.Lock"};
  EXPECT_FALSE(sphere.SetSphere({0, 0, 0, 1}));
}

TEST_F(Sphere, DrawsNothingOutsideTheAlphaPass) {
  CSphere sphere;
  ASSERT_TRUE(sphere.Create(&Engine()));
  Engine().calls.clear();
  // Every pass from 0 to 6 except alpha blend returns true without any engine call.
  for (int pass = 0; pass <= 6; ++pass)
    if (pass != sealengine::kPassAlphaBlend)
      EXPECT_TRUE(sphere.Draw(pass, nullptr, &Engine())) << pass;
  EXPECT_TRUE(Engine().calls.empty());
  EXPECT_TRUE(sphere.IsTranslucent());
  EXPECT_FALSE(sphere.HasShadowBounds());
  // The bounding sphere is the shared empty volume, compared by address, with radius 0.
  EXPECT_EQ(&sphere.GetBoundingSphere(), &sealengine::EmptySphereVolume());
  EXPECT_EQ(sphere.GetBoundingSphere().radius, 0);
}

TEST_F(Sphere, TheAlphaPassDrawsItHalfSeeThroughWithoutWritingDepth) {
  sealengine::CRenderContext context;
  // The draw needs a render context with a shader binder, and the binder is removed again at the
  // end of the test.
  context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(&Engine()));
  context.shaderSettings = {2, 0};
  CSphere sphere;
  ASSERT_TRUE(sphere.Create(&Engine()));
  ASSERT_TRUE(sphere.SetSphere({1, 2, 3, 4}));
  struct {
    float factor = 0, worldX = 0, worldZ = 0;
  } seen;
  // The callback copies the colour factor and two world-matrix entries as SetupDraw sees them.
  Engine().onSetupDraw = [&](IRenderParam*, IDrawParam* draw, IShaderParam*) {
    seen.factor = draw->GetColorFactor();
    seen.worldX = draw->GetWorldMatrix()->m[0][0];
    seen.worldZ = draw->GetWorldMatrix()->m[3][2];
  };
  Engine().calls.clear();
  ASSERT_TRUE(sphere.Draw(sealengine::kPassAlphaBlend, &context, &Engine()));
  std::vector<std::string> steps;
  // Only Set calls, bind calls and the draw call are kept from the log.
  for (const std::string& call : Engine().calls)
    if (call.rfind("Set", 0) == 0 || call.find("Bind") != std::string::npos || call.rfind("VertexBuffer.Draw", 0) == 0)
      steps.push_back(call);
  // Both buffers are bound, then the blend mode, depth test and depth write (0, as the test name
  // says) are set before SetupDraw, and all 448 triangles are drawn from index 0.
  EXPECT_EQ(steps, (std::vector<std::string>{"VertexBuffer.Bind", "IndexBuffer.Bind", "SetBlendMode 1", "SetZTest 1",
                                             "SetZWrite 0", "SetupDraw", "VertexBuffer.DrawIndexedTriangles 0 448"}));
  // A colour factor of 0.5 gives the half see-through look; m[0][0] is the radius 4 and m[3][2]
  // the centre's z of 3.
  EXPECT_FLOAT_EQ(seen.factor, 0.5f);
  EXPECT_FLOAT_EQ(seen.worldX, 4.0f);
  EXPECT_FLOAT_EQ(seen.worldZ, 3.0f);

  // A buffer that cannot be bound, or no render context, fails the draw.
  for (const char* step : {"VertexBuffer.Bind", "IndexBuffer.Bind", "SetupDraw"}) {
    Engine().failing = {step};
    EXPECT_FALSE(sphere.Draw(sealengine::kPassAlphaBlend, &context, &Engine())) << step;
  }
  Engine().failing.clear();
  // With no context the draw fails even though nothing is set to fail.
  EXPECT_FALSE(sphere.Draw(sealengine::kPassAlphaBlend, nullptr, &Engine()));
  context.SetShaderBinder(nullptr);
}

// The marker the bounding-sphere display puts on an instance, on llvmpipe:
// the alpha pass tints what lies behind it.
class SpherePixels : public testsupport::CSceneDrawTest {};

TEST_F(SpherePixels, TheMarkerTintsTheBackgroundRedInTheAlphaPass) {
  // A sphere of radius 0.5 at the origin, inside a 32-pixel square target.
  const CSphereVolume bounds(0.0f, 0.0f, 0.0f, 0.5f);
  sealengine::CMotionObjectShadowSphere marker;
  ASSERT_TRUE(marker.sphere.Create(&Engine()));
  ASSERT_TRUE(marker.sphere.SetSphere(bounds));
  constexpr int kSide = 32;
  // The target is cleared to the given colour, then both passes draw the marker; the opaque pass
  // must succeed though it draws nothing.
  auto surface = DrawToTarget(kSide, 0xFF0000FF, [&] {
    for (const int pass : {sealengine::kPassOpaque, sealengine::kPassAlphaBlend})
      EXPECT_TRUE(marker.Draw(pass, &m_context, &Engine())) << pass;
  });
  Screenshot(surface.Get(), "sphere_marker");
  const std::vector<uint8_t> middle = surface->Pixel(kSide / 2, kSide / 2);
  EXPECT_GT(middle[0], 20) << "red over the blue background";
  EXPECT_LT(middle[2], 250) << "the background shows through";
  EXPECT_GT(middle[2], 20) << "the background shows through";
  // The corner lies outside the sphere's image and keeps the background colour exactly.
  const std::vector<uint8_t> corner = surface->Pixel(1, 1);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[2], 255);
}

// ---------------------------------------------------------------------------
// Bounding spheres and triangle normals
// ---------------------------------------------------------------------------

TEST(BoundingSphere, MergesAsTheBoxCentreAndFarthestReach) {
  struct SCase {
    std::vector<CSphereVolume> in;
    CSphereVolume out;
  };
  // An empty list gives the zero sphere; unit spheres at x = -1 and 1 span a box from -2 to 2, so
  // the centre is 0 and the reach 1 + 1 = 2.
  const SCase cases[] = {
      {{}, {0, 0, 0, 0}},
      {{{1, 2, 3, 4}}, {1, 2, 3, 4}},
      {{{-1, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 0, 2}},
      // A small sphere inside a big one: the box is the big one's.
      {{{0, 0, 0, 10}, {2, 0, 0, 1}}, {0, 0, 0, 10}},
  };
  for (const SCase& c : cases) {
    const CSphereVolume merged = sealengine::MakeBoundingSphere(c.in);
    EXPECT_FLOAT_EQ(merged.x, c.out.x);
    EXPECT_FLOAT_EQ(merged.y, c.out.y);
    EXPECT_FLOAT_EQ(merged.z, c.out.z);
    EXPECT_FLOAT_EQ(merged.radius, c.out.radius);
  }
}

TEST(BoundingSphere, EnclosesEveryInputSphere) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-50, 50), radius(0, 10);
  // Each round has 1 to 12 spheres, centres within 50 of the origin on each axis and radii up to
  // 10.
  std::uniform_int_distribution<int> count(1, 12);
  for (int round = 0; round < 300; ++round) {
    std::vector<CSphereVolume> spheres(count(random));
    for (CSphereVolume& s : spheres)
      s = {coordinate(random), coordinate(random), coordinate(random), radius(random)};
    const CSphereVolume merged = sealengine::MakeBoundingSphere(spheres);
    for (const CSphereVolume& s : spheres) {
      const float d = std::sqrt((s.x - merged.x) * (s.x - merged.x) + (s.y - merged.y) * (s.y - merged.y) +
                                (s.z - merged.z) * (s.z - merged.z));
      // Each input's far side, centre distance plus radius, must lie within the merged radius,
      // with a relative slack of 1e-6 for rounding.
      EXPECT_LE(d + s.radius, merged.radius * (1 + 1e-6f)) << round;
    }
  }
}

}  // namespace
