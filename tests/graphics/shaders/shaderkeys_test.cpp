// Shader switch records, the shader system's keys and the program checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/shaders/shaderkeys.h"
#include "graphics/shaders/shaderparam.h"

namespace {

using graphengine::CShaderParam;
using graphengined3d11::PixelShaderKey;
using graphengined3d11::VertexShaderKey;

// A renderer's switches with every answer settable.
struct SSwitches final : IShaderParam {
  // Checks CShaderParam, a snapshot of a renderer's IShaderParam switches plus an alpha-test flag.
  // It also checks VertexShaderKey and PixelShaderKey, which pack a snapshot into 32-bit keys,
  // SwitchDefines, which turns key bits into #define text, and ProgramText, which accepts only
  // program text. SSwitches answers each getter from a plain field, and its kind field drives the
  // five Is* queries: 1 shadow caster, 2 shade-off, 3 depth of field, 4 SSAO and 5 bicubic. Each
  // key case is compared with a bit pattern built by hand.
  int level = 30, kind = 0, bump = 0, lapping = 0, debug = 0, taps = 0;
  bool shadow = false, fog = false, lightMap = false, z = false, lighting = false, softFog = false, texture = false,
       vertexOp = false, envMap = false, specular = false, skyDome = false, zOffset = false, grayscale = false,
       edge = false, instancing = false, g = false, w = false;

  int GetShaderLevel() const override { return level; }
  int GetKind() const override { return kind; }
  // Each Is* query is true for exactly one kind value, so a record is at most one of these.
  bool IsShadowCaster() const override { return kind == 1; }
  bool IsShadeOff() const override { return kind == 2; }
  bool IsDepthOfField() const override { return kind == 3; }
  bool IsSsao() const override { return kind == 4; }
  bool IsBicubic() const override { return kind == 5; }
  bool GetShadowMode() const override { return shadow; }
  int GetBumpMode() const override { return bump; }
  bool GetFog() const override { return fog; }
  bool GetLightMap() const override { return lightMap; }
  bool GetZ() const override { return z; }
  bool GetLighting() const override { return lighting; }
  bool GetSoftFogEdge() const override { return softFog; }
  int GetTextureLapping() const override { return lapping; }
  bool GetTexture() const override { return texture; }
  int GetDebug() const override { return debug; }
  bool GetVertexOperation() const override { return vertexOp; }
  bool GetEnvMapping() const override { return envMap; }
  bool GetSpecularMode() const override { return specular; }
  bool GetSkyDome() const override { return skyDome; }
  bool GetZOffset() const override { return zOffset; }
  bool GetGrayscale() const override { return grayscale; }
  bool GetEdge() const override { return edge; }
  bool GetDrawInstancing() const override { return instancing; }
  bool IsShadeOffG() const override { return g; }
  bool IsShadeOffW() const override { return w; }
  int GetShadeOffTaps() const override { return taps; }
};

TEST(ShaderParam, CopiesEverySwitchAndComparesTheAlphaTestToo) {
  SSwitches switches;
  switches.bump = 2;
  switches.debug = 5;
  switches.fog = switches.edge = switches.g = true;
  switches.taps = 9;
  const CShaderParam on(switches, true);
  const CShaderParam off(switches, false);
  EXPECT_EQ(on.GetShaderLevel(), 30);
  EXPECT_EQ(on.GetBumpMode(), 2);
  EXPECT_EQ(on.GetDebug(), 5);
  EXPECT_TRUE(on.GetFog() && on.GetEdge() && on.IsShadeOffG());
  EXPECT_EQ(on.GetShadeOffTaps(), 9);
  // The two records differ only in the alpha-test flag, so Equals must compare it.
  EXPECT_FALSE(on.Equals(off));
  EXPECT_TRUE(on.Equals(CShaderParam(switches, true)));
  switches.lapping = 1;  // any one field tells two records apart
  EXPECT_FALSE(on.Equals(CShaderParam(switches, true)));
  // A default-constructed record that CopyFrom fills in must then equal its source.
  CShaderParam copy;
  copy.CopyFrom(off);
  EXPECT_TRUE(copy.Equals(off));
}

TEST(ShaderParam, FilterSwitchesStartFromNothing) {
  CShaderParam param;
  EXPECT_TRUE(param.Equals(CShaderParam()));
  param.SetShadeOff(true, true, 15);
  EXPECT_TRUE(param.IsShadeOff() && param.IsShadeOffG() && param.IsShadeOffW());
  // Shade-off sets level 20.
  EXPECT_EQ(param.GetShaderLevel(), 20);
  param.SetBicubic();
  EXPECT_TRUE(param.IsBicubic());
  EXPECT_EQ(param.GetShaderLevel(), 30);
  // SetBicubic resets the shade-off flags and taps and raises the level to 30.
  EXPECT_FALSE(param.IsShadeOffG() || param.IsShadeOffW());
  EXPECT_EQ(param.GetShadeOffTaps(), 0);
  param.SetSsao();
  // Same kind numbers as SSwitches.
  EXPECT_EQ(param.GetKind(), 4);
  param.SetDepthOfField();
  EXPECT_EQ(param.GetKind(), 3);
}

TEST(ShaderSystemKeys, KeysByFamily) {
  // Starts from the defaults and applies one change, so each case names only what it switches on.
  const auto with = [](auto change) {
    SSwitches s;
    change(s);
    return s;
  };
  const struct {
    const char* name;
    SSwitches switches;
    bool alphaTest;
    uint32_t vertex, pixel;
  } cases[] = {
      {"plain model", SSwitches(), false, 0x3, 0x7},
      {"model, alpha test only", SSwitches(), true, 0x3, 0x01000007},
      {"vertex-only switches",
       with([](SSwitches& s) { s.envMap = s.fog = s.vertexOp = s.skyDome = s.zOffset = s.edge = s.instancing = true; }),
       false, 0x3 | 1u << 8 | 1u << 13 | 1u << 14 | 1u << 15 | 1u << 19 | 1u << 23 | 1u << 25, 0x7},
      {"pixel-only switches", with([](SSwitches& s) {
         s.lapping = 3;
         s.debug = 7;
         s.lightMap = s.grayscale = true;
       }),
       false, 0x3, 0x7 | 3u << 5 | 7u << 9 | 1u << 12 | 1u << 21},
      {"shared switches", with([](SSwitches& s) {
         s.z = s.texture = s.lighting = s.softFog = s.shadow = s.specular = true;
         s.bump = 2;
       }),
       false, 0x3 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 16 | 2u << 17 | 1u << 20 | 1u << 22,
       0x7 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 16 | 2u << 17 | 1u << 20 | 1u << 22},
      {"shadow caster", with([](SSwitches& s) {
         s.kind = 1;
         s.vertexOp = s.instancing = s.texture = s.z = true;
       }),
       true, 0x2 | 1u << 14 | 1u << 25, 0x6 | 1u << 24},
      {"bicubic", with([](SSwitches& s) {
         s.kind = 5;
         s.texture = true;
       }),
       true, 0x1, 0x5 | 1u << 4},
      {"ssao", with([](SSwitches& s) { s.kind = 4; }), false, 0x1, 0x5 | 2u << 4},
      {"depth of field", with([](SSwitches& s) { s.kind = 3; }), false, 0x1, 0x5 | 3u << 4},
      {"shade-off 3", with([](SSwitches& s) {
         s.kind = 2;
         s.taps = 3;
       }),
       false, 0x1, 0x5 | 4u << 4},
      {"shade-off 5 g before w", with([](SSwitches& s) {
         s.kind = 2;
         s.taps = 5;
         s.g = s.w = true;
       }),
       false, 0x1, 0x5 | 7u << 4},
      {"shade-off 15 w", with([](SSwitches& s) {
         s.kind = 2;
         s.taps = 15;
         s.w = true;
       }),
       false, 0x1, 0x5 | 13u << 4},
      {"shade-off 4: no such program", with([](SSwitches& s) {
         s.kind = 2;
         s.taps = 4;
       }),
       false, 0x1, 0},
  };
  for (const auto& c : cases) {
    const CShaderParam param(c.switches, c.alphaTest);
    EXPECT_EQ(VertexShaderKey(param), c.vertex) << c.name;
    EXPECT_EQ(PixelShaderKey(param), c.pixel) << c.name;
  }
}

TEST(ShaderSystemKeys, SwitchDefinesFollowTheKeyBits) {
  // Every switch is 0, and only bit 24 adds ALPHATEST.
  const std::string alphaTestOnly = graphengined3d11::SwitchDefines(0x01000007);
  EXPECT_EQ(alphaTestOnly,
            "#define nShadowMode 0\n#define nBumpMode 0\n#define nSpecularMode 0\n#define nFog 0\n"
            "#define nLightMap 0\n#define nZ 0\n#define nLighting 0\n#define nSoftFogEdge 0\n"
            "#define TextureLapping 0\n#define nTexture 0\n#define nDebug 0\n#define nVertexOperation 0\n"
            "#define nEnvMapping 0\n#define SkyDome 0\n#define ZOffset 0\n#define Grayscale 0\n#define Edge 0\n"
            "#define ALPHATEST\n");
  const std::string several = graphengined3d11::SwitchDefines(0x7 | 3u << 17 | 5u << 9 | 1u << 16 | 1u << 25);
  // Bits 17 up give bump 3, bits 9 up give debug 5, and bit 16 gives soft-fog edge.
  EXPECT_NE(several.find("#define nBumpMode 3\n"), std::string::npos);
  EXPECT_NE(several.find("#define nDebug 5\n"), std::string::npos);
  EXPECT_NE(several.find("#define nSoftFogEdge 1\n"), std::string::npos);
  // Bit 25 adds DRAWINSTANCING, which comes right before SOFTFOGEDGE.
  EXPECT_NE(several.find("#define DRAWINSTANCING\n#define SOFTFOGEDGE\n"), std::string::npos);
  // Without bit 24 there is no ALPHATEST.
  EXPECT_EQ(several.find("ALPHATEST"), std::string::npos);
}

TEST(ShaderSystemKeys, OnlyProgramTextBuildsShaders) {
  const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  const struct {
    std::vector<uint8_t> entry;
    std::string text;
  } cases[] = {
      {bytes("void main() {}"), "void main() {}"},
      {bytes(std::string("void main() {}\0\0", 16)), "void main() {}"},
      {bytes(std::string("DXBC\x12\x34\0\0\x01", 9)), ""},  // compiled Direct3D bytecode
      {bytes("DXBC"), ""},
      {{0x00, 0x02, 0xFE, 0xFF, 0x01}, ""},  // any other binary block
      {bytes(std::string("main\0more", 9)), ""},
      {{}, ""},
      {{0, 0}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(graphengined3d11::ProgramText(c.entry), c.text);
}

}  // namespace
