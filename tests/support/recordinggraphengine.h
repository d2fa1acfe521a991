// A recording graphics engine for the main window's tests: every call the
// engine or one of its resources (render textures, viewports, vertex
// buffers) receives is appended by name to one list, and each can be told to
// fail, so the order of a frame can be checked without a device.
//
// Names are the operations' own ("PrepareFrame", "Clear 0"); resources
// record as "<Kind>.<operation>" ("RenderTexture.Begin", "Viewport.Apply",
// "IndexBuffer.CreateDynamic 6 16").  Buffers hold the bytes their vertex
// layout or index width asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/interface.h"
#include "graphics/engine/graphenginefactory.h"
#include "interfaces/igraphengine.h"

namespace testsupport {

class CRecordingGraphEngine final : public common::SuicideRefCounter<IGraphEngine> {
public:
  explicit CRecordingGraphEngine(const graphengined3d11::SGraphEngineCreate& create) : m_create(create) {}

  // ---- test controls -------------------------------------------------------------
  std::vector<std::string> calls;  // every call by name, with arguments where they matter
  std::set<std::string> failing;   // names (without arguments) of calls that answer false
  // Asked with each call's name (without arguments) after `failing`: true
  // makes that one call answer false (to fail, say, only the second of two).
  std::function<bool(const std::string&)> failWhen;
  bool hasDevice = false;          // Initialize sets it unless it fails
  int liveRenderTextures = 0;      // render textures made and not yet destroyed
  bool pluginActive = true;
  bool needsRestore = false;
  int antiAliasLevel = 0;
  uint32_t clearColor = 0xFF000000;   // ARGB, as Clear takes it
  std::vector<uint8_t> lastVertices;  // what the last vertex buffer Unlock or CreateStatic wrote
  std::vector<uint8_t> lastIndices;   // what the last index buffer Unlock or CreateStatic wrote
  // Called with SetupDraw's parameters before it is recorded.
  std::function<void(IRenderParam*, IDrawParam*, IShaderParam*)> onSetupDraw;
  // Raising it is a simulated device re-creation: every buffer then reports
  // that it is not filled until it is unlocked again.
  int deviceGeneration = 0;
  // Capability answers.
  bool higherProfile = true;  // QueryCapability2: render level 3
  bool levelTwo = true;       // QueryCapability1: render level 2
  bool shadowMaps = true;     // QueryCapability3
  bool softFogEdge = true;    // QueryCapability4
  bool depthOfField = true;   // QueryCapability5
  bool occlusion = true;      // QueryCapability6
  bool instancing = true;     // QueryCapability7
  std::set<int> unsupportedFormats;  // render-target format kinds refused
  bool anisotropy = true;
  int maxAnisotropy = 16;
  // When set, GetCachedTexture records "GetCachedTexture <mipmaps>" and
  // answers a new recording texture "Texture" with the surface's alpha flag.
  bool cachesTextures = false;
  const graphengined3d11::SGraphEngineCreate& Created() const { return m_create; }
  // A texture outside the engine's own factory (CreateTexture answers null)
  // that records as "<name>.Bind <stage> <filter> <clamp>"; one reference for
  // the caller.
  ITexture* NewTexture(const std::string& name, bool hasAlpha);
  // Records the call; false when its name is in `failing`.
  bool Step(const std::string& name, const std::string& arguments = "");

  // ---- IGraphEngine ------------------------------------------------------------------
  void ReleaseDeviceObjects() override { Step("ReleaseDeviceObjects"); }
  bool Initialize() override;
  bool HasDevice() override { return hasDevice; }
  bool SetBackBufferSize(int width, int height) override;
  bool NeedsRestore() override { return needsRestore; }
  bool ResetDeviceObjects() override { return Step("ResetDeviceObjects"); }
  bool RestoreDeviceObjects() override;
  void SetViewSize(int width, int height) override;
  int GetViewWidth() override { return m_create.viewWidth; }
  int GetViewHeight() override { return m_create.viewHeight; }
  int GetBackBufferWidth() override { return m_create.backBufferWidth; }
  int GetBackBufferHeight() override { return m_create.backBufferHeight; }
  bool AddPlugin(IGraphPlugin*) override { return Step("AddPlugin"); }
  bool RemovePlugin(IGraphPlugin*) override { return Step("RemovePlugin"); }
  bool HasActivePlugin() override { return pluginActive; }
  void DetachPlugins() override { Step("DetachPlugins"); }
  void ClearPlugins() override { Step("ClearPlugins"); }
  IIndexBuffer* CreateIndexBuffer() override;
  IRenderTexture* CreateRenderTexture() override;
  ITexture* CreateTexture() override { return nullptr; }
  IVertexBuffer* CreateVertexBuffer() override;
  IViewport* CreateViewport() override;
  ITexture* GetCachedTexture(ISurface* surface, bool mipmaps) override;
  bool Clear(uint32_t argb) override;
  bool ClearWithDepth(uint32_t argb, float) override { return Clear(argb); }
  bool PrepareFrame() override { return Step("PrepareFrame"); }
  bool BeginFrame() override { return Step("BeginFrame"); }
  bool DrawPlugins() override { return Step("DrawPlugins"); }
  bool EndFrame() override { return Step("EndFrame"); }
  bool Present() override { return Step("Present"); }
  // Fills the surface with the last colour given to Clear (opaque black
  // before), bytes red, green, blue, alpha.
  bool RenderToSurface(ISurface* surface) override;
  // The same pixels, read a part at a time.
  bool RenderToPixels(int width, int height, const std::function<bool(const PixelReader& read)>& use) override;
  bool IsRenderTargetFormatSupported(int kind) override { return unsupportedFormats.count(kind) == 0; }
  int GetAntiAliasLevel() override { return antiAliasLevel; }
  bool IsAntiAliasLevelSupported(int) override { return true; }
  bool QueryCapability1() override { return levelTwo; }
  bool QueryCapability2() override { return higherProfile; }
  bool IsAnisotropicFilterSupported() override { return anisotropy; }
  int GetMaxAnisotropy() override { return maxAnisotropy; }
  bool QueryCapability3() override { return shadowMaps; }
  bool QueryCapability4() override { return softFogEdge; }
  bool QueryCapability5() override { return depthOfField; }
  bool QueryCapability6() override { return occlusion; }
  bool QueryCapability7() override { return instancing; }
  void ResetRenderStates() override { Step("ResetRenderStates"); }
  bool SetupSpriteDraw(int, bool, int, bool, uint32_t, uint32_t, bool, bool, bool, float, float, float, float, float,
                       float, float, bool, float, float, float, float, float, float) override {
    return Step("SetupSpriteDraw");
  }
  bool SetupTransformedSpriteDraw(bool flagA, bool flagB, bool blend, bool flagD, bool backBufferSize,
                                  uint32_t color) override;
  bool SetBlendMode(int mode) override { return Step("SetBlendMode", std::to_string(mode)); }
  bool SetAlphaTest(bool on, uint32_t reference) override {
    return Step("SetAlphaTest", std::to_string(on) + " " + std::to_string(reference));
  }
  bool SetZTest(bool on) override { return Step("SetZTest", std::to_string(on)); }
  bool SetZWrite(bool on) override { return Step("SetZWrite", std::to_string(on)); }
  bool SetColorWrite(bool on) override { return Step("SetColorWrite", std::to_string(on)); }
  bool SetCullMode(int mode) override { return Step("SetCullMode", std::to_string(mode)); }
  bool SetupDraw(IRenderParam* render, IDrawParam* draw, IShaderParam* switches) override {
    if (onSetupDraw)
      onSetupDraw(render, draw, switches);
    return Step("SetupDraw");
  }
  // "SetupShadeOff <g><w> <taps> <horizontal> <width>x<height>".
  bool SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width, int height) override;
  // The values as "%g", space-separated.
  bool SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height) override;
  bool SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns, float minRadius,
                 float maxRadius, float nearPlane, float farPlane, int width, int height) override;
  bool SetupBicubic(int a, int b, int sourceWidth, int sourceHeight) override;
  bool EndShaderUse() override { return Step("EndShaderUse"); }
  int GetResourceBytes() override { return 0; }
  void SetMipLevelColouring(bool) override {}
  bool GetMipLevelColouring() override { return false; }
  void PurgeResources() override { Step("PurgeResources"); }
  void PurgeRenderTargets() override { Step("PurgeRenderTargets"); }

private:
  graphengined3d11::SGraphEngineCreate m_create;
};

}  // namespace testsupport
