// Textures, the texture cache and the power ramp.
#include "graphics/engine/texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/engine/graphengine.h"
#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surface.h"

namespace graphengined3d11 {

namespace {

// The colours of mip levels 1, 2 and 3 onward while mip-level colouring is
// on (level 0 is blue).
constexpr uint8_t kLevelColours[3][3] = {{0, 255, 0}, {255, 0, 0}, {0, 255, 255}};

// Level i from level i - 1: each byte the truncated mean of its 2 x 2 block.
void HalveInto(ISurface* from, ISurface* to) {
  const int width = to->GetWidth();
  const int height = to->GetHeight();
  for (int y = 0; y < height; ++y) {
    const uint8_t* upper = from->GetPixelAddress(0, y * 2);
    const uint8_t* lower = from->GetPixelAddress(0, y * 2 + 1);
    uint8_t* out = to->GetPixelAddress(0, y);
    // Each output pixel reads two 4-byte source pixels from each of two rows, so the source must
    // be twice the target's size. For example, channel bytes 10, 11, 12 and 13 give 46 >> 2 = 11.
    for (int x = 0; x < width; ++x, upper += 8, lower += 8, out += 4)
      for (int c = 0; c < 4; ++c)
        out[c] = static_cast<uint8_t>((upper[c] + upper[c + 4] + lower[c] + lower[c + 4]) >> 2);
  }
}

}  // namespace

// Counts levels while both sides stay even and above 1. For example, 12 x 8 gives 6 x 4, then 3 x
// 2, where 3 is odd, so 3 levels. Any odd side at the start gives 1.
int MipLevelCount(int width, int height) {
  int levels = 1;
  while (width > 1 && height > 1 && width % 2 == 0 && height % 2 == 0) {
    width /= 2;
    height /= 2;
    ++levels;
  }
  return levels;
}

// ---------------------------------------------------------------------------
// CTexture

CResourceKind<CTexture>& CTexture::KindOf(CGraphEngine& engine) { return engine.Registry().textures; }

// Zero when no device texture is held, for example after ReleaseDeviceObjects.
int CTexture::GetMipLevels() const { return m_texture ? m_texture->Desc().mipLevels : 0; }

bool CTexture::CreateFromSurface(ISurface* surface, bool mipmaps) {
  // The caller's surface may be the kept one: hold it across the release.
  common::CInterfacePtr<ISurface> source(surface);
  // Everything is released first, so any failure below leaves the object empty, and a later
  // Restore then has nothing to do.
  ReleaseTexture();
  common::CInterfacePtr<IGraph> graph;
  if (source.IsNull() || m_engine == nullptr || !graph::AssignGlobalGraph(graph))
    return false;
  gfx::CDevice* device = m_engine->Holder().GetDevice();
  const int width = source->GetWidth();
  const int height = source->GetHeight();
  // Only 32-bit surfaces whose rows hold at least 4 bytes a pixel are taken.
  if (device == nullptr || width < 1 || height < 1 || source->GetBitsPerPixel() != 32 ||
      source->GetPitch() < width * 4 || source->GetPixelAddress(0, 0) == nullptr)
    return false;

  const bool colouring = mipmaps && m_engine->GetMipLevelColouring();
  const int levels = mipmaps ? MipLevelCount(width, height) : 1;
  // Level 0 and the levels made from it; level 0 is the surface itself
  // unless the levels are coloured.
  std::vector<common::CInterfacePtr<ISurface>> chain;
  if (colouring) {
    if (!source->HasColour() && !source->HasAlpha())
      return false;
    auto blank = common::AdoptInterface<ISurface>(
        surfacefactory::CSurface::Create(width, height, source->HasColour(), source->HasAlpha()));
    if (blank.IsNull())
      return false;
    // With colouring, level 0 is filled blue instead of holding the picture.
    graph->FillColour(blank.Get(), 0, 0, width, height, 0, 0, 255);
    chain.push_back(blank);
  } else {
    chain.push_back(source);
  }
  for (int level = 1; level < levels; ++level) {
    auto next =
        common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(width >> level, height >> level, true, true));
    if (next.IsNull())
      return false;
    if (colouring) {
      // Levels 1 and 2 get their own colours, and every level from 3 on shares the third.
      const uint8_t* c = kLevelColours[std::min(level, 3) - 1];
      graph->FillColour(next.Get(), 0, 0, width >> level, height >> level, c[0], c[1], c[2]);
    } else {
      // Each level is halved from the one made just before it, not from level 0.
      HalveInto(chain.back().Get(), next.Get());
    }
    chain.push_back(next);
  }

  std::vector<gfx::SSubresourceData> data;
  // The chain still holds every surface here, so these pixel addresses stay valid through
  // CreateTexture2D.
  for (auto& level : chain)
    data.push_back({level->GetPixelAddress(0, 0), static_cast<uint32_t>(level->GetPitch())});
  gfx::STexture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.mipLevels = levels;
  desc.format = gfx::EFormat::kR8G8B8A8Unorm;
  desc.usage = gfx::EUsage::kImmutable;
  desc.bindFlags = gfx::kBindShaderResource;
  auto texture = common::AdoptInterface(device->CreateTexture2D(desc, data.data()));
  if (texture.IsNull())
    return false;
  auto view = common::AdoptInterface(device->CreateShaderResourceView(texture.Get()));
  if (view.IsNull())
    return false;
  // Members are set only once both the texture and its view exist.
  m_texture = texture;
  m_view = view;
  m_source = source;
  m_width = width;
  m_height = height;
  m_color = source->HasColour();
  m_alpha = source->HasAlpha();
  m_mipmaps = mipmaps;
  // With mipmaps the count is one and a half times the 4-byte-a-pixel size; 64 x 64 gives 24576
  // rather than 16384.
  m_bytes = mipmaps ? width * height * 12 / 2 : width * height * 4;
  return true;
}

// Keeps m_source and the flags, which Restore needs after a device reset.
void CTexture::ReleaseDeviceObjects() {
  m_view.Release();
  m_texture.Release();
}

void CTexture::ReleaseTexture() {
  ReleaseDeviceObjects();
  m_source.Release();
  m_width = m_height = 0;
  m_color = m_alpha = m_mipmaps = false;
  m_bytes = 0;
}

bool CTexture::Restore() {
  if (m_source.IsNull())
    return true;
  // Moved into a local because CreateFromSurface's release clears m_source; m_mipmaps is read as
  // an argument before that happens.
  common::CInterfacePtr<ISurface> source = std::move(m_source);
  return CreateFromSurface(source.Get(), m_mipmaps);
}

bool CTexture::Bind(int stage, int filter, int unused, bool clamp) {
  if (m_view.IsNull() || m_engine == nullptr)
    return false;
  // The engine does the binding with this view, the filter and the clamp flag.
  return m_engine->BindTextureView(stage, m_view.Get(), filter, unused, clamp);
}

// ---------------------------------------------------------------------------
// CCachedTexture and the cache

void CCachedTexture::OnRelease(int32_t count) {
  if (count == 0) {
    delete this;
    return;
  }
  // At count 1 only the cache's map holds the wrapper, so it becomes a candidate for Purge;
  // without an owner it enters no set.
  if (count == 1 && m_owner != nullptr)
    m_owner->EnterReleaseSet(this);
}

void CCachedTexture::Replace(ITexture* inner, bool mipmaps) {
  // Attach takes over the reference inner came with and drops the old inner.
  m_inner.Attach(inner);
  m_mipmaps = mipmaps;
}

ITexture* CTextureCache::Get(ISurface* surface, bool mipmaps) {
  if (surface == nullptr)
    return nullptr;
  const common::CInterfacePtr<ISurface> key(surface);
  auto found = m_entries.find(key);
  // An entry serves a request if it has mipmaps or none are asked for; an entry without mipmaps
  // that is asked for them is remade below.
  if (found != m_entries.end() && (found->second->HasMipmaps() || !mipmaps)) {
    found->second->AddRef();
    return found->second.Get();
  }
  ITexture* inner = m_engine.CreateTexture();
  if (inner == nullptr)
    return nullptr;
  if (!inner->CreateFromSurface(surface, mipmaps)) {
    inner->Release();
    return nullptr;
  }
  CCachedTexture* cached = nullptr;
  if (found == m_entries.end()) {
    cached = new CCachedTexture(this, inner, mipmaps);
    m_entries.emplace(key, common::CInterfacePtr<CCachedTexture>(cached, common::AdoptRef));
  } else {
    cached = found->second.Get();
    // The same wrapper keeps its key and gets the new inner, so holders of the wrapper now reach
    // the mipmapped texture.
    cached->Replace(inner, mipmaps);
  }
  // Each caller receives its own reference beyond the map's.
  cached->AddRef();
  return cached;
}

void CTextureCache::Purge() {
  if (m_releaseSet.empty())
    return;
  // Moved out so that OnRelease calls made while probing land in a fresh set.
  const std::set<CCachedTexture*> candidates = std::move(m_releaseSet);
  m_releaseSet.clear();
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    CCachedTexture* cached = it->second.Get();
    if (candidates.count(cached) == 0) {
      ++it;
      continue;
    }
    // Only the cache holds it when the count seen after adding is 2.
    const int32_t count = cached->AddRef();
    cached->Release();
    it = count == 2 ? m_entries.erase(it) : std::next(it);
  }
  // Probing re-entered what stays; it stays out until released again.
  m_releaseSet.clear();
}

void CTextureCache::Clear() {
  m_releaseSet.clear();
  for (auto& [surface, cached] : m_entries)
    cached->Orphan();
  m_entries.clear();
}

// ---------------------------------------------------------------------------
// CPowerRamp

bool CPowerRamp::Create(CGraphEngine& engine, ISurfaceFactory* factory) {
  Release();
  if (factory == nullptr)
    return false;
  m_surface.Attach(factory->CreateColourSurface(256, 256, 32));
  if (m_surface.IsNull())
    return false;
  for (int y = 0; y < 256; ++y) {
    uint8_t* row = m_surface->GetPixelAddress(0, y);
    for (int x = 0; x < 256; ++x) {
      // Row y raises x / 256 to the power y / 8, which runs from 0 to just under 32. For example,
      // x = 128 and y = 8 give 0.5, which is byte 127, and row 0 is all 255.
      float v = std::pow(static_cast<float>(x) * (1.0f / 256.0f), static_cast<float>(y) * (1.0f / 256.0f) * 32.0f);
      v = std::clamp(v, 0.0f, 1.0f);
      const auto byte = static_cast<uint8_t>(static_cast<int>(v * 255.0f));
      row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = byte;
      // Red, green and blue all carry the value; alpha is 0.
      row[x * 4 + 3] = 0;
    }
  }
  m_texture.Attach(engine.CreateTexture());
  // The texture is made without mipmaps from the surface the ramp keeps.
  return m_texture.IsNotNull() && m_texture->CreateFromSurface(m_surface.Get(), false);
}

void CPowerRamp::Release() {
  m_surface.Release();
  m_texture.Release();
}

}  // namespace graphengined3d11
