/*
 * Checks the screen quad two ways: against a recording engine, through the exact vertex bytes and
 * engine calls that Create, Fill, Restore and Draw produce; and on a real engine fixture, by
 * rendering a red texture through the quad and counting the pixels it covers. The recording engine
 * keeps the last vertex bytes written and a list of call strings. Its deviceGeneration counter and
 * failing list let a test simulate a device re-creation or a failing call.
 */
#include "scene3d/render/screenquad.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interfaces/irendertexture.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/testsurface.h"

namespace {

using testsupport::CRecordingGraphEngine;

// Mirrors the 28 bytes per vertex the test asserts: a transformed position with rhw, a packed
// colour and one pair of texture coordinates.
struct SVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// The integer division drops any trailing bytes that do not make a whole vertex, so the copy never
// reads past lastVertices.
std::vector<SVertex> Vertices(const CRecordingGraphEngine& engine) {
  std::vector<SVertex> vertices(engine.lastVertices.size() / sizeof(SVertex));
  std::memcpy(vertices.data(), engine.lastVertices.data(), vertices.size() * sizeof(SVertex));
  return vertices;
}

TEST(ScreenQuad, VertexBytesFollowTheStripOrder) {
  const auto engine = common::AdoptInterface(new CRecordingGraphEngine({}));
  sealengine::CScreenQuad quad;
  EXPECT_FALSE(quad.Draw());
  EXPECT_TRUE(quad.Restore());  // nothing to restore
  // The quad's corners come out as x 10..40 and y 20..60, so the last two arguments act as width
  // and height added to the first two.
  ASSERT_TRUE(quad.Create(10, 20, engine.Get(), 30, 40));
  EXPECT_TRUE(quad.IsMade());
  EXPECT_EQ(engine->calls[1], "VertexBuffer.CreateDynamic 4 0,4,6");
  ASSERT_EQ(engine->lastVertices.size(), 4u * 28u);
  const std::vector<SVertex> v = Vertices(*engine.Get());
  // Strip order is top-left, top-right, bottom-left, bottom-right, at depth 0.5 with rhw 1, opaque
  // white and texture coordinates from 0 to 1.
  const SVertex expected[4] = {{10, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                               {40, 20, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                               {10, 60, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                               {40, 60, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  EXPECT_EQ(std::memcmp(v.data(), expected, sizeof expected), 0);

  // After this fill the bottom-right vertex carries u 0.5 and the given colour, which is how the
  // new values are told apart from the ones Create wrote.
  ASSERT_TRUE(quad.Fill(1, 2, 3, 4, 0x80402010, 0.5f, 0.25f));
  // This snapshot of the filled bytes is what a later restore must reproduce.
  const std::vector<uint8_t> filled = engine->lastVertices;
  EXPECT_EQ(Vertices(*engine.Get())[3].u, 0.5f);
  EXPECT_EQ(Vertices(*engine.Get())[3].color, 0x80402010u);

  // After a device re-creation the quad comes back with what it last held.
  engine->calls.clear();
  // With the device generation unchanged, Restore reports success without a single engine call.
  EXPECT_TRUE(quad.Restore());
  EXPECT_TRUE(engine->calls.empty());
  ++engine->deviceGeneration;
  // Clearing the recorded bytes proves that the next Restore writes them again, rather than
  // leaving the old ones in place.
  engine->lastVertices.clear();
  EXPECT_TRUE(quad.Restore());
  EXPECT_EQ(engine->lastVertices, filled);

  engine->calls.clear();
  EXPECT_TRUE(quad.Draw());
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"VertexBuffer.Bind", "VertexBuffer.DrawStrip"}));
  // A failing Lock makes Create fail, and the quad that was made before no longer reports itself
  // as made.
  engine->failing = {"VertexBuffer.Lock"};
  EXPECT_FALSE(quad.Create(0, 0, engine.Get(), 1, 1));
  EXPECT_FALSE(quad.IsMade());
}

class ScreenQuadPixels : public graphtest::EngineTest {};

TEST_F(ScreenQuadPixels, CoversExactlyItsPixelRectangle) {
  common::CInterfacePtr<IRenderTexture> red(Engine().CreateRenderTexture(), common::AdoptRef);
  // The 4x4 render texture is cleared to 0xFFFF0000, which reads back as the RGBA pixel 255, 0, 0,
  // 255.
  ASSERT_TRUE(red->Create(4, 4, 0, 1, 0, false));
  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(red->Begin());
  ASSERT_TRUE(Engine().Clear(0xFFFF0000));
  ASSERT_TRUE(red->End());

  sealengine::CScreenQuad quad;
  // The quad spans 20x12 pixels from (10, 4), so it should cover columns 10 to 29 and rows 4 to
  // 15, matching the test at the loop below.
  ASSERT_TRUE(quad.Create(10, 4, &Engine(), 20, 12));
  graphtest::CRecordingPlugin plugin("quad", m_log);
  // The draw hook sets up sprite drawing with a white colour, turns culling off and binds the red
  // texture on stage 0 before drawing the quad.
  plugin.onDraw = [&] {
    EXPECT_TRUE(Engine().SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF));
    EXPECT_TRUE(Engine().SetCullMode(0));
    EXPECT_TRUE(red->Bind(0, 0, 0, true));
    EXPECT_TRUE(quad.Draw());
  };
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  common::CInterfacePtr<testsupport::CTestSurface> surface(new testsupport::CTestSurface(kWidth, kHeight),
                                                          common::AdoptRef);
  ASSERT_TRUE(Engine().RenderToSurface(surface.Get()));
  int covered = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 4 && y < 16;
      const std::vector<uint8_t> pixel = surface->Pixel(x, y);
      const bool red = pixel == std::vector<uint8_t>{255, 0, 0, 255};
      EXPECT_EQ(red, inside) << x << "," << y;
      covered += red;
    }
  // 20 x 12 gives 240 red pixels and no others.
  EXPECT_EQ(covered, 20 * 12);
  ExpectNoGLErrors();
}

}  // namespace
