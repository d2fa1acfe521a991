// The sprite and transformed-sprite shaders: their keys and constants, and
// for each key family a quad drawn on the device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "graphics/engine/graphengine.h"
#include "graphics/shaders/spriteshader.h"
#include "interfaces/irendertexture.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/testsurface.h"

namespace graphtest {
namespace {

using graphengined3d11::SSpriteShaderParams;
using testsupport::CTestSurface;

// Sets the draw mode, multiply and add colours (ARGB) and the source-alpha flag; every other field
// keeps its default value.
SSpriteShaderParams Params(int mode, uint32_t multiply = 0xFFFFFFFF, uint32_t add = 0, bool sourceAlpha = false) {
  SSpriteShaderParams p;
  p.drawMode = mode;
  p.multiplyColor = multiply;
  p.addColor = add;
  p.sourceAlpha = sourceAlpha;
  return p;
}

// Writes both rectangles whatever the flags say; the flags alone choose which are in use. The
// clipper covers (8, 8)-(12, 12) and the source rectangle (4, 4)-(12, 12).
SSpriteShaderParams WithRects(SSpriteShaderParams p, bool clipper, bool source) {
  const float clipRect[4] = {8, 8, 12, 12};
  const float sourceRect[4] = {4, 4, 12, 12};
  p.clipperOn = clipper;
  std::memcpy(p.clipperRect, clipRect, sizeof(clipRect));
  // Matches the 4 x 4 clipper texture, so one texel covers one pixel.
  p.clipperSize[0] = p.clipperSize[1] = 4;
  p.sourceRectOn = source;
  std::memcpy(p.sourceRect, sourceRect, sizeof(sourceRect));
  return p;
}

// ---------------------------------------------------------------------------
// Keys and constants

TEST(SpriteShaderKeys, KeysFollowTheDrawValues) {
  SSpriteShaderParams subtract = Params(0, 0xFFFFFFFF, 0x00000001);
  subtract.subtract = true;
  SSpriteShaderParams movie = Params(1);
  movie.movieSource = true;
  // Every flag and rectangle set gives 511, all nine low bits set, which is why later tests build
  // keys 0 to 511.
  SSpriteShaderParams everything = WithRects(Params(3, 0x00000000, 0x00FFFFFF, true), true, true);
  everything.movieSource = true;
  // Plain and add-alpha-only share key 0, so the add colour's alpha byte does not count. Subtract
  // shares 16 with add blue 1, so the subtract flag does not change the key.
  const struct {
    const char* name;
    SSpriteShaderParams params;
    uint32_t key;
  } cases[] = {
      {"plain", Params(0), 0},
      {"half alpha", Params(0, 0x80FFFFFF), 4},
      {"add alpha only", Params(0, 0xFFFFFFFF, 0xFF000000), 0},
      {"add blue 1", Params(0, 0xFFFFFFFF, 0x00000001), 16},
      {"subtract", subtract, 16},
      {"multiply colour", Params(2, 0xFFFFFFFE), 34},
      {"source alpha", Params(3, 0xFFFFFFFF, 0, true), 11},
      {"movie", movie, 129},
      {"source rectangle only", WithRects(Params(0), false, true), 256},
      {"clipper only", WithRects(Params(0), true, false), 320},
      {"everything", everything, 511},
  };
  for (const auto& c : cases)
    EXPECT_EQ(graphengined3d11::SpritePixelKey(c.params), c.key) << c.name;
}

// The sixteen constants: multiply RGBA over 255, add RGB, a sign, the rectangle in use, then the
// clipper scale and origin.
TEST(SpriteShaderKeys, ConstantsTakeTheRectangleInUseOrTheIntersection) {
  // Clipper (8, 8)-(12, 12), source rectangle (4, 4)-(20, 12).
  const struct {
    bool clipper, source;
    std::vector<float> rect;
  } cases[] = {
      {true, false, {8, 8, 12, 12}},
      {false, true, {4, 4, 20, 12}},
      {true, true, {8, 8, 12, 12}},
      {false, false, {8, 8, 12, 12}},  // still written, unused by the program
  };
  for (const auto& c : cases) {
    // Multiply 0x80402010 gives slots 0 to 3 as 0x40, 0x20, 0x10, 0x80 over 255. Add 0x00FF8000
    // gives 0xFF, 0x80 and 0.
    SSpriteShaderParams p = WithRects(Params(0, 0x80402010, 0x00FF8000), c.clipper, c.source);
    // Widening to x 20 makes the source rectangle differ from the clipper; their intersection is
    // still (8, 8)-(12, 12).
    p.sourceRect[2] = 20;
    // Ties subtract to the source flag, so slot 7 is checked both as +1 and as -1.
    p.subtract = c.source;
    float constants[16];
    graphengined3d11::SpritePixelConstants(p, constants);
    SCOPED_TRACE(testing::Message() << "clipper " << c.clipper << " source " << c.source);
    EXPECT_EQ(std::vector<float>(constants, constants + 8),
              (std::vector<float>{0x40 * 0.003921569f, 0x20 * 0.003921569f, 0x10 * 0.003921569f, 0x80 * 0.003921569f,
                                  0xFF * 0.003921569f, 0x80 * 0.003921569f, 0, c.source ? -1.0f : 1.0f}));
    EXPECT_EQ(std::vector<float>(constants + 8, constants + 12), c.rect);
    // The scale is 1/4 for a clipper size of 4, followed by the clipper's origin (8, 8).
    EXPECT_EQ(std::vector<float>(constants + 12, constants + 16), (std::vector<float>{0.25f, 0.25f, 8, 8}));
  }
  float constants[16];
  // A default-constructed struct has a clipper size of 0.
  graphengined3d11::SpritePixelConstants(SSpriteShaderParams(), constants);
  EXPECT_EQ(constants[12], 0.0f);  // no clipper size: no infinite scale
  EXPECT_EQ(constants[13], 0.0f);
}

TEST(SpriteShaderKeys, TransformedKeysAndPrograms) {
  using graphengined3d11::TransformedPixelKey;
  EXPECT_EQ(TransformedPixelKey(true, false, false, false, 0xFFFFFFFF), 16u);
  EXPECT_EQ(TransformedPixelKey(true, true, true, true, 0xFFFFFFFE), 31u);
  EXPECT_EQ(TransformedPixelKey(false, false, true, false, 0x00FFFFFF), 5u);
  // Keys beyond the sets have no program (every key within builds, below).
  EXPECT_TRUE(graphengined3d11::SpriteProgram(514).empty());
  EXPECT_TRUE(graphengined3d11::TransformedProgram(33).empty());
}

// ---------------------------------------------------------------------------
// Drawing

struct SRGBA {
  int r, g, b, a;
};

// A pixel to read, with the colour expected there within 1 per channel.
struct SProbe {
  int x, y;
  SRGBA expected;
};

// Seven floats, matching the three vertex codes in kSpriteCodes.
struct SSpriteVertex {
  float x, y, z, u, v, w, zero;
};

// A pixel position with rhw, a packed ARGB colour and texture coordinates, matching
// kTransformedCodes.
struct STransformedVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

constexpr uint32_t kDestination = 0xFF1428F0;  // ARGB: (20, 40, 240, 255)
constexpr SRGBA kDest = {20, 40, 240, 255};
// The picture's colour, with alpha 128, about half.
constexpr SRGBA kPicture = {200, 100, 50, 128};
constexpr int32_t kSpriteCodes[] = {1, 6, 7};
constexpr int32_t kTransformedCodes[] = {0, 4, 6};

// A quad from clip (-s, s) to (s, -s), its x, y and z multiplied by w.
std::vector<SSpriteVertex> SpriteQuad(float s = 1, float w = 1) {
  // z is 0.25 and x, y, z are multiplied by w, so after the divide by w the corners sit at ±s.
  // Texture v grows downward.
  const SSpriteVertex corners[4] = {{-s * w, s * w, 0.25f * w, 0, 0, w, 0},
                                    {s * w, s * w, 0.25f * w, 1, 0, w, 0},
                                    {-s * w, -s * w, 0.25f * w, 0, 1, w, 0},
                                    {s * w, -s * w, 0.25f * w, 1, 1, w, 0}};
  // Two triangles sharing corners 1 and 2.
  return {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
}

// Corners in pixels from (0, 0) to (width, height) with rhw 1, coloured by color.
std::vector<STransformedVertex> PixelQuad(float width, float height, uint32_t color) {
  const STransformedVertex corners[4] = {{0, 0, 0.5f, 1, color, 0, 0},
                                         {width, 0, 0.5f, 1, color, 1, 0},
                                         {0, height, 0.5f, 1, color, 0, 1},
                                         {width, height, 0.5f, 1, color, 1, 1}};
  return {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
}

class SpriteDrawTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The picture: one colour with half alpha.  The clipper: its left half
    // opaque, its right half transparent.
    auto picture = common::AdoptInterface(new CTestSurface(4, 4));
    auto clipper = common::AdoptInterface(new CTestSurface(4, 4));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        picture->SetPixel(x, y, kPicture.r, kPicture.g, kPicture.b, kPicture.a);
        // Clipper alpha is 255 in columns 0 and 1 and 0 in columns 2 and 3; its colour is never
        // probed.
        clipper->SetPixel(x, y, 9, 9, 9, x < 2 ? 255 : 0);
      }
    m_picture = common::AdoptInterface(Engine().CreateTexture());
    m_clipper = common::AdoptInterface(Engine().CreateTexture());
    ASSERT_TRUE(m_picture->CreateFromSurface(picture.Get(), false));
    ASSERT_TRUE(m_clipper->CreateFromSurface(clipper.Get(), false));
  }

  // Clears a target of the view's size to kDestination, runs `setup`, draws
  // the vertices as triangles and reads the target back.
  template <class Vertex>
  common::CInterfacePtr<CTestSurface> Draw(const std::vector<Vertex>& vertices, const int32_t* codes,
                                           const std::function<bool()>& setup) {
    // Each call creates its own target, surface and buffer, so earlier draws leave nothing behind.
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new CTestSurface(kWidth, kHeight));
    auto buffer = common::AdoptInterface(Engine().CreateVertexBuffer());
    EXPECT_TRUE(target->Create(kWidth, kHeight, 0, 1, 0, false));
    EXPECT_TRUE(buffer->CreateStatic(static_cast<int>(vertices.size()), codes, 3, vertices.data()));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().Clear(kDestination));
    EXPECT_TRUE(setup());
    EXPECT_TRUE(Engine().SetCullMode(0));
    EXPECT_TRUE(buffer->Bind());
    // Draws vertices.size() / 3 triangles, six vertices making one quad.
    EXPECT_TRUE(buffer->DrawTriangles(0, static_cast<int>(vertices.size()) / 3));
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    ExpectNoGLErrors();
    return surface;
  }

  // Binds the picture at stage 0 and, only when the clipper is on, the clipper at stage 1. Then it
  // passes every field, with the target size, to SetupSpriteDraw.
  bool SetupSprite(const SSpriteShaderParams& p, bool perspective = true) {
    if (!m_picture->Bind(0, 1, 0, true) || (p.clipperOn && !m_clipper->Bind(1, 0, 0, true)))
      return false;
    return Engine().SetupSpriteDraw(
        1, perspective, p.drawMode, p.sourceAlpha, p.multiplyColor, p.addColor, p.subtract, p.movieSource, p.clipperOn,
        p.clipperRect[0], p.clipperRect[1], p.clipperRect[2], p.clipperRect[3], p.clipperSize[0], p.clipperSize[1], 1,
        p.sourceRectOn, p.sourceRect[0], p.sourceRect[1], p.sourceRect[2], p.sourceRect[3], kWidth, kHeight);
  }

  // On a mismatch, the message prints the whole pixel, not only the channel that failed.
  static void ExpectPixels(CTestSurface* surface, const std::vector<SProbe>& probes) {
    for (const SProbe& probe : probes) {
      const std::vector<uint8_t> got = surface->Pixel(probe.x, probe.y);
      const int want[4] = {probe.expected.r, probe.expected.g, probe.expected.b, probe.expected.a};
      for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(got[channel], want[channel], 1)
            << "pixel (" << probe.x << ", " << probe.y << ") channel " << channel << ": got " << int(got[0]) << ", "
            << int(got[1]) << ", " << int(got[2]) << ", " << int(got[3]);
    }
  }

  common::CInterfacePtr<ITexture> m_picture;
  common::CInterfacePtr<ITexture> m_clipper;
};

// Draws a full-target picture quad over kDestination (20, 40, 240) for each case. With alpha a =
// 128/255, about 0.502, the source-alpha and multiply-alpha probes get 200*0.502 + 20*0.498 = 110,
// then 70, and 50*0.502 + 240*0.498 = 145.
TEST_F(SpriteDrawTest, SpriteKeysDrawTheirColoursAndBlends) {
  // Subtract gives 200 - 32 = 168 and 100 - 64 = 36, while 50 - 96 clamps to 0.
  SSpriteShaderParams subtract = Params(0, 0xFFFFFFFF, 0x00204060);
  subtract.subtract = true;
  // Source alpha is set, yet the movie frame still comes out opaque.
  SSpriteShaderParams movie = Params(0, 0xFFFFFFFF, 0, true);
  movie.movieSource = true;
  // Multiply mode gives 200*20/255 = 16, 100*40/255 = 16 and 50*240/255 = 47. Additive gives 220,
  // 140, and 290 clamped to 255. Screen gives 255 - 55*235/255 = 204 for red. By alpha, screen
  // first scales the picture to 100.4, giving 255 - 154.6*235/255 = 113.
  const struct {
    const char* name;
    SSpriteShaderParams params;
    std::vector<SProbe> probes;
  } cases[] = {
      // The picture's alpha counts only with the source-alpha flag.
      {"opaque", Params(0), {{1, 1, {200, 100, 50, 255}}, {63, 31, {200, 100, 50, 255}}}},
      {"source alpha", Params(0, 0xFFFFFFFF, 0, true), {{5, 5, {110, 70, 145, 128}}}},
      {"multiply alpha", Params(0, 0x80FFFFFF), {{5, 5, {110, 70, 145, 128}}}},
      {"multiply colour", Params(0, 0xFF808080), {{5, 5, {100, 50, 25, 255}}}},
      {"add", Params(0, 0xFFFFFFFF, 0x00204060), {{5, 5, {232, 164, 146, 255}}}},
      {"add saturates", Params(0, 0xFFFFFFFF, 0x00800000), {{5, 5, {255, 100, 50, 255}}}},
      {"subtract", subtract, {{5, 5, {168, 36, 0, 255}}}},
      {"additive", Params(1), {{5, 5, {220, 140, 255, 255}}}},
      {"additive by alpha", Params(1, 0xFFFFFFFF, 0, true), {{5, 5, {120, 90, 255, 128}}}},
      {"multiply", Params(2), {{5, 5, {16, 16, 47, 255}}}},
      // Multiply fades toward white as alpha falls; screen premultiplies.
      {"multiply by alpha", Params(2, 0xFFFFFFFF, 0, true), {{5, 5, {18, 28, 143, 128}}}},
      {"screen", Params(3), {{5, 5, {204, 124, 243, 255}}}},
      {"screen by alpha", Params(3, 0xFFFFFFFF, 0, true), {{5, 5, {113, 82, 241, 128}}}},
      // A movie frame is opaque whatever its alpha bytes hold, and its bytes
      // are luma 200, Cb 100 and Cr 50: red 90, green 289 (clamped), blue 158.
      {"movie", movie, {{5, 5, {90, 255, 158, 255}}}},
      // Clipper at (8, 8)-(12, 12), opaque in its left half; source
      // rectangle (4, 4)-(12, 12).  The clipper writes its alpha 0 where it
      // masks (the blend keeps the source alpha).
      {"clipper",
       WithRects(Params(0), true, false),
       {{8, 8, {200, 100, 50, 255}},
        {9, 11, {200, 100, 50, 255}},
        {10, 9, {20, 40, 240, 0}},
        {7, 9, kDest},
        {9, 12, kDest}}},
      {"source rectangle",
       WithRects(Params(0), false, true),
       {{4, 4, {200, 100, 50, 255}}, {11, 11, {200, 100, 50, 255}}, {3, 4, kDest}, {12, 11, kDest}, {11, 12, kDest}}},
      {"clipper in a smaller source rectangle",
       [] {
         // The bottom at 10 cuts the clipper to (8, 8)-(12, 10), so (9, 10) is outside it.
         SSpriteShaderParams p = WithRects(Params(0), true, true);
         p.sourceRect[3] = 10;
         return p;
       }(),
       {{9, 9, {200, 100, 50, 255}}, {9, 10, kDest}, {10, 9, {20, 40, 240, 0}}, {5, 5, kDest}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the perspective vertex key, with w 1.
    auto surface = Draw(SpriteQuad(), kSpriteCodes, [&] { return SetupSprite(c.params); });
    ExpectPixels(surface.Get(), c.probes);
  }
}

// A packed movie frame of four colour bars, 16 pixels wide each, drawn one
// texel per pixel: every bar's colour comes back within 3 of its RGB values,
// in the top half (beside the packed chroma) and the bottom half alike.
TEST_F(SpriteDrawTest, MovieFramesTurnLumaAndChromaIntoColour) {
  // A grey bar and three coloured bars; the probes expect each back within 3.
  const SRGBA bars[4] = {{180, 180, 180, 255}, {180, 16, 40, 255}, {30, 170, 60, 255}, {20, 60, 200, 255}};
  auto frame = common::AdoptInterface(new CTestSurface(kWidth, kHeight));
  // Rounds, then clamps to the legal range of the byte.
  auto byteOf = [](double v, double low, double high) { return uint8_t(std::clamp(std::lround(v), long(low), long(high))); };
  uint8_t luma[4], cb[4], cr[4];
  for (int i = 0; i < 4; ++i) {
    const double r = bars[i].r, g = bars[i].g, b = bars[i].b;
    // BT.601 studio range: luma 16 to 235, chroma 16 to 240. The grey bar gives luma 16 +
    // 180*219/255, about 171. Its chroma is 128, since each chroma row of coefficients sums to 0.
    luma[i] = byteOf(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255, 16, 235);
    cb[i] = byteOf(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255, 16, 240);
    cr[i] = byteOf(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255, 16, 240);
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Pixel x of the top-left quarter holds chroma sample x of the half-size
      // plane; its last column and row are repeated twice, nothing beyond.
      const int cx = std::min(x, kWidth / 2 - 1);
      // Chroma is written into the first half-width plus two columns and the first half-height
      // plus two rows, and is 0 beyond.
      const bool chroma = x < kWidth / 2 + 2 && y < kHeight / 2 + 2;
      // Column cx 8 covers luma columns 16 and 17, so it gets bar 1.
      const int bar = 2 * cx / 16;
      // Luma in red, Cb in green, Cr in blue.
      frame->SetPixel(x, y, luma[x / 16], chroma ? cb[bar] : 0, chroma ? cr[bar] : 0, 255);
    }
  m_picture = common::AdoptInterface(Engine().CreateTexture());
  ASSERT_TRUE(m_picture->CreateFromSurface(frame.Get(), false));
  SSpriteShaderParams movie = Params(0);
  movie.movieSource = true;
  auto surface = Draw(SpriteQuad(), kSpriteCodes, [&] { return SetupSprite(movie); });
  for (int i = 0; i < 4; ++i)
    for (int y : {3, 12, 20, 29}) {
      const std::vector<uint8_t> got = surface->Pixel(16 * i + 8, y);
      EXPECT_NEAR(got[0], bars[i].r, 3) << "bar " << i << " row " << y;
      EXPECT_NEAR(got[1], bars[i].g, 3) << "bar " << i << " row " << y;
      EXPECT_NEAR(got[2], bars[i].b, 3) << "bar " << i << " row " << y;
      EXPECT_EQ(got[3], 255);
    }
}

TEST_F(SpriteDrawTest, ARunOfEqualSpritesSendsNothingAfterTheFirst) {
  ASSERT_TRUE(Engine().BeginFrame());
  const SSpriteShaderParams clipped = WithRects(Params(1, 0x80FF8040, 0x00102030, true), true, true);
  // For plain and clipped sprites alike, a second identical setup issues no commands and no GL
  // calls.
  for (const SSpriteShaderParams& params : {Params(0), clipped}) {
    ASSERT_TRUE(SetupSprite(params));
    const platform::gfx::SStats before = Stats();
    ASSERT_TRUE(SetupSprite(params));
    EXPECT_EQ(Stats().commands, before.commands);
    EXPECT_EQ(Stats().glCalls, before.glCalls);
  }
  // A new colour is one upload of the pixel constants and nothing else.
  SSpriteShaderParams recoloured = clipped;
  // Only the multiply colour's blue byte changes, by one.
  recoloured.multiplyColor = 0x80FF8041;
  const uint64_t commands = Stats().commands;
  ASSERT_TRUE(SetupSprite(recoloured));
  EXPECT_EQ(Stats().commands, commands + 1);
}

TEST_F(SpriteDrawTest, ThePerspectiveVertexKeyDividesByTheVertexW) {
  // Clip x, y = +-0.5 with w = 2: the middle of the target.  Without the
  // perspective key, w is 1 and the same numbers cover all of it.
  constexpr SRGBA kSprite = {200, 100, 50, 255};
  // With w 2, clip ±0.5 covers x 16 to 47 and y 8 to 23; the probes sit on both sides of each
  // edge.
  auto perspective = Draw(SpriteQuad(0.5f, 2), kSpriteCodes, [&] { return SetupSprite(Params(0), true); });
  ExpectPixels(perspective.Get(), {{2, 2, kDest}, {16, 8, kSprite}, {47, 23, kSprite}, {48, 24, kDest}});
  auto flat = Draw(SpriteQuad(0.5f, 2), kSpriteCodes, [&] { return SetupSprite(Params(0), false); });
  ExpectPixels(flat.Get(), {{2, 2, kSprite}, {63, 31, kSprite}});
}

TEST_F(SpriteDrawTest, TransformedKeysDrawTheirColours) {
  const struct {
    const char* name;
    bool flagA, flagB, blend, flagD;
    // A multiply colour that scales the result. 0x80FF8000 halves alpha to 128*128/255 = 64 and
    // the green to 50, so the blend gives 200*0.251 + 20*0.749 = 65, 43, and 240*0.749 = 180.
    uint32_t color;
    // The vertex colour also multiplies. 0xFF808080 halves the picture to 100, 50, 25. Without
    // flagA only the colours remain: 0x336699 is 51, 102, 153, and halving it gives 26, 51, 77.
    uint32_t vertexColor;
    SRGBA expected;
  } cases[] = {
      // Without the blend flag the copy is opaque, whatever alpha it reads.
      {"copy", true, false, false, false, 0xFFFFFFFF, 0xFFFFFFFF, {200, 100, 50, 255}},
      {"flag D selects nothing", true, false, false, true, 0xFFFFFFFF, 0xFFFFFFFF, {200, 100, 50, 255}},
      {"blended", true, false, true, false, 0xFFFFFFFF, 0xFFFFFFFF, {110, 70, 145, 128}},
      // With flag B the picture counts as opaque: blended, only the vertex
      // colour's alpha weighs it.
      {"flag B, blended", true, true, true, false, 0xFFFFFFFF, 0xFFFFFFFF, {200, 100, 50, 255}},
      {"flag B, blended by the vertex", true, true, true, true, 0xFFFFFFFF, 0x80FFFFFF, {110, 70, 145, 128}},
      {"flag B, copied", true, true, false, false, 0xFFFFFFFF, 0xFFFFFFFF, {200, 100, 50, 255}},
      {"coloured and blended", true, false, true, false, 0x80FF8000, 0xFFFFFFFF, {65, 43, 180, 64}},
      {"vertex colour", true, false, false, false, 0xFFFFFFFF, 0xFF808080, {100, 50, 25, 255}},
      {"colour alone", false, false, false, false, 0xFFFFFFFF, 0xFF336699, {51, 102, 153, 255}},
      {"colour alone, tinted", false, false, false, false, 0xFF808080, 0xFF336699, {26, 51, 77, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto surface = Draw(PixelQuad(kWidth, kHeight, c.vertexColor), kTransformedCodes, [&] {
      return m_picture->Bind(0, 1, 0, true) &&
             Engine().SetupTransformedSpriteDraw(c.flagA, c.flagB, c.blend, c.flagD, false, c.color);
    });
    // Probes near opposite corners of the full-target quad.
    ExpectPixels(surface.Get(), {{3, 3, c.expected}, {60, 30, c.expected}});
  }
}

// SetViewSize(32, 16) makes the view a quarter of the target.
TEST_F(SpriteDrawTest, TransformedVerticesArePixelsOfTheChosenSize) {
  // A 32 x 16 quad fills a 32 x 16 view; against the 64 x 32 back buffer it
  // is the top-left quarter.
  Engine().SetViewSize(32, 16);
  constexpr SRGBA kOpaque = {200, 100, 50, 255};
  for (bool backBuffer : {false, true}) {
    SCOPED_TRACE(backBuffer ? "back buffer" : "view");
    auto surface = Draw(PixelQuad(32, 16, 0xFFFFFFFF), kTransformedCodes, [&] {
      return m_picture->Bind(0, 1, 0, true) &&
             Engine().SetupTransformedSpriteDraw(true, false, false, false, backBuffer, 0xFFFFFFFF);
    });
    // (40, 20) lies outside the 32 x 16 quad: the view setting stretches the quad over the whole
    // target, while the back-buffer setting keeps it at pixel size and leaves that pixel as the
    // destination.
    ExpectPixels(surface.Get(), {{0, 0, kOpaque}, {31, 15, kOpaque}, {40, 20, backBuffer ? kDest : kOpaque}});
  }
  Engine().SetViewSize(0, 16);
  // A view with zero width is refused.
  EXPECT_FALSE(Engine().SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF));
}

TEST_F(SpriteDrawTest, ShadersAreBuiltOnceAndAgainAfterADeviceReset) {
  auto& cache = Engine().SpriteShaders().Cache();
  const SSpriteShaderParams half = Params(0, 0x80FFFFFF);
  auto before = Draw(SpriteQuad(), kSpriteCodes, [&] { return SetupSprite(half); });
  // Half-alpha then plain in one setup: one vertex program and two pixel programs, neither built
  // again.
  Draw(SpriteQuad(), kSpriteCodes, [&] { return SetupSprite(half) && SetupSprite(Params(0)); });
  EXPECT_EQ(cache.GetVertexCount(), 1u);
  EXPECT_EQ(cache.GetPixelCount(), 2u);  // keys 4 and 0, each built once

  // Simulated loss, then present, reset and restore, as the engine expects.
  Device()->SimulateDeviceReset();
  ASSERT_TRUE(Engine().Present());
  ASSERT_TRUE(Engine().ResetDeviceObjects());
  ASSERT_TRUE(Engine().RestoreDeviceObjects());
  EXPECT_EQ(cache.GetPixelCount(), 0u);  // the new device starts the sprite shaders afresh
  auto after = Draw(SpriteQuad(), kSpriteCodes, [&] { return SetupSprite(half); });
  EXPECT_EQ(cache.GetPixelCount(), 1u);
  // Rebuilt programs draw the same bytes as before the reset.
  EXPECT_EQ(after->Bytes(), before->Bytes());
  ExpectPixels(after.Get(), {{5, 5, {110, 70, 145, 128}}});
}

// Builds each sprite pixel key 0 to 511 and links it with the perspective vertex shader, then
// builds transformed keys 0 to 31 with vertex key 32.
TEST_F(EngineTest, EveryKeyBuildsAndLinksWithItsVertexShader) {
  graphengined3d11::CShaderCache sprite(Engine(), "sprite");
  graphengined3d11::CShaderCache transformed(Engine(), "transformed");
  for (uint32_t vertex : {graphengined3d11::kSpriteVertexKey, graphengined3d11::kSpritePerspectiveVertexKey})
    ASSERT_NE(sprite.Vertex(vertex, {1, 6, 7}, [&] { return graphengined3d11::SpriteProgram(vertex); }), nullptr);
  ASSERT_NE(transformed.Vertex(32, {0, 4, 6}, [] { return graphengined3d11::TransformedProgram(32); }), nullptr);
  for (uint32_t key = 0; key < 512; ++key) {
    ASSERT_NE(sprite.Pixel(key, [&] { return graphengined3d11::SpriteProgram(key); }), nullptr) << key;
    EXPECT_TRUE(sprite.Link(graphengined3d11::kSpritePerspectiveVertexKey, key)) << key;
  }
  // The plain vertex shader is linked here only with key 511, the key with every flag.
  EXPECT_TRUE(sprite.Link(graphengined3d11::kSpriteVertexKey, 511));
  for (uint32_t key = 0; key < 32; ++key) {
    ASSERT_NE(transformed.Pixel(key, [&] { return graphengined3d11::TransformedProgram(key); }), nullptr) << key;
    EXPECT_TRUE(transformed.Link(32, key)) << key;
  }
}

}  // namespace
}  // namespace graphtest
