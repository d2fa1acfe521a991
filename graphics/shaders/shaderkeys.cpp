// Shader system keys.
#include "graphics/shaders/shaderkeys.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/format/format.h"

namespace graphengined3d11 {

namespace {

// Position + 1 is the program number in the pixel key, so reordering changes the keys. "ps_dof.fx"
// is number 3, which gives the key 5 + 3 x 16 = 53.
constexpr const char* kFilterPixelShaders[] = {
    "ps_bicubic.fx",    "ps_ssao.fx",        "ps_dof.fx",         "ps_shadeoff3.fx", "ps_shadeoff3w.fx",
    "ps_shadeoff5.fx",  "ps_shadeoff5g.fx",  "ps_shadeoff5w.fx",  "ps_shadeoff7.fx", "ps_shadeoff9.fx",
    "ps_shadeoff11.fx", "ps_shadeoff11w.fx", "ps_shadeoff15w.fx",
};

// The switches in the order their lines are written, with their bits.
struct SSwitchBits {
  const char* name;
  int shift;
  uint32_t mask;
};
// Lines are written in this order, not in bit order. Each mask must match the Field width used in
// the keys; nBumpMode's mask of 3 at shift 17 spans bits 17-18.
constexpr SSwitchBits kSwitches[] = {
    {"nShadowMode", 20, 1},   {"nBumpMode", 17, 3}, {"nSpecularMode", 22, 1}, {"nFog", 13, 1},
    {"nLightMap", 12, 1},     {"nZ", 3, 1},         {"nLighting", 7, 1},      {"nSoftFogEdge", 16, 1},
    {"TextureLapping", 5, 3}, {"nTexture", 4, 1},   {"nDebug", 9, 7},         {"nVertexOperation", 14, 1},
    {"nEnvMapping", 8, 1},    {"SkyDome", 15, 1},   {"ZOffset", 19, 1},       {"Grayscale", 21, 1},
    {"Edge", 23, 1},
};

// Kinds 2-5 are shade-off, depth of field, SSAO and bicubic; kind 1, the shadow caster, is tested
// before this in both key functions.
bool IsFilter(const graphengine::CShaderParam& switches) { return switches.GetKind() >= 2 && switches.GetKind() <= 5; }

uint32_t Flag(bool on, int shift) { return on ? 1u << shift : 0u; }
// The value is masked before the shift, so a bump mode of 5 keeps only its low bits (1) and cannot
// reach bit 19.
uint32_t Field(int value, uint32_t mask, int shift) { return (static_cast<uint32_t>(value) & mask) << shift; }

}  // namespace

uint32_t VertexShaderKey(const graphengine::CShaderParam& s) {
  // A caster's vertex key keeps only vertex operation and instancing, whatever its other switches
  // say.
  if (s.IsShadowCaster())
    return kFamilyShadowMap | Flag(s.GetVertexOperation(), 14) | Flag(s.GetDrawInstancing(), 25);
  if (IsFilter(s))
    return kFamilyFilter;
  return kFamilyRenderer | Flag(s.GetZ(), 3) | Flag(s.GetTexture(), 4) | Flag(s.GetLighting(), 7) |
         Flag(s.GetEnvMapping(), 8) | Flag(s.GetFog(), 13) | Flag(s.GetVertexOperation(), 14) |
         Flag(s.GetSkyDome(), 15) | Flag(s.GetSoftFogEdge(), 16) | Field(s.GetBumpMode(), 3, 17) |
         Flag(s.GetZOffset(), 19) | Flag(s.GetShadowMode(), 20) | Flag(s.GetSpecularMode(), 22) |
         Flag(s.GetEdge(), 23) | Flag(s.GetDrawInstancing(), 25);
}

uint32_t PixelShaderKey(const graphengine::CShaderParam& s) {
  if (s.IsShadowCaster())
    return kFamilyShadowMap | kPixelStageBit | Flag(s.GetAlphaTest(), 24);
  if (IsFilter(s)) {
    const int number = FilterPixelShaderNumber(FilterPixelShaderName(s));
    // An unknown name gives the key 0, meaning no program: 13 shade-off taps give
    // "ps_shadeoff13.fx", which is not in the table.
    return number == 0 ? 0 : kFamilyFilter | kPixelStageBit | static_cast<uint32_t>(number) << 4;
  }
  return kFamilyRenderer | kPixelStageBit | Flag(s.GetZ(), 3) | Flag(s.GetTexture(), 4) |
         Field(s.GetTextureLapping(), 3, 5) | Flag(s.GetLighting(), 7) | Field(s.GetDebug(), 7, 9) |
         Flag(s.GetLightMap(), 12) | Flag(s.GetSoftFogEdge(), 16) | Field(s.GetBumpMode(), 3, 17) |
         Flag(s.GetShadowMode(), 20) | Flag(s.GetGrayscale(), 21) | Flag(s.GetSpecularMode(), 22) |
         Flag(s.GetAlphaTest(), 24);
}

std::string FilterPixelShaderName(const graphengine::CShaderParam& s) {
  switch (s.GetKind()) {
    case 2:
      // When both g and w are set, the "g" suffix wins.
      return common::FormatString("ps_shadeoff%d%s.fx", s.GetShadeOffTaps(),
                                  s.IsShadeOffG()   ? "g"
                                  : s.IsShadeOffW() ? "w"
                                                    : "");
    case 3:
      return "ps_dof.fx";
    case 4:
      return "ps_ssao.fx";
    case 5:
      return "ps_bicubic.fx";
    default:
      return {};
  }
}

int FilterPixelShaderNumber(const std::string& name) {
  for (size_t i = 0; i < std::size(kFilterPixelShaders); ++i)
    if (name == kFilterPixelShaders[i])
      return static_cast<int>(i) + 1;
  return 0;
}

std::string SwitchDefines(uint32_t key) {
  std::string lines;
  for (const SSwitchBits& bits : kSwitches)
    lines += common::FormatString("#define %s %d\n", bits.name, static_cast<int>((key >> bits.shift) & bits.mask));
  if ((key & 1u << 24) != 0)
    lines += "#define ALPHATEST\n";
  if ((key & 1u << 25) != 0)
    lines += "#define DRAWINSTANCING\n";
  // Bit 16 therefore yields both "nSoftFogEdge 1" and the bare SOFTFOGEDGE.
  if ((key & 1u << 16) != 0)
    lines += "#define SOFTFOGEDGE\n";
  return lines;
}

std::string ProgramText(const std::vector<uint8_t>& entry) {
  size_t end = entry.size();
  // Trailing zero bytes are trimmed; an entry of only zeros becomes empty.
  while (end > 0 && entry[end - 1] == 0)
    --end;
  const auto text = entry.begin();
  // Empty entries, a "DXBC" header and any zero byte left inside the text all count as no program.
  if (end == 0 || (end >= 4 && std::memcmp(entry.data(), "DXBC", 4) == 0) ||
      std::find(text, text + static_cast<std::ptrdiff_t>(end), 0) != text + static_cast<std::ptrdiff_t>(end))
    return {};
  return std::string(text, text + static_cast<std::ptrdiff_t>(end));
}

}  // namespace graphengined3d11
