// The shader system: the vertex and pixel programs of everything the engine
// draws apart from sprites (3D models, shadow-map casters and full-screen
// filters), their constant buffers, and the pair of programs selected.
//
// A program is named by its permutation key (shaderkeys.h).  For a key the
// system takes, in this order:
//   1. in debug mode, when the folder "DebugData\01_First\Shader" exists in
//      the game folder (the system's compile mode): the family's program
//      file there, "<Folder>\<file>.glsl" ("Renderer\shader_vs.glsl",
//      "Filter\ps_bicubic.glsl", ...), preceded by the family's
//      "shader_vs_output.glsl" of the same folder, when the program file
//      exists;
//   2. the entry of "Data\Shader.slk" under the key, when it holds GLSL
//      program text (a compiled Direct3D program counts as no entry; the
//      bicubic filter never reads the archive);
//   3. the built-in program of glsl/ (every key of a family has one).
// The switches of the key come first as #define lines (SwitchDefines), then
// the outputs file, then the program file.  A key nothing serves (key 0,
// the filter names that have no program) shows the miss message outside
// compile mode and fails silently in it.
//
// Programs are built on first use and kept per key until ReleaseAll; a
// failure is not kept, so it is tried (and reported) again.  Linked pairs
// are loaded from and kept in the program store (programstore.h).
//
// The selection step of every set-up compares the draw's switches with the
// selected pair's: equal switches cost one comparison (and the engine's
// cached setters) and touch neither key nor cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/shaderobjects.h"
#include "graphics/shaders/programstore.h"
#include "graphics/shaders/shaderarchive.h"
#include "graphics/shaders/shadercache.h"
#include "graphics/shaders/shaderparam.h"

class IDrawParam;
class IRenderParam;
class IShaderParam;

namespace graphengined3d11 {

class CGraphEngine;

// A colour byte as a shader's unit value: 1/255.
inline constexpr float kByteToUnit = 0.003921569f;

// The built-in program text of a key (switch lines, outputs, program);
// empty for a key of no family.
std::string BuiltInShaderProgram(uint32_t key);

class CShaderSystem {
public:
  enum class ESource { kNone, kFile, kArchive, kBuiltIn };

  // Decides the compile mode; makes nothing on the device.
  CShaderSystem(CGraphEngine& engine, uintptr_t module, bool debugMode);
  ~CShaderSystem();
  CShaderSystem(const CShaderSystem&) = delete;
  CShaderSystem& operator=(const CShaderSystem&) = delete;

  // Makes the eleven constant buffers and reads the table of
  // "Data\Shader.slk" when the file exists.  False when a buffer cannot be
  // made or the archive exists but cannot be read.
  bool Init();
  void ReleaseAll();

  bool SelectVertexShader(const graphengine::CShaderParam& switches);
  bool SelectPixelShader(const graphengine::CShaderParam& switches);
  bool Deselect();

  // The per-draw set-ups: the selection step, then the constant buffers.
  // Each answers false (and the caller skips its draw) on any failure.
  bool SetupDraw(IRenderParam* render, IDrawParam* draw, IShaderParam* switches, bool alphaTest,
                 float alphaReference, float exponentFactor);
  bool SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width, int height);
  bool SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height);
  bool SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns, float minRadius,
                 float maxRadius, float nearPlane, float farPlane, int width, int height);
  bool SetupBicubic(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight);

  bool IsCompileMode() const { return m_compileMode; }
  // The program text of a key of the stage as a build takes it, and where
  // it came from; shows the read and miss messages as a build would.
  std::string ProgramText(uint32_t key, bool pixel, ESource& source);
  CShaderCache& Cache() { return m_cache; }
  CProgramStore& Store() { return m_store; }
  // Selection steps that computed keys (the switches had changed).
  uint64_t GetSelectionCount() const { return m_selections; }

private:
  bool Select(const graphengine::CShaderParam& switches);
  CVertexShader* ObtainVertex(uint32_t key, bool filterLayout);
  CPixelShader* ObtainPixel(uint32_t key);
  bool SetupCaster(const IRenderParam& render, const IDrawParam& draw, bool alphaTest, float alphaReference);
  bool SetupModel(const IRenderParam& render, const IDrawParam& draw, const graphengine::CShaderParam& switches,
                  float alphaReference, float exponentFactor);
  bool SetupFilter(const graphengine::CShaderParam& switches, float width, float height, const float* pixel);

  CGraphEngine& m_engine;
  bool m_compileMode = false;
  graphengine::CShaderArchive m_archive;
  common::CInterfacePtr<CVertexShader> m_currentVertex;
  common::CInterfacePtr<CPixelShader> m_currentPixel;
  graphengine::CShaderParam m_current;
  uint32_t m_vertexKey = 0;
  CShaderCache m_cache;
  CProgramStore m_store;
  uint64_t m_selections = 0;

  CConstantBuffer m_model0;
  CConstantBuffer m_model1;
  CConstantBuffer m_model2;
  CConstantBuffer m_model3;
  CConstantBuffer m_modelPixel;
  CConstantBuffer m_caster0;
  CConstantBuffer m_caster1;
  CConstantBuffer m_caster3;
  CConstantBuffer m_casterPixel;
  CConstantBuffer m_filterVertex;
  CConstantBuffer m_filterPixel;
  std::vector<float> m_scratch;  // the large buffers' contents
};

}  // namespace graphengined3d11
