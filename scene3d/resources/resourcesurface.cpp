/*
 * Passes the key and cache to the cache base and stores the wrapped surface.
 */
#include "scene3d/resources/resourcesurface.h"

namespace sealengine {

CResourceSurface::CResourceSurface(ISurface* inner, std::string key, CResourceCacheBase* cache)
    : CResourceCacheObject(std::move(key), cache), m_inner(inner) {}

}  // namespace sealengine
