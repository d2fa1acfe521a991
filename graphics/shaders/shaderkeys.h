// Permutation keys of the shader system (3D models, shadow-map casters and
// full-screen filters), computed from a draw's shader switches.
//
// Bits 0-1 name the family: 1 filter, 2 shadow-map caster, 3 3D model, 0 no
// program.  Bit 2 is 0 for a vertex and 1 for a pixel shader.  The other
// bits are the switches:
//   bit  3 nZ               vertex, pixel
//   bit  4 nTexture         vertex, pixel
//   bits 5-6 TextureLapping pixel
//   bit  7 nLighting        vertex, pixel
//   bit  8 nEnvMapping      vertex
//   bits 9-11 nDebug        pixel
//   bit 12 nLightMap        pixel
//   bit 13 nFog             vertex
//   bit 14 nVertexOperation vertex
//   bit 15 SkyDome          vertex
//   bit 16 nSoftFogEdge     vertex, pixel (and the define SOFTFOGEDGE)
//   bits 17-18 nBumpMode    vertex, pixel
//   bit 19 ZOffset          vertex
//   bit 20 nShadowMode      vertex, pixel
//   bit 21 Grayscale        pixel
//   bit 22 nSpecularMode    vertex, pixel
//   bit 23 Edge             vertex
//   bit 24 ALPHATEST        pixel (the engine's alpha-test state)
//   bit 25 DRAWINSTANCING   vertex
// A shadow-map caster uses only bits 14 and 25 (vertex) and 24 (pixel).
// Every filter has vertex key 1; a filter's pixel key is 5 + 16 x the
// number of its program (bits 4-7), or 0 when the switches name no program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/shaders/shaderparam.h"

namespace graphengined3d11 {

inline constexpr uint32_t kFamilyMask = 3;
inline constexpr uint32_t kFamilyFilter = 1;
inline constexpr uint32_t kFamilyShadowMap = 2;
inline constexpr uint32_t kFamilyRenderer = 3;
inline constexpr uint32_t kPixelStageBit = 4;

uint32_t VertexShaderKey(const graphengine::CShaderParam& switches);
uint32_t PixelShaderKey(const graphengine::CShaderParam& switches);

// The file name of a filter's pixel program for the switches of a filter
// kind ("ps_shadeoff5g.fx"); empty for other kinds.
std::string FilterPixelShaderName(const graphengine::CShaderParam& switches);
// The number of a filter's pixel program (1-13), 0 for an unknown name.
int FilterPixelShaderNumber(const std::string& name);

// The switches of a key as the lines a program is compiled with: one
// "#define <name> <value>" per switch, then the defines ALPHATEST,
// DRAWINSTANCING and SOFTFOGEDGE when their bits are set.
std::string SwitchDefines(uint32_t key);

// The program text of an archive entry, for building a shader from it; empty
// when the entry holds no program text.  Compiled Direct3D bytecode ("DXBC"
// blocks, and any other binary block) counts as no program: a game's
// archive entry of that kind is treated as missing.  One zero byte (or
// more) may end the text.
std::string ProgramText(const std::vector<uint8_t>& entry);

}  // namespace graphengined3d11
