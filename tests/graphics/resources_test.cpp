// The engine's resources: textures and their mip chains, the texture cache,
// the power ramp, buffers and the element table, shader objects and constant
// buffers, and what survives a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/engine/buffers.h"
#include "graphics/engine/rendertarget.h"
#include "graphics/engine/shaderobjects.h"
#include "graphics/engine/texture.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/irendertexture.h"
#include "interfaces/ishaderparam.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/ivertexbuffer.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/testsurface.h"

namespace graphtest {
namespace {

using graphengined3d11::CConstantBuffer;
using graphengined3d11::CTexture;
using testsupport::CTestSurface;

// A quad over the whole target sampling Texture0 at a chosen mip level
// (point sampling, clamped).  Vertex codes 0 and 6.
constexpr char kQuadVertexShader[] =
    "layout(location = 0) in vec4 position;\n"
    "layout(location = 6) in vec2 uv;\n"
    "out vec2 vUv;\n"
    "void main() { vUv = uv; gl_Position = TazreClip(position); }\n";
// The mip level comes from lod.x, the first float of PSConstants0. DrawAndRead writes that float
// through the 16-byte constant buffer, so one pixel shader can read back any level of the bound
// texture.
constexpr char kQuadPixelShader[] =
    "layout(std140) uniform PSConstants0 { vec4 lod; };\n"
    "uniform sampler2D Texture0;\n"
    "in vec2 vUv;\n"
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = textureLod(Texture0, vUv, lod.x); }\n";
// These codes are the quad buffer's vertex format and match the vertex shader's input locations 0
// and 6. Each kQuad row gives the four position floats, then the two uv floats.
constexpr int32_t kQuadCodes[] = {0, 6};
// Top left, top right, bottom left, bottom right: (x, y, z, w, u, v).
constexpr float kQuad[4][6] = {
    {-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};

// A surface whose bytes are all different from their neighbours'.
common::CInterfacePtr<ISurface> PatternSurface(int width, int height, bool colour = true, bool alpha = true) {
  // With both colour and alpha requested, a plain 32-bit surface is made. Otherwise a colour-only
  // one is made, which TextureKeepsItsSourceKindsAndByteEstimate expects to report no alpha.
  auto factory = surfacefactory::GetSurfaceFactory();
  auto surface = common::AdoptInterface(colour && alpha ? factory->CreateSurface(width, height, 32)
                                                        : factory->CreateColourSurface(width, height, 32));
  // Only the width * 4 pixel bytes of each row are written, so any padding up to the pitch is left
  // untouched. Byte x of row y is (x * 37 + y * 101 + 13) mod 256: row 0 byte 1 is 50, and byte 0
  // of row 1 is 114.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 4; ++x)
      surface->GetPixelAddress(0, y)[x] = static_cast<uint8_t>(x * 37 + y * 101 + 13);
  return surface;
}

// The rows of a surface without the bytes between them.
std::vector<uint8_t> Packed(ISurface* surface) {
  // Each row contributes width * 4 bytes and drops the rest of the pitch, which is the layout the
  // tests compare DrawAndRead's output against. For width 6 and pitch 32, each row gives 24 bytes.
  std::vector<uint8_t> bytes;
  for (int y = 0; y < surface->GetHeight(); ++y) {
    const uint8_t* row = surface->GetPixelAddress(0, y);
    bytes.insert(bytes.end(), row, row + surface->GetWidth() * 4);
  }
  return bytes;
}

// Adds to EngineTest a quad pipeline that draws one texture level over a fresh render texture.
// SetUp makes the two shaders, the 16-byte pixel constant buffer and the static quad once per
// test, and DrawAndRead reuses them for every draw.
class ResourceTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    // If the base fixture skipped or failed, there may be no engine, so nothing below is built.
    if (IsSkipped() || HasFatalFailure())
      return;
    m_vs = Engine().NewVertexShader();
    m_ps = Engine().NewPixelShader();
    // The length leaves out the literal's terminating null. The code list matches kQuadCodes, the
    // quad buffer's format, and the shader log is streamed into any failure message.
    ASSERT_TRUE(m_vs->Create(kQuadVertexShader, sizeof(kQuadVertexShader) - 1, {0, 6})) << Device()->LastShaderLog();
    ASSERT_TRUE(m_ps->Create(kQuadPixelShader, sizeof(kQuadPixelShader) - 1)) << Device()->LastShaderLog();
    // The test owns the buffer and keeps a raw pointer for use.
    // RestoreAfterALostDeviceKeepsContents calls Create on it again after a reset.
    m_constantsOwner = std::make_unique<CConstantBuffer>(Engine());
    m_constants = m_constantsOwner.get();
    // Sixteen bytes, one vec4, the size of PSConstants0. Update refuses data of any other size.
    ASSERT_TRUE(m_constants->Create(16));
    m_quad = common::AdoptInterface(Engine().CreateVertexBuffer());
    // Four vertices from kQuad, drawn as a strip in the order top left, top right, bottom left,
    // bottom right: two triangles that cover the whole target.
    ASSERT_TRUE(m_quad->CreateStatic(4, kQuadCodes, 2, kQuad));
  }

  // Draws the texture's level into a new target of width x height (with the
  // anti-alias level) and reads it back.
  std::vector<uint8_t> DrawAndRead(ITexture* texture, int width, int height, float level = 0, int antiAlias = 0) {
    // A new target for each call, so no earlier draw can leave pixels behind.
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    EXPECT_TRUE(target->Create(width, height, 0, 1, antiAlias, false));
    // The frame is begun before the target and ended after it, so the target's Begin and End sit
    // inside one frame.
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().SetCullMode(0));
    // Only x is used, as the shader's lod. A level past the chain's end reads the last level, as
    // the level 5 draw below shows.
    const float constants[4] = {level, 0, 0, 0};
    // Exactly 16 bytes, the size the buffer was created with.
    EXPECT_TRUE(m_constants->Update(constants, sizeof(constants)));
    EXPECT_TRUE(m_constants->BindPixel());
    EXPECT_TRUE(m_vs->Bind());
    EXPECT_TRUE(m_ps->Bind());
    // The texture goes to slot 0, which the pixel shader samples as Texture0.
    EXPECT_TRUE(texture->Bind(0, 0, 0, true));
    EXPECT_TRUE(m_quad->Bind());
    EXPECT_TRUE(m_quad->DrawStrip());
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(Engine().EndFrame());
    // AdoptRef gives the new surface's first reference to the pointer, so it is released once when
    // the pointer goes.
    common::CInterfacePtr<CTestSurface> out(new CTestSurface(width, height), common::AdoptRef);
    EXPECT_TRUE(target->ReadBack(out.Get()));
    // Packed rows of width * 4 bytes, the same layout Packed produces.
    return out->Bytes();
  }

  common::CInterfacePtr<graphengined3d11::CVertexShader> m_vs;
  common::CInterfacePtr<graphengined3d11::CPixelShader> m_ps;
  std::unique_ptr<CConstantBuffer> m_constantsOwner;
  CConstantBuffer* m_constants = nullptr;
  common::CInterfacePtr<IVertexBuffer> m_quad;
};

// ---------------------------------------------------------------------------
// Textures

TEST(MipLevelTest, ChainLengths) {
  // Levels keep halving while both sides are even, then one last level is counted. For example,
  // 640x480 goes to 320x240, 160x120, 80x60, 40x30 and 20x15, which is 6 levels; 256x2 becomes
  // 128x1 for 2 levels; 3x8 and 2x1 start with an odd side and have 1 level.
  const struct {
    int width, height, levels;
  } cases[] = {{256, 256, 9}, {640, 480, 6}, {256, 2, 2}, {1, 1, 1}, {3, 8, 1}, {1280, 720, 5}, {2, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(graphengined3d11::MipLevelCount(c.width, c.height), c.levels) << c.width << "x" << c.height;
}

TEST_F(ResourceTest, SurfaceToTextureToTargetIsByteExactAtEveryLevel) {
  // Width 6: the surface's rows are 32 bytes apart, 24 of them pixels.
  auto surface = PatternSurface(6, 4);
  // 6 texels at 4 bytes is 24, padded to a 32-byte pitch. Asserting the pitch guarantees the test
  // covers rows with gaps between them.
  ASSERT_EQ(surface->GetPitch(), 32);
  auto texture = common::AdoptInterface(Engine().CreateTexture());
  ASSERT_TRUE(texture->CreateFromSurface(surface.Get(), true));
  // 6x4 halves to 3x2; 3 is odd, so the chain stops at 2 levels.
  EXPECT_EQ(static_cast<CTexture*>(texture.Get())->GetMipLevels(), 2);  // 3 x 2 is odd
  // Level 0 drawn at its own size with point sampling must return the surface's bytes exactly.
  EXPECT_EQ(DrawAndRead(texture.Get(), 6, 4), Packed(surface.Get()));

  // Level 1: each byte the truncated mean of its 2 x 2 block.
  std::vector<uint8_t> half;
  // Level 1 is 3x2, 12 bytes a row. Byte x is channel x % 4 of texel x / 4, whose 2x2 block starts
  // at byte 8 * (x / 4) + x % 4 in the source rows. For x = 5, that means bytes 9 and 13 of source
  // rows 0 and 1.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 12; ++x) {
      const uint8_t* a = surface->GetPixelAddress(0, y * 2);
      const uint8_t* b = surface->GetPixelAddress(0, y * 2 + 1);
      const int p = (x / 4) * 8 + x % 4;
      // The four bytes sum in an int and the shift by 2 truncates, so 1 + 1 + 1 + 2 gives 1.
      half.push_back(static_cast<uint8_t>((a[p] + a[p + 4] + b[p] + b[p + 4]) >> 2));
    }
  // A 3x2 target gives one pixel per level 1 texel.
  EXPECT_EQ(DrawAndRead(texture.Get(), 3, 2, 1.0f), half);
  // Past the last level the chain ends: level 1 again.
  EXPECT_EQ(DrawAndRead(texture.Get(), 3, 2, 5.0f), half);
  // Covers all three draws above.
  ExpectNoGLErrors();
}

// A target made with anti-alias level 2 must read back the exact source bytes, so resolving it
// leaves each fully covered pixel unchanged.
TEST_F(ResourceTest, MultisampledTargetResolvesADrawnTexture) {
  auto surface = PatternSurface(8, 8);
  auto texture = common::AdoptInterface(Engine().CreateTexture());
  // No mipmaps, so only level 0 exists and is drawn.
  ASSERT_TRUE(texture->CreateFromSurface(surface.Get(), false));
  EXPECT_EQ(DrawAndRead(texture.Get(), 8, 8, 0, 2), Packed(surface.Get()));
}

TEST_F(ResourceTest, TextureKeepsItsSourceKindsAndByteEstimate) {
  // Byte counts are measured from what the fixture had already made.
  const int before = Engine().GetResourceBytes();
  auto colourOnly = PatternSurface(16, 8, true, false);
  auto texture = common::AdoptInterface(Engine().CreateTexture());
  ASSERT_TRUE(texture->CreateFromSurface(colourOnly.Get(), false));
  EXPECT_TRUE(texture->HasColor());
  EXPECT_FALSE(texture->HasAlpha());
  // 16x8 texels at 4 bytes each with no mipmaps: 512 bytes.
  EXPECT_EQ(Engine().GetResourceBytes() - before, 16 * 8 * 4);
  // The difference is 768, not 512 + 768, so creating again replaces the earlier count. A mip
  // chain is counted as the base level times 3/2 (512 * 3 / 2), not as the exact sum of its
  // levels, which would be 680.
  ASSERT_TRUE(texture->CreateFromSurface(colourOnly.Get(), true));
  EXPECT_EQ(Engine().GetResourceBytes() - before, 16 * 8 * 12 / 2);
  // The failed call also leaves the texture uncreated, so the texture made before it is gone.
  EXPECT_FALSE(texture->CreateFromSurface(nullptr, false));
  EXPECT_FALSE(texture->IsCreated());
  graph::DestroyComponent();  // no pixel engine: no texture
  EXPECT_FALSE(texture->CreateFromSurface(colourOnly.Get(), false));
  // The component is made again so the rest of the test runs with a pixel engine.
  ASSERT_TRUE(graph::CreateComponent());
  // An uncreated texture refuses to bind and reports a width of 0.
  EXPECT_FALSE(texture->Bind(0, 1, 0, false));
  EXPECT_EQ(texture->GetWidth(), 0);
}

TEST_F(ResourceTest, MipLevelColouringPaintsEachLevel) {
  auto surface = PatternSurface(4, 4);
  auto texture = common::AdoptInterface(Engine().CreateTexture());
  ASSERT_TRUE(texture->CreateFromSurface(surface.Get(), true));
  Engine().SetMipLevelColouring(true);  // made again at once from the kept surface
  const std::vector<uint8_t> level0 = DrawAndRead(texture.Get(), 4, 4);
  // With colouring on, level 0 reads as a fixed colour instead of the pattern; only its first
  // texel's four bytes are checked.
  EXPECT_EQ(std::vector<uint8_t>(level0.begin(), level0.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 0}));
  const std::vector<uint8_t> level1 = DrawAndRead(texture.Get(), 2, 2, 1.0f);
  // Level 1 has a different colour. Only three bytes are compared, leaving the fourth unchecked.
  EXPECT_EQ(std::vector<uint8_t>(level1.begin(), level1.begin() + 3), (std::vector<uint8_t>{0, 255, 0}));
  Engine().SetMipLevelColouring(false);
  // With colouring off again, level 0 shows the pattern once more.
  EXPECT_EQ(DrawAndRead(texture.Get(), 4, 4), Packed(surface.Get()));
}

TEST_F(ResourceTest, CacheSharesOneTexturePerSurfaceUntilThePurge) {
  auto surface = PatternSurface(4, 4);
  // Each lookup hands out a reference; the four lookups before the release loop are balanced by
  // its four releases.
  ITexture* plain = Engine().GetCachedTexture(surface.Get(), false);
  ITexture* again = Engine().GetCachedTexture(surface.Get(), false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain, again);
  // The cache hands out CCachedTexture objects, which makes this cast valid.
  auto* cached = static_cast<graphengined3d11::CCachedTexture*>(plain);
  EXPECT_FALSE(cached->HasMipmaps());
  // A request with mipmaps replaces the inner texture for every holder.
  ITexture* withMips = Engine().GetCachedTexture(surface.Get(), true);
  EXPECT_EQ(withMips, plain);
  EXPECT_TRUE(cached->HasMipmaps());
  // A 4x4 source with mipmaps gives 4x4, 2x2 and 1x1: 3 levels.
  EXPECT_EQ(static_cast<CTexture*>(cached->Inner())->GetMipLevels(), 3);
  EXPECT_EQ(Engine().GetCachedTexture(surface.Get(), false), plain);  // mipmaps serve both
  // One release for each lookup so far: the two plain lookups, the mipmap lookup and the plain
  // lookup after it.
  for (int i = 0; i < 4; ++i)
    plain->Release();

  // Released by every user: still there until the purge.
  ITexture* before = Engine().GetCachedTexture(surface.Get(), true);
  EXPECT_EQ(before, plain);
  before->Release();
  EXPECT_EQ(Engine().Registry().textures.Size(), 2u);  // the replaced inner texture waits for the purge too
  // The purge drops what no user holds: the cache entry and both registered textures.
  Engine().PurgeResources();
  EXPECT_EQ(Engine().TextureCache().Size(), 0u);
  EXPECT_EQ(Engine().Registry().textures.Size(), 0u);
  ITexture* after = Engine().GetCachedTexture(surface.Get(), false);
  ASSERT_NE(after, nullptr);
  // The entry is new, so this plain request builds no mipmaps.
  EXPECT_FALSE(static_cast<graphengined3d11::CCachedTexture*>(after)->HasMipmaps());
  after->Release();
  // A null surface gets no texture.
  EXPECT_EQ(Engine().GetCachedTexture(nullptr, false), nullptr);
}

TEST_F(ResourceTest, PowerRampRowsAndTexels) {
  graphengined3d11::CPowerRamp ramp;
  ASSERT_TRUE(ramp.Create(Engine(), surfacefactory::GetSurfaceFactory().Get()));
  ISurface* surface = ramp.GetSurface();
  for (int x = 0; x < 256; ++x)
    ASSERT_EQ(surface->GetPixelAddress(x, 0)[0], 255) << x;  // anything to the power 0
  EXPECT_EQ(surface->GetPixelAddress(128, 128)[0], 0);       // 0.5 ^ 16, truncated
  // 255 * 255 / 256 is 254.004, truncated to 254.
  EXPECT_EQ(surface->GetPixelAddress(255, 8)[1], 254);       // (255/256) ^ 1
  // The fourth byte of this texel is 0, and the surface reports no alpha.
  EXPECT_EQ(surface->GetPixelAddress(200, 8)[3], 0);
  EXPECT_FALSE(surface->HasAlpha());
  // The ramp's texture is 256 texels wide, matching the 256 columns checked above.
  EXPECT_EQ(ramp.GetTexture()->GetWidth(), 256);
  // Creation fails without a surface factory.
  EXPECT_FALSE(ramp.Create(Engine(), nullptr));
}

// Shader switches with level 30 and only the specular mode on; every other query answers false or
// 0. ASpecularDrawMakesThePowerRampOnce hands these to SetupDraw.
class CSpecularSwitches final : public IShaderParam {
public:
  int GetShaderLevel() const override { return 30; }
  int GetKind() const override { return 0; }
  bool IsShadowCaster() const override { return false; }
  bool IsShadeOff() const override { return false; }
  bool IsDepthOfField() const override { return false; }
  bool IsSsao() const override { return false; }
  bool IsBicubic() const override { return false; }
  bool GetShadowMode() const override { return false; }
  int GetBumpMode() const override { return 0; }
  bool GetFog() const override { return false; }
  bool GetLightMap() const override { return false; }
  bool GetZ() const override { return false; }
  bool GetLighting() const override { return false; }
  bool GetSoftFogEdge() const override { return false; }
  int GetTextureLapping() const override { return 0; }
  bool GetTexture() const override { return false; }
  int GetDebug() const override { return 0; }
  bool GetVertexOperation() const override { return false; }
  bool GetEnvMapping() const override { return false; }
  // The one switch that is on; it is what makes SetupDraw create the power ramp.
  bool GetSpecularMode() const override { return true; }
  bool GetSkyDome() const override { return false; }
  bool GetZOffset() const override { return false; }
  bool GetGrayscale() const override { return false; }
  bool GetEdge() const override { return false; }
  bool GetDrawInstancing() const override { return false; }
  bool IsShadeOffG() const override { return false; }
  bool IsShadeOffW() const override { return false; }
  int GetShadeOffTaps() const override { return 0; }
};

TEST_F(ResourceTest, ASpecularDrawMakesThePowerRampOnce) {
  // No ramp exists before a specular draw has been set up.
  EXPECT_EQ(Engine().GetPowerRampTexture(), nullptr);
  CSpecularSwitches switches;
  Engine().SetupDraw(nullptr, nullptr, &switches);  // no parameters: the draw itself fails
  // The ramp is made by the setup even though the draw itself fails.
  ITexture* ramp = Engine().GetPowerRampTexture();
  ASSERT_NE(ramp, nullptr);
  // A second setup finds the existing ramp and returns the same texture.
  Engine().SetupDraw(nullptr, nullptr, &switches);
  EXPECT_EQ(Engine().GetPowerRampTexture(), ramp);
}

// ---------------------------------------------------------------------------
// Buffers and the element table

TEST(VertexFormatTest, SizesAndElements) {
  // {1, 6, 7} and {0, 4, 6} both give 28 bytes, codes 1 to 10 together give 88, and code 11 alone
  // gives 16. A list containing code 12, a negative code or no codes at all gives 0.
  const struct {
    std::vector<int32_t> codes;
    int size;
  } cases[] = {{{1, 6, 7}, 28}, {{0, 4, 6}, 28}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 88}, {{11}, 16}, {{1, 12}, 0},
               {{-1}, 0},       {{}, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(graphengined3d11::VertexSize(c.codes.data(), static_cast<int>(c.codes.size())), c.size)
        << testing::PrintToString(c.codes);
  // Code 11 reads one 32-bit integer although it counts 16 bytes.
  std::vector<platform::gfx::SInputElement> elements;
  const int32_t codes[] = {11, 6};
  // Code 11 takes 4 bytes in the element table, so the element for code 6 starts at offset 4 and
  // takes location 6 from its code.
  ASSERT_TRUE(graphengined3d11::BuildInputElements(codes, 2, elements));
  EXPECT_EQ(elements[1].offset, 4u);
  EXPECT_EQ(elements[1].location, 6u);
  const int32_t bad[] = {1, 12};
  // The failure empties the list, even though it still held the two elements built above.
  EXPECT_FALSE(graphengined3d11::BuildInputElements(bad, 2, elements));
  EXPECT_TRUE(elements.empty());
}

TEST_F(ResourceTest, BuffersCountTheirBytesAndRefuseBadFormats) {
  const int before = Engine().GetResourceBytes();
  auto wide = common::AdoptInterface(Engine().CreateIndexBuffer());
  EXPECT_EQ(wide->Lock(), nullptr);  // never created
  // 100 wide indices at 4 bytes each: 400 bytes.
  ASSERT_TRUE(wide->CreateDynamic(100, true));
  EXPECT_EQ(Engine().GetResourceBytes() - before, 400);
  auto narrow = common::AdoptInterface(Engine().CreateIndexBuffer());
  // 100 narrow indices at 2 bytes each add 200, for 600 in all.
  ASSERT_TRUE(narrow->CreateDynamic(100, false));
  EXPECT_EQ(Engine().GetResourceBytes() - before, 600);
  EXPECT_TRUE(narrow->Is16Bit());

  auto vertices = common::AdoptInterface(Engine().CreateVertexBuffer());
  const int32_t bad[] = {1, 12};
  // Code 12 gives no vertex size, so the buffer is refused.
  EXPECT_FALSE(vertices->CreateDynamic(4, bad, 2, false));
  auto vs = Engine().NewVertexShader();
  // The source compiles on its own; the bad code list alone makes creation fail.
  EXPECT_FALSE(vs->Create(kQuadVertexShader, sizeof(kQuadVertexShader) - 1, {1, 12}));
  EXPECT_FALSE(vs->HasShader());  // a failed creation leaves it empty
  EXPECT_FALSE(vs->Bind());
  // A source length of 0 fails.
  EXPECT_FALSE(vs->Create(kQuadVertexShader, 0, {0, 6}));
  EXPECT_TRUE(vs->Restore());  // never made: nothing to do

  const int32_t codes[] = {1};
  // A buffer of zero vertices is accepted.
  ASSERT_TRUE(vertices->CreateDynamic(0, codes, 1, false));
  EXPECT_TRUE(vertices->DrawLines());  // nothing to draw
  // A buffer with no vertices refuses to bind.
  EXPECT_FALSE(vertices->Bind());
  // Once the buffer is released, a draw fails instead of doing nothing.
  vertices->ReleaseBuffer();
  EXPECT_FALSE(vertices->DrawLines());
}

TEST_F(ResourceTest, UnchangedConstantsAndTopologiesSendNothing) {
  CConstantBuffer buffer(Engine());
  ASSERT_TRUE(buffer.Create(64));
  std::vector<uint8_t> data(64, 7);
  // The first update is sent and becomes the data the buffer compares against.
  ASSERT_TRUE(buffer.Update(data.data(), data.size()));
  uint64_t commands = Stats().commands;
  // Equal bytes: no command is sent.
  ASSERT_TRUE(buffer.Update(data.data(), data.size()));
  EXPECT_EQ(Stats().commands, commands);
  // Changing only the last byte is enough to trigger a command, so the comparison covers all 64
  // bytes.
  data[63] = 8;
  ASSERT_TRUE(buffer.Update(data.data(), data.size()));
  EXPECT_EQ(Stats().commands, commands + 1);
  // Data of another size is refused, not read past its end.
  EXPECT_FALSE(buffer.Update(data.data(), 48));
  EXPECT_FALSE(buffer.Update(data.data(), 80));
  // Neither refused update sent a command.
  EXPECT_EQ(Stats().commands, commands + 1);

  ASSERT_TRUE(m_quad->DrawTriangles(0, 0));
  // Counted after the first draw has set the topology, so the second draw has nothing new to send.
  commands = Stats().commands;
  ASSERT_TRUE(m_quad->DrawTriangles(0, 0));  // no triangles: the topology alone, and it is set
  EXPECT_EQ(Stats().commands, commands);
}

TEST_F(ResourceTest, ConstantsWrittenWithoutACompareAreNeverTakenAsUnchanged) {
  CConstantBuffer buffer(Engine());
  ASSERT_TRUE(buffer.Create(64));
  const std::vector<uint8_t> held(64, 7);
  const std::vector<uint8_t> written(32, 9);
  // 64 bytes of 7, now known to the comparison.
  ASSERT_TRUE(buffer.Update(held.data(), held.size()));
  uint64_t commands = Stats().commands;
  // Always sent, even when equal to what the buffer holds.
  ASSERT_TRUE(buffer.WritePrefix(held.data(), 32));
  // Two prefix writes produce two commands, whatever their bytes.
  ASSERT_TRUE(buffer.WritePrefix(written.data(), written.size()));
  EXPECT_EQ(Stats().commands, commands + 2);
  // The buffer no longer holds `held`: sending it again is not skipped, for
  // a prefix as for the whole.
  ASSERT_TRUE(buffer.UpdatePrefix(held.data(), 32));
  ASSERT_TRUE(buffer.Update(held.data(), held.size()));
  // Both the prefix update and the whole update were sent: 4 commands since the count.
  EXPECT_EQ(Stats().commands, commands + 4);
  // Known again after the whole update.
  ASSERT_TRUE(buffer.Update(held.data(), held.size()));
  EXPECT_EQ(Stats().commands, commands + 4);
  // A prefix longer than the 64-byte buffer, or of length 0, is refused and sends nothing.
  EXPECT_FALSE(buffer.WritePrefix(held.data(), 80));
  EXPECT_FALSE(buffer.WritePrefix(held.data(), 0));
  EXPECT_EQ(Stats().commands, commands + 4);
}

// ---------------------------------------------------------------------------
// Purge and restore

TEST_F(ResourceTest, PurgeDropsOnlyWhatTheEngineAloneHolds) {
  // Taken first, because the fixture has already registered its own shaders and quad buffer.
  const size_t vertexShaders = Engine().Registry().vertexShaders.Size();
  // Held by the test, so the purge must keep it.
  auto kept = common::AdoptInterface(Engine().CreateVertexBuffer());
  // Made and released at once, so only the engine's registry still holds them.
  Engine().CreateIndexBuffer()->Release();
  Engine().CreateTexture()->Release();
  const size_t vertexBuffers = Engine().Registry().vertexBuffers.Size();
  // Only the index buffer just released is registered; the fixture made none.
  EXPECT_EQ(Engine().Registry().indexBuffers.Size(), 1u);
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().indexBuffers.Size(), 0u);
  EXPECT_EQ(Engine().Registry().textures.Size(), 0u);
  // Vertex buffers still held (this one and the fixture's quad) and the fixture's shaders are all
  // kept.
  EXPECT_EQ(Engine().Registry().vertexBuffers.Size(), vertexBuffers);
  EXPECT_EQ(Engine().Registry().vertexShaders.Size(), vertexShaders);
}

TEST_F(ResourceTest, RestoreAfterALostDeviceKeepsContents) {
  auto surface = PatternSurface(8, 4);
  auto texture = common::AdoptInterface(Engine().CreateTexture());
  // 8x4 with mipmaps gives 8x4, 4x2 and 2x1: 3 levels, checked again after the restore.
  ASSERT_TRUE(texture->CreateFromSurface(surface.Get(), true));
  auto dynamic = common::AdoptInterface(Engine().CreateVertexBuffer());
  const int32_t codes[] = {1, 6, 7};
  ASSERT_TRUE(dynamic->CreateDynamic(6, codes, 3, true));
  // Locking and unlocking fills the dynamic buffer before the device is lost.
  ASSERT_NE(dynamic->Lock(), nullptr);
  ASSERT_TRUE(dynamic->Unlock());
  const uint16_t indexData[] = {0, 1, 2};
  auto indices = common::AdoptInterface(Engine().CreateIndexBuffer());
  // Three 16-bit indices in a static buffer, which is expected to keep its data across the reset.
  ASSERT_TRUE(indices->CreateStatic(3, false, indexData));
  // The reference image, drawn before the device is lost.
  const std::vector<uint8_t> before = DrawAndRead(texture.Get(), 8, 4);

  // The loss is seen at the next Present, which still succeeds. Device objects are then dropped
  // and made again, in that order.
  Device()->SimulateDeviceReset();
  ASSERT_TRUE(Engine().Present());
  ASSERT_TRUE(Engine().NeedsRestore());
  ASSERT_TRUE(Engine().ResetDeviceObjects());
  // Dropped objects, including the fixture's quad, report that they are not created.
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_FALSE(m_quad->IsCreated());
  ASSERT_TRUE(Engine().RestoreDeviceObjects());
  ASSERT_TRUE(m_constants->Create(16));  // the owner of a constant buffer makes it again

  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(static_cast<CTexture*>(texture.Get())->GetMipLevels(), 3);
  // The dynamic buffer keeps its vertex count.
  EXPECT_EQ(dynamic->GetVertexCount(), 6);
  EXPECT_FALSE(dynamic->IsFilled());  // a dynamic buffer comes back empty
  EXPECT_TRUE(indices->IsFilled());
  EXPECT_EQ(indices->GetIndexCount(), 3);
  const std::vector<uint8_t> after = DrawAndRead(texture.Get(), 8, 4);
  // The restored texture draws as it did before the loss, byte for byte the source surface.
  EXPECT_EQ(after, before);
  EXPECT_EQ(after, Packed(surface.Get()));
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace graphtest
