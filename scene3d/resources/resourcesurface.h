// A surface shared through the resource manager's surface cache: it stands
// for the decoded (or combined) surface it holds and forwards every surface
// query to it.
#pragma once

#include <string>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"
#include "scene3d/resources/resourcecache.h"

namespace sealengine {

class CResourceSurface final : public CResourceCacheObject<CResourceSurface, ISurface> {
public:
  // Holds its own reference to the inner surface.
  CResourceSurface(ISurface* inner, std::string key, CResourceCacheBase* cache);

  uint8_t* GetPixelAddress(int32_t x, int32_t y) override { return m_inner->GetPixelAddress(x, y); }
  uint8_t* GetAuxPixelAddress(int32_t x, int32_t y) override { return m_inner->GetAuxPixelAddress(x, y); }
  int32_t GetWidth() override { return m_inner->GetWidth(); }
  int32_t GetHeight() override { return m_inner->GetHeight(); }
  int32_t GetBitsPerPixel() override { return m_inner->GetBitsPerPixel(); }
  int32_t GetPitch() override { return m_inner->GetPitch(); }
  int32_t GetAuxPitch() override { return m_inner->GetAuxPitch(); }
  bool HasColour() override { return m_inner->HasColour(); }
  bool HasAlpha() override { return m_inner->HasAlpha(); }

  ISurface* GetInner() const { return m_inner.Get(); }

private:
  common::CInterfacePtr<ISurface> m_inner;
};

// Keys: an image name I; "C/A" for colour image C with alpha map A; "C/A:A"
// for the same with inverted alpha; "I:A" for the inverted-alpha variant.
using CSurfaceCache = CResourceCache<CResourceSurface>;

}  // namespace sealengine
