// The constant tables of the 3D draw set-up and the filters, float by float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/math3d.h"
#include "graphics/shaders/shaderconstants.h"
#include "tests/support/fake3dparams.h"

namespace {

using namespace graphengined3d11;
using testsupport::CFakeDrawParam;
using testsupport::CFakeMatrixIndexList;
using testsupport::CFakeMatrixList;
using testsupport::CFakeRenderParam;

// Checks the free functions that fill shader constant arrays, float by float: the filter set-ups
// (shade-off, depth of field, SSAO, bicubic, filter vertex), the model view, pixel and draw
// records built from fake render and draw parameters, and the bone palette. Each test fills a
// plain float array and compares slices or single floats with values worked out by hand. Slice
// copies a run into a vector so that EXPECT_EQ compares a whole run and prints it on failure. The
// builders that return bool are also fed zero, negative or oversized input and must refuse it. The
// draw matrices must match MultiplyMatrix bit for bit.
std::vector<float> Slice(const float* values, int first, int count) {
  return std::vector<float>(values + first, values + first + count);
}

// Offset (in texels) and weight of each tap of a shade-off pass.
struct STap {
  // The offset is in texels, turned back from the stored fraction of the target size. The weight
  // is the record's third float.
  float offset, weight;
};

// Decodes ShadeOffConstants output as one 4-float record per tap, (x, y, weight, 0), in which only
// the pass axis may be nonzero. The stored offset is a fraction of the target size, so multiplying
// by width or height gives texels. For example, a horizontal pass with width 100 and a stored
// 0.015 gives 1.5 texels.
std::vector<STap> Taps(bool w, int taps, bool horizontal, int width = 100, int height = 50) {
  float out[kFilterPixelFloats];
  EXPECT_TRUE(ShadeOffConstants(w, taps, horizontal, width, height, out));
  std::vector<STap> result;
  for (int i = 0; i < taps; ++i) {
    // The off-axis slot must be 0: slot 1 (y) for a horizontal pass, slot 0 (x) for a vertical
    // one.
    EXPECT_EQ(out[i * 4 + (horizontal ? 1 : 0)], 0.0f);
    EXPECT_EQ(out[i * 4 + 3], 0.0f);
    result.push_back({out[i * 4 + (horizontal ? 0 : 1)] * static_cast<float>(horizontal ? width : height),
                      out[i * 4 + 2]});
  }
  // `out` is uninitialised, so these pass only if the builder writes zeros into every record after
  // the last tap.
  for (int i = taps * 4; i < kFilterPixelFloats; ++i)
    EXPECT_EQ(out[i], 0.0f) << i;
  return result;
}

void ExpectTaps(const std::vector<STap>& got, const std::vector<STap>& want) {
  // ASSERT stops the test before the loop could index past the shorter vector.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].offset, want[i].offset) << "tap " << i;
    EXPECT_FLOAT_EQ(got[i].weight, want[i].weight) << "tap " << i;
  }
}

TEST(ShaderConstants, ShadeOffTapsPlainAndOverLinearPairs) {
  // Without the w flag every integer offset gets a tap, and the weight slot stays 0.
  ExpectTaps(Taps(false, 3, true), {{-1, 0}, {0, 0}, {1, 0}});
  ExpectTaps(Taps(false, 5, false), {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}});
  ExpectTaps(Taps(true, 1, true), {{0, 1}});
  // With w, the centre tap has weight 1 and each side tap k sits at 2k - 0.5 with weight 2, giving
  // 1.5 and then 3.5.
  ExpectTaps(Taps(true, 3, true), {{-1.5f, 2}, {0, 1}, {1.5f, 2}});
  ExpectTaps(Taps(true, 5, false), {{-3.5f, 2}, {-1.5f, 2}, {0, 1}, {1.5f, 2}, {3.5f, 2}});
  // Fifteen taps give seven per side, so the outermost offset is 2 × 7 - 0.5 = 13.5.
  const std::vector<STap> fifteen = Taps(true, 15, true);
  EXPECT_FLOAT_EQ(fifteen.front().offset, -13.5f);
  EXPECT_FLOAT_EQ(fifteen.back().offset, 13.5f);
  // No division by an empty size, no tap beyond the buffer's 32.
  float out[kFilterPixelFloats];
  // The refused inputs are zero width, negative height, 33 taps and zero taps.
  for (const auto& [taps, width, height] : {std::tuple{3, 0, 8}, {3, 8, -1}, {33, 8, 8}, {0, 8, 8}})
    EXPECT_FALSE(ShadeOffConstants(false, taps, true, width, height, out)) << taps << " " << width << "x" << height;
  // 32 taps is the largest count that still fits the array.
  EXPECT_TRUE(ShadeOffConstants(false, 32, true, 8, 8, out));
}

TEST(ShaderConstants, DepthOfFieldSsaoAndBicubic) {
  float out[kFilterPixelFloats];
  // The first two floats copy the first two arguments.
  ASSERT_TRUE(DepthOfFieldConstants(3, 2, 4, 5, 320, 200, out));
  EXPECT_EQ(Slice(out, 0, 2), (std::vector<float>{3, 2}));
  // Hand-computed product for these arguments at width 320.
  EXPECT_FLOAT_EQ(out[2], 25.0f / 8.0f * 320 * 27.777777f);
  ASSERT_TRUE(DepthOfFieldConstants(3, 0, 4, 5, 320, 200, out));
  // With the second argument 0 the third float collapses to 0.
  EXPECT_EQ(out[2], 0.0f);
  // Zero width is refused.
  EXPECT_FALSE(DepthOfFieldConstants(3, 2, 4, 5, 0, 200, out));

  ASSERT_TRUE(SsaoConstants(1280, 720, 90, 0.4f, 0.5f, 0.6f, 2, 1, 3, 10, 110, 64, 32, out));
  // The second float is 1 / (110 - 10) = 0.01 from the near and far arguments, and the third is
  // the far value 110.
  EXPECT_EQ(Slice(out, 0, 8), (std::vector<float>{0.6f, 0.01f, 110, 0, 0.4f, 0.5f, 0, 0}));
  // The 90-degree field of view is halved and turned into radians, so t = tan 45° = 1. The next
  // floats are t, t scaled by height/width, and the two reciprocals.
  const float t = std::tan(45 * 0.017453292f);
  EXPECT_FLOAT_EQ(out[8], t);
  EXPECT_FLOAT_EQ(out[9], 720 * t / 1280);
  EXPECT_FLOAT_EQ(out[10], 1 / t);
  EXPECT_FLOAT_EQ(out[11], 1280 / (720 * t));
  // Sample records start at float 12 with 4 floats each, so sample 12 starts at 12 + 48.
  EXPECT_EQ(Slice(out, 12, 4), (std::vector<float>{0, 1, 0, 0}));  // sample 0: angle 0, minimum radius
  // Sample i uses the fraction i × 0.041666668, which is 0.5 here. The point lies at angle 2π × 2
  // × 0.5 and radius 1 + 2 × 0.5 = 2.
  const float step = 12 * 0.041666668f;                            // sample 12
  EXPECT_FLOAT_EQ(out[12 + 48], std::sin(6.2831855f * 2 * step) * (1 + 2 * step));
  EXPECT_FLOAT_EQ(out[13 + 48], std::cos(6.2831855f * 2 * step) * (1 + 2 * step));
  // Zero divisors give 0: near at far, no field of view, no sizes a or b.
  ASSERT_TRUE(SsaoConstants(0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 64, 32, out));
  // Near equals far, and the field of view and sizes are 0. Every quotient that would divide by
  // one of them comes out 0.
  EXPECT_EQ(Slice(out, 8, 4), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(out[1], 0.0f);
  // No slot may hold an infinity or NaN left by a zero divisor.
  for (int i = 0; i < kFilterPixelFloats; ++i)
    EXPECT_TRUE(std::isfinite(out[i])) << i;

  ASSERT_TRUE(BicubicConstants(4, 8, out));
  // The two sizes are copied, followed by six zero floats.
  EXPECT_EQ(Slice(out, 0, 8), (std::vector<float>{4, 8, 0, 0, 0, 0, 0, 0}));
  // Sixteen tap records on a 4 × 4 grid from -1 to 2, row-major from float 8. Tap (x, y) is record
  // (y + 1) × 4 + (x + 1), and its offset is divided by the sizes. So (-1, -1) gives (-1/4, -1/8),
  // (0, 0) is record 5, and (2, 2) is record 15 with (2/4, 2/8).
  EXPECT_EQ(Slice(out, 8, 4), (std::vector<float>{-0.25f, -0.125f, 0, 0}));   // tap (-1, -1)
  EXPECT_EQ(Slice(out, 8 + 5 * 4, 4), (std::vector<float>{0, 0, 0, 0}));     // tap (0, 0)
  EXPECT_EQ(Slice(out, 8 + 15 * 4, 4), (std::vector<float>{0.5f, 0.25f, 0, 0}));  // tap (2, 2)
  // Zero width is refused.
  EXPECT_FALSE(BicubicConstants(0, 8, out));

  float vertex[4];
  ASSERT_TRUE(FilterVertexConstants(1920, 1080, vertex));
  // The four floats are (2/width, -2/height, -1, 1).
  EXPECT_EQ(Slice(vertex, 0, 4), (std::vector<float>{2.0f / 1920, -2.0f / 1080, -1, 1}));
  // Zero height is refused.
  EXPECT_FALSE(FilterVertexConstants(1920, 0, vertex));
}

TEST(ShaderConstants, ModelViewAndPixelFromTheLightRecord) {
  CFakeRenderParam render;
  CFakeDrawParam draw;
  render.camera[0] = 1, render.camera[1] = 2, render.camera[2] = 3;
  render.viewParam1 = 7;
  float view[kModelViewFloats], pixel[kModelPixelFloats];
  // Without a light record every light value is 0, and nothing divides by it.
  ModelViewConstants(render, view);
  ModelPixelConstants(render, draw, 0.5f, 32, pixel);
  // The view record starts with the camera position and a zero.
  EXPECT_EQ(Slice(view, 0, 4), (std::vector<float>{1, 2, 3, 0}));
  for (int i = 4; i < kModelViewFloats; ++i)
    EXPECT_EQ(view[i], i == 22 ? 1.0f : 0.0f) << i;  // 1 + g^2
  // With no light the direction stays zero instead of being normalised.
  EXPECT_EQ(Slice(pixel, 0, 4), (std::vector<float>{0, 0, 0, 0}));

  render.light = testsupport::DefaultLightParams();
  (*render.light)[23] = 200;
  draw.textureParams[2] = 0.25f;
  draw.specularColor[1] = 0.5f;
  draw.specularPower = 16;
  draw.grayscale = 0.75f;
  draw.option = true;
  draw.shadowFactor = 0.5f;
  render.softFogEdgeRange = 4;
  ModelViewConstants(render, view);
  ModelPixelConstants(render, draw, 0.5f, 32, pixel);
  // The light direction (-1, -1, 1) has length √3, so each normalised component is ±1/√3.
  const float root3 = std::sqrt(3.0f);
  EXPECT_EQ(Slice(view, 4, 12), (std::vector<float>{1, 1, 1, 0, 0.5f, 0.5f, 0.5f, 0, 0.25f, 1.25f, 0.05f, 0.005f}));
  EXPECT_FLOAT_EQ(view[16], -1 / root3);
  EXPECT_FLOAT_EQ(view[18], 1 / root3);
  EXPECT_FLOAT_EQ(view[20], 0.25f * 0.5890486f);
  EXPECT_FLOAT_EQ(view[21], -0.1f);
  // From view[14], g = 0.05, so 1 + g² = 1.0025.
  EXPECT_FLOAT_EQ(view[22], 1.0025f);
  EXPECT_FLOAT_EQ(view[23], 0.95f * 0.95f * 1.25f * 0.7853982f);
  // The same value appears as a reciprocal and as its negation.
  EXPECT_FLOAT_EQ(view[24], 1 / 1.5f);
  EXPECT_FLOAT_EQ(view[25], -1.5f);

  // The direction toward the light: the light travels along (-1, -1, 1).
  EXPECT_FLOAT_EQ(pixel[0], 1 / root3);
  EXPECT_FLOAT_EQ(pixel[1], 1 / root3);
  EXPECT_FLOAT_EQ(pixel[2], -1 / root3);
  EXPECT_EQ(Slice(pixel, 4, 12), (std::vector<float>{1.2f, 1.2f, 1.2f, 0, 0.5f, 0.5f, 0.5f, 0, 0.3f, 0.3f, 0.3f, 0}));
  EXPECT_EQ(Slice(pixel, 16, 4), (std::vector<float>{1, 1, 0.22f, 0.3f}));
  EXPECT_FLOAT_EQ(pixel[20], 0.1f * 0.3f);
  EXPECT_FLOAT_EQ(pixel[21], 0.01f * 0.2f);
  EXPECT_FLOAT_EQ(pixel[22], 0.3f * 0.2f);
  EXPECT_FLOAT_EQ(pixel[23], 0.01f / 0.3f);
  // The camera and viewParam1 lead this run (1, 2, 3, 7), and grayscale 0.75 sits at float 34.
  EXPECT_EQ(Slice(pixel, 24, 12),
            (std::vector<float>{1, 2, 3, 7, 1, 1, 0.25f, 1, 0.1f, 0.1f, 0.75f, 0.5f}));
  // softFogEdgeRange 4 appears at float 44.
  EXPECT_EQ(Slice(pixel, 36, 16),
            (std::vector<float>{0.25f, 0, 0, 0, 1, 0.5f, 1, 0.5f, 4, 0.25f, 0, 0, 1, 0, 0, 0}));
}

TEST(ShaderConstants, ModelDrawTransposesTheProducts) {
  CFakeRenderParam render;
  CFakeDrawParam draw;
  // The world matrix translates by (1, 2, 3), the view scales by 2, and the projection copies z
  // into w.
  const math3d::SMatrix world = testsupport::Translation(1, 2, 3);
  render.view = testsupport::Scaling(2);
  render.projection = testsupport::MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
  render.zMapWidth = 4;
  render.zMapHeight = 0;
  draw.color[0] = 0.5f;
  draw.colorFactor = 0.25f;
  draw.addColor[3] = 0.125f;
  draw.objectParams[1] = 9;
  render.sceneValue0 = 0.02f, render.viewParam1 = 6, render.sceneValue1 = 5;
  float out[kModelDrawFloats];
  ASSERT_TRUE(ModelDrawConstants(render, draw, world, false, false, out));
  // Transposed: the translation lies in the fourth column.
  EXPECT_EQ(Slice(out, 0, 16), (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}));
  // The world-view product is scaled by 2, so the translation becomes (2, 4, 6) while w stays 1.
  EXPECT_EQ(Slice(out, 16, 16), (std::vector<float>{2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 0, 1}));
  // W x V x P: z goes to w.
  EXPECT_EQ(Slice(out, 32, 16), (std::vector<float>{2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 2, 6}));
  // A draw that receives no shadow gets the identity in the shadow slot.
  EXPECT_EQ(Slice(out, 48, 16), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  // x T: u = x / 2 + w (0.5 + 0.5 / 4), v = -y / 2 + w 0.5 (no height).
  EXPECT_EQ(Slice(out, 64, 4), (std::vector<float>{1, 0, 2 * 0.625f, 1 + 6 * 0.625f}));
  EXPECT_EQ(Slice(out, 68, 4), (std::vector<float>{0, -1, 1, 1}));
  // Floats 80 to 95 hold the color (0.5, 1, 1) with colorFactor, addColor[3] at 87,
  // objectParams[1] at 89, and sceneValue0, viewParam1 and sceneValue1 at 92 to 94.
  EXPECT_EQ(Slice(out, 80, 16), (std::vector<float>{0.5f, 1, 1, 0.25f, 0, 0, 0, 0.125f, 0, 9, 0, 0, 0.02f, 6, 5, 0}));

  render.edgeColor[1] = 0.75f;
  ASSERT_TRUE(ModelDrawConstants(render, draw, world, false, true, out));
  // With the last flag set, the first three floats take edgeColor in place of color, and
  // colorFactor stays in the fourth.
  EXPECT_EQ(Slice(out, 80, 4), (std::vector<float>{0, 0.75f, 0, 0.25f}));
  // A shadow-receiving draw needs the view's shadow map.
  EXPECT_FALSE(ModelDrawConstants(render, draw, world, true, false, out));
  render.hasShadow = true;
  render.shadow.matrix = testsupport::Scaling(0.5f);
  ASSERT_TRUE(ModelDrawConstants(render, draw, world, true, false, out));
  // Slot 48 now holds world × shadow transposed: scale 0.5, and translation x 1 × 0.5.
  EXPECT_EQ(Slice(out, 48, 4), (std::vector<float>{0.5f, 0, 0, 0.5f}));
}

// Products of matrices whose sums round: each element as MultiplyMatrix
// gives it, bit for bit, transposed.
TEST(ShaderConstants, ModelDrawProductsRoundAsTheMatrixProduct) {
  // A fixed seed makes every run draw the same matrices.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // Takes the top 24 bits, recentres them on zero and divides by 3,000,000, so values lie within
    // about ±2.8. Their sums then round, and the order of the additions shows.
    return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / 3000000.0f;
  };
  const auto matrix = [&] {
    math3d::SMatrix m;
    for (auto& row : m.m)
      for (float& value : row)
        value = next();
    return m;
  };
  CFakeRenderParam render;
  CFakeDrawParam draw;
  const math3d::SMatrix world = matrix();
  render.view = matrix();
  render.projection = matrix();
  render.hasShadow = true;
  render.shadow.matrix = matrix();
  float out[kModelDrawFloats];
  ASSERT_TRUE(ModelDrawConstants(render, draw, world, true, false, out));
  math3d::SMatrix worldView, worldViewProjection, worldShadow;
  // The reference products are built in the same order, (world × view) × projection. Float
  // rounding may differ for world × (view × projection).
  math3d::MultiplyMatrix(worldView, world, render.view);
  math3d::MultiplyMatrix(worldViewProjection, worldView, render.projection);
  math3d::MultiplyMatrix(worldShadow, world, render.shadow.matrix);
  // Reads column by column, which gives the transposed layout of the output.
  const auto transposed = [](const math3d::SMatrix& m) {
    std::vector<float> t;
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        t.push_back(m.m[r][c]);
    return t;
  };
  // EXPECT_EQ rather than FLOAT_EQ, so every element must match exactly.
  EXPECT_EQ(Slice(out, 0, 16), transposed(world));
  EXPECT_EQ(Slice(out, 16, 16), transposed(worldView));
  EXPECT_EQ(Slice(out, 32, 16), transposed(worldViewProjection));
  EXPECT_EQ(Slice(out, 48, 16), transposed(worldShadow));
}

TEST(ShaderConstants, BonePaletteChecksEveryIndex) {
  CFakeMatrixList bones;
  CFakeMatrixIndexList palette;
  bones.matrices = {testsupport::IdentityMatrix(), testsupport::Translation(4, 5, 6)};
  palette.indices = {1, 0};
  CFakeDrawParam draw;
  std::vector<float> out(kMaxBones * kBoneRecordFloats);
  // Starts at -1 so the test sees that a successful call writes the count.
  int count = -1;
  // Null bone and palette lists are refused.
  EXPECT_FALSE(BonePaletteConstants(draw, out.data(), count));  // no lists
  draw.bones = &bones;
  draw.palette = &palette;
  ASSERT_TRUE(BonePaletteConstants(draw, out.data(), count));
  EXPECT_EQ(count, 2);
  // Slot 0 maps to bone 1 and slot 1 to bone 0. Each slot is three rows of the transposed matrix,
  // so (4, 5, 6) lands in the fourth column of the first slot.
  EXPECT_EQ(Slice(out.data(), 0, 24),
            (std::vector<float>{1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  // A bone equal to the skeleton's count, and a negative one.
  for (const std::vector<int32_t>& bad : {std::vector<int32_t>{0, 2}, std::vector<int32_t>{-1}}) {
    // Index 2 equals the skeleton's count of two, and -1 is negative. Each must fail the whole
    // call.
    palette.indices = bad;
    EXPECT_FALSE(BonePaletteConstants(draw, out.data(), count));
  }
  // Exactly kMaxBones entries still fit.
  palette.indices.assign(kMaxBones, 1);
  EXPECT_TRUE(BonePaletteConstants(draw, out.data(), count));
  palette.indices.push_back(0);  // one more than the buffer holds
  EXPECT_FALSE(BonePaletteConstants(draw, out.data(), count));
}

}  // namespace
