// STAND-IN for the shader system of 3D draws and full-screen filters until it
// lands: it refuses every draw set-up (the main view then copies without its
// filtered pass).  The engine creates and deletes it exactly as it will the
// real one.
#pragma once

#include <cstdint>

class IRenderParam;
class IDrawParam;
class IShaderParam;

namespace graphengined3d11 {

class CGraphEngine;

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
