// The two shader sets of all 2D drawing.
//
// CSpriteShader serves the engine's sprite draws: colour multiply and add,
// an alpha clipper (a second texture whose alpha masks the sprite) and a
// clip to a source rectangle, chosen per draw by a 9-bit pixel key.
// CTransformedSpriteShader serves full-screen copies, transitions and fades:
// vertices already in target pixels and one colour, chosen by a 5-bit key;
// flag B takes the texture as opaque (a screen a transition blends).
//
// Keys (the programs of glsl/sprite_*.glsl and glsl/transformed_*.glsl say
// what each bit does inside them):
//   sprite pixel key: draw mode (bits 0-1) | 4 multiply alpha below 255 |
//     8 source alpha | 16 add colour R, G, B not all 0 | 32 multiply colour
//     R, G, B not all 255 | 64 clipper | 128 movie source | 256 clipper or
//     source rectangle
//   sprite vertex key: 513 with perspective (the vertex's w), else 512
//   transformed pixel key: 16 flag A | 8 flag B | 4 blend | 2 flag D |
//     1 colour not 0xFFFFFFFF; transformed vertex key: 32
//
// Both sets compile their programs into the executable and never read files.
// Each keeps its own shader cache (built on first use, a failure retried)
// and its own constant buffers.  No message comes from here: every failure
// is a false result, and a failed build is noted on the debug output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/engine/shaderobjects.h"
#include "graphics/shaders/shadercache.h"

namespace graphengined3d11 {

class CGraphEngine;

inline constexpr uint32_t kSpriteVertexKey = 512;
inline constexpr uint32_t kSpritePerspectiveVertexKey = 513;
inline constexpr uint32_t kTransformedVertexKey = 32;

// What the engine's sprite draw hands to the sprite shader.
struct SSpriteShaderParams {
  int drawMode = 0;  // 0 normal, 1 additive, 2 multiply, 3 screen
  bool sourceAlpha = false;
  uint32_t multiplyColor = 0xFFFFFFFF;  // ARGB
  uint32_t addColor = 0;                // ARGB, alpha unused
  bool subtract = false;
  bool movieSource = false;
  bool clipperOn = false;
  float clipperRect[4] = {};  // left, top, right, bottom in target pixels
  float clipperSize[2] = {};  // the clipper texture's width and height
  bool sourceRectOn = false;
  float sourceRect[4] = {};  // left, top, right, bottom in target pixels
};

uint32_t SpritePixelKey(const SSpriteShaderParams& params);
// The 16 floats of the sprite pixel constants: multiply R, G, B, A; add R,
// G, B and the sign (-1 subtract, 1 add); the active rectangle; 1 / clipper
// width, 1 / clipper height (0 for a size of 0); clipper left, top.
void SpritePixelConstants(const SSpriteShaderParams& params, float out[16]);
uint32_t TransformedPixelKey(bool flagA, bool flagB, bool blend, bool flagD, uint32_t color);

// The program text of a key (GLSL without its version line): sprite keys
// 0-511 (pixel) and 512-513 (vertex), transformed keys 0-31 (pixel) and 32
// (vertex).  Empty for any other key.
std::string SpriteProgram(uint32_t key);
std::string TransformedProgram(uint32_t key);

// What both sets share: a cache, a vertex and a pixel constant buffer, and
// the vertex key last bound, with which the pixel shader is linked.
class CBuiltInShaderSet {
public:
  using ProgramOf = std::string (*)(uint32_t key);

  CBuiltInShaderSet(CGraphEngine& engine, const char* name, ProgramOf programOf, int pixelConstantBytes);

  void ReleaseAll();
  void ReleaseBuffers();
  bool CreateBuffers();
  // Builds (or finds) and binds the vertex shader with its layout and binds
  // the vertex constants at slot 0, updated from `constants` when given.
  bool BindVertex(uint32_t key, const std::vector<int32_t>& layout, const float* constants);
  // Builds (or finds) and binds the pixel shader, links it with the vertex
  // shader last bound, binds the pixel constants and updates them.
  bool BindPixel(uint32_t key, const float* constants);
  CShaderCache& Cache() { return m_cache; }

private:
  CShaderCache m_cache;
  ProgramOf m_programOf;
  CConstantBuffer m_vertexConstants;
  CConstantBuffer m_pixelConstants;
  int m_pixelConstantBytes;
  std::optional<uint32_t> m_vertexKey;
};

class CSpriteShader {
public:
  explicit CSpriteShader(CGraphEngine& engine);
  virtual ~CSpriteShader() = default;

  // Sets the shader up after the device exists; the module is not needed,
  // the programs being compiled in.
  bool Init(uintptr_t module);
  void ReleaseAll() { m_set.ReleaseAll(); }
  bool ReleaseBuffers() {
    m_set.ReleaseBuffers();
    return true;
  }
  bool CreateBuffers() { return m_set.CreateBuffers(); }
  bool BindVertexShader(bool perspective);
  bool BindPixelShader(const SSpriteShaderParams& params);

  CShaderCache& Cache() { return m_set.Cache(); }

private:
  CBuiltInShaderSet m_set;
};

class CTransformedSpriteShader {
public:
  explicit CTransformedSpriteShader(CGraphEngine& engine);

  bool Init(uintptr_t module);
  void ReleaseAll() { m_set.ReleaseAll(); }
  bool ReleaseBuffers() {
    m_set.ReleaseBuffers();
    return true;
  }
  bool CreateBuffers() { return m_set.CreateBuffers(); }
  // For a target of width x height pixels; false for an empty size.
  bool BindVertexShader(int width, int height);
  bool BindPixelShader(bool flagA, bool flagB, bool blend, bool flagD, uint32_t color);

  CShaderCache& Cache() { return m_set.Cache(); }

private:
  CBuiltInShaderSet m_set;
};

}  // namespace graphengined3d11
