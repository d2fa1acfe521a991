// The device holder: everything that belongs to one device (swap chain,
// device, immediate context, back-buffer and depth views, the bound targets)
// and the caches of what the context has bound.  Every engine operation and
// every resource reaches the context through it or the engine's cached
// setters.
//
// Invariant: each cache names what the context really has bound, or nothing
// known; a setter that finds its value already there sends nothing.  The
// state objects (4 depth-stencil, 3 rasterizer) are made with the device and
// never change.
#pragma once

#include <cstdint>

#include "base/interfaceptr.h"
#include "platform/gfx/device.h"

namespace graphengined3d11 {

namespace gfx = platform::gfx;

class CDeviceHolder {
public:
  CDeviceHolder() = default;
  ~CDeviceHolder() { Release(); }
  CDeviceHolder(const CDeviceHolder&) = delete;
  CDeviceHolder& operator=(const CDeviceHolder&) = delete;

  // Makes the device for the window (null: the surfaceless context), the
  // back buffer and depth buffer of width by height with the sample count
  // reduced to what the device offers, binds them and the whole viewport.
  // False, with no device held, when any of it cannot be made.
  bool Create(void* nativeWindow, int width, int height, int sampleCount);
  void Release();

  gfx::CDevice* GetDevice() const { return m_device.Get(); }
  gfx::CContext* GetContext() const { return m_context.Get(); }
  bool HasSwapChain() const { return m_swapChain.IsNotNull(); }
  int GetSampleCount() const { return m_sampleCount; }

  // The largest count from the requested one down to 1 that the format can
  // have; nothing is tried for a request of 0 (the outputs stay).
  void FindSampleCount(gfx::EFormat format, int requested, int& count, int& quality) const;

  bool SetBackBufferTargets();
  bool SetRenderTargets(gfx::CRenderTargetView* target, gfx::CDepthStencilView* depth);
  gfx::CRenderTargetView* GetCurrentTarget() const { return m_currentTarget.Get(); }
  gfx::CDepthStencilView* GetCurrentDepth() const { return m_currentDepth.Get(); }
  bool ClearRenderTarget(float r, float g, float b, float a);
  bool ClearDepth();

  bool SetTexture(int stage, gfx::CShaderResourceView* view);
  bool UnbindAll();
  bool SetDepthState(bool test, bool write);
  bool SetRasterizerState(int cullMode);
  // Sets the topology unless it is the one last set.
  bool SetTopology(gfx::ETopology topology);
  bool Present();

  bool IsLost() const { return m_lost; }

private:
  bool CreateParts(void* nativeWindow, int width, int height, int sampleCount);

  common::CInterfacePtr<gfx::CSwapChain> m_swapChain;
  common::CInterfacePtr<gfx::CDevice> m_device;
  common::CInterfacePtr<gfx::CContext> m_context;
  common::CInterfacePtr<gfx::CRenderTargetView> m_backBufferView;
  common::CInterfacePtr<gfx::CTexture2D> m_depthTexture;
  common::CInterfacePtr<gfx::CDepthStencilView> m_depthView;
  common::CInterfacePtr<gfx::CRenderTargetView> m_currentTarget;
  common::CInterfacePtr<gfx::CDepthStencilView> m_currentDepth;
  common::CInterfacePtr<gfx::CShaderResourceView> m_stages[8];
  int m_topology = -1;
  common::CInterfacePtr<gfx::CDepthStencilState> m_depthStates[4];  // key 2 x test + write
  gfx::CDepthStencilState* m_currentDepthState = nullptr;           // null: not known
  common::CInterfacePtr<gfx::CRasterizerState> m_rasterizers[3];
  int m_sampleCount = 1;
  bool m_lost = false;
};

// A depth-stencil texture (24-bit depth, 8-bit stencil) of the size and
// sampling given, and its view; false when the view cannot be made.
bool CreateDepthStencil(gfx::CDevice* device, int width, int height, int sampleCount, int sampleQuality,
                        common::CInterfacePtr<gfx::CTexture2D>& texture,
                        common::CInterfacePtr<gfx::CDepthStencilView>& view);

}  // namespace graphengined3d11
