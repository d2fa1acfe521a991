// The off-screen passes on the GL engine, read back: a caster square drawn
// into a shadow map leaves its depth moments where it lies and the cleared
// value elsewhere, and the blur softens its edges while the debug sprite
// shows them sharp; depth of field blurs far pixels and keeps near ones; the
// occlusion composite darkens the inner corner of a stepped depth map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "interfaces/iindexbuffer.h"
#include "interfaces/irendertexture.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/dofblur.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/occlusion.h"
#include "scene3d/render/shadowmap.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/support/testsurface.h"

namespace {

using graphtest::SRGBA;
using testsupport::CTestSurface;

constexpr int kOffscreenMapSide = 128;

float HalfToFloat(uint16_t half) {
  const int exponent = (half >> 10) & 0x1F;
  const int mantissa = half & 0x3FF;
  const float sign = (half & 0x8000) != 0 ? -1.0f : 1.0f;
  if (exponent == 0)
    return sign * std::ldexp(static_cast<float>(mantissa), -24);
  if (exponent == 31)
    return mantissa == 0 ? sign * INFINITY : NAN;
  return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

// The two 16-bit float channels of a read-back two-float target.
struct SMoments {
  float depth, square;
};

SMoments MomentsAt(CTestSurface* surface, int x, int y) {
  const std::vector<uint8_t> p = surface->Pixel(x, y);
  return {HalfToFloat(static_cast<uint16_t>(p[0] | p[1] << 8)), HalfToFloat(static_cast<uint16_t>(p[2] | p[3] << 8))};
}

// The first moment as grey, for looking at.
common::CInterfacePtr<CTestSurface> DepthPicture(CTestSurface* moments) {
  auto picture = common::AdoptInterface(new CTestSurface(moments->GetWidth(), moments->GetHeight()));
  for (int y = 0; y < moments->GetHeight(); ++y)
    for (int x = 0; x < moments->GetWidth(); ++x) {
      const auto v = static_cast<uint8_t>(std::lround(std::fmin(std::fmax(MomentsAt(moments, x, y).depth, 0.0f), 1.0f) * 255));
      picture->SetPixel(x, y, v, v, v, 255);
    }
  return picture;
}

class OffscreenPixels : public graphtest::ShaderDrawTest {
protected:
  common::CInterfacePtr<CTestSurface> ReadBackTarget(IRenderTexture* target, int width, int height) {
    auto surface = common::AdoptInterface(new CTestSurface(width, height));
    EXPECT_TRUE(target != nullptr && target->ReadBack(surface.Get()));
    return surface;
  }
};

TEST_F(OffscreenPixels, ACasterSquareLeavesItsMomentsAndTheBlurSoftensItsEdges) {
  sealengine::CShadowMap map(&Engine());
  ASSERT_TRUE(map.Create(5));
  ASSERT_EQ(map.GetWidth(), kOffscreenMapSide);
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  map.SetLightMatrices(identity, identity);

  // A square over the middle half of the map at depth 0.5.
  const std::vector<graphtest::SModelVertex> square = graphtest::Quad(-0.5f, 0.5f, 0.5f, -0.5f, 0.5f);
  const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
  auto vertices = common::AdoptInterface(Engine().CreateVertexBuffer());
  auto indexBuffer = common::AdoptInterface(Engine().CreateIndexBuffer());
  ASSERT_TRUE(vertices->CreateStatic(6, graphtest::kModelCodes, 10, square.data()));
  ASSERT_TRUE(indexBuffer->CreateStatic(6, false, indices));

  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(map.BeginCasterPass());
  ASSERT_TRUE(Engine().SetCullMode(0));
  sealengine::CDrawParam draw;
  ASSERT_TRUE(map.BindCasterShader(identity, 0, false, nullptr, nullptr, draw));
  ASSERT_TRUE(indexBuffer->Bind() && vertices->Bind() && vertices->DrawIndexedInstanced(0, 0, 0, 0, 2, 1));
  ASSERT_TRUE(map.EndCasterDraw());
  ASSERT_TRUE(map.EndCasterPass());

  auto sharp = ReadBackTarget(map.GetCasterTarget(), kOffscreenMapSide, kOffscreenMapSide);
  auto blurred = ReadBackTarget(map.GetShadowTexture(), kOffscreenMapSide, kOffscreenMapSide);
  Screenshot(DepthPicture(sharp.Get()).Get(), "shadowmap_casters", 4);
  Screenshot(DepthPicture(blurred.Get()).Get(), "shadowmap_blurred", 4);
  // The square covers pixels 32 to 95 both ways.
  const struct {
    int x, y;
    float depth, square;
  } sharpCases[] = {{64, 64, 0.5f, 0.25f}, {32, 64, 0.5f, 0.25f}, {95, 95, 0.5f, 0.25f},
                    {31, 64, 1.0f, 1.0f},  {5, 5, 1.0f, 1.0f},    {120, 64, 1.0f, 1.0f}};
  for (const auto& c : sharpCases) {
    const SMoments m = MomentsAt(sharp.Get(), c.x, c.y);
    EXPECT_NEAR(m.depth, c.depth, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(m.square, c.square, 1e-3f) << c.x << "," << c.y;
  }
  // Blurred: the middle and the far corner keep their values, the edge
  // pixels on both sides lie between.
  EXPECT_NEAR(MomentsAt(blurred.Get(), 64, 64).depth, 0.5f, 1e-3f);
  EXPECT_NEAR(MomentsAt(blurred.Get(), 5, 5).depth, 1.0f, 1e-3f);
  for (const int x : {31, 32}) {
    const float edge = MomentsAt(blurred.Get(), x, 64).depth;
    EXPECT_GT(edge, 0.55f) << x;
    EXPECT_LT(edge, 0.95f) << x;
  }

  // The debug sprite shows the unblurred target: a sharp edge.
  Engine().SetViewSize(kOffscreenMapSide, kOffscreenMapSide);
  auto screen = common::AdoptInterface(Engine().CreateRenderTexture());
  ASSERT_TRUE(screen->Create(kOffscreenMapSide, kOffscreenMapSide, 0, 1, 0, false));
  ASSERT_TRUE(screen->Begin());
  ASSERT_TRUE(Engine().Clear(0xFF000000));
  ASSERT_TRUE(map.DrawDebugSprite());
  ASSERT_TRUE(screen->End());
  auto debug = ReadBackTarget(screen.Get(), kOffscreenMapSide, kOffscreenMapSide);
  Screenshot(debug.Get(), "shadowmap_debug_sprite", 4);
  ExpectPixel(debug.Get(), 31, 64, {255, 255, 0, 255}, 1);
  ExpectPixel(debug.Get(), 32, 64, {128, 64, 0, 255}, 1);
  ExpectPixel(debug.Get(), 64, 64, {128, 64, 0, 255}, 1);
}

TEST_F(OffscreenPixels, DepthOfFieldBlursFarPixelsAndKeepsNearOnes) {
  // One-pixel stripes; the left half near (0.2, in focus), the right far.
  auto color = TextureOf(kWidth, kHeight, [](int x, int) {
    return x % 2 == 0 ? SRGBA{255, 255, 255, 255} : SRGBA{0, 0, 0, 255};
  });
  auto zMap = TextureOf(kWidth, kHeight, [](int x, int) { return SRGBA{x < kWidth / 2 ? 51 : 204, 0, 0, 255}; });
  sealengine::CDofBlur dof;
  ASSERT_TRUE(dof.Create(kWidth, kHeight, &Engine()));
  auto target = common::AdoptInterface(Engine().CreateRenderTexture());
  ASSERT_TRUE(target->Create(kWidth, kHeight, 0, 1, 0, false));
  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(target->Begin());
  ASSERT_TRUE(Engine().Clear(0xFF0000FF));
  ASSERT_TRUE(dof.Apply(color.Get(), zMap.Get(), &Engine(), 0.0f, 0.2f, 1.0f, 1000.0f));
  ASSERT_TRUE(target->End());
  auto surface = ReadBackTarget(target.Get(), kWidth, kHeight);
  Screenshot(surface.Get(), "depth_of_field");
  for (int x = 4; x < 28; ++x)
    ExpectPixel(surface.Get(), x, 16, x % 2 == 0 ? SRGBA{255, 255, 255, 255} : SRGBA{0, 0, 0, 255}, 1);
  for (int x = 40; x < 60; ++x) {
    const int grey = surface->Pixel(x, 16)[0];
    EXPECT_GT(grey, 80) << x;
    EXPECT_LT(grey, 175) << x;
  }
}

TEST_F(OffscreenPixels, OcclusionDarkensTheInnerCornerOfAStep) {
  // Near everywhere but the lower right quarter, which lies farther: its
  // corner at (32, 16) is hemmed in on two sides.
  auto depth = TextureOf(kWidth, kHeight, [](int x, int y) {
    return SRGBA{x >= kWidth / 2 && y >= kHeight / 2 ? 179 : 77, 0, 0, 255};
  });
  sealengine::COcclusionBuffer occlusion;
  ASSERT_TRUE(occlusion.Create(kWidth, kHeight, &Engine()));
  sealengine::SProjection projection;
  projection.Set(kWidth, kHeight, 0.1f, 10.0f, 90.0f);
  const float settings[9] = {1, 1, 1, 0.05f, 1.0f, 1.0f, 3, 0.05f, 0.2f};
  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(occlusion.Draw(&Engine(), depth.Get(), kWidth, kHeight, projection, settings));

  // Over a mid-grey picture: the occlusion colour (black here) takes each
  // pixel by how occluded it is; the debug view shows the visibility alone in
  // white, whatever lay under it.
  const auto composite = [&](uint32_t color, bool debug) {
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    EXPECT_TRUE(target->Create(kWidth, kHeight, 0, 1, 0, false));
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().Clear(0xFF808080));
    EXPECT_TRUE(occlusion.Composite(&Engine(), 0, 0, color, debug));
    EXPECT_TRUE(target->End());
    return ReadBackTarget(target.Get(), kWidth, kHeight);
  };
  auto surface = composite(0x000000, false);
  Screenshot(surface.Get(), "occlusion_composite");
  const int corner = surface->Pixel(33, 17)[0];
  const int edge = surface->Pixel(33, 28)[0];
  EXPECT_LT(corner, 110);
  EXPECT_LT(corner, edge);
  EXPECT_NEAR(surface->Pixel(60, 28)[0], 128, 2);  // far from the step: the picture unchanged
  EXPECT_NEAR(surface->Pixel(10, 5)[0], 128, 2);   // the near side sees nothing nearer
  EXPECT_EQ(surface->Pixel(33, 17)[1], corner) << "black darkens every channel alike";

  // A white occlusion colour lightens instead.
  auto white = composite(0xFFFFFF, false);
  EXPECT_GT(white->Pixel(33, 17)[0], 150);
  EXPECT_NEAR(white->Pixel(60, 28)[0], 128, 2);

  auto debug = composite(0x000000, true);
  Screenshot(debug.Get(), "occlusion_debug");
  EXPECT_LT(debug->Pixel(33, 17)[0], 200);
  EXPECT_GE(debug->Pixel(60, 28)[0], 250);  // unoccluded shows white, not the picture
  EXPECT_GE(debug->Pixel(10, 5)[0], 250);
}

TEST_F(OffscreenPixels, AfterTheEngineRemadeItsDeviceTheQuadsComeBackAndDrawAgain) {
  sealengine::CShadowMap map(&Engine());
  ASSERT_TRUE(map.Create(5));
  ASSERT_TRUE(Engine().ResetDeviceObjects());
  ASSERT_TRUE(Engine().RestoreDeviceObjects());
  ASSERT_TRUE(map.RestoreQuads());
  // An empty caster pass, blurred, then the debug sprite: the cleared
  // moments (1, 1) over the sprite's 128 x 128.
  Engine().SetViewSize(kOffscreenMapSide, kOffscreenMapSide);
  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(map.BeginCasterPass());
  ASSERT_TRUE(map.EndCasterPass());
  auto blurred = ReadBackTarget(map.GetShadowTexture(), kOffscreenMapSide, kOffscreenMapSide);
  EXPECT_NEAR(MomentsAt(blurred.Get(), 3, 3).depth, 1.0f, 1e-3f);
  auto screen = common::AdoptInterface(Engine().CreateRenderTexture());
  ASSERT_TRUE(screen->Create(kOffscreenMapSide, kOffscreenMapSide, 0, 1, 0, false));
  ASSERT_TRUE(screen->Begin());
  ASSERT_TRUE(Engine().Clear(0xFF000000));
  ASSERT_TRUE(map.DrawDebugSprite());
  ASSERT_TRUE(screen->End());
  auto debug = ReadBackTarget(screen.Get(), kOffscreenMapSide, kOffscreenMapSide);
  ExpectPixel(debug.Get(), 127, 127, {255, 255, 0, 255}, 1);
}

}  // namespace
