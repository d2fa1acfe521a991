// Billboard particles: texture frames found by name, the frame by age, the
// packed vertex colour, the vertex layout, the draw order and runs of the
// batch with its render states, and on llvmpipe an additive batch that
// lightens exactly the quads' pixels of a dark target.
#include "scene3d/particles/particlebillboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/scene3d/particles/particletest.h"
#include "tests/support/gamefolder.h"
#include "tests/support/imagewriters.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/scenedrawtest.h"

namespace {

using sealengine::CParticleBillboard;
using sealengine::CParticleBillboardBatch;

// Every file the tests write lives under this folder, and the resource manager is rooted at the
// same folder, so relative paths match on both sides.
constexpr const char* kBillboardDataFolder = "DebugData/01_First/3D";

// A 4 x 4 picture of one colour, as PNG (with alpha) or 24-bit BMP.
std::string SolidPicture(uint8_t r, uint8_t g, uint8_t b, bool png) {
  // Every pixel is opaque; the 24-bit BMP drops the alpha channel, which is what makes a BMP
  // texture count as having no alpha.
  imagewriters::SPicture picture;
  picture.width = picture.height = 4;
  for (int i = 0; i < 16; ++i)
    picture.rgba.insert(picture.rgba.end(), {r, g, b, 255});
  const imagewriters::Bytes bytes = png ? imagewriters::WritePNG(picture, 6, 8) : imagewriters::WriteBMP(picture, 24);
  // The encoded bytes are copied into a std::string because that is what the folder writer
  // accepts.
  return std::string(bytes.begin(), bytes.end());
}

// An effect of one emitter with the given name, texture and blend type.
std::unique_ptr<sealengine::CParticleEffect> BillboardEffect(const std::string& name, const std::string& texture,
                                                             int32_t blend = 0) {
  // Definition text declaring a single emitter named e0; its texture and blend type are filled in
  // after loading.
  std::string text = "エミッタリスト * \"0\"\n** エミッタ名 = \"e0\"\n";
  // The effect's name acts as the folder that texture names are resolved in, as the frame-lookup
  // cases show.
  auto effect = std::make_unique<sealengine::CParticleEffect>(name);
  const auto tree = particletest::Definition(text);
  EXPECT_TRUE(effect->Load(tree.Get()));
  effect->GetEmitter(0)->texture = texture;
  effect->GetEmitter(0)->blendType = blend;
  return effect;
}

// Loose 3D data in a game folder, read in debug mode.
class BillboardData {
public:
  void Write(const std::string& path, const std::string& bytes) {
    // The path is relative to the 3D data folder, with forward slashes.
    m_game.WriteFile(std::string(kBillboardDataFolder) + "/" + path, bytes);
  }
  // The cache over the files written so far.
  sealengine::CGameTextureCache& Cache() {
    // The old cache is released before the manager is replaced because the cache holds a reference
    // to the manager; a new manager each call makes files written since the last call visible.
    m_textures.reset();
    m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, m_factory.Get(), m_graph.Get(),
                                                               m_decoder.Get(), true);
    // The final true argument passed to the manager above selects debug mode, so loose files are
    // read from the folder.
    EXPECT_TRUE(m_manager->Init(m_game.EngineAt(kBillboardDataFolder)));
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    return *m_textures;
  }
  void Release() {
    // Same order as in Cache: textures first, then the manager they refer to.
    m_textures.reset();
    m_manager.reset();
  }

private:
  testsupport::CGameFolder m_game;
  common::CInterfacePtr<ISurfaceFactory> m_factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> m_graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<IDecodeCG> m_decoder{
      common::AdoptInterface(static_cast<IDecodeCG*>(new decodecg::CDecodeCG(m_factory)))};
  std::unique_ptr<sealengine::CResourceManager> m_manager;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
};

// The quad spans ±1 before this matrix: half scales it to ±half, and the last row moves it to (x,
// y, z); PlaceQuad(10, 20, 2) covers x 8..12 and y 18..22.
math3d::SMatrix PlaceQuad(float x, float y, float half, float z = 0.5f) {
  math3d::SMatrix m;
  math3d::SetScalingByValue(m, half, half, 1.0f);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A multiply colour of white leaves the texture colour as it is.
const float kBillboardWhite[4] = {1, 1, 1, 1};
// An add colour of zero adds nothing.
const float kBillboardNoAdd[4] = {0, 0, 0, 0};

class ParticleBillboards : public ::testing::Test {
protected:
  // Main-thread registration is done before each test, so every test runs its set-up from the
  // registered main thread.
  void SetUp() override { sealengine::SetMainThread(); }
  // The data is released at tear-down so the resource manager goes away while the test fixture
  // still exists.
  void TearDown() override { m_data.Release(); }
  BillboardData m_data;
};

TEST_F(ParticleBillboards, TextureFramesAreFoundByNameAndPlayByAge) {
  const std::string png = SolidPicture(200, 100, 50, true);
  const struct {
    const char* what;
    std::vector<std::string> files;
    const char* effect;
    std::vector<std::string> frames;  // texture names, in order
    bool reported;
  } cases[] = {
      {"base and two frames", {"Fire/spark.png", "Fire/spark_01.png", "Fire/spark_02.png"}, "Fire",
       {"Fire\\spark.png", "Fire\\spark_01.png", "Fire\\spark_02.png"}, false},
      {"no second backslash", {"Fire/spark.png", "Fire/spark_01.png", "Fire/spark_02.png"}, "Fire\\",
       {"Fire\\spark.png", "Fire\\spark_01.png", "Fire\\spark_02.png"}, false},
      {"numbered frames without a base", {"Fire/spark_01.png", "Fire/spark_02.png"}, "Fire",
       {"Fire\\spark_01.png", "Fire\\spark_02.png"}, true},
      {"bmp before png, the walk stops at a gap", {"Fire/spark.png", "Fire/spark.bmp", "Fire/spark_02.png"}, "Fire",
       {"Fire\\spark.bmp"}, false},
      {"tga before png", {"Fire/spark.png", "Fire/spark.tga"}, "Fire", {"Fire\\spark.tga"}, false},
      {"nothing at all", {}, "Fire", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BillboardData data;
    for (const std::string& file : c.files) {
      // TGA files get a white 32-bit picture; 64 bytes are 16 RGBA pixels.
      if (file.find(".tga") != std::string::npos) {
        imagewriters::SPicture picture;
        picture.width = picture.height = 4;
        picture.rgba.assign(64, 255);
        const imagewriters::Bytes tga = imagewriters::WriteTGA(picture, 32, false);
        data.Write(file, std::string(tga.begin(), tga.end()));
      } else {
        data.Write(file, file.find(".bmp") != std::string::npos ? SolidPicture(1, 2, 3, false) : png);
      }
    }
    auto effect = BillboardEffect(c.effect, "spark");
    CParticleBillboard billboard;
    // Notices are captured only while the textures load, so errors from earlier cases do not
    // count.
    testsupport::CNoticeCapture capture;
    // Loading succeeds even when nothing is found; a missing base is reported as an error instead
    // of failing the load.
    ASSERT_TRUE(billboard.LoadTextures(*effect, 0, data.Cache()));
    std::vector<std::string> names;
    for (const auto& texture : billboard.GetTextures())
      names.push_back(texture->GetName());
    EXPECT_EQ(names, c.frames);
    const std::vector<std::string> errors = capture.Errors();
    ASSERT_EQ(errors.size(), c.reported ? 1u : 0u);
    if (c.reported)
      EXPECT_NE(errors[0].find(std::string("【 ") + c.effect + "/spark 】"), std::string::npos) << errors[0];
    // Releases the manager before this case's data folder goes out of scope.
    data.Release();
  }
}

TEST_F(ParticleBillboards, TheFrameIsTheTruncatedAgeModuloTheFrameCount) {
  const std::string png = SolidPicture(200, 100, 50, true);
  for (const char* file : {"Fire/spark.png", "Fire/spark_01.png", "Fire/spark_02.png"})
    m_data.Write(file, png);
  auto effect = BillboardEffect("Fire", "spark");
  CParticleBillboard billboard;
  ASSERT_TRUE(billboard.LoadTextures(*effect, 0, m_data.Cache()));
  const struct {
    float age;
    int32_t frame;
  } ages[] = {{7.0f, 1}, {7.9f, 1}, {0.0f, 0}, {-3.5f, 0}, {2.99f, 2}, {3.0f, 0}, {3e9f, 0}};
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  for (const auto& a : ages) {
    CParticleBillboardBatch batch;
    // A new batch per age shows that each Prepare adds exactly one billboard.
    billboard.Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, a.age);
    EXPECT_EQ(billboard.GetFrameIndex(), a.frame) << a.age;
    EXPECT_EQ(batch.GetBillboards().size(), 1u);
  }
  // No textures: no frame, nothing added; an emitter outside the effect
  // fails.
  auto bare = BillboardEffect("Fire", "");
  CParticleBillboard none;
  ASSERT_TRUE(none.LoadTextures(*bare, 0, m_data.Cache()));
  CParticleBillboardBatch batch;
  none.Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 5.0f);
  // With no textures the frame index is −1 and Prepare adds nothing to the batch.
  EXPECT_EQ(none.GetFrameIndex(), -1);
  EXPECT_TRUE(batch.GetBillboards().empty());
  // Emitter index 1 lies outside this one-emitter effect, so loading fails.
  EXPECT_FALSE(none.LoadTextures(*bare, 1, m_data.Cache()));
}

TEST_F(ParticleBillboards, ColoursPackByTheTexturesAlphaAndTheVerticesFormTwoTriangles) {
  m_data.Write("fx/plain.bmp", SolidPicture(10, 20, 30, false));
  m_data.Write("fx/alpha.png", SolidPicture(10, 20, 30, true));
  sealengine::CGameTextureCache& cache = m_data.Cache();
  auto plainEffect = BillboardEffect("fx", "plain");
  auto alphaEffect = BillboardEffect("fx", "alpha");
  CParticleBillboard plain, alpha;
  ASSERT_TRUE(plain.LoadTextures(*plainEffect, 0, cache));
  ASSERT_TRUE(alpha.LoadTextures(*alphaEffect, 0, cache));
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  CParticleBillboardBatch batch;
  // Both billboards are prepared once, so each has a frame chosen before PackColor is called.
  plain.Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);
  alpha.Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);

  const float orange[4] = {1.0f, 0.5f, 0.0f, 0.3f};
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const struct {
    const CParticleBillboard* billboard;
    const float* multiply;
    float alpha;
    uint32_t packed;
  } cases[] = {
      {&plain, orange, 0.5f, 0x7F7E3F00u},  // premultiplied
      {&alpha, orange, 0.5f, 0x7FFF7F00u},  // the texture's alpha carries it
      {&plain, kBillboardWhite, 0.5f, 0x7F7F7F7Fu},  // white: the alpha in every byte
      {&plain, red, 1.0f, 0xFFFF0000u},     // full alpha
      {&plain, red, 2.0f, 0xFFFF0000u},     // clamped
      {&plain, red, -1.0f, 0x00000000u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.billboard->PackColor(c.multiply, c.alpha), c.packed) << std::hex << c.packed;

  // The quad through a matrix (row vectors): scaled by 2 and moved.
  plain.Prepare(PlaceQuad(10, 20, 2, 30), {0, 0, -1}, red, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);
  // Six vertices form two triangles: top-left, top-right, bottom-left, then top-right,
  // bottom-right, bottom-left, with UV (0, 0) at the top-left corner at y 22.
  const sealengine::SMeshVertex* v = plain.GetVertices();
  const float expected[6][4] = {{8, 22, 0, 0}, {12, 22, 1, 0}, {8, 18, 0, 1},
                                {12, 22, 1, 0}, {12, 18, 1, 1}, {8, 18, 0, 1}};
  for (int i = 0; i < CParticleBillboard::kVertexCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].position[0], expected[i][0]);
    EXPECT_EQ(v[i].position[1], expected[i][1]);
    // Every vertex takes its z from the translation row of the matrix.
    EXPECT_EQ(v[i].position[2], 30.0f);
    EXPECT_EQ(v[i].uv0[0], expected[i][2]);
    EXPECT_EQ(v[i].uv0[1], expected[i][3]);
    // The normal passed to Prepare is copied into every vertex.
    EXPECT_EQ(v[i].normal[2], -1.0f);
    // The multiply colour red at alpha 1 packs to 0xFFFF0000, as in the cases above.
    EXPECT_EQ(v[i].color0, 0xFFFF0000u);
    EXPECT_EQ(v[i].color1, 0xFFFFFFFFu);
    EXPECT_EQ(v[i].tangent[0], 0.0f);
    EXPECT_EQ(v[i].uv1[0], 0.0f);
    EXPECT_EQ(v[i].uv2[1], 0.0f);
    // Blend indices all set to 0xFF and zero blend weights.
    const uint8_t bones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(v[i].blendIndices, bones, 4), 0);
    EXPECT_EQ(v[i].blendWeights[3], 0.0f);
  }
}

// Billboards of the textures "fx\a.png" and "fx\b.png", on the recording
// engine.
class ParticleBillboardBatches : public ParticleBillboards {
protected:
  void SetUp() override {
    ParticleBillboards::SetUp();
    m_data.Write("fx/a.png", SolidPicture(255, 0, 0, true));
    m_data.Write("fx/b.png", SolidPicture(0, 255, 0, true));
    // The shader binder is given to the render context here and removed again in TearDown, before
    // the base class releases the data.
    m_context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(m_engine.Get()));
    m_context.shaderSettings = {2, 0};
    m_context.filterLevel = 0;
    // Texture creation succeeds while this is true; the buffer test clears it to make
    // CreateTextures fail.
    m_engine->cachesTextures = true;
    // Records the texture and option flag of every draw set-up, so the tests can count runs and
    // see which texture each run used.
    m_engine->onSetupDraw = [this](IRenderParam*, IDrawParam* draw, IShaderParam*) {
      m_drawn.push_back(draw->GetTexture());
      m_options.push_back(draw->IsOption());
    };
  }
  void TearDown() override {
    m_context.SetShaderBinder(nullptr);
    ParticleBillboards::TearDown();
  }
  std::unique_ptr<CParticleBillboard> Make(const char* texture, int32_t blend = 1) {
    auto effect = BillboardEffect("fx", texture, blend);
    auto billboard = std::make_unique<CParticleBillboard>();
    // The first call builds the cache and later calls reuse it, so all billboards of a test share
    // one cache; a test that writes new files must set m_cache again.
    EXPECT_TRUE(billboard->LoadTextures(*effect, 0, m_cache != nullptr ? *m_cache : *(m_cache = &m_data.Cache())));
    EXPECT_TRUE(billboard->CreateTextures(m_engine.Get()));
    return billboard;
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    // Keeps the recorded engine calls that start with the prefix; rfind at position 0 tests for a
    // leading match.
    std::vector<std::string> out;
    for (const std::string& call : m_engine->calls)
      if (call.rfind(prefix, 0) == 0)
        out.push_back(call);
    return out;
  }
  bool Build(CParticleBillboardBatch& batch) {
    // Sorting must come before the vertex buffer is prepared and filled, because vertices are
    // uploaded in sorted order; && skips the upload if preparing the buffer fails.
    batch.Sort();
    return batch.PrepareVertexBuffer(m_engine.Get()) && batch.UploadVertices();
  }

  common::CInterfacePtr<testsupport::CRecordingGraphEngine> m_engine{
      common::AdoptInterface(new testsupport::CRecordingGraphEngine({}))};
  sealengine::CRenderContext m_context;
  sealengine::CGameTextureCache* m_cache = nullptr;
  std::vector<ITexture*> m_drawn;
  std::vector<bool> m_options;
};

TEST_F(ParticleBillboardBatches, EqualDepthsSortByTextureKeyAndAlikeNeighboursDrawInOneCall) {
  // Added larger key, smaller key, larger key: drawn smaller, then the two
  // larger ones in one call of four triangles.
  auto probeA = Make("a"), probeB = Make("b");
  // The key order of the two textures is not known in advance, so it is measured on probe
  // billboards and the test is arranged to fit.
  const bool aSmaller = probeA->GetTextures()[0]->GetNameChecksum() < probeB->GetTextures()[0]->GetNameChecksum();
  const char* larger = aSmaller ? "b" : "a";
  const char* smaller = aSmaller ? "a" : "b";
  auto first = Make(larger), second = Make(smaller), third = Make(larger);
  const std::vector<CParticleBillboard*> added = {first.get(), second.get(), third.get()};
  CParticleBillboardBatch batch;
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  for (CParticleBillboard* billboard : added)
    billboard->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 4.0f, batch, 0.0f);
  ASSERT_TRUE(Build(batch));
  ASSERT_EQ(batch.GetBillboards().size(), 3u);
  EXPECT_EQ(batch.GetBillboards()[0], added[1]);
  // Equal keys keep the order they were added in: the first larger one stays before the third.
  EXPECT_EQ(batch.GetBillboards()[1], added[0]);
  EXPECT_EQ(batch.GetBillboards()[2], added[2]);
  EXPECT_LT(added[1]->GetTextureKey(), added[0]->GetTextureKey());
  EXPECT_TRUE(added[0]->CanBatchWith(*added[2]));
  EXPECT_FALSE(added[0]->CanBatchWith(*added[1]));
  // Three billboards of six vertices give 18 vertices uploaded.
  EXPECT_EQ(m_engine->lastVertices.size(), 18 * sizeof(sealengine::SMeshVertex));

  m_engine->calls.clear();
  ASSERT_TRUE(batch.Draw(&m_context, m_engine.Get()));
  // Two runs: the smaller-key billboard alone, then the two larger-key ones merged into one draw
  // of four triangles.
  EXPECT_EQ(Calls("VertexBuffer.DrawTriangles").size(), 2u);
  ASSERT_EQ(m_drawn.size(), 2u);
  EXPECT_NE(m_drawn[0], m_drawn[1]);
  const std::vector<std::string> states = Calls("Set");
  // Depth test on, depth writes off and culling off come once for the whole batch; blend mode 3,
  // from blend type 1, is set before each run; the sequence ends with SetCullMode 2.
  const std::vector<std::string> expected = {"SetZTest 1", "SetZWrite 0", "SetCullMode 0", "SetBlendMode 3",
                                             "SetupDraw",  "SetBlendMode 3", "SetupDraw", "SetCullMode 2"};
  EXPECT_EQ(states, expected);
}

TEST_F(ParticleBillboardBatches, DepthThenBlendThenAddColourOrderTheBillboards) {
  auto near = Make("a"), far = Make("a"), screen = Make("a", 3), added = Make("a");
  CParticleBillboardBatch batch;
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  const float green[4] = {0, 0.5f, 0, 0};
  // The near billboard has depth 1.0; the others share 9.0.
  near->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 1.0f, batch, 0.0f);
  added->Prepare(identity, {0, 0, 1}, kBillboardWhite, green, 1.0f, false, 9.0f, batch, 0.0f);
  screen->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 9.0f, batch, 0.0f);
  far->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 9.0f, batch, 0.0f);
  ASSERT_TRUE(Build(batch));
  const std::vector<CParticleBillboard*> order = {far.get(), added.get(), screen.get(), near.get()};
  // Larger depth is drawn first; among equal depths blend type 1 comes before blend type 3, and a
  // billboard with no add colour comes before one with an add colour, even though the one with the
  // add colour was added earlier.
  EXPECT_EQ(batch.GetBillboards(), order);
  ASSERT_TRUE(batch.Draw(&m_context, m_engine.Get()));
  // Four runs: the add colour and the blend type split alike textures.
  EXPECT_EQ(Calls("VertexBuffer.DrawTriangles").size(), 4u);
}

TEST_F(ParticleBillboardBatches, BlendTypesChooseEngineStatesAndAnUnknownTypeFailsItsRun) {
  const struct {
    int32_t blend;
    const char* texture;
    const char* state;  // null: the draw fails
    bool option;
  } cases[] = {
      {0, "a", "SetBlendMode 1", false},  {1, "a", "SetBlendMode 3", false}, {2, "a", "SetBlendMode 5", false},
      {3, "a", "SetBlendMode 4", false},  {4, "a", "SetBlendMode 4", true},  {7, "a", nullptr, false},
      {-1, "a", nullptr, false},
  };
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    auto billboard = Make(c.texture, c.blend);
    CParticleBillboardBatch batch;
    billboard->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);
    ASSERT_TRUE(Build(batch));
    m_engine->calls.clear();
    // Options are cleared per case so exactly one recorded draw belongs to this case.
    m_options.clear();
    EXPECT_EQ(batch.Draw(&m_context, m_engine.Get()), c.state != nullptr);
    const std::vector<std::string> blends = Calls("SetBlendMode");
    if (c.state == nullptr) {
      // A blend type outside the table sets no blend mode and draws nothing, and Draw returns
      // false.
      EXPECT_TRUE(blends.empty());
      EXPECT_TRUE(Calls("VertexBuffer.DrawTriangles").empty());
    } else {
      EXPECT_EQ(blends, std::vector<std::string>{c.state});
      ASSERT_EQ(m_options.size(), 1u);
      EXPECT_EQ(m_options[0], c.option);
    }
  }
  // Blend type 0 on a texture without alpha turns blending off.
  m_data.Write("fx/opaque.bmp", SolidPicture(1, 2, 3, false));
  // The cache is rebuilt so the newly written BMP is visible, and stored so Make uses it.
  m_cache = &m_data.Cache();
  auto opaque = Make("opaque", 0);
  CParticleBillboardBatch batch;
  opaque->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);
  ASSERT_TRUE(Build(batch));
  m_engine->calls.clear();
  EXPECT_TRUE(batch.Draw(&m_context, m_engine.Get()));
  // With no texture alpha, blend type 0 selects mode 0 instead of mode 1.
  EXPECT_EQ(Calls("SetBlendMode"), std::vector<std::string>{"SetBlendMode 0"});
}

TEST_F(ParticleBillboardBatches, TheBufferOnlyGrowsAndAnEmptyBatchDrawsNothing) {
  auto one = Make("a"), two = Make("a"), three = Make("a");
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  CParticleBillboardBatch batch;
  // Drawing before any buffer exists succeeds and does nothing.
  EXPECT_TRUE(batch.Draw(&m_context, m_engine.Get()));  // no buffer yet
  for (auto* b : {one.get(), two.get(), three.get()})
    b->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);
  // Three billboards make the buffer 18 vertices long.
  ASSERT_TRUE(Build(batch));
  batch.Clear();
  one->Prepare(identity, {0, 0, 1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 0.0f, batch, 0.0f);
  // A smaller batch reuses the buffer: it is created once, keeps its 18 vertices, and is locked
  // once per upload.
  ASSERT_TRUE(Build(batch));
  EXPECT_EQ(Calls("VertexBuffer.CreateDynamic").size(), 1u);
  EXPECT_EQ(batch.GetBuffer()->GetVertexCount(), 18);
  EXPECT_EQ(Calls("VertexBuffer.Lock").size(), 2u);
  batch.Clear();
  m_engine->calls.clear();
  // After Clear, Draw makes no engine calls at all.
  EXPECT_TRUE(batch.Draw(&m_context, m_engine.Get()));
  EXPECT_TRUE(m_engine->calls.empty());
  // A texture the engine cannot make is reported with its size.
  auto failing = std::make_unique<CParticleBillboard>();
  auto effect = BillboardEffect("fx", "a");
  ASSERT_TRUE(failing->LoadTextures(*effect, 0, *m_cache));
  // With caching off the recording engine fails to make the texture, and the error names its 4 × 4
  // size.
  m_engine->cachesTextures = false;
  testsupport::CNoticeCapture capture;
  EXPECT_FALSE(failing->CreateTextures(m_engine.Get()));
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("(4 x 4)"), std::string::npos);
}

// ---- on llvmpipe -----------------------------------------------------------------------

constexpr int kParticleSide = 64;

class ParticleBillboardPixels : public testsupport::CSceneDrawTest {
protected:
  void TearDown() override {
    m_data.Release();
    CSceneDrawTest::TearDown();
  }

  BillboardData m_data;
};

// Blend type 1 on both textures; quads 0 and 2 share texture a, so they may merge into one run
// once sorted.
TEST_F(ParticleBillboardPixels, AnAdditiveBatchLightensExactlyTheQuadsPixels) {
  m_data.Write("fx/a.png", SolidPicture(200, 40, 40, true));
  m_data.Write("fx/b.png", SolidPicture(40, 40, 200, true));
  sealengine::CGameTextureCache& cache = m_data.Cache();
  auto effectA = BillboardEffect("fx", "a", 1);
  auto effectB = BillboardEffect("fx", "b", 1);
  CParticleBillboard quads[3];
  ASSERT_TRUE(quads[0].LoadTextures(*effectA, 0, cache));
  ASSERT_TRUE(quads[1].LoadTextures(*effectB, 0, cache));
  ASSERT_TRUE(quads[2].LoadTextures(*effectA, 0, cache));
  for (auto& quad : quads)
    ASSERT_TRUE(quad.CreateTextures(&Engine()));
  // Clip-space squares of 16 x 16 pixels: (8..24, 8..24), (40..56, 8..24),
  // (24..40, 40..56).
  const struct {
    float x, y;
    int left, top;
  } places[3] = {{-0.5f, 0.5f, 8, 8}, {0.5f, 0.5f, 40, 8}, {0.0f, -0.5f, 24, 40}};
  CParticleBillboardBatch batch;
  // All quads share depth 1.0 and the identity multiply colour, so only the texture keys order
  // them.
  for (int i = 0; i < 3; ++i)
    quads[i].Prepare(PlaceQuad(places[i].x, places[i].y, 0.25f), {0, 0, -1}, kBillboardWhite, kBillboardNoAdd, 1.0f, false, 1.0f,
                     batch, 0.0f);
  batch.Sort();
  ASSERT_TRUE(batch.PrepareVertexBuffer(&Engine()));
  ASSERT_TRUE(batch.UploadVertices());

  // Matches the clear colour 0xFF202020 in each channel.
  const uint8_t dark = 0x20;
  auto surface = DrawToTarget(kParticleSide, 0xFF202020, [&] { EXPECT_TRUE(batch.Draw(&m_context, &Engine())); });
  Screenshot(surface.Get(), "particle_billboards_additive");

  // A margin of −1 shrinks each square to its inner 14 × 14 pixels and +1 grows it to 18 × 18; the
  // one-pixel band between is left unchecked because edge pixels may or may not be rasterised.
  const auto inside = [&](int x, int y, int margin) {
    for (const auto& p : places)
      if (x >= p.left - margin && x < p.left + 16 + margin && y >= p.top - margin && y < p.top + 16 + margin)
        return true;
    return false;
  };
  int lit = 0;
  for (int y = 0; y < kParticleSide; ++y)
    for (int x = 0; x < kParticleSide; ++x) {
      const std::vector<uint8_t> p = surface->Pixel(x, y);
      if (inside(x, y, -1)) {
        // Lighter than the background in the texture's strong channel,
        // never darker in any.
        EXPECT_TRUE(p[0] >= dark && p[1] >= dark && p[2] >= dark) << x << "," << y;
        // The texture's strong channel, red or blue, must rise more than 100 above the background.
        EXPECT_GT(std::max(p[0], p[2]), dark + 100) << x << "," << y;
        ++lit;
      } else if (!inside(x, y, 1)) {
        EXPECT_TRUE(p[0] == dark && p[1] == dark && p[2] == dark) << x << "," << y;
      }
    }
  // Three quads of 14 × 14 inner pixels give 588 lit pixels.
  EXPECT_EQ(lit, 3 * 14 * 14);
  // The red texture lights the left and lower quads, the blue one the right.
  EXPECT_GT(surface->Pixel(16, 16)[0], surface->Pixel(16, 16)[2]);
  EXPECT_GT(surface->Pixel(48, 16)[2], surface->Pixel(48, 16)[0]);
  EXPECT_GT(surface->Pixel(32, 48)[0], surface->Pixel(32, 48)[2]);
}

}  // namespace
