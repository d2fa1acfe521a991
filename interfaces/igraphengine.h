// The graphics engine: the program's one renderer.  It owns the device and
// everything made on it, runs its draw plug-ins each frame, makes textures,
// render targets, buffers and viewports, and sets render states.  Drawing
// code never reaches the device any other way.
//
// A frame, as the main view drives it: NeedsRestore (then ResetDeviceObjects
// and RestoreDeviceObjects), PrepareFrame, ResetRenderStates, BeginFrame,
// DrawPlugins, EndFrame, Present.  Every operation that needs the device
// answers false, 0 or null without one.  Colours are 32-bit ARGB (alpha in
// bits 24-31).  Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "base/interface.h"
#include "base/interfaceid.h"

class IGraphPlugin;
class IIndexBuffer;
class IRenderTexture;
class ISurface;
class ITexture;
class IVertexBuffer;
class IViewport;
class IRenderParam;
class IDrawParam;
class IShaderParam;

class IGraphEngine : public IInterface {
public:
  // ---- device --------------------------------------------------------------
  // Releases the device and its state tables; resources keep their objects.
  virtual void ReleaseDeviceObjects() = 0;
  // Creates the device when there is none.
  virtual bool Initialize() = 0;
  virtual bool HasDevice() = 0;
  // Takes effect at the next device creation.
  virtual bool SetBackBufferSize(int width, int height) = 0;
  // The device was lost (and the window is not minimised).
  virtual bool NeedsRestore() = 0;
  // Releases every device object, resources included, keeping what is needed
  // to make them again; RestoreDeviceObjects makes them again.
  virtual bool ResetDeviceObjects() = 0;
  virtual bool RestoreDeviceObjects() = 0;
  virtual void SetViewSize(int width, int height) = 0;
  virtual int GetViewWidth() = 0;
  virtual int GetViewHeight() = 0;
  virtual int GetBackBufferWidth() = 0;
  virtual int GetBackBufferHeight() = 0;

  // ---- draw plug-ins (plain pointers, registration order) ---------------------
  virtual bool AddPlugin(IGraphPlugin* plugin) = 0;
  virtual bool RemovePlugin(IGraphPlugin* plugin) = 0;
  virtual bool HasActivePlugin() = 0;
  virtual void DetachPlugins() = 0;
  virtual void ClearPlugins() = 0;

  // ---- resources (one reference for the caller; the engine keeps one) ---------
  virtual IIndexBuffer* CreateIndexBuffer() = 0;
  virtual IRenderTexture* CreateRenderTexture() = 0;
  virtual ITexture* CreateTexture() = 0;
  virtual IVertexBuffer* CreateVertexBuffer() = 0;
  virtual IViewport* CreateViewport() = 0;
  // The one texture shared by every user of the surface.
  virtual ITexture* GetCachedTexture(ISurface* surface, bool mipmaps) = 0;

  // ---- frame ---------------------------------------------------------------
  virtual bool Clear(uint32_t argb) = 0;
  // Clear, then the depth buffer to 1.0 (the depth argument is not used).
  virtual bool ClearWithDepth(uint32_t argb, float depth) = 0;
  virtual bool PrepareFrame() = 0;
  virtual bool BeginFrame() = 0;
  virtual bool DrawPlugins() = 0;
  virtual bool EndFrame() = 0;
  virtual bool Present() = 0;
  // One frame of every plug-in drawn off screen at the surface's size and
  // copied into it.  Nothing is presented.
  virtual bool RenderToSurface(ISurface* surface) = 0;
  // The same frame at that size, left in the engine for `use`, which reads
  // the parts it wants through `read`: read(x, y, width, height, dest)
  // copies that rectangle into dest (4 bytes a pixel: red, green, blue,
  // alpha; rows packed, top row first), false for one that is empty or not
  // inside the frame.  No copy of the whole frame is made: a screenshot
  // reads a few rows at a time.  False when nothing can be rendered, else
  // what `use` answers.
  using PixelReader = std::function<bool(int x, int y, int width, int height, uint8_t* dest)>;
  virtual bool RenderToPixels(int width, int height, const std::function<bool(const PixelReader& read)>& use) = 0;

  // ---- capabilities ------------------------------------------------------------
  virtual bool IsRenderTargetFormatSupported(int formatKind) = 0;
  virtual int GetAntiAliasLevel() = 0;
  virtual bool IsAntiAliasLevelSupported(int level) = 0;
  virtual bool QueryCapability1() = 0;
  virtual bool QueryCapability2() = 0;
  virtual bool IsAnisotropicFilterSupported() = 0;
  virtual int GetMaxAnisotropy() = 0;
  virtual bool QueryCapability3() = 0;
  virtual bool QueryCapability4() = 0;
  virtual bool QueryCapability5() = 0;
  virtual bool QueryCapability6() = 0;
  virtual bool QueryCapability7() = 0;

  // ---- render states and draw set-ups -----------------------------------------
  virtual void ResetRenderStates() = 0;
  virtual bool SetupSpriteDraw(int unused, bool vertexFlag, int drawMode, bool sourceAlpha, uint32_t multiplyColor,
                               uint32_t addColor, bool subtract, bool movieSource, bool clipperOn, float clipLeft,
                               float clipTop, float clipRight, float clipBottom, float clipWidth, float clipHeight,
                               float clipHeightRatio, bool sourceRectOn, float sourceLeft, float sourceTop,
                               float sourceRight, float sourceBottom, float listWidth, float listHeight) = 0;
  virtual bool SetupTransformedSpriteDraw(bool flagA, bool flagB, bool blend, bool flagD, bool backBufferSize,
                                          uint32_t color) = 0;
  // Modes 0 opaque, 1 alpha, 2 additive, 3 additive by alpha, 4 screen,
  // 5 multiply, 6 source scaled by one minus its alpha.
  virtual bool SetBlendMode(int mode) = 0;
  virtual bool SetAlphaTest(bool enable, uint32_t reference) = 0;
  virtual bool SetZTest(bool enable) = 0;
  virtual bool SetZWrite(bool enable) = 0;
  virtual bool SetColorWrite(bool enable) = 0;
  // 0 none, 1 back faces (front counter-clockwise), 2 the default state.
  virtual bool SetCullMode(int mode) = 0;
  virtual bool SetupDraw(IRenderParam* render, IDrawParam* draw, IShaderParam* switches) = 0;
  virtual bool SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width, int height) = 0;
  virtual bool SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height) = 0;
  virtual bool SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns, float minRadius,
                         float maxRadius, float nearPlane, float farPlane, int width, int height) = 0;
  virtual bool SetupBicubic(int unused1, int unused2, int sourceWidth, int sourceHeight) = 0;
  virtual bool EndShaderUse() = 0;

  // ---- bookkeeping -------------------------------------------------------------
  virtual int GetResourceBytes() = 0;
  virtual void SetMipLevelColouring(bool on) = 0;
  virtual bool GetMipLevelColouring() = 0;
  // Drops the resources only the engine still holds.
  virtual void PurgeResources() = 0;
  // Drops the render targets only the engine still holds, and nothing else:
  // a user remaking its targets at another size lets the old ones go before
  // the new are made.
  virtual void PurgeRenderTargets() = 0;

protected:
  ~IGraphEngine() = default;
};

TAZRE_INTERFACE_ID(IGraphEngine, "{0C03E68B-24CE-459D-96F1-EE307D3B9DFF}");
