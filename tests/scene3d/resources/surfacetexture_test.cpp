// Surface textures: one shared texture per surface object, created later in
// the frame loop (all at once or one per call), and drawn on the GL engine.
#include "scene3d/resources/surfacetexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/engine/buffers.h"
#include "graphics/engine/shaderobjects.h"
#include "interfaces/irendertexture.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/resources/gametexture.h"
#include "tests/graphics/enginefixture.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/testsurface.h"

namespace {

using sealengine::CSurfaceTextureCache;

// A 32-bit surface from the shared surface factory, adopted so the pointer holds its reference.
common::CInterfacePtr<ISurface> NewSurface(int32_t width, int32_t height) {
  return common::AdoptInterface(surfacefactory::GetSurfaceFactory()->CreateSurface(width, height, 32));
}

// ---------------------------------------------------------------------------
// Without a device

TEST(SurfaceTextureCache, OneEntryPerSurfaceObjectUntilUnshared) {
  surfacefactory::CSurfaceFactory factory;
  const auto a = common::AdoptInterface(factory.CreateSurface(2, 2, 32));
  const auto b = common::AdoptInterface(factory.CreateSurface(2, 2, 32));  // equal pixels, another object
  CSurfaceTextureCache cache;
  // The first request makes the entry; its texture is not created until CreatePending.
  auto first = cache.Get(a.Get());
  ASSERT_TRUE(first);
  // The same surface object gets the same shared texture.
  EXPECT_EQ(cache.Get(a.Get()).get(), first.get());
  auto other = cache.Get(b.Get());
  EXPECT_NE(other.get(), first.get());
  // A null surface gives no texture.
  EXPECT_FALSE(cache.Get(nullptr));
  EXPECT_FALSE(first->IsReady());
  EXPECT_FALSE(cache.IsAllReady());

  // An entry stays while its texture is held outside.
  other.reset();
  // b's texture was released, so RemoveUnshared drops its entry; a's is still held through first.
  cache.RemoveUnshared();
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  first.reset();
  cache.RemoveUnshared();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
  // With no entries, nothing is pending.
  EXPECT_TRUE(cache.IsAllReady());

  // The entry holds its surface: the cache keeps it alive.
  ISurface* loose = factory.CreateSurface(1, 1, 32);
  auto held = cache.Get(loose);
  // After the caller's release one reference remains, the entry's.
  EXPECT_EQ(loose->Release(), 1);
  // Clear drops every entry even while a texture is still held outside.
  cache.Clear();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
}

TEST(SurfaceTextureCache, AnEngineWithoutTexturesLeavesEntriesPending) {
  surfacefactory::CSurfaceFactory factory;
  const auto surface = common::AdoptInterface(factory.CreateSurface(2, 2, 32));
  graphengined3d11::SGraphEngineCreate create;
  // A recording engine that gives no textures, so creation fails.
  const auto engine = common::AdoptInterface(new testsupport::CRecordingGraphEngine(create));
  CSurfaceTextureCache cache;
  const auto texture = cache.Get(surface.Get());
  // Fails in both modes and leaves the entry pending.
  EXPECT_FALSE(cache.CreatePending(engine.Get(), false));
  EXPECT_FALSE(cache.CreatePending(engine.Get(), true));
  EXPECT_FALSE(texture->IsReady());
  EXPECT_FALSE(cache.IsAllReady());
  // An empty cache has nothing to create.
  CSurfaceTextureCache empty;
  // An empty cache reports success.
  EXPECT_TRUE(empty.CreatePending(engine.Get(), false));
}

// ---------------------------------------------------------------------------
// On the GL engine

// A quad over the whole target sampling Texture0's level 0 (point sampling,
// clamped).  Vertex codes 0 and 6.
constexpr char kQuadVertexShader[] =
    "layout(location = 0) in vec4 position;\n"
    "layout(location = 6) in vec2 uv;\n"
    "out vec2 vUv;\n"
    "void main() { vUv = uv; gl_Position = TazreClip(position); }\n";
// Reads level 0 of Texture0 at the quad's coordinates and writes the sample unchanged.
constexpr char kQuadPixelShader[] =
    "uniform sampler2D Texture0;\n"
    "in vec2 vUv;\n"
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = textureLod(Texture0, vUv, 0.0); }\n";
// The vertex codes the shaders read: 0 for position and 6 for uv.
constexpr int32_t kQuadCodes[] = {0, 6};
// Four strip vertices, each x, y, z, w and then u, v; uv runs from (0, 0) at the top left to (1,
// 1) at the bottom right.
constexpr float kQuad[4][6] = {
    {-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};

// Copies width * 4 bytes from each row, dropping any pitch padding, to match the bytes read back
// from a target.
std::vector<uint8_t> Packed(ISurface* surface) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < surface->GetHeight(); ++y) {
    const uint8_t* row = surface->GetPixelAddress(0, y);
    bytes.insert(bytes.end(), row, row + surface->GetWidth() * 4);
  }
  return bytes;
}

class SurfaceTexturesOnGL : public graphtest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Returns early when the engine fixture skipped or failed, so no shader or buffer is made.
    if (IsSkipped() || HasFatalFailure())
      return;
    m_vs = Engine().NewVertexShader();
    m_ps = Engine().NewPixelShader();
    // The length leaves out the terminating null; on failure the device's shader log is printed.
    ASSERT_TRUE(m_vs->Create(kQuadVertexShader, sizeof(kQuadVertexShader) - 1, {0, 6})) << Device()->LastShaderLog();
    ASSERT_TRUE(m_ps->Create(kQuadPixelShader, sizeof(kQuadPixelShader) - 1)) << Device()->LastShaderLog();
    m_quad = common::AdoptInterface(Engine().CreateVertexBuffer());
    // Four vertices of two elements each, under codes 0 and 6.
    ASSERT_TRUE(m_quad->CreateStatic(4, kQuadCodes, 2, kQuad));
  }
  void TearDown() override {
    // Released before the base fixture's teardown runs.
    m_quad.Release();
    m_ps.Release();
    m_vs.Release();
    EngineTest::TearDown();
  }

  // Draws the texture over a new target of width x height and reads it back.
  std::vector<uint8_t> DrawAndRead(ITexture* texture, int width, int height) {
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    EXPECT_TRUE(target->Create(width, height, 0, 1, 0, false));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().SetCullMode(0));
    EXPECT_TRUE(m_vs->Bind());
    EXPECT_TRUE(m_ps->Bind());
    EXPECT_TRUE(texture->Bind(0, 0, 0, true));
    EXPECT_TRUE(m_quad->Bind());
    EXPECT_TRUE(m_quad->DrawStrip());
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(Engine().EndFrame());
    // A test surface of the target's size receives the pixels.
    common::CInterfacePtr<testsupport::CTestSurface> out(new testsupport::CTestSurface(width, height),
                                                         common::AdoptRef);
    EXPECT_TRUE(target->ReadBack(out.Get()));
    return out->Bytes();
  }

  common::CInterfacePtr<graphengined3d11::CVertexShader> m_vs;
  common::CInterfacePtr<graphengined3d11::CPixelShader> m_ps;
  common::CInterfacePtr<IVertexBuffer> m_quad;
};

TEST_F(SurfaceTexturesOnGL, PendingTexturesBecomeReadyAllAtOnceOrOnePerCall) {
  std::vector<common::CInterfacePtr<ISurface>> surfaces;
  for (int i = 0; i < 3; ++i)
    surfaces.push_back(NewSurface(4, 4));
  for (const bool oneOnly : {true, false}) {
    SCOPED_TRACE(oneOnly ? "one per call" : "all");
    CSurfaceTextureCache cache;
    std::vector<sealengine::SurfaceTexturePtr> textures;
    for (const auto& surface : surfaces)
      textures.push_back(cache.Get(surface.Get()));
    const auto countReady = [&] {
      int ready = 0;
      for (const auto& texture : textures)
        ready += texture->IsReady() ? 1 : 0;
      return ready;
    };
    // One call per texture when creating one at a time, otherwise one call for all.
    const int calls = oneOnly ? 3 : 1;
    for (int call = 1; call <= calls; ++call) {
      EXPECT_FALSE(cache.IsAllReady());
      ASSERT_TRUE(cache.CreatePending(m_engine.Get(), oneOnly));
      // One more texture is ready after each call, or all three after the single call.
      EXPECT_EQ(countReady(), oneOnly ? call : 3);
    }
    EXPECT_TRUE(cache.IsAllReady());
    // Nothing is made again once everything is ready.
    std::vector<ITexture*> made;
    // Records each texture's object, to check that a further call does not replace it.
    for (const auto& texture : textures)
      made.push_back(texture->GetTexture().Get());
    ASSERT_TRUE(cache.CreatePending(m_engine.Get(), oneOnly));
    for (size_t i = 0; i < textures.size(); ++i)
      EXPECT_EQ(textures[i]->GetTexture().Get(), made[i]);
  }
  // None of the creations or draws left a GL error.
  ExpectNoGLErrors();
}

// Adds a texture folder to the GL fixture, so game textures can be loaded and drawn.
class GameTexturesOnGL : public SurfaceTexturesOnGL {
protected:
  void SetUp() override {
    SurfaceTexturesOnGL::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The folder fixture is set up by hand after the engine and torn down before it.
    m_folder = std::make_unique<CFolder>();
    m_folder->SetUp();
  }
  void TearDown() override {
    if (m_folder)
      m_folder->TearDown();
    m_folder.reset();
    SurfaceTexturesOnGL::TearDown();
  }

  class CFolder : public scene3dtest::CTextureFolder {
  public:
    using CTextureFolder::MakeImageManager;
    using CTextureFolder::PutImage;
    using CTextureFolder::SetUp;
    using CTextureFolder::TearDown;
    // TestBody is pure virtual in a gtest test, so it must be defined before the folder fixture
    // can be built outside a test.
    void TestBody() override {}
  };
  std::unique_ptr<CFolder> m_folder;
};

TEST_F(GameTexturesOnGL, AQuadShowsTheTextureAndThenItsReducedCopy) {
  // An 8 by 4 pattern, written as a 32-bit TGA into the archive.
  const imagewriters::SPicture picture = imagewriters::Pattern(8, 4, 3);
  m_folder->PutImage("wall.tga", imagewriters::WriteTGA(picture, 32, false), scene3dtest::EWhere::kArchive);
  sealengine::CGameTextureCache textures(m_folder->MakeImageManager(false));
  CSurfaceTextureCache cache;

  const auto wall = textures.Get("wall.tga", "");
  ASSERT_TRUE(wall);
  // The game texture's draw surface is the key for the surface texture.
  auto full = cache.Get(wall->GetDrawSurface().Get());
  ASSERT_TRUE(cache.CreatePending(m_engine.Get(), true));
  ASSERT_TRUE(full->IsReady());
  // The drawn quad matches the picture's pixels.
  EXPECT_EQ(DrawAndRead(full->GetTexture().Get(), 8, 4), picture.rgba);

  // Level 1 gives a new draw surface at half size, 4 by 2.
  ASSERT_TRUE(textures.SetReductionLevel(1));
  const auto reduced = wall->GetDrawSurface();
  ASSERT_EQ(reduced->GetWidth(), 4);
  auto half = cache.Get(reduced.Get());
  // A new surface object, so a new entry, pending until the next CreatePending.
  EXPECT_NE(half.get(), full.get());
  EXPECT_FALSE(cache.IsAllReady());
  ASSERT_TRUE(cache.CreatePending(m_engine.Get(), false));
  // The reduced copy is compared with its own surface's pixels.
  EXPECT_EQ(DrawAndRead(half->GetTexture().Get(), 4, 2), Packed(reduced.Get()));

  full.reset();
  // Only half's entry survives the removal.
  cache.RemoveUnshared();
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  ExpectNoGLErrors();
}

}  // namespace
