// A render target: an off-screen picture with its own depth buffer and
// viewport, optionally multisampled (drawn into the multisampled texture,
// resolved into the single-sampled one at End), sampled as a texture and
// read back into a surface.  It keeps its creation values so that a device
// reset can make it again, and the staging copy of its first read-back for
// the next ones: a target read back every call costs its buffers once.  Parts
// read on their own (a screenshot's rows) need no copy of the whole.
#pragma once

#include <cstdint>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "graphics/engine/registry.h"
#include "graphics/engine/resource.h"
#include "interfaces/irendertexture.h"
#include "interfaces/iviewport.h"
#include "platform/gfx/device.h"

namespace graphengined3d11 {

namespace gfx = platform::gfx;

class CRenderTarget final : public CRegisteredResource<IRenderTexture, CRenderTarget> {
public:
  explicit CRenderTarget(CGraphEngine* engine) : CRegisteredResource(engine) {}
  ~CRenderTarget() override { ReleaseTexture(); }

  // ITexture
  bool CreateFromSurface(ISurface*, bool) override { return false; }
  void ReleaseTexture() override;
  bool IsCreated() override { return m_view.IsNotNull(); }
  bool HasColor() override { return IsCreated(); }
  bool HasAlpha() override { return IsCreated(); }
  int GetWidth() override { return m_size.width; }
  int GetHeight() override { return m_size.height; }
  int GetSourceWidth() override { return m_size.width; }
  int GetSourceHeight() override { return m_size.height; }
  bool Bind(int stage, int filter, int unused, bool clamp) override;
  // IRenderTexture
  bool Create(int width, int height, int reserved, int formatKind, int antiAliasLevel, bool reservedFlag) override;
  bool Begin() override;
  bool End() override;
  bool Unbind(int stage) override;
  bool ReadBack(ISurface* surface) override;
  // The rectangle (x, y, width, height) as the last End left it, in the
  // target's format, rows packed, top row first, read without the staging
  // copy; false when it cannot be read.
  bool ReadPixels(int x, int y, int width, int height, uint8_t* dest);

  static CResourceKind<CRenderTarget>& KindOf(CGraphEngine& engine);
  // Reset: the device objects go, the size and creation values stay.
  void ReleaseDeviceObjects();
  bool Restore();
  int GetBytes() const { return m_bytes; }
  bool IsMultisampled() const { return m_multisampled; }
  int GetFormatKind() const { return m_formatKind; }
  int GetAntiAliasLevel() const { return m_antiAliasLevel; }
  // The device's sample count of the drawn texture (1 when not multisampled).
  int GetSampleCount() const;

private:
  common::CInterfacePtr<gfx::CTexture2D> m_resolve;
  common::CInterfacePtr<gfx::CShaderResourceView> m_view;
  common::CSize m_size;
  int m_reserved = 0;
  int m_formatKind = 0;
  int m_antiAliasLevel = 0;
  bool m_reservedFlag = false;
  common::CInterfacePtr<gfx::CTexture2D> m_multisample;
  common::CInterfacePtr<gfx::CRenderTargetView> m_targetView;
  common::CInterfacePtr<gfx::CTexture2D> m_depth;
  common::CInterfacePtr<gfx::CDepthStencilView> m_depthView;
  bool m_multisampled = false;
  gfx::EFormat m_format = gfx::EFormat::kUnknown;
  bool m_inUse = false;
  common::CInterfacePtr<gfx::CRenderTargetView> m_savedTarget;
  common::CInterfacePtr<gfx::CDepthStencilView> m_savedDepth;
  common::CInterfacePtr<IViewport> m_viewport;
  // The CPU copy read-backs go through; made by the first one.
  common::CInterfacePtr<gfx::CTexture2D> m_staging;
  int m_bytes = 0;
};

// Render-target format of a format kind 1-4; kUnknown for any other.
gfx::EFormat RenderTargetFormat(int formatKind);
// Requested sample count of an anti-alias level: 1 → 2, 2 → 4, 3 → 8, 4 → 16,
// anything else 0.
int SampleCountOfLevel(int antiAliasLevel);

}  // namespace graphengined3d11
