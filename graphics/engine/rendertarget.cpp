// The engine's render target.
#include "graphics/engine/rendertarget.h"

#include <cstring>

#include "graphics/engine/graphengine.h"
#include "interfaces/isurface.h"

namespace graphengined3d11 {

gfx::EFormat RenderTargetFormat(int formatKind) {
  switch (formatKind) {
    case 1:
      return gfx::EFormat::kR8G8B8A8Unorm;
    case 2:
      return gfx::EFormat::kR16G16B16A16Float;
    case 3:
      return gfx::EFormat::kR16G16Float;
    case 4:
      return gfx::EFormat::kR32Float;
    default:
      return gfx::EFormat::kUnknown;
  }
}

// Levels 1 to 4 ask for 2, 4, 8 or 16 samples through the shift; level 3, for example, gives 1 <<
// 3 = 8. Any other level gives 0, which asks for no multisampling.
int SampleCountOfLevel(int antiAliasLevel) {
  return antiAliasLevel >= 1 && antiAliasLevel <= 4 ? 1 << antiAliasLevel : 0;
}

CResourceKind<CRenderTarget>& CRenderTarget::KindOf(CGraphEngine& engine) { return engine.Registry().renderTargets; }

int CRenderTarget::GetSampleCount() const {
  // The drawn texture is the multisampled one when there is one, else the resolve texture; with
  // neither made the count is 0.
  const gfx::CTexture2D* drawn = m_multisampled ? m_multisample.Get() : m_resolve.Get();
  return drawn != nullptr ? drawn->Desc().sampleCount : 0;
}

// ---------------------------------------------------------------------------
// Creation and release

bool CRenderTarget::Create(int width, int height, int reserved, int formatKind, int antiAliasLevel, bool reservedFlag) {
  // Everything is released first, so a create that fails part-way leaves the target reporting zero
  // size and not created.
  ReleaseTexture();
  const gfx::EFormat format = RenderTargetFormat(formatKind);
  if (format == gfx::EFormat::kUnknown || m_engine == nullptr)
    return false;
  CDeviceHolder& holder = m_engine->Holder();
  gfx::CDevice* device = holder.GetDevice();
  if (device == nullptr || width < 1 || height < 1)
    return false;

  // The defaults of one sample and quality 0 mean a single-sampled target whenever FindSampleCount
  // leaves them unchanged.
  int count = 1;
  int quality = 0;
  holder.FindSampleCount(format, SampleCountOfLevel(antiAliasLevel), count, quality);
  gfx::STexture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.bindFlags = gfx::kBindRenderTarget | gfx::kBindShaderResource;
  // Whether the target is multisampled follows the count the holder settled on, not the level
  // asked for.
  m_multisampled = count != 1;
  if (m_multisampled) {
    desc.sampleCount = count;
    desc.sampleQuality = quality;
    m_multisample = common::AdoptInterface(device->CreateTexture2D(desc, nullptr));
    if (m_multisample.IsNull())
      return false;
  }
  // The resolve texture is always single-sampled, because the shader view and every read-back use
  // it.
  desc.sampleCount = 1;
  desc.sampleQuality = 0;
  m_resolve = common::AdoptInterface(device->CreateTexture2D(desc, nullptr));
  if (m_resolve.IsNull())
    return false;
  m_view = common::AdoptInterface(device->CreateShaderResourceView(m_resolve.Get()));
  if (m_view.IsNull())
    return false;
  // Drawing goes to the multisampled texture when there is one, and End resolves it into the
  // single-sampled texture.
  m_targetView =
      common::AdoptInterface(device->CreateRenderTargetView(m_multisampled ? m_multisample.Get() : m_resolve.Get()));
  if (m_targetView.IsNull())
    return false;
  // The depth buffer gets the same count and quality as the colour texture it is bound with.
  if (!CreateDepthStencil(device, width, height, count, quality, m_depth, m_depthView))
    return false;
  m_viewport = common::AdoptInterface(m_engine->CreateViewport());
  if (m_viewport.IsNull())
    return false;
  m_viewport->Set(0, 0, width, height, 0.0f, 1.0f);

  // The creation values are stored only after every object exists, so Restore remakes only targets
  // that were fully made.
  m_size = common::CSize(width, height);
  m_reserved = reserved;
  m_formatKind = formatKind;
  m_antiAliasLevel = antiAliasLevel;
  m_reservedFlag = reservedFlag;
  m_format = format;
  // This is a size estimate: 8 bytes per pixel for kind 2, else 4, times 4 for any anti-alias
  // level. For example, 640 by 480 of kind 2 with anti-aliasing gives 640 × 480 × 8 × 4 =
  // 9,830,400.
  m_bytes = width * height * (formatKind == 2 ? 8 : 4) * (antiAliasLevel != 0 ? 4 : 1);
  return true;
}

void CRenderTarget::ReleaseDeviceObjects() {
  // A target still being drawn into is ended first, so the context gets its earlier targets back
  // before these views go.
  if (m_inUse)
    End();
  m_inUse = false;
  m_viewport.Release();
  m_staging.Release();
  m_savedTarget.Release();
  m_savedDepth.Release();
  m_depthView.Release();
  m_depth.Release();
  m_targetView.Release();
  m_multisample.Release();
  m_view.Release();
  m_resolve.Release();
}

void CRenderTarget::ReleaseTexture() {
  // Unlike ReleaseDeviceObjects, this also clears the creation values, so a later Restore has
  // nothing to remake.
  ReleaseDeviceObjects();
  m_size = common::CSize();
  m_reserved = 0;
  m_formatKind = 0;
  m_antiAliasLevel = 0;
  m_reservedFlag = false;
  m_multisampled = false;
  m_format = gfx::EFormat::kUnknown;
  m_bytes = 0;
}

bool CRenderTarget::Restore() {
  // A width of zero means the target was never made or was released, so there is nothing to
  // restore and that counts as success.
  if (m_size.width <= 0)
    return true;
  return Create(m_size.width, m_size.height, m_reserved, m_formatKind, m_antiAliasLevel, m_reservedFlag);
}

// ---------------------------------------------------------------------------
// Use

bool CRenderTarget::Bind(int stage, int filter, int unused, bool clamp) {
  if (m_view.IsNull() || m_engine == nullptr)
    return false;
  return m_engine->BindTextureView(stage, m_view.Get(), filter, unused, clamp);
}

bool CRenderTarget::Unbind(int stage) {
  if (m_engine == nullptr)
    return false;
  return m_engine->Holder().SetTexture(stage, nullptr);
}

bool CRenderTarget::Begin() {
  // Begin does not nest; a second Begin before End fails.
  if (m_inUse || m_targetView.IsNull() || m_engine == nullptr)
    return false;
  CDeviceHolder& holder = m_engine->Holder();
  gfx::CContext* context = holder.GetContext();
  if (context == nullptr)
    return false;
  gfx::CRenderTargetView* target = nullptr;
  gfx::CDepthStencilView* depth = nullptr;
  // The targets bound now are held so that End can bind them again.
  context->OMGetRenderTargets(&target, &depth);
  m_savedTarget.Attach(target);
  m_savedDepth.Attach(depth);
  if (!holder.SetRenderTargets(m_targetView.Get(), m_depthView.Get()))
    return false;
  if (m_viewport.IsNull() || !m_viewport->Apply())
    return false;
  m_inUse = true;
  return true;
}

bool CRenderTarget::End() {
  if (!m_inUse || m_engine == nullptr)
    return false;
  CDeviceHolder& holder = m_engine->Holder();
  // The earlier targets and viewport come back before the resolve, and the saved references are
  // dropped only once that has worked.
  if (!holder.SetRenderTargets(m_savedTarget.Get(), m_savedDepth.Get()))
    return false;
  if (m_viewport.IsNotNull() && !m_viewport->Restore())
    return false;
  m_savedTarget.Release();
  m_savedDepth.Release();
  if (m_multisampled) {
    if (m_multisample.IsNull() || m_resolve.IsNull())
      return false;
    // Resolving copies the multisampled picture into the single-sampled texture that binding and
    // read-back use.
    holder.GetContext()->ResolveSubresource(m_resolve.Get(), m_multisample.Get(), m_format);
  }
  m_inUse = false;
  return true;
}

bool CRenderTarget::ReadBack(ISurface* surface) {
  if (m_resolve.IsNull() || surface == nullptr || m_engine == nullptr)
    return false;
  if (surface->GetWidth() != m_size.width || surface->GetHeight() != m_size.height)
    return false;
  // Four bytes per pixel are copied per row, so an 800-wide surface needs a pitch of at least
  // 3200.
  const int rowBytes = m_size.width * 4;
  uint8_t* pixels = surface->GetPixelAddress(0, 0);
  if (pixels == nullptr || surface->GetPitch() < rowBytes)
    return false;
  CDeviceHolder& holder = m_engine->Holder();
  gfx::CDevice* device = holder.GetDevice();
  gfx::CContext* context = holder.GetContext();
  if (device == nullptr || context == nullptr)
    return false;
  // The staging texture is made by the first read-back and kept for later ones; it goes with the
  // device objects.
  if (m_staging.IsNull()) {
    gfx::STexture2DDesc desc;
    desc.width = m_size.width;
    desc.height = m_size.height;
    desc.format = m_format;
    desc.usage = gfx::EUsage::kStaging;
    desc.cpuAccess = gfx::kCpuRead;
    m_staging = common::AdoptInterface(device->CreateTexture2D(desc, nullptr));
    if (m_staging.IsNull())
      return false;
  }
  gfx::CTexture2D* staging = m_staging.Get();
  // The whole resolve texture is copied to the CPU-readable staging texture before it is mapped.
  context->CopyResource(staging, m_resolve.Get());
  gfx::SMapped mapped;
  if (!context->Map(staging, mapped))
    return false;
  const auto* from = static_cast<const uint8_t*>(mapped.data);
  const int pitch = surface->GetPitch();
  // Row 0 is the top in both.
  for (int y = 0; y < m_size.height; ++y)
    std::memcpy(pixels + static_cast<ptrdiff_t>(y) * pitch, from + static_cast<size_t>(y) * mapped.rowPitch,
                static_cast<size_t>(rowBytes));
  context->Unmap(staging);
  return true;
}

bool CRenderTarget::ReadPixels(int x, int y, int width, int height, uint8_t* dest) {
  if (m_resolve.IsNull() || m_engine == nullptr || dest == nullptr)
    return false;
  gfx::CContext* context = m_engine->Holder().GetContext();
  // This reads from the resolve texture directly through the context, without making or using the
  // staging texture.
  return context != nullptr && context->ReadPixels(m_resolve.Get(), x, y, width, height, dest);
}

}  // namespace graphengined3d11
