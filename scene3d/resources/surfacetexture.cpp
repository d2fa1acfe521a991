/*
 * Keeps one shared GPU texture holder per surface object. Get hands out a CSurfaceTexture with no
 * GPU texture yet, CreatePending later asks the engine for each missing one, and IsAllReady tells
 * when none is left. Each holder takes a nonzero serial from a process-wide atomic counter when it
 * is built. Every cache method runs under m_lock, except that Clear releases the old entries only
 * after the lock is let go.
 */
#include "scene3d/resources/surfacetexture.h"

#include <atomic>

#include "interfaces/igraphengine.h"

namespace sealengine {

namespace {

// Shared by every texture in the process; the atomic increment keeps serials distinct across
// threads until the 32-bit counter wraps.
std::atomic<uint32_t> g_surfaceTextureSerials{0};

}  // namespace

// Serial 0 is skipped when the counter wraps: 0 means "no texture".
CSurfaceTexture::CSurfaceTexture()
    : m_serial([] {
        uint32_t serial = ++g_surfaceTextureSerials;
        while (serial == 0)
          serial = ++g_surfaceTextureSerials;
        return serial;
      }()) {}

bool CSurfaceTexture::Create(ISurface* surface, IGraphEngine* engine) {
  if (engine == nullptr)
    return false;
  // The held texture is replaced before the surface is checked, so a null surface still leaves a
  // fresh, uncreated texture and IsReady stays false.
  m_texture.Attach(engine->CreateTexture());
  const common::CInterfacePtr<ITexture> texture = m_texture;
  if (texture.IsNull() || surface == nullptr)
    return false;
  return texture->CreateFromSurface(surface, true);
}

bool CSurfaceTexture::IsReady() const {
  const common::CInterfacePtr<ITexture> texture = m_texture;
  return texture.IsNotNull() && texture->IsCreated();
}

SurfaceTexturePtr CSurfaceTextureCache::Get(ISurface* surface) {
  if (surface == nullptr)
    return nullptr;
  thread::CCriticalLock lock(m_lock);
  // try_emplace builds an entry only for a new address, so repeated requests for one surface get
  // the same shared texture.
  auto [it, inserted] = m_entries.try_emplace(surface);
  if (inserted) {
    // The surface reference is taken only for a new entry, so each surface is referenced once by
    // the cache however often it is requested.
    it->second.surface.Reset(surface);
    it->second.texture = std::make_shared<CSurfaceTexture>();
  }
  return it->second.texture;
}

void CSurfaceTextureCache::RemoveUnshared() {
  thread::CCriticalLock lock(m_lock);
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // A use count of 1 means only this entry holds the texture; a material still holding it keeps
    // the entry and its surface reference alive.
    if (it->second.texture.use_count() == 1)
      it = m_entries.erase(it);
    else
      ++it;
  }
}

bool CSurfaceTextureCache::CreatePending(IGraphEngine* engine, bool oneOnly) {
  thread::CCriticalLock lock(m_lock);
  for (auto& [address, entry] : m_entries) {
    // Ready textures are skipped, so with oneOnly each call creates at most one new texture and
    // the next call moves on to the following pending entry.
    if (entry.texture->IsReady())
      continue;
    if (!entry.texture->Create(entry.surface.Get(), engine))
      return false;
    if (oneOnly)
      return true;
  }
  return true;
}

bool CSurfaceTextureCache::IsAllReady() const {
  thread::CCriticalLock lock(m_lock);
  for (const auto& [address, entry] : m_entries)
    if (!entry.texture->IsReady())
      return false;
  return true;
}

void CSurfaceTextureCache::Clear() {
  // The entries go outside the lock: releasing a surface may reach other
  // caches.
  std::map<ISurface*, SEntry> entries;
  {
    thread::CCriticalLock lock(m_lock);
    entries.swap(m_entries);
  }
}

size_t CSurfaceTextureCache::GetEntryCount() const {
  thread::CCriticalLock lock(m_lock);
  return m_entries.size();
}

}  // namespace sealengine
