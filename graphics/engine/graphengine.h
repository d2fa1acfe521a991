// The graphics engine: the one renderer, over the platform's Direct3D-shaped
// GL device.  It owns the device holder, the state tables, the resource
// registry, the texture cache and the draw plug-in list, and implements
// IGraphEngine for everyone who draws.
//
// Lifecycle: constructed without a device; Initialize makes the device (and
// sets the initialised flag); a present that reports a reset sets the lost
// flag, and the owner resets and restores; the last Release destroys the
// engine, which first lets go of every resource (a resource outliving its
// engine keeps working as an empty object).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/types.h"
#include "graphics/engine/deviceholder.h"
#include "graphics/engine/graphenginefactory.h"
#include "graphics/engine/registry.h"
#include "graphics/shaders/shadersystem.h"
#include "graphics/engine/statetables.h"
#include "graphics/shaders/spriteshader.h"
#include "interfaces/igraphengine.h"

class IDXOption;

namespace graphengined3d11 {

class CVertexBuffer;
class CIndexBuffer;
class CTexture;
class CRenderTarget;
class CViewport;
class CVertexShader;
class CPixelShader;
class CTextureCache;
class CPowerRamp;

// The kinds of the resource registry, in their order.
struct SResourceRegistry {
  CResourceKind<CVertexBuffer> vertexBuffers;
  CResourceKind<CIndexBuffer> indexBuffers;
  CResourceKind<CTexture> textures;
  CResourceKind<CRenderTarget> renderTargets;
  CResourceKind<CViewport> viewports;
  CResourceKind<CVertexShader> vertexShaders;
  CResourceKind<CPixelShader> pixelShaders;
};

// A bound-object cache entry: what was last set, or nothing known.
template <class T>
struct SBound {
  T* value = nullptr;
  uint32_t extra = 0;  // stride or index format
  bool known = false;
  // True when (value, extra) differs from what is known to be set; then
  // records it.
  bool Changes(T* v, uint32_t e = 0) {
    if (known && value == v && extra == e)
      return false;
    value = v;
    extra = e;
    known = true;
    return true;
  }
};

class CGraphEngine final : public common::SuicideRefCounter<IGraphEngine> {
public:
  explicit CGraphEngine(const SGraphEngineCreate& create);
  ~CGraphEngine() override;

  // ---- IGraphEngine ------------------------------------------------------------
  void ReleaseDeviceObjects() override;
  bool Initialize() override;
  bool HasDevice() override { return m_holder.GetDevice() != nullptr; }
  bool SetBackBufferSize(int width, int height) override;
  bool NeedsRestore() override;
  bool ResetDeviceObjects() override;
  bool RestoreDeviceObjects() override;
  void SetViewSize(int width, int height) override { m_viewSize = common::CSize(width, height); }
  int GetViewWidth() override { return m_viewSize.width; }
  int GetViewHeight() override { return m_viewSize.height; }
  int GetBackBufferWidth() override { return m_backBufferSize.width; }
  int GetBackBufferHeight() override { return m_backBufferSize.height; }
  bool AddPlugin(IGraphPlugin* plugin) override;
  bool RemovePlugin(IGraphPlugin* plugin) override;
  bool HasActivePlugin() override;
  void DetachPlugins() override;
  void ClearPlugins() override { m_plugins.clear(); }
  IIndexBuffer* CreateIndexBuffer() override;
  IRenderTexture* CreateRenderTexture() override;
  ITexture* CreateTexture() override;
  IVertexBuffer* CreateVertexBuffer() override;
  IViewport* CreateViewport() override;
  ITexture* GetCachedTexture(ISurface* surface, bool mipmaps) override;
  bool Clear(uint32_t argb) override;
  bool ClearWithDepth(uint32_t argb, float depth) override;
  bool PrepareFrame() override;
  bool BeginFrame() override;
  bool DrawPlugins() override;
  bool EndFrame() override;
  bool Present() override;
  bool RenderToSurface(ISurface* surface) override;
  bool RenderToPixels(int width, int height, const std::function<bool(const PixelReader& read)>& use) override;
  bool IsRenderTargetFormatSupported(int) override { return true; }
  int GetAntiAliasLevel() override;
  bool IsAntiAliasLevelSupported(int) override { return true; }
  bool QueryCapability1() override { return true; }
  bool QueryCapability2() override { return true; }
  bool IsAnisotropicFilterSupported() override { return true; }
  int GetMaxAnisotropy() override { return 16; }
  bool QueryCapability3() override { return true; }
  bool QueryCapability4() override { return QueryCapability2(); }
  bool QueryCapability5() override { return true; }
  bool QueryCapability6() override { return QueryCapability2(); }
  bool QueryCapability7() override { return true; }
  void ResetRenderStates() override;
  bool SetupSpriteDraw(int unused, bool vertexFlag, int drawMode, bool sourceAlpha, uint32_t multiplyColor,
                       uint32_t addColor, bool subtract, bool movieSource, bool clipperOn, float clipLeft,
                       float clipTop, float clipRight, float clipBottom, float clipWidth, float clipHeight,
                       float clipHeightRatio, bool sourceRectOn, float sourceLeft, float sourceTop, float sourceRight,
                       float sourceBottom, float listWidth, float listHeight) override;
  bool SetupTransformedSpriteDraw(bool flagA, bool flagB, bool blend, bool flagD, bool backBufferSize,
                                  uint32_t color) override;
  bool SetBlendMode(int mode) override;
  bool SetAlphaTest(bool enable, uint32_t reference) override;
  bool SetZTest(bool enable) override;
  bool SetZWrite(bool enable) override;
  bool SetColorWrite(bool enable) override;
  bool SetCullMode(int mode) override;
  bool SetupDraw(IRenderParam* render, IDrawParam* draw, IShaderParam* switches) override;
  bool SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width, int height) override;
  bool SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height) override;
  bool SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns, float minRadius,
                 float maxRadius, float nearPlane, float farPlane, int width, int height) override;
  bool SetupBicubic(int unused1, int unused2, int sourceWidth, int sourceHeight) override;
  bool EndShaderUse() override;
  int GetResourceBytes() override;
  void SetMipLevelColouring(bool on) override;
  bool GetMipLevelColouring() override { return m_mipLevelColouring; }
  void PurgeResources() override;
  void PurgeRenderTargets() override;

  // ---- for the engine's resources and shaders ---------------------------------------
  CDeviceHolder& Holder() { return m_holder; }
  SResourceRegistry& Registry() { return m_registry; }
  CSamplerTable& Samplers() { return m_samplers; }
  // Sets a texture view on a stage with the sampler for the filter and
  // addressing given (what textures and render targets do when bound).
  bool BindTextureView(int stage, gfx::CShaderResourceView* view, int filter, int unused, bool clamp);
  CTextureCache& TextureCache() { return *m_textureCache; }
  CSpriteShader& SpriteShaders() { return m_spriteShader; }
  // Cached setters: each sends nothing when its value is already set.
  void SetVertexShader(gfx::CVertexShader* shader);
  void SetPixelShader(gfx::CPixelShader* shader);
  void SetInputLayout(gfx::CInputLayout* layout);
  void SetVertexBuffer(gfx::CBuffer* buffer, uint32_t stride);
  void SetIndexBuffer(gfx::CBuffer* buffer, gfx::EFormat format);
  void SetVertexConstantBuffer(int slot, gfx::CBuffer* buffer);
  void SetPixelConstantBuffer(gfx::CBuffer* buffer);
  void ForgetBoundObjects();
  // The engine's vertex- and pixel-shader factories (registered objects).
  common::CInterfacePtr<CVertexShader> NewVertexShader();
  common::CInterfacePtr<CPixelShader> NewPixelShader();
  // The power-ramp texture (made by SetupDraw when a draw needs it); null
  // before.
  ITexture* GetPowerRampTexture();
  bool IsAlphaTestOn() const { return m_alphaTest; }
  float GetAlphaReference() const { return m_alphaReference; }

private:
  bool EnsureShaderSystem();
  void ResetStateValues();
  // Lets go of every registered resource (the engine is going away).
  void ClearRegistry();
  // The target RenderToSurface draws into, of that size and the current
  // anti-alias level: the one kept from the last call when it fits, else a
  // new one kept in its place; null (with the message shown) when none can
  // be made.
  CRenderTarget* CaptureTarget(int width, int height);
  // One frame of every plug-in drawn into the capture target of that size;
  // null when it could not be drawn.
  CRenderTarget* RenderCapture(int width, int height);

  common::CSize m_viewSize;
  common::CSize m_backBufferSize;
  bool m_initialised = false;
  uintptr_t m_window = 0;
  void* m_nativeWindow = nullptr;
  uintptr_t m_instance = 0;
  CDeviceHolder m_holder;
  SResourceRegistry m_registry;
  std::unique_ptr<CTextureCache> m_textureCache;
  std::unique_ptr<CPowerRamp> m_powerRamp;
  // Kept from one RenderToSurface to the next, so that captures taken every
  // frame or every save do not make and drop buffers of the screen's size
  // each time (the heap does not get such blocks back in a usable shape).
  // Let go at a device reset and with the engine.
  common::CInterfacePtr<CRenderTarget> m_captureTarget;
  SBound<gfx::CBuffer> m_boundVertexBuffer;
  SBound<gfx::CBuffer> m_boundIndexBuffer;
  SBound<gfx::CBuffer> m_boundPixelConstants;
  SBound<gfx::CVertexShader> m_boundVertexShader;
  SBound<gfx::CPixelShader> m_boundPixelShader;
  SBound<gfx::CInputLayout> m_boundLayout;
  SBound<gfx::CBuffer> m_boundVertexConstants[4];
  CSpriteShader m_spriteShader;
  CTransformedSpriteShader m_transformedSpriteShader;
  std::unique_ptr<CShaderSystem> m_shaderSystem;
  // The shader system could not start (a damaged "Data\Shader.slk"): no
  // draw tries again until the device objects are released.
  bool m_shaderSystemFailed = false;
  CBlendStateTable m_blendStates;
  CSamplerTable m_samplers;
  bool m_zTest = false;
  bool m_zWrite = false;
  bool m_colorWrite = true;
  int m_blendMode = 0;
  bool m_alphaTest = false;
  float m_alphaReference = 0;
  IDXOption* m_dxOption = nullptr;
  std::vector<IGraphPlugin*> m_plugins;
  bool m_debugMode = false;
  bool m_mipLevelColouring = false;
};

// The device and context of an engine; null for no engine.
inline platform::gfx::CDevice* DeviceOf(CGraphEngine* engine) {
  return engine != nullptr ? engine->Holder().GetDevice() : nullptr;
}
inline platform::gfx::CContext* ContextOf(CGraphEngine* engine) {
  return engine != nullptr ? engine->Holder().GetContext() : nullptr;
}

}  // namespace graphengined3d11
