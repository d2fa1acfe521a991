// Line lists on a recording engine: the vertices and tint of SetLines, when
// the buffer is made again, in which pass a list draws and with what states,
// the bone gizmo set, and the CPU-skinned normal lines of a bent two-bone
// model, including vertex records that name bones or vertices the model
// does not have.
#include "scene3d/model/linelist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/idrawparam.h"
#include "scene3d/model/bonegizmo.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/meshgeometry.h"
#include "scene3d/resources/meshvertex.h"
#include "scene3d/resources/polydata.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CLineListView;
using sealengine::SLineSegment;
using sealengine::SMeshVertex;
using LineCalls = std::vector<std::string>;

// Drives CLineListView, the bone gizmo set and the CPU skinning helpers against a recording
// engine. The engine logs every call, can be told to fail named calls and tracks a device
// generation, so each test can check which buffer and state calls a fill or draw made. The shared
// fixture puts a shader binder on the render context and takes it off again on teardown. A list
// must be filled with SetLines or RebuildNormalLines before Draw issues anything. The skinning
// tests pair a two-bone bar with a bent skin and trace the expected numbers case by case.
constexpr math3d::SColorF kLineWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Reads the engine's last uploaded vertex bytes as mesh vertices. Integer division drops any
// trailing partial vertex, and the copy is skipped when not even one whole vertex fits.
std::vector<SMeshVertex> LineVerticesOf(const std::vector<uint8_t>& bytes) {
  std::vector<SMeshVertex> vertices(bytes.size() / sizeof(SMeshVertex));
  if (!vertices.empty())
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(SMeshVertex));
  return vertices;
}

// One segment from two endpoints, each with a position and a packed 32-bit colour.
SLineSegment LineOf(float x0, float y0, float z0, uint32_t c0, float x1, float y1, float z1, uint32_t c1) {
  return SLineSegment{{{x0, y0, z0}, c0}, {{x1, y1, z1}, c1}};
}

class LineListTest : public ::testing::Test {
protected:
  // The binder is built over the same recording engine, so the shader work done inside Draw lands
  // in the one call log the tests inspect.
  LineListTest() : engine(common::AdoptInterface(new testsupport::CRecordingGraphEngine({}))) {
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
  }
  // Dropping the binder in the destructor body releases it while the engine is still alive; the
  // members then go in reverse order, context first.
  ~LineListTest() override { context.SetShaderBinder(nullptr); }

  // Counts logged calls that equal name or start with name plus a space. So "VertexBuffer.Lock"
  // matches "VertexBuffer.Lock 4 ..." but not a longer call name, while a full string with
  // arguments matches only that exact call.
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& call : engine->calls)
      n += call == name || call.rfind(name + " ", 0) == 0;
    return n;
  }

  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
  sealengine::CRenderContext context;
};

TEST_F(LineListTest, SetLinesWritesTwoVerticesASegmentWithTheTintedColours) {
  CLineListView lines;
  const std::vector<SLineSegment> segments = {LineOf(1, 2, 3, 0xFFFFFFFF, 4, 5, 6, 0x80402010),
                                              LineOf(-1, 0, 0, 0xFF00FF00, 0, -1, 0, 0x00000000)};
  // The tint (0.5, 1, 1, 1) halves only red; depth test on and depth write off become the list's
  // switches.
  ASSERT_TRUE(lines.SetLines(segments, {0.5f, 1.0f, 1.0f, 1.0f}, true, false, engine.Get()));
  EXPECT_EQ(lines.GetLineCount(), 2);
  EXPECT_TRUE(lines.IsDepthTest());
  EXPECT_FALSE(lines.IsDepthWrite());
  // Two segments give four vertices, and the create call's arguments must match this exact string.
  EXPECT_EQ(Count("VertexBuffer.CreateDynamic 4 1,2,3,4,5,6,7,8,9,10"), 1);
  const std::vector<SMeshVertex> v = LineVerticesOf(engine->lastVertices);
  ASSERT_EQ(v.size(), 4u);
  // Red 255 becomes 127 under the half-red tint; the other channels stay.
  EXPECT_EQ(v[0].color0, 0xFF7FFFFFu);
  EXPECT_EQ(v[1].color0, 0x801F2010u);  // 0x40 x 127 / 255 = 0x1F
  EXPECT_EQ(v[2].color0, 0xFF00FF00u);
  // A zero colour stays zero under any tint.
  EXPECT_EQ(v[3].color0, 0x00000000u);
  EXPECT_FLOAT_EQ(v[1].position[0], 4.0f);
  EXPECT_FLOAT_EQ(v[1].position[2], 6.0f);
  EXPECT_FLOAT_EQ(v[3].position[1], -1.0f);
  // Only color0 carries the segment colour: color1 is white, and normals, UVs and blend weights
  // are zero in every vertex.
  for (const SMeshVertex& vertex : v) {
    EXPECT_EQ(vertex.color1, 0xFFFFFFFFu);
    EXPECT_EQ(vertex.normal[0], 0.0f);
    EXPECT_EQ(vertex.uv0[0], 0.0f);
    EXPECT_EQ(vertex.blendWeights[0], 0.0f);
  }

  // Each byte is scaled by the matching tint byte over 255 and truncated. In the last row, alpha
  // is 0xFF x 0x7F / 255 = 0x7F, red and blue are 0x80 x 0xFF / 255 = 0x80, and green is 0x80 x 0
  // = 0.
  const struct {
    uint32_t colour, tint, want;
  } modulate[] = {{0x80402010u, 0xFFFFFFFFu, 0x80402010u},
                  {0xFFFFFFFFu, 0x80808080u, 0x80808080u},
                  {0x12345678u, 0x00000000u, 0x00000000u},
                  {0xFF808080u, 0x7FFF00FFu, 0x7F800080u}};
  // On failure both inputs are printed in hex.
  for (const auto& c : modulate)
    EXPECT_EQ(sealengine::ModulateLineColour(c.colour, c.tint), c.want) << std::hex << c.colour << " " << c.tint;
}

TEST_F(LineListTest, TheBufferIsMadeAgainOnlyWhenTheCountChangesAndAnEmptyListKeepsItAndTheFlags) {
  CLineListView lines;
  const std::vector<SLineSegment> one = {LineOf(0, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0xFFFFFFFF)};
  const std::vector<SLineSegment> three(3, one[0]);
  // Depth test off, depth write on; a second fill of the same count follows.
  ASSERT_TRUE(lines.SetLines(one, kLineWhite, false, true, engine.Get()));
  ASSERT_TRUE(lines.SetLines(one, kLineWhite, false, true, engine.Get()));
  // An equal count reuses the buffer: one create, two locks.
  EXPECT_EQ(Count("CreateVertexBuffer"), 1);
  EXPECT_EQ(Count("VertexBuffer.CreateDynamic"), 1);
  EXPECT_EQ(Count("VertexBuffer.Lock"), 2);
  // Six vertices now: the buffer object is kept and only its dynamic storage is made again at the
  // new size, so the earlier 2-vertex create is not counted here.
  ASSERT_TRUE(lines.SetLines(three, kLineWhite, false, true, engine.Get()));
  EXPECT_EQ(Count("CreateVertexBuffer"), 1);
  EXPECT_EQ(Count("VertexBuffer.CreateDynamic 6 1,2,3,4,5,6,7,8,9,10"), 1);
  EXPECT_EQ(lines.GetLineCount(), 3);

  engine->calls.clear();
  // The empty list makes no engine call and sets the count to 0. It keeps the buffer and the
  // earlier switches (test off, write on), even though true, true are passed here.
  ASSERT_TRUE(lines.SetLines({}, kLineWhite, true, true, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_EQ(lines.GetLineCount(), 0);
  EXPECT_TRUE(lines.HasBuffer());
  EXPECT_FALSE(lines.IsDepthTest());
  EXPECT_TRUE(lines.IsDepthWrite());
}

TEST_F(LineListTest, SetLinesFailsWhenTheBufferCannotBeHadMadeLockedOrUnlocked) {
  const std::vector<SLineSegment> one = {LineOf(0, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0xFFFFFFFF)};
  // Each pass fails one step of the fill on a fresh list and then retries with nothing failing.
  for (const char* failing : {"CreateVertexBuffer", "VertexBuffer.CreateDynamic", "VertexBuffer.Lock",
                              "VertexBuffer.Unlock"}) {
    CLineListView lines;
    // The named call is the only one that returns failure.
    engine->failing = {failing};
    EXPECT_FALSE(lines.SetLines(one, kLineWhite, false, false, engine.Get())) << failing;
    // The switches change only with a successful fill.
    EXPECT_TRUE(lines.IsDepthTest()) << failing;
    // A buffer that could not be made is made again by the next fill.
    engine->failing.clear();
    engine->calls.clear();
    EXPECT_TRUE(lines.SetLines(one, kLineWhite, false, false, engine.Get())) << failing;
    // Only a failed create leaves no storage, so only those two cases create dynamic storage
    // again. After a failed lock or unlock the storage survives and the retry just refills it.
    const bool remade = std::string(failing) == "CreateVertexBuffer" || std::string(failing) == "VertexBuffer.CreateDynamic";
    EXPECT_EQ(Count("VertexBuffer.CreateDynamic"), remade ? 1 : 0) << failing;
    EXPECT_EQ(lines.GetLineCount(), 1) << failing;
  }
  CLineListView lines;
  // Without an engine the fill fails.
  EXPECT_FALSE(lines.SetLines(one, kLineWhite, true, true, nullptr));
}

TEST_F(LineListTest, AListDrawsInTheOpaquePassWithADepthSwitchOnElseOnlyInTheOverlayPass) {
  // Any depth switch on puts the list in pass 0; with both off it draws only in pass 6.
  const struct {
    bool depthTest, depthWrite;
    int pass;
  } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 0}, {false, false, 6}};
  math3d::SMatrix world;
  math3d::SetTranslationByValue(world, 7, 8, 9);
  for (const auto& c : cases) {
    CLineListView lines;
    ASSERT_TRUE(lines.SetLines({LineOf(0, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0xFFFFFFFF)}, kLineWhite, c.depthTest,
                               c.depthWrite, engine.Get()));
    lines.SetWorld(world);
    // The sort depth is FLT_MAX, whatever the world.
    EXPECT_EQ(lines.GetSortDepth(), 3.4028235e38f);
    EXPECT_FALSE(lines.IsTranslucent());
    EXPECT_FALSE(lines.HasShadowBounds());
    int lighting = -1;
    float worldX = 0.0f;
    // The hook sees the draw parameter passed to SetupDraw and records its lighting flag and the
    // world's x translation.
    engine->onSetupDraw = [&](IRenderParam*, IDrawParam* draw, IShaderParam*) {
      lighting = draw->IsLighting() ? 1 : 0;
      worldX = draw->GetWorldMatrix()->m[3][0];
    };
    // Passes -1 to 7 are all tried: outside its own pass, Draw still returns true but issues no
    // call.
    for (int pass = -1; pass <= 7; ++pass) {
      engine->calls.clear();
      EXPECT_TRUE(lines.Draw(pass, &context, engine.Get()));
      if (pass != c.pass) {
        EXPECT_TRUE(engine->calls.empty()) << "pass " << pass;
        continue;
      }
      LineCalls drawn;
      // Shader and other calls are filtered out, leaving the expected order: z test, z write,
      // blend mode 0, vertex bind, setup, then the line draw.
      for (const std::string& call : engine->calls)
        if (call.rfind("SetZ", 0) == 0 || call.rfind("SetBlendMode", 0) == 0 || call.rfind("VertexBuffer.", 0) == 0 ||
            call == "SetupDraw")
          drawn.push_back(call);
      EXPECT_EQ(drawn, (LineCalls{"SetZTest " + std::to_string(c.depthTest), "SetZWrite " + std::to_string(c.depthWrite),
                                  "SetBlendMode 0", "VertexBuffer.Bind", "SetupDraw", "VertexBuffer.DrawLines"}))
          << "pass " << pass;
    }
    // The list draws unlit, with the world given to SetWorld (x = 7).
    EXPECT_EQ(lighting, 0);
    EXPECT_FLOAT_EQ(worldX, 7.0f);
  }
}

TEST_F(LineListTest, NothingDrawsWithoutLinesOrWhileTheBufferIsNotFilledAndAFailingBindFails) {
  CLineListView lines;
  EXPECT_TRUE(lines.Draw(0, &context, engine.Get()));  // no buffer
  const std::vector<SLineSegment> one = {LineOf(0, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0xFFFFFFFF)};
  ASSERT_TRUE(lines.SetLines(one, kLineWhite, true, true, engine.Get()));
  // A device re-creation empties the buffer: nothing draws until a refill.
  ++engine->deviceGeneration;
  engine->calls.clear();
  // After the generation bump, Draw returns true without a single call.
  EXPECT_TRUE(lines.Draw(0, &context, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());
  ASSERT_TRUE(lines.SetLines(one, kLineWhite, true, true, engine.Get()));
  engine->calls.clear();
  EXPECT_TRUE(lines.Draw(0, &context, engine.Get()));
  EXPECT_EQ(Count("VertexBuffer.DrawLines"), 1);

  // An empty list keeps its buffer but draws nothing.
  ASSERT_TRUE(lines.SetLines({}, kLineWhite, true, true, engine.Get()));
  engine->calls.clear();
  EXPECT_TRUE(lines.Draw(0, &context, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());

  ASSERT_TRUE(lines.SetLines(one, kLineWhite, true, true, engine.Get()));
  // A failure of any of these three draw-time calls makes Draw return false.
  for (const char* failing : {"VertexBuffer.Bind", "SetupDraw", "VertexBuffer.DrawLines"}) {
    engine->failing = {failing};
    EXPECT_FALSE(lines.Draw(0, &context, engine.Get())) << failing;
  }
  engine->failing.clear();
  // A null context fails Draw even with a filled buffer.
  EXPECT_FALSE(lines.Draw(0, nullptr, engine.Get()));
}

// ---- bone gizmos ---------------------------------------------------------------------

TEST(BoneGizmoShape, FifteenSegmentsOfADoublePyramidAlongXWithAGreenAndABlueBar) {
  // Every segment has one colour at both ends and lies between x = 0 and x = 1, inside the diamond
  // |y| + |z| <= 0.1 around the x axis. Thirteen are grey, segment 1 is a green bar across y and
  // segment 2 a blue bar across z.
  const std::vector<SLineSegment> segments = sealengine::MakeBoneGizmoSegments();
  ASSERT_EQ(segments.size(), 15u);
  int grey = 0;
  for (const SLineSegment& s : segments) {
    EXPECT_EQ(s.start.color, s.end.color);
    grey += s.start.color == 0xFF808080u;
    for (const auto* p : {&s.start.position, &s.end.position}) {
      EXPECT_GE(p->x, 0.0f);
      EXPECT_LE(p->x, 1.0f);
      // The 1e-6 slack absorbs float rounding of the 0.1 half-width.
      EXPECT_LE(std::fabs(p->y) + std::fabs(p->z), 0.1f + 1e-6f);
    }
  }
  EXPECT_EQ(grey, 13);
  EXPECT_EQ(segments[0].end.position.x, 1.0f);
  EXPECT_EQ(segments[1].start.color, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(segments[1].start.position.y, 0.1f);
  EXPECT_FLOAT_EQ(segments[1].end.position.y, -0.1f);
  EXPECT_EQ(segments[2].start.color, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(segments[2].start.position.z, 0.1f);
  EXPECT_FLOAT_EQ(segments[2].end.position.z, -0.1f);
}

TEST_F(LineListTest, GizmosTakeOnlyAPoseOfOneMatrixEachAndDrawOnlyOnceOneIsStored) {
  sealengine::CBoneGizmoSet gizmos;
  // Ten gizmos, each with the fifteen shape segments, all drawn in the overlay pass.
  ASSERT_TRUE(gizmos.Build(10, engine.Get()));
  ASSERT_EQ(gizmos.GetCount(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(gizmos.GetGizmo(i).GetLineCount(), 15);
    EXPECT_EQ(gizmos.GetGizmo(i).GetDrawPass(), sealengine::kPassOverlay);
  }
  engine->calls.clear();
  // Before any Update no pose is stored, so Draw succeeds without a call.
  EXPECT_TRUE(gizmos.Draw(&context, engine.Get()));
  EXPECT_TRUE(engine->calls.empty());

  // The model has 8 bones: the last two gizmos are scaled to nothing.
  common::CInterfacePtr<sealengine::CPolyData> model(new sealengine::CPolyData("", nullptr), common::AdoptRef);
  model->bones.resize(8);
  math3d::SMatrix world;
  math3d::SetTranslationByValue(world, 0, 0, 5);
  // Pose i is a translation by i along x.
  std::vector<math3d::SMatrix> pose(10);
  for (size_t i = 0; i < pose.size(); ++i)
    math3d::SetTranslationByValue(pose[i], static_cast<float>(i), 0, 0);
  gizmos.Update(pose, model.Get(), world);
  ASSERT_EQ(gizmos.GetPose().size(), 10u);
  // Gizmo 3's world is the 0.1 scale, then its pose (x = 3), then the model world (z = 5).
  const math3d::SMatrix& third = gizmos.GetGizmo(3).GetWorld();
  EXPECT_FLOAT_EQ(third.m[0][0], 0.1f);
  EXPECT_FLOAT_EQ(third.m[3][0], 3.0f);
  EXPECT_FLOAT_EQ(third.m[3][2], 5.0f);
  // Gizmo 9 is past the model's eight bones: scale 0, but it keeps its pose translation of x = 9.
  EXPECT_FLOAT_EQ(gizmos.GetGizmo(9).GetWorld().m[0][0], 0.0f);
  EXPECT_FLOAT_EQ(gizmos.GetGizmo(9).GetWorld().m[3][0], 9.0f);

  // Nine matrices for ten gizmos: the stored pose and the worlds stay.
  std::vector<math3d::SMatrix> shorter(9);
  for (math3d::SMatrix& m : shorter)
    math3d::SetTranslationByValue(m, 100, 100, 100);
  gizmos.Update(shorter, model.Get(), world);
  EXPECT_EQ(gizmos.GetPose().size(), 10u);
  EXPECT_FLOAT_EQ(gizmos.GetGizmo(3).GetWorld().m[3][0], 3.0f);

  engine->calls.clear();
  EXPECT_TRUE(gizmos.Draw(&context, engine.Get()));
  // All ten gizmos draw once each, every one with depth testing off.
  EXPECT_EQ(Count("VertexBuffer.DrawLines"), 10);
  EXPECT_EQ(Count("SetZTest 0"), 10);
  engine->failing = {"SetupDraw"};
  EXPECT_FALSE(gizmos.Draw(&context, engine.Get()));

  // A rebuild forgets the pose.
  engine->failing.clear();
  // Build(2) succeeds and clears the stored pose.
  ASSERT_TRUE(gizmos.Build(2, engine.Get()));
  EXPECT_TRUE(gizmos.GetPose().empty());
  // failWhen fails only the second VertexBuffer.Lock from here on, so a failure partway through
  // building three gizmos fails Build as a whole.
  engine->failWhen = [n = 0](const std::string& name) mutable { return name == "VertexBuffer.Lock" && ++n == 2; };
  EXPECT_FALSE(gizmos.Build(3, engine.Get()));
}

// ---- CPU skinning and normal lines ------------------------------------------------------

// A bar along +X from 0 to 2: bone 0 at the origin, bone 1 at x = 1 (its
// record's offset moves x = 1 to the origin).  Vertex 0 at x = 0 on bone 0,
// vertex 1 at x = 1 half on each bone, vertex 2 at x = 2 on bone 1; each
// vertex has one normal record pointing up.
common::CInterfacePtr<sealengine::CPolyData> TwoBoneBar() {
  common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("bar", nullptr), common::AdoptRef);
  data->bones.resize(2);
  data->bones[0].name = "(Root)";
  data->bones[0].rotation = {0, 0, 0, 1};
  data->bones[1].name = "tip";
  data->bones[1].parent = 0;
  data->bones[1].rotation = {0, 0, 0, 1};
  // With this offset, bone 1's matrix takes x = 1 to the origin before the pose turns it.
  data->bones[1].position = {-1, 0, 0};
  const struct {
    float x;
    std::vector<int32_t> bones;
    std::vector<float> weights;
  } vertices[] = {{0, {0}, {1}}, {1, {0, 1}, {0.5f, 0.5f}}, {2, {1}, {1}}};
  for (const auto& v : vertices) {
    sealengine::SPolyDataPosition position;
    position.point = {v.x, 0, 0};
    position.bones = v.bones;
    position.weights = v.weights;
    data->positions.push_back(position);
    sealengine::SPolyDataNormal normal;
    normal.normal = {0, 1, 0};
    // Each normal record names the position just pushed, so records and vertices share indices 0
    // to 2.
    normal.position = static_cast<int32_t>(data->positions.size()) - 1;
    data->normals.push_back(normal);
  }
  return data;
}

// Skinning matrices of the bar bent by 90 degrees about Z at bone 1:
// offset x pose, bone 1 posed as a quarter turn placed at x = 1.
sealengine::CMatrixList BentBarSkin() {
  sealengine::CMatrixList skin;
  // Resize fills with identities, so bone 0 stays unmoved.
  skin.Resize(2);
  math3d::SMatrix offset, turn, place, pose;
  math3d::SetTranslationByValue(offset, -1, 0, 0);
  math3d::SetRotationZCosSin(turn, 0.0f, 1.0f);
  math3d::SetTranslationByValue(place, 1, 0, 0);
  math3d::MultiplyMatrix(pose, turn, place);
  // Bone 1's matrix is offset, then turn, then place. For the tip (2, 0, 0): the offset gives (1,
  // 0, 0), the quarter turn (cos 0, sin 1) gives (0, 1, 0), and placing it at x = 1 gives (1, 1,
  // 0).
  math3d::MultiplyMatrix(*skin.At(1), offset, pose);
  return skin;
}

void ExpectNear3(const math3d::S3D& got, float x, float y, float z, const std::string& what) {
  // Each axis is checked to within 1e-5, tagged with what for the failure message.
  EXPECT_NEAR(got.x, x, 1e-5f) << what;
  EXPECT_NEAR(got.y, y, 1e-5f) << what;
  EXPECT_NEAR(got.z, z, 1e-5f) << what;
}

TEST(MotionSkinning, ABentTwoBoneBarBlendsTheWeightedVertexAndTurnsItsNormals) {
  auto bar = TwoBoneBar();
  const sealengine::CMatrixList skin = BentBarSkin();
  // For vertex 1, bone 1's normal turns up into (-1, 0, 0). Half of that plus half of (0, 1, 0) is
  // (-0.5, 0.5, 0), which comes back at unit length as (-half, half, 0). So blended normals are
  // normalised.
  const float half = std::sqrt(0.5f);
  const struct {
    int32_t vertex;
    math3d::S3D position, normal;
  } cases[] = {
      {0, {0, 0, 0}, {0, 1, 0}},
      // Half of (1, 0, 0) unbent and half of the same point turned about
      // itself: the joint stays, its normal halfway between up and -x.
      {1, {1, 0, 0}, {-half, half, 0}},
      // The tip swings up to (1, 1, 0) and its normal points along -x.
      {2, {1, 1, 0}, {-1, 0, 0}},
  };
  for (const auto& c : cases) {
    math3d::S3D position, normal;
    ASSERT_TRUE(sealengine::SkinVertexPosition(*bar.Get(), c.vertex, skin, position));
    ASSERT_TRUE(sealengine::SkinVertexNormal(*bar.Get(), c.vertex, {0, 1, 0}, skin, normal));
    const std::string what = "vertex " + std::to_string(c.vertex);
    ExpectNear3(position, c.position.x, c.position.y, c.position.z, what);
    ExpectNear3(normal, c.normal.x, c.normal.y, c.normal.z, what);
  }
  // Unequal weights blend in proportion: a quarter bent.
  bar->positions[1].point = {2, 0, 0};
  bar->positions[1].weights = {0.75f, 0.25f};
  math3d::S3D position;
  ASSERT_TRUE(sealengine::SkinVertexPosition(*bar.Get(), 1, skin, position));
  ExpectNear3(position, 0.75f * 2 + 0.25f * 1, 0.25f * 1, 0, "quarter");
}

TEST(MotionSkinning, BonesOutsideTheMatricesAndVerticesOutsideTheModelAreSkipped) {
  auto bar = TwoBoneBar();
  const sealengine::CMatrixList skin = BentBarSkin();
  // A bone number past the list, and -1 (a weight naming no bone), drop out
  // of the sum; the one valid bone keeps its weight.
  bar->positions[1].bones = {7, -1, 1};
  bar->positions[1].weights = {0.3f, 0.3f, 0.4f};
  math3d::S3D position, normal;
  ASSERT_TRUE(sealengine::SkinVertexPosition(*bar.Get(), 1, skin, position));
  // The weights are not renormalised: only 0.4 of bone 1's (1, 0, 0) remains, giving x = 0.4.
  ExpectNear3(position, 0.4f, 0, 0, "sum over bone 1 only");
  ASSERT_TRUE(sealengine::SkinVertexNormal(*bar.Get(), 1, {0, 1, 0}, skin, normal));
  // Bone 1's normal is scaled by 0.4 too but comes back at unit length.
  ExpectNear3(normal, -1, 0, 0, "normal of bone 1 only");
  // A single bone outside the list gives the vertex nothing.
  bar->positions[2].bones = {2};
  // Bone 2 is past the two skin matrices, so the whole position sums to zero and the call still
  // succeeds.
  ASSERT_TRUE(sealengine::SkinVertexPosition(*bar.Get(), 2, skin, position));
  ExpectNear3(position, 0, 0, 0, "single unknown bone");
  // Negative, one-past-the-end and far-out vertex numbers all fail both calls.
  for (int32_t vertex : {-1, 3, 1000000}) {
    EXPECT_FALSE(sealengine::SkinVertexPosition(*bar.Get(), vertex, skin, position)) << vertex;
    EXPECT_FALSE(sealengine::SkinVertexNormal(*bar.Get(), vertex, {0, 1, 0}, skin, normal)) << vertex;
  }
}

TEST_F(LineListTest, NormalLinesFollowTheBentBarAndSkipRecordsOfMissingVertices) {
  auto bar = TwoBoneBar();
  // A fourth normal record names a vertex the model does not have.
  sealengine::SPolyDataNormal stray;
  stray.normal = {0, 1, 0};
  // Position 9 is past the bar's three vertices.
  stray.position = 9;
  bar->normals.push_back(stray);
  const sealengine::CMatrixList skin = BentBarSkin();
  math3d::SMatrix world;
  math3d::SetTranslationByValue(world, 0, 0, 3);
  CLineListView lines;
  // Each record gives a line from the skinned vertex along its skinned normal. The stray record
  // drops out, leaving three lines in the opaque pass.
  ASSERT_TRUE(lines.RebuildNormalLines(world, skin, *bar.Get(), engine.Get()));
  EXPECT_EQ(lines.GetLineCount(), 3);
  EXPECT_EQ(lines.GetDrawPass(), sealengine::kPassOpaque);
  // The world becomes the list's world and is not applied to the vertices: the tip stays at (1, 1,
  // 0), not z = 3.
  EXPECT_FLOAT_EQ(lines.GetWorld().m[3][2], 3.0f);
  const std::vector<SMeshVertex> v = LineVerticesOf(engine->lastVertices);
  ASSERT_EQ(v.size(), 6u);
  // The tip's line starts at (1, 1, 0) and runs 0.05 along -x.
  EXPECT_NEAR(v[4].position[0], 1.0f, 1e-5f);
  EXPECT_NEAR(v[4].position[1], 1.0f, 1e-5f);
  EXPECT_NEAR(v[5].position[0], 0.95f, 1e-5f);
  EXPECT_NEAR(v[5].position[1], 1.0f, 1e-5f);
  EXPECT_NEAR(v[1].position[1], 0.05f, 1e-5f);  // the root's line points up
  // Start vertices are red and end vertices green, alternating through the buffer.
  for (size_t i = 0; i < v.size(); ++i)
    EXPECT_EQ(v[i].color0, i % 2 == 0 ? 0xFFFF0000u : 0xFF00FF00u) << i;

  // A model without normal records lets the buffer go.
  bar->normals.clear();
  // Unlike SetLines with an empty list, which keeps its buffer, this releases it.
  ASSERT_TRUE(lines.RebuildNormalLines(world, skin, *bar.Get(), engine.Get()));
  EXPECT_EQ(lines.GetLineCount(), 0);
  EXPECT_FALSE(lines.HasBuffer());
}

}  // namespace
