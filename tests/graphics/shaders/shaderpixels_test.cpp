// What the shader system's programs draw, read back: the filters against
// their kernels computed here, and 3D models through the engine's
// SetupDraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/shaders/shaderconstants.h"
#include "graphics/shaders/shadersystem.h"
#include "tests/graphics/shaders/shaderdraw.h"

namespace graphtest {
namespace {

using graphengined3d11::CShaderSystem;
using testsupport::CFakeDrawParam;
using testsupport::CFakeRenderParam;
using testsupport::CFakeShaderParam;

// A row of texels read linearly at position p (in texels), clamped to the
// edges, as the device's linear sampler reads it.
float Linear(const std::vector<float>& row, float p) {
  // Texel i has its centre at i + 0.5, so left is the texel whose centre is at or before p and f
  // is how far p lies past that centre. For example, p = 32.5 gives left 32 and f 0, which is
  // row[32] alone. p = 33 gives f 0.5, the mean of texels 32 and 33.
  const float left = std::floor(p - 0.5f);
  const float f = p - 0.5f - left;
  // Out-of-range indices read the nearest edge texel, as clamp addressing does; the row must not
  // be empty.
  auto at = [&](int i) { return row[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(row.size()) - 1))]; };
  return at(static_cast<int>(left)) * (1 - f) + at(static_cast<int>(left) + 1) * f;
}

// Adds a CShaderSystem to the draw fixture, built on the fixture's engine, so each test can call
// the Setup methods directly.
class ShaderPixelTest : public ShaderDrawTest {
protected:
  void SetUp() override {
    ShaderDrawTest::SetUp();
    // A skipped or failed base setup leaves no device, so no system is built on it.
    if (IsSkipped() || HasFatalFailure())
      return;
    m_system = std::make_unique<CShaderSystem>(Engine(), 0, false);
    // Init must succeed before any Setup call the tests make.
    ASSERT_TRUE(m_system->Init());
  }
  void TearDown() override {
    // The system goes before the base TearDown runs, so it never outlives the engine it was built
    // on.
    m_system.reset();
    ShaderDrawTest::TearDown();
  }
  std::unique_ptr<CShaderSystem> m_system;
};

// Draws a one-texel white line through each ShadeOff variant and checks row 5 from x 16 to 47
// against a convolution done here with the same constant table.
TEST_F(ShaderPixelTest, ShadeOffSpreadsAOnePixelLineByItsKernel) {
  // A white line one texel wide at x = 32 on black.
  std::vector<float> row(kWidth, 0.0f);
  // CPU copy of one row of the texture below; every row is the same, since the texture depends on
  // x only.
  row[32] = 1.0f;
  auto line = TextureOf(kWidth, kHeight, [](int x, int) { return x == 32 ? SRGBA{255, 255, 255, 255} : SRGBA{0, 0, 0, 255}; });
  // g selects binomial weights and w the weights from the constants; g is only paired with 5 taps,
  // so the five binomial entries always suffice.
  const struct {
    bool g, w;
    int taps;
  } variants[] = {{false, false, 3}, {false, false, 5},  {true, false, 5},  {false, false, 9}, {false, true, 3},
                  {false, true, 5},  {false, true, 11}, {false, true, 15}};
  for (const auto& v : variants) {
    SCOPED_TRACE(testing::Message() << v.taps << (v.g ? "g" : "") << (v.w ? "w" : ""));
    auto surface = DrawFilterTo([&] {
      return line->Bind(0, 1, 0, true) && m_system->SetupShadeOff(v.g, v.w, v.taps, true, kWidth, kHeight);
    });
    float constants[graphengined3d11::kFilterPixelFloats];
    // Each tap takes four floats: [i*4] is its horizontal offset in texture units and, for w
    // variants, [i*4+2] is its weight.
    ASSERT_TRUE(graphengined3d11::ShadeOffConstants(v.w, v.taps, true, kWidth, kHeight, constants));
    const float binomial[5] = {1, 4, 6, 4, 1};
    for (int x = 16; x < 48; ++x) {
      float sum = 0, total = 0;
      for (int i = 0; i < v.taps; ++i) {
        // Box filters weigh every tap 1. With 3 taps, total is 3 and each sample counts one third.
        const float weight = v.w ? constants[i * 4 + 2] : v.g ? binomial[i] : 1.0f;
        // The pixel centre x + 0.5 plus the offset scaled to texels. An offset of 1/kWidth moves
        // the sample by exactly one texel.
        sum += weight * Linear(row, static_cast<float>(x) + 0.5f + constants[i * 4] * kWidth);
        total += weight;
      }
      // Normalised by the weight total, then scaled to a byte and rounded; the device may round
      // the other way, hence the tolerance of 1.
      const int want = static_cast<int>(std::lround(sum / total * 255));
      ASSERT_NEAR(surface->Pixel(x, 5)[0], want, 1) << "x " << x;
    }
    if (v.w && v.taps == 5)
      Screenshot(surface.Get(), "shadeoff5w");
  }
}

// Compares every pixel of an upscaled 16 x 8 texture with a Catmull-Rom filter computed here; the
// largest difference must stay within 1.
TEST_F(ShaderPixelTest, BicubicFollowsTheCatmullRomKernel) {
  constexpr int kSource = 16, kSourceHeight = 8;
  // A fixed, irregular 0..255 pattern, so neighbouring texels differ and a wrong tap or weight
  // shows. For example, value(1, 0) is 37. Only the red channel is checked.
  auto value = [](int x, int y) { return (x * 37 + y * 91 + (x * y) % 7 * 13) % 256; };
  auto source = TextureOf(kSource, kSourceHeight, [&](int x, int y) {
    const int v = value(x, y);
    return SRGBA{v, 255 - v, (v * 3) % 256, 255};
  });
  auto surface = DrawFilterTo([&] {
    return source->Bind(0, 0, 0, true) && m_system->SetupBicubic(kWidth, kHeight, kSource, kSourceHeight);
  });
  Screenshot(surface.Get(), "bicubic");
  // Catmull-Rom weights for taps cx-1 to cx+2 at fraction f; they always sum to 1. At f = 0 they
  // are {0, 1, 0, 0}. At f = 0.5 they are {-0.0625, 0.5625, 0.5625, -0.0625}.
  auto weights = [](float f) {
    return std::array<float, 4>{f * (-0.5f + f * (1 - 0.5f * f)), 1 + f * f * (-2.5f + 1.5f * f),
                                f * (0.5f + f * (2 - 1.5f * f)), f * f * (-0.5f + 0.5f * f)};
  };
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Maps the target pixel centre into source texels; the - 0.5 puts whole numbers on texel
      // centres, as in Linear.
      const float px = (x + 0.5f) / kWidth * kSource - 0.5f, py = (y + 0.5f) / kHeight * kSourceHeight - 0.5f;
      const int cx = static_cast<int>(std::floor(px)), cy = static_cast<int>(std::floor(py));
      const auto wx = weights(px - cx), wy = weights(py - cy);
      float sum = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
          sum += wx[i] * wy[j] *
                 value(std::clamp(cx - 1 + i, 0, kSource - 1), std::clamp(cy - 1 + j, 0, kSourceHeight - 1));
      // The negative lobes can push the sum past 0 or 255, so the expected value is clamped to the
      // byte range the target stores.
      const int want = std::clamp(static_cast<int>(std::lround(sum)), 0, 255);
      // Records the worst error over the whole target, so one expectation reports it.
      worst = std::max(worst, std::abs(surface->Pixel(x, y)[0] - want));
    }
  EXPECT_LE(worst, 1);
}

// Binds a sharp white picture, a blurred blue one and a depth texture with three bands. The focus
// value 128/255 matches the middle band exactly.
TEST_F(ShaderPixelTest, DepthOfFieldBlursNearAndFarAndKeepsTheFocus) {
  auto sharp = TextureOf(kWidth, kHeight, [](int, int) { return SRGBA{255, 255, 255, 255}; });
  auto blurred = TextureOf(kWidth, kHeight, [](int, int) { return SRGBA{0, 0, 255, 255}; });
  auto depth = TextureOf(kWidth, kHeight, [](int x, int) {
    // The bands are x < 20, x from 20 to 43, and x >= 44; the probes at 5, 32 and 60 fall one in
    // each.
    const int d = x < 20 ? 51 : x < 44 ? 128 : 204;  // 0.2 near, 128/255 in focus, 0.8 far
    return SRGBA{d, 0, 0, 255};
  });
  auto surface = DrawFilterTo([&] {
    return sharp->Bind(0, 0, 0, true) && blurred->Bind(1, 0, 0, true) && depth->Bind(2, 0, 0, true) &&
           m_system->SetupDepthOfField(0, 128 / 255.0f, 1, 1, kWidth, kHeight);
  });
  ExpectPixel(surface.Get(), 5, 10, {0, 0, 255, 255});
  ExpectPixel(surface.Get(), 32, 10, {255, 255, 255, 255});
  ExpectPixel(surface.Get(), 60, 10, {0, 0, 255, 255});
}

// Runs SSAO on a flat depth and on a depth that steps at x = 32, and reads the occlusion from
// alpha.
TEST_F(ShaderPixelTest, SsaoDarkensOnlyBehindADepthStep) {
  auto run = [&](bool stepped) {
    auto depth = TextureOf(kWidth, kHeight, [&](int x, int) {
      // Flat gives 128 everywhere. Stepped gives 77 left of x = 32 and 179 from 32 on.
      const int d = !stepped ? 128 : x < 32 ? 77 : 179;
      return SRGBA{d, 0, 0, 255};
    });
    return DrawFilterTo([&] {
      return depth->Bind(0, 0, 0, true) &&
             m_system->SetupSsao(kWidth, kHeight, 90, 0.05f, 1.0f, 1.0f, 3, 0.05f, 0.2f, 0.1f, 10, kWidth, kHeight);
    });
  };
  // White, the occlusion in alpha.
  auto flat = run(false);
  // Flat depth occludes nothing, so every pixel is white with alpha 0.
  EXPECT_TRUE(flat->IsUniform(255, 255, 255, 0));
  auto stepped = run(true);
  Screenshot(stepped.Get(), "ssao_step");
  // Just past the step, the nearer left side occludes the farther right side.
  EXPECT_GT(stepped->Pixel(33, 16)[3], 55);  // far side, next to the step
  ExpectPixel(stepped.Get(), 20, 16, {255, 255, 255, 0});  // the near side sees nothing nearer
  // Alpha stays 0 far enough from the step, so the sampling reach is bounded.
  ExpectPixel(stepped.Get(), 62, 16, {255, 255, 255, 0});  // out of reach of the step
}

// ---------------------------------------------------------------------------
// 3D models through the engine

class ModelPixelTest : public ShaderDrawTest {
protected:
  // Sets the switches of a draw up through the engine.
  bool Set3D(CFakeDrawParam& draw, CFakeShaderParam& switches) {
    // Passes the fixture's m_render, so a test can add a light to it between draws.
    return Engine().SetupDraw(&m_render, &draw, &switches);
  }
  CFakeRenderParam m_render;
};

// Checks that an unlit draw gives texture times colour plus the add colour, and that the colour
// factor scales alpha.
TEST_F(ModelPixelTest, UnlitDrawIsTextureTimesColourPlusAdd) {
  // A 2 x 2 checker: texel (0, 0) is red 200 and texel (1, 0) is green 150. Probe (8, 8) reads the
  // first and (40, 8) the second.
  auto texture = TextureOf(2, 2, [](int x, int y) { return (x + y) % 2 == 0 ? SRGBA{200, 0, 0, 255} : SRGBA{0, 150, 0, 255}; });
  CFakeDrawParam draw;
  draw.color[0] = 0.5f;
  draw.colorFactor = 1.0f;
  draw.addColor[0] = 0.1f;
  draw.addColor[2] = 0.2f;
  CFakeShaderParam switches;
  switches.texture = switches.lighting = true;  // lighting asked for, but the view has no light record
  auto surface = DrawModelTo(Quad(), [&] { return texture->Bind(0, 0, 0, true) && Set3D(draw, switches); });
  // Red 200/255 * 0.5 + 0.1 is 100 + 25.5 out of 255. Blue is 0 + 0.2, which is 51.
  ExpectPixel(surface.Get(), 8, 8, {static_cast<int>(std::lround((200 / 255.0 * 0.5 + 0.1) * 255)), 0, 51, 255});
  // The green texel gives red 0 + 0.1, rounded to 26; green 150 passes through; blue is 51 again.
  ExpectPixel(surface.Get(), 40, 8, {26, 150, 51, 255});
  // The colour factor scales alpha.
  draw.colorFactor = 0.5f;
  surface = DrawModelTo(Quad(), [&] { return texture->Bind(0, 0, 0, true) && Set3D(draw, switches); });
  // 255 * 0.5 is 127.5, so 127 or 128 both pass.
  EXPECT_NEAR(surface->Pixel(8, 8)[3], 128, 1);
}

TEST_F(ModelPixelTest, LitFacesTowardTheLightAreBrighterAndDepthHidesTheBack) {
  auto white = TextureOf(1, 1, [](int, int) { return SRGBA{160, 160, 160, 255}; });
  CFakeDrawParam draw;
  CFakeShaderParam switches;
  switches.texture = switches.lighting = true;
  auto unlit = DrawModelTo(Quad(), [&] { return white->Bind(0, 0, 0, true) && Set3D(draw, switches); });
  // With lighting on but no light in m_render, the texture value 160 comes through unchanged.
  ExpectPixel(unlit.Get(), 10, 10, {160, 160, 160, 255});
  m_render.light = testsupport::DefaultLightParams();  // the light travels along (-1, -1, 1)
  auto facing = DrawModelTo(Quad(), [&] { return white->Bind(0, 0, 0, true) && Set3D(draw, switches); });
  // Quad's normals facing the light raise the shade above the texture's 160.
  EXPECT_GT(facing->Pixel(10, 10)[0], 170);
  std::vector<SModelVertex> away = Quad();
  // Normal z of 1 turns each face away from the light, which darkens it below 150.
  for (auto& v : away)
    v.normal[2] = 1;
  auto back = DrawModelTo(away, [&] { return white->Bind(0, 0, 0, true) && Set3D(draw, switches); });
  EXPECT_LT(back->Pixel(10, 10)[0], 150);

  // A cube turned to show three faces, the hidden ones behind them.
  math3d::SMatrix turnY, turnX, world;
  math3d::SetRotationYDegrees(turnY, 35);
  math3d::SetRotationXDegrees(turnX, -30);
  math3d::MultiplyMatrix(world, testsupport::Scaling(0.3f), turnY);
  math3d::MultiplyMatrix(world, world, turnX);
  math3d::MultiplyMatrix(world, world, testsupport::Translation(0, 0, 0.5f));
  world.m[0][0] *= 0.5f, world.m[1][0] *= 0.5f, world.m[2][0] *= 0.5f;  // the 2:1 view
  draw.world = world;
  bool ok = false;
  // Clears to 0xFF202040 with the depth test on; ok reports whether the setup callback succeeded.
  auto cube = DrawModelTo(Cube(), [&] { return white->Bind(0, 0, 0, true) && Set3D(draw, switches); }, &ok, 1,
                          0xFF202040, true);
  ASSERT_TRUE(ok);
  Screenshot(cube.Get(), "lit_cube");
  std::vector<int> shades;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (cube->Pixel(x, y)[2] != 0x40 || cube->Pixel(x, y)[0] != 0x20)
        shades.push_back(cube->Pixel(x, y)[0]);
  // Three faces, three shades (each within a step of rounding).
  std::sort(shades.begin(), shades.end());
  // Each kept value swallows those up to 2 above it, so 90, 91, 92, 120 leaves 90 and 120. Three
  // survivors mean three face shades.
  shades.erase(std::unique(shades.begin(), shades.end(), [](int a, int b) { return b - a <= 2; }), shades.end());
  EXPECT_EQ(shades.size(), 3u) << testing::PrintToString(shades);
  // At least one face is lit above the texture's own 160.
  EXPECT_GT(shades.back(), 160);
}

TEST_F(ModelPixelTest, DepthTestKeepsTheNearerDraw) {
  // A red quad over the left half at depth 0.25, then a blue one over the
  // whole target at depth 0.75 (colours from the vertices).
  std::vector<SModelVertex> vertices = Quad(-1, 1, 0, -1, 0.25f);
  for (auto& v : vertices)
    v.color0 = 0xFFFF0000;
  // Taken by value, so the colour change affects only the appended copy.
  for (SModelVertex v : Quad(-1, 1, 1, -1, 0.75f)) {
    v.color0 = 0xFF0000FF;
    vertices.push_back(v);
  }
  CFakeDrawParam draw;
  CFakeShaderParam switches;
  for (bool depthTest : {true, false}) {
    bool ok = false;
    // Red is drawn first at depth 0.25 and blue second at 0.75. With the test on, red stays in the
    // left half; with it off, blue, drawn last, covers everything.
    auto surface = DrawModelTo(vertices, [&] { return Set3D(draw, switches); }, &ok, 1, 0xFF000000, depthTest);
    ASSERT_TRUE(ok);
    ExpectPixel(surface.Get(), 10, 10, depthTest ? SRGBA{255, 0, 0, 255} : SRGBA{0, 0, 255, 255});
    // The right half has only the blue quad in either case.
    ExpectPixel(surface.Get(), 50, 10, {0, 0, 255, 255});
  }
}

TEST_F(ModelPixelTest, TwoBonesMoveTheirCornersAndFourInstancesDrawFourTimes) {
  SBoneFixture bones;
  CFakeDrawParam draw = bones.Draw(true);
  CFakeShaderParam switches;
  switches.vertexOp = true;
  // Left corners on bone 0, right corners on bone 1 (moved by half a clip unit).
  bool ok = false;
  // The right edge moves from clip 0 to 0.5, between probe 44 (clip 0.375) and probe 52 (clip
  // 0.625).
  auto skinned = DrawModelTo(Quad(-1, 1, 0, -1, 0.5f, 1), [&] { return Set3D(draw, switches); }, &ok);
  ASSERT_TRUE(ok);
  Screenshot(skinned.Get(), "two_bones");
  ExpectPixel(skinned.Get(), 4, 16, {255, 255, 255, 255});
  ExpectPixel(skinned.Get(), 44, 16, {255, 255, 255, 255});  // clip x 0.375: reached through bone 1
  ExpectPixel(skinned.Get(), 52, 16, {0, 0, 0, 255});        // clip x 0.625: beyond it

  CFakeDrawParam instanced;
  CFakeShaderParam instancing;
  instancing.instancing = true;
  // Four translations to (±0.5, ±0.5); with instancing on, each instance draws the same small quad
  // at one of them.
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      instanced.instances.push_back(testsupport::Translation(x, y, 0));
  // A quad of ±0.125 in clip, drawn as 4 instances; each lands on one of the four probed pixels,
  // and the centre (32, 16) stays clear.
  auto four = DrawModelTo(Quad(-0.125f, 0.125f, 0.125f, -0.125f), [&] { return Set3D(instanced, instancing); }, &ok,
                          4);
  ASSERT_TRUE(ok);
  Screenshot(four.Get(), "four_instances");
  for (const auto& [x, y] : {std::pair{16, 8}, {48, 8}, {16, 24}, {48, 24}})
    ExpectPixel(four.Get(), x, y, {255, 255, 255, 255});
  ExpectPixel(four.Get(), 32, 16, {0, 0, 0, 255});
}

}  // namespace
}  // namespace graphtest
