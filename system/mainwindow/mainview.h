// The main view: owns the graphics engine, fits the rendered picture into
// the client area (directly when the sizes agree, through a power-of-two
// render target and a scaled blit otherwise), paces frames through the
// sprite engine and presents them.
#pragma once

#include <cstdint>
#include <functional>

#include "base/interfaceptr.h"
#include "interfaces/igraphengine.h"
#include "interfaces/irendertexture.h"
#include "interfaces/ivertexbuffer.h"
#include "interfaces/iviewport.h"
#include "interfaces/iwindowservices.h"
#include "system/mainwindow/screenshot.h"

namespace mainwindow {

struct SSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const SSize&, const SSize&) = default;
};

struct SPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const SPoint&, const SPoint&) = default;
};

// How a picture of the used (render) size sits in a client area.
struct SFrameFit {
  SSize texture;        // each side of the used size rounded up to a power of two
  SSize fitted;         // the largest size of the used aspect ratio inside the client
  SPoint origin;        // top-left of the quad in the client area
  bool scaled = false;  // the client size differs from the used size
  float u = 0;          // right and bottom texture coordinates of the quad
  float v = 0;
};

// One corner of the quad that copies the scaled picture to the window:
// transformed vertices in client pixels (element codes 0, 4, 6: position
// x, y, z, 1/w, colour ARGB, texture u, v; 28 bytes).
struct SBlitVertex {
  float x = 0;
  float y = 0;
  float z = 0.5f;
  float rhw = 1.0f;
  uint32_t color = 0xFFFFFFFF;
  float u = 0;
  float v = 0;
};

// The next power of two at or above the value (1 for values of 1 or less).
int RoundUpToPowerOfTwo(int value);
SFrameFit ComputeFrameFit(SSize used, SSize client);

class CMainView;

class CDXOption final : public IDXOption {
public:
  explicit CDXOption(CMainView& view) : m_view(view) {}
  bool SetOption(int type, int value) override;
  bool GetOption(int type, int* value) override;
  // The level the engine should use: the stored value when 1 to 4, else 0.
  int AntiAliasingLevel() const { return m_value >= 1 && m_value <= 4 ? m_value : 0; }

private:
  CMainView& m_view;
  int m_value = 0;
};

class CMainView : public IFrameSource {
public:
  CMainView();
  virtual ~CMainView();
  CMainView(const CMainView&) = delete;
  CMainView& operator=(const CMainView&) = delete;

  void SetRenderSize(SSize size);
  void SetClientSize(SSize size);
  SSize RenderSize() const { return m_renderSize; }
  SSize ClientSize() const { return m_clientSize; }

  // The engine, created on the first call; a new reference.
  common::CInterfacePtr<IGraphEngine> GetGraphEngine(uintptr_t window, bool debugMode);
  // The platform window the engine's device draws into (null: none, the
  // device then draws off screen); read when the engine is made.
  void SetNativeWindow(void* nativeWindow) { m_nativeWindow = nativeWindow; }
  bool HasEngine() const { return m_engine.IsNotNull(); }
  bool HasDevice();
  bool AnyPluginActive();
  bool ReleaseDeviceObjects();
  bool RestoreDevice();
  void ReleaseFrameObjects();
  // Releases the frame objects and the engine (its plug-ins detached first).
  void ReleaseEngine();
  void DetachPlugins();

  // Draws and presents one frame; screenFilter 1 asks for the filtered
  // scaling pass.
  bool Draw(uintptr_t window, int screenFilter, bool debugMode);

  // Client position to view position and back; the result tells whether the
  // point lies inside the picture (or the client area).
  bool ClientToView(SPoint client, SPoint& view) const;
  bool ViewToClient(SPoint view, SPoint& client) const;

  bool RebuildDevice();
  // The current frame at the render size, read back from the engine; false
  // without an engine or a render size.
  bool RenderFrame(const std::function<bool(const SFrame& frame)>& use) override;
  IDXOption* DXOption() { return &m_dxOption; }

  bool IsBroken() const { return m_broken; }
  bool IsSuspended() const { return m_suspended; }
  void SetSuspended(bool suspended) { m_suspended = suspended; }
  // The fit of the current setup (zero sizes when none).
  const SFrameFit& Fit() const { return m_fit; }
  bool HasDrawEngine() const { return m_drawEngine.IsNotNull(); }

  // Whether the window is active, for pacing (set by the main window).
  void SetActive(bool active) { m_active = active; }

private:
  bool Prepare(uintptr_t window, int screenFilter, bool debugMode);
  bool Setup(IGraphEngine* engine, bool scaled, int screenFilter);
  bool BuildBlitQuad(IGraphEngine* engine);
  bool DirectDraw();
  bool ScaledDraw();
  bool PaceAndPresent(IGraphEngine* engine);
  SPoint Offset() const;

  common::CInterfacePtr<IGraphEngine> m_drawEngine;
  common::CInterfacePtr<IRenderTexture> m_target;  // only while scaled
  common::CInterfacePtr<IViewport> m_viewport;
  common::CInterfacePtr<IVertexBuffer> m_quad;
  SSize m_usedSize;
  SSize m_setupClientSize;
  SFrameFit m_fit;
  int m_screenFilter = 0;
  common::CInterfacePtr<IGraphEngine> m_engine;  // the one engine (factory)
  CDXOption m_dxOption;
  bool m_broken = false;
  bool m_suspended = false;
  SSize m_renderSize;
  SSize m_clientSize;
  bool m_active = true;
  void* m_nativeWindow = nullptr;
};

}  // namespace mainwindow
