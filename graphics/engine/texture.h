// Textures made from 32-bit surfaces, the per-surface texture cache and the
// power-ramp lookup texture.
//
// A texture is made only while the program's pixel engine (the global
// IGraph) exists.  It is immutable: its pixels (byte 0 red .. byte 3 alpha, unchanged)
// and, when asked, a mip chain computed on the CPU by 2 x 2 averaging are
// uploaded once.  It keeps its source surface, so that a device reset or a
// change of the mip-level colouring can make it again.
//
// The cache hands out one texture per surface to every user; an entry whose
// only holder is the cache goes at the next purge.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "base/interfaceptr.h"
#include "graphics/engine/registry.h"
#include "graphics/engine/resource.h"
#include "interfaces/isurface.h"
#include "interfaces/itexture.h"
#include "platform/gfx/device.h"

class IGraph;
class ISurfaceFactory;

namespace graphengined3d11 {

namespace gfx = platform::gfx;

// Mip levels of a width x height picture: 1 plus the number of times both
// sides can be halved exactly while both are above 1.
int MipLevelCount(int width, int height);

class CTexture final : public CRegisteredResource<ITexture, CTexture> {
public:
  explicit CTexture(CGraphEngine* engine) : CRegisteredResource(engine) {}
  ~CTexture() override = default;

  bool CreateFromSurface(ISurface* surface, bool mipmaps) override;
  void ReleaseTexture() override;
  bool IsCreated() override { return m_view.IsNotNull(); }
  bool HasColor() override { return m_color; }
  bool HasAlpha() override { return m_alpha; }
  int GetWidth() override { return m_width; }
  int GetHeight() override { return m_height; }
  int GetSourceWidth() override { return m_width; }
  int GetSourceHeight() override { return m_height; }
  bool Bind(int stage, int filter, int unused, bool clamp) override;

  static CResourceKind<CTexture>& KindOf(CGraphEngine& engine);
  // Reset: the device objects go, the source surface stays.
  void ReleaseDeviceObjects();
  bool Restore();
  int GetBytes() const { return m_bytes; }
  int GetMipLevels() const;

private:
  common::CInterfacePtr<gfx::CTexture2D> m_texture;
  common::CInterfacePtr<gfx::CShaderResourceView> m_view;
  common::CInterfacePtr<ISurface> m_source;
  int m_width = 0;
  int m_height = 0;
  bool m_color = false;
  bool m_alpha = false;
  bool m_mipmaps = false;
  int m_bytes = 0;
};

class CTextureCache;

// What the cache hands out: one per surface, wrapping the texture made from
// it.
class CCachedTexture final : public common::NotifyRefCounter<ITexture> {
public:
  CCachedTexture(CTextureCache* owner, ITexture* inner, bool mipmaps)
      : m_owner(owner), m_inner(inner, common::AdoptRef), m_mipmaps(mipmaps) {}

  bool CreateFromSurface(ISurface*, bool) override { return false; }
  void ReleaseTexture() override {}
  bool IsCreated() override { return m_inner->IsCreated(); }
  bool HasColor() override { return m_inner->HasColor(); }
  bool HasAlpha() override { return m_inner->HasAlpha(); }
  int GetWidth() override { return m_inner->GetWidth(); }
  int GetHeight() override { return m_inner->GetHeight(); }
  int GetSourceWidth() override { return m_inner->GetSourceWidth(); }
  int GetSourceHeight() override { return m_inner->GetSourceHeight(); }
  bool Bind(int stage, int filter, int unused, bool clamp) override {
    return m_inner->Bind(stage, filter, unused, clamp);
  }
  void OnRelease(int32_t count) override;

  bool HasMipmaps() const { return m_mipmaps; }
  // A texture with mipmaps replaces one without.
  void Replace(ITexture* inner, bool mipmaps);
  ITexture* Inner() const { return m_inner.Get(); }
  void Orphan() { m_owner = nullptr; }

private:
  CTextureCache* m_owner;
  common::CInterfacePtr<ITexture> m_inner;  // adopts the creator's reference
  bool m_mipmaps;
};

class CTextureCache {
public:
  explicit CTextureCache(CGraphEngine& engine) : m_engine(engine) {}
  ~CTextureCache() { Clear(); }

  // The surface's shared texture with one reference for the caller; null
  // when none can be made.
  ITexture* Get(ISurface* surface, bool mipmaps);
  void Purge();
  void Clear();
  void EnterReleaseSet(CCachedTexture* texture) { m_releaseSet.insert(texture); }
  size_t Size() const { return m_entries.size(); }

private:
  struct SLess {
    bool operator()(const common::CInterfacePtr<ISurface>& a, const common::CInterfacePtr<ISurface>& b) const {
      return a.Get() < b.Get();
    }
  };

  CGraphEngine& m_engine;
  std::map<common::CInterfacePtr<ISurface>, common::CInterfacePtr<CCachedTexture>, SLess> m_entries;
  std::set<CCachedTexture*> m_releaseSet;
};

// The lookup of specular exponents: texel (x, y) = (x / 256) ^ (y / 256 x
// 32), 0..255 in bytes 0-2.
class CPowerRamp {
public:
  bool Create(CGraphEngine& engine, ISurfaceFactory* factory);
  void Release();
  ITexture* GetTexture() const { return m_texture.Get(); }
  ISurface* GetSurface() const { return m_surface.Get(); }
  float GetExponentFactor() const { return m_exponentFactor; }

private:
  common::CInterfacePtr<ISurface> m_surface;
  common::CInterfacePtr<ITexture> m_texture;
  float m_exponentFactor = 32.0f;
};

}  // namespace graphengined3d11
