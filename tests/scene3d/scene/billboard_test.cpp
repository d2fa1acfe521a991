// Billboards on a recording engine: frame file names, frames loaded through
// the game-texture cache from the data folder or the archive, textures and the size
// message, the quad written by Update, which frame draws, and the blend and
// alpha-test states of a draw.
#include "scene3d/scene/billboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/idrawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/meshvertex.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CBillboard;
using BillboardCalls = std::vector<std::string>;

TEST(BillboardFrames, FileNamesAreTheStemInsideTheNamedFolder) {
  const struct {
    const char* name;
    int32_t count;
    std::vector<std::string> want;
  } cases[] = {
      {"fx\\spark", 3, {"fx\\spark\\spark.png", "fx\\spark\\spark[1].png", "fx\\spark\\spark[2].png"}},
      {"spark", 1, {"spark\\spark.png"}},
      // A trailing backslash leaves an empty stem.
      {"fx\\spark\\", 2, {"fx\\spark\\.png", "fx\\spark\\[1].png"}},
      // The second byte of a two-byte character is no separator.
      {"fx\\\x95\x5C", 1, {"fx\\\x95\x5C\\\x95\x5C.png"}},
      {"fx\\spark", 0, {}},
      {"fx\\spark", -2, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sealengine::MakeBillboardFramePaths(c.name, c.count), c.want) << c.name << " " << c.count;
}

TEST(BillboardFrames, AMotionFrameIsTruncatedTowardZero) {
  const struct {
    float frame;
    int32_t want;
  } cases[] = {{2.9f, 2},
               {-0.5f, 0},
               {-1.5f, -1},
               {0.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), -1},
               {3e9f, INT32_MAX},
               {-3e9f, INT32_MIN},
               {std::numeric_limits<float>::infinity(), INT32_MAX}};
  for (const auto& c : cases)
    EXPECT_EQ(sealengine::TruncateBillboardFrame(c.frame), c.want) << c.frame;
}

class BillboardTest : public scene3dtest::CTextureFolder {
protected:
  void SetUp() override {
    CTextureFolder::SetUp();
    engine = common::AdoptInterface(new testsupport::CRecordingGraphEngine({}));
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    math3d::SetIdentity(identity);
  }
  void TearDown() override {
    context.SetShaderBinder(nullptr);
    CTextureFolder::TearDown();
  }

  // Frames of "fx\spark": `count` PNG files, RGBA or RGB.
  sealengine::CGameTextureCache& SparkFrames(int count, bool alpha = true) {
    textures.reset();
    for (int i = 0; i < count; ++i) {
      const std::string file = i == 0 ? "spark.png" : "spark[" + std::to_string(i) + "].png";
      PutImage("fx\\spark\\" + file,
               imagewriters::WritePNG(scene3dtest::Flat(4, 2, static_cast<uint8_t>(10 * i), 20, 30, 255), alpha ? 6 : 2,
                                      8),
               scene3dtest::EWhere::kLoose);
    }
    MakeImageManager(true);
    textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    return *textures;
  }

  // A billboard of `count` frames, built as the instance view builds it.
  std::unique_ptr<CBillboard> Built(int count, bool alpha = true) {
    auto board = std::make_unique<CBillboard>();
    EXPECT_TRUE(board->LoadFrames("fx\\spark", count, SparkFrames(count, alpha)));
    engine->cachesTextures = true;
    EXPECT_TRUE(board->CreateTextures(engine.Get()));
    EXPECT_TRUE(board->CreateVertexBuffer(engine.Get()));
    board->SetBuilt(true);
    return board;
  }

  std::vector<sealengine::SMeshVertex> Vertices() const {
    std::vector<sealengine::SMeshVertex> v(engine->lastVertices.size() / sizeof(sealengine::SMeshVertex));
    if (!v.empty())
      std::memcpy(v.data(), engine->lastVertices.data(), v.size() * sizeof(sealengine::SMeshVertex));
    return v;
  }

  sealengine::CInstance instance{nullptr, false, nullptr, nullptr};
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
  sealengine::CRenderContext context;
  std::unique_ptr<sealengine::CGameTextureCache> textures;
  math3d::SMatrix identity;
  const math3d::S3D up{0, 1, 0};
  const math3d::S3D right{1, 0, 0};
};

TEST_F(BillboardTest, FramesLoadThroughTheCacheAndTheirTexturesComeFromTheEngine) {
  CBillboard board;
  sealengine::CGameTextureCache& cache = SparkFrames(3);
  ASSERT_TRUE(board.LoadFrames("fx\\spark", 3, cache));
  ASSERT_EQ(board.GetFrames().size(), 3u);
  EXPECT_EQ(board.GetFrames()[2]->GetName(), "fx\\spark\\spark[2].png");
  EXPECT_EQ(board.GetFrameCount(), 3);
  EXPECT_EQ(board.GetName(), "fx\\spark");
  EXPECT_EQ(board.GetFrames()[1].get(), cache.Get("fx\\spark\\spark[1].png", "").get());
  // A fourth frame that is not there fails the load; the three stay.
  EXPECT_FALSE(board.LoadFrames("fx\\spark", 4, cache));
  EXPECT_EQ(board.GetFrames().size(), 3u);
  EXPECT_TRUE(board.LoadFrames("fx\\spark", 0, cache));
  EXPECT_TRUE(board.GetFrames().empty());

  ASSERT_TRUE(board.LoadFrames("fx\\spark", 3, cache));
  {
    // The engine makes no texture: the picture's size is reported.
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(board.CreateTextures(engine.Get()));
    ASSERT_EQ(notices.Errors().size(), 1u);
    EXPECT_EQ(notices.Errors()[0],
              "テクスチャの生成に失敗しました\nピクセルサイズ = (4 x 2)\nビデオカードメモリが足りないか、"
              "ビデオカードがこのサイズのテクスチャに\n対応していない可能性があります");
  }
  engine->cachesTextures = true;
  engine->calls.clear();
  ASSERT_TRUE(board.CreateTextures(engine.Get()));
  EXPECT_EQ(board.GetTextureCount(), 3u);
  EXPECT_EQ(engine->calls, (BillboardCalls{"GetCachedTexture 1", "GetCachedTexture 1", "GetCachedTexture 1"}));

  // The vertex buffer: four dynamic vertices, made once.
  engine->calls.clear();
  ASSERT_TRUE(board.CreateVertexBuffer(engine.Get()));
  ASSERT_TRUE(board.CreateVertexBuffer(engine.Get()));
  EXPECT_EQ(engine->calls,
            (BillboardCalls{"CreateVertexBuffer", "VertexBuffer.CreateDynamic 4 1,2,3,4,5,6,7,8,9,10"}));
  engine->failing = {"CreateVertexBuffer"};
  CBillboard other;
  EXPECT_FALSE(other.CreateVertexBuffer(engine.Get()));

  board.Reset();
  EXPECT_TRUE(board.GetFrames().empty());
  EXPECT_EQ(board.GetTextureCount(), 0u);
  EXPECT_EQ(board.GetCurrentFrame(), -1);
  EXPECT_TRUE(board.GetName().empty());
  EXPECT_FALSE(board.IsBuilt());
}

// A game's 3D archive holds each frame as an image entry under its file
// name + ".qnt" (QNT, or any image the decoder knows); data files are the
// ones packed as name + ".zlb".  Outside debug mode the instance counts the
// frames there and the billboard loads them.
TEST_F(BillboardTest, FramesLoadFromTheArchiveAsAGameStoresThem) {
  PutImage("fx\\glow\\glow.png", imagewriters::WriteQNT(scene3dtest::Flat(8, 4, 200, 10, 20, 255), true, true),
           scene3dtest::EWhere::kArchive);
  PutImage("fx\\glow\\glow[1].png",
           imagewriters::WritePNG(scene3dtest::Flat(4, 4, 30, 40, 250, 128), 6, 8), scene3dtest::EWhere::kArchive);
  // A frame image packed like a data file is not an image entry.
  const imagewriters::Bytes png = imagewriters::WritePNG(scene3dtest::Flat(4, 4, 1, 2, 3, 255), 6, 8);
  AddPacked("fx\\packed\\packed.png", std::string(png.begin(), png.end()));
  sealengine::CResourceManager& manager = MakeImageManager(false);
  sealengine::CGameTextureCache cache(manager);

  instance.SetKind(sealengine::CInstance::kBillboard);
  ASSERT_TRUE(instance.Load("fx\\glow", cache, manager));
  ASSERT_EQ(instance.GetBillboardFrameCount(), 2);

  CBillboard board;
  ASSERT_TRUE(board.LoadFrames("fx\\glow", instance.GetBillboardFrameCount(), cache));
  ASSERT_EQ(board.GetFrames().size(), 2u);
  const common::CInterfacePtr<ISurface> first = board.GetFrames()[0]->GetDrawSurface();
  const common::CInterfacePtr<ISurface> second = board.GetFrames()[1]->GetDrawSurface();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetWidth(), 8);
  EXPECT_EQ(scene3dtest::PixelOf(first.Get(), 7, 3), (std::vector<uint8_t>{200, 10, 20, 255}));
  EXPECT_EQ(scene3dtest::PixelOf(second.Get(), 0, 0), (std::vector<uint8_t>{30, 40, 250, 128}));
  engine->cachesTextures = true;
  EXPECT_TRUE(board.CreateTextures(engine.Get()));
  EXPECT_EQ(board.GetTextureCount(), 2u);

  // The packed copy passes the existence test but does not decode.
  ASSERT_TRUE(instance.Load("fx\\packed", cache, manager));
  EXPECT_EQ(instance.GetBillboardFrameCount(), 1);
  EXPECT_FALSE(board.LoadFrames("fx\\packed", 1, cache));
}

TEST_F(BillboardTest, UpdateWritesAQuadFacingTheCameraAroundTheInstance) {
  auto board = Built(1);
  instance.SetPosition(1, 2, 3);
  instance.billboardCorners = {{-1, 1, 0.25f}, {1, 1, 0.5f}, {-1, -1, 0.75f}, {1, -1, 1.0f}};
  instance.alpha = 0.5f;
  instance.materialFactor = 0.25f;
  // The camera looks along +z, turned so that its right is -z and up is +y.
  const math3d::S3D turnedRight{0, 0, -1};
  math3d::SMatrix viewProjection = identity;
  viewProjection.m[2][3] = 0.5f;  // w = z / 2 + 1: the depth is divided
  viewProjection.m[3][3] = 1.0f;
  engine->calls.clear();
  ASSERT_TRUE(board->Update(instance, up, turnedRight, viewProjection));
  EXPECT_FLOAT_EQ(board->GetSortDepth(), 3.0f / 2.5f);
  EXPECT_FLOAT_EQ(board->GetAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(board->GetMaterialFactor(), 0.25f);
  const std::vector<sealengine::SMeshVertex> v = Vertices();
  ASSERT_EQ(v.size(), 4u);
  const float want[4][3] = {{1, 3, 4}, {1, 3, 2}, {1, 1, 4}, {1, 1, 2}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 4; ++k) {
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_FLOAT_EQ(v[k].position[axis], want[k][axis]) << "corner " << k;
    // up x right = (0, 1, 0) x (0, 0, -1) = (-1, 0, 0): toward the camera.
    EXPECT_FLOAT_EQ(v[k].normal[0], -1.0f);
    EXPECT_FLOAT_EQ(v[k].uv0[0], uv[k][0]);
    EXPECT_FLOAT_EQ(v[k].uv0[1], uv[k][1]);
    EXPECT_FLOAT_EQ(v[k].uv1[0], 0.25f * static_cast<float>(k + 1));
    EXPECT_EQ(v[k].uv1[1], 0.0f);
    EXPECT_EQ(v[k].color0, 0xFFFFFFFFu);
    EXPECT_EQ(v[k].color1, 0xFFFFFFFFu);
    EXPECT_EQ(v[k].tangent[0], 0.0f);
  }

  // A corner (1, 0, z) lies one unit to the camera's right of the centre.
  instance.billboardCorners[1] = {1, 0, 0};
  ASSERT_TRUE(board->Update(instance, up, right, identity));
  EXPECT_FLOAT_EQ(Vertices()[1].position[0], 2.0f);
  EXPECT_FLOAT_EQ(Vertices()[1].position[1], 2.0f);

  // Fewer than four corners or texture coordinates: false, nothing written.
  const struct {
    size_t corners, texCoords;
  } short_cases[] = {{3, 4}, {4, 3}, {0, 0}};
  for (const auto& c : short_cases) {
    instance.billboardCorners.assign(c.corners, math3d::S3D{});
    instance.billboardTexCoords.assign(c.texCoords, {0.0f, 0.0f});
    engine->calls.clear();
    EXPECT_FALSE(board->Update(instance, up, right, identity)) << c.corners << " " << c.texCoords;
    EXPECT_TRUE(engine->calls.empty());
  }
  instance.billboardCorners.assign(5, math3d::S3D{});
  instance.billboardTexCoords.assign(5, {0.0f, 0.0f});
  EXPECT_TRUE(board->Update(instance, up, right, identity));
  engine->failing = {"VertexBuffer.Lock"};
  EXPECT_FALSE(board->Update(instance, up, right, identity));

  // Not built: the values are taken but nothing is written.
  engine->failing.clear();
  board->SetBuilt(false);
  engine->calls.clear();
  instance.alpha = 0.75f;
  EXPECT_TRUE(board->Update(instance, up, right, identity));
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_FLOAT_EQ(board->GetAlpha(), 0.75f);
}

TEST_F(BillboardTest, TheTruncatedMotionFramePicksTheFrameAndOnlyPassFourDraws) {
  auto board = Built(3);
  const ITexture* drawn = nullptr;
  engine->onSetupDraw = [&](IRenderParam*, IDrawParam* draw, IShaderParam*) { drawn = draw->GetTexture(); };
  const struct {
    float frame;
    int texture;  // -1: nothing draws
  } cases[] = {{2.9f, 2}, {-0.5f, 0}, {1.0f, 1}, {3.0f, -1}, {-1.5f, -1}, {std::nanf(""), -1}};
  for (const auto& c : cases) {
    instance.MotionState().frame = c.frame;
    ASSERT_TRUE(board->Update(instance, up, right, identity));
    for (int pass = 0; pass <= 6; ++pass) {
      drawn = nullptr;
      engine->calls.clear();
      EXPECT_TRUE(board->Draw(pass, &context, engine.Get())) << c.frame << " pass " << pass;
      const bool draws = pass == sealengine::kPassAlphaBlend && c.texture >= 0;
      EXPECT_EQ(!engine->calls.empty(), draws) << c.frame << " pass " << pass;
      if (draws) {
        EXPECT_EQ(drawn, board->GetFrameTexture(static_cast<size_t>(c.texture))) << c.frame;
        EXPECT_NE(board->GetSortKey(1), 0u) << c.frame;
      }
    }
  }
  EXPECT_EQ(board->GetSortKey(0), 0u);
  EXPECT_TRUE(board->IsTranslucent());
  EXPECT_FALSE(board->HasShadowBounds());
}

TEST_F(BillboardTest, ADrawBlendsByTheFramesAlphaAndTheBlendValue) {
  const struct {
    bool alpha;
    int32_t blend;
    BillboardCalls want;
  } cases[] = {
      {true, 0, {"SetZTest 1", "SetZWrite 1", "SetBlendMode 1", "SetAlphaTest 1 1", "SetupDraw", "SetAlphaTest 0 0"}},
      {true, 1, {"SetZTest 1", "SetZWrite 1", "SetBlendMode 3", "SetAlphaTest 1 1", "SetupDraw", "SetAlphaTest 0 0"}},
      {false, 0, {"SetZTest 1", "SetZWrite 1", "SetBlendMode 0", "SetupDraw"}},
      {false, 1, {"SetZTest 1", "SetZWrite 1", "SetBlendMode 2", "SetupDraw"}},
  };
  for (const auto& c : cases) {
    auto board = Built(1, c.alpha);
    instance.alpha = 0.5f;
    instance.materialFactor = 0.25f;
    instance.MotionState().frame = 0.0f;
    ASSERT_TRUE(board->Update(instance, up, right, identity));
    board->SetBlend(c.blend);
    struct {
      int sampler = -1, lighting = -1;
      float factor = 0, grey = 0, worldX = -1;
    } seen;
    engine->onSetupDraw = [&](IRenderParam*, IDrawParam* draw, IShaderParam*) {
      seen.sampler = draw->GetTextureSampler();
      seen.lighting = draw->IsLighting();
      seen.factor = draw->GetColorFactor();
      seen.grey = draw->GetGrayscale();
      seen.worldX = draw->GetWorldMatrix()->m[0][0];
    };
    engine->calls.clear();
    ASSERT_TRUE(board->Draw(sealengine::kPassAlphaBlend, &context, engine.Get()));
    BillboardCalls states;
    for (const std::string& call : engine->calls)
      if (call.rfind("Set", 0) == 0)
        states.push_back(call);
    EXPECT_EQ(states, c.want) << c.alpha << " " << c.blend;
    EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "VertexBuffer.DrawStrip"), 1);
    EXPECT_EQ(seen.sampler, 1);
    EXPECT_EQ(seen.lighting, 0);
    EXPECT_FLOAT_EQ(seen.factor, 0.5f);
    EXPECT_FLOAT_EQ(seen.grey, 0.25f);
    EXPECT_FLOAT_EQ(seen.worldX, 1.0f);

    // Another blend value, a failing bind or a failing draw fails.
    board->SetBlend(2);
    EXPECT_FALSE(board->Draw(sealengine::kPassAlphaBlend, &context, engine.Get()));
    board->SetBlend(c.blend);
    for (const char* failing : {"VertexBuffer.Bind", "SetupDraw", "VertexBuffer.DrawStrip"}) {
      engine->failing = {failing};
      EXPECT_FALSE(board->Draw(sealengine::kPassAlphaBlend, &context, engine.Get())) << failing;
    }
    engine->failing.clear();
    // An update sets the blend back to normal.
    ASSERT_TRUE(board->Update(instance, up, right, identity));
    EXPECT_EQ(board->GetBlend(), 0);
    // A re-created device leaves the buffer empty until the next update.
    ++engine->deviceGeneration;
    engine->calls.clear();
    EXPECT_TRUE(board->Draw(sealengine::kPassAlphaBlend, &context, engine.Get()));
    EXPECT_TRUE(engine->calls.empty());
  }
}

}  // namespace
