// STAND-IN for the sprite shaders and the shader system until they land.
//
// The engine creates, resets and restores these exactly as it will the real
// ones.  The sprite shader's binds succeed without binding anything, the
// transformed-sprite shader is one built-in program (enough for the main
// view's scaled copy), and the shader system refuses every draw set-up (the
// main view then copies without its filtered pass).
#pragma once

#include <cstdint>
#include <memory>

class IRenderParam;
class IDrawParam;
class IShaderParam;

namespace graphengined3d11 {

class CGraphEngine;
struct SShaderSet;

struct SSpriteShaderParams {
  int drawMode = 0;
  bool sourceAlpha = false;
  uint32_t multiplyColor = 0xFFFFFFFF;
  uint32_t addColor = 0;
  bool subtract = false;
  bool movieSource = false;
  bool clipperOn = false;
  float clipperRect[4] = {};
  float clipperSize[2] = {};
  bool sourceRectOn = false;
  float sourceRect[4] = {};
};

class CSpriteShader {
public:
  explicit CSpriteShader(CGraphEngine&) {}
  bool Init(uintptr_t) { return true; }
  void ReleaseAll() {}
  bool ReleaseBuffers() { return true; }
  bool CreateBuffers() { return true; }
  bool BindVertexShader(bool) { return true; }
  bool BindPixelShader(const SSpriteShaderParams&) { return true; }
};

// Draws transformed vertices (element codes 0, 4, 6: pixel position, ARGB
// colour, texture coordinates) sampling stage 0, times the vertex colour and
// the set-up colour.  One built-in program; what the set-up flags choose in
// the full set is not told apart here.
class CTransformedSpriteShader {
public:
  explicit CTransformedSpriteShader(CGraphEngine& engine);
  ~CTransformedSpriteShader();
  bool Init(uintptr_t module);
  void ReleaseAll();
  bool ReleaseBuffers();
  bool CreateBuffers();
  // Binds the program for a picture of width x height pixels.
  bool Setup(bool flagA, bool flagB, bool blend, int width, int height, uint32_t color);

private:
  CGraphEngine& m_engine;
  std::unique_ptr<SShaderSet> m_set;
};

class CShaderSystem {
public:
  CShaderSystem(CGraphEngine&, uintptr_t, bool) {}
  bool Init() { return true; }
  bool SetupDraw(IRenderParam*, IDrawParam*, IShaderParam*, bool, float, float) { return false; }
  bool SetupShadeOff(bool, bool, int, bool, int, int) { return false; }
  bool SetupDepthOfField(float, float, float, float, float, float) { return false; }
  bool SetupSsao(int, int, float, float, float, float, float, float, float, float, float, int, int) { return false; }
  bool SetupBicubic(int, int, int, int) { return false; }
  bool Deselect() { return true; }
};

}  // namespace graphengined3d11
