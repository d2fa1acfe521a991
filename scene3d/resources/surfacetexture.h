// Surface textures: the GPU textures made from the surfaces 3D materials
// name, one per surface object, shared by every material using it.
//
// Model loading (possibly on a loading worker) asks the cache for a
// surface's texture and gets an empty one at once; the renderer creates the
// pending GPU textures later, in its frame loop, all at once or one per
// frame.  A material draws once its textures are ready.
//
// Threads: every cache operation runs under the cache's lock.  A texture's
// held ITexture is replaced under its pointer's exclusive lock and read
// under its shared lock, so drawing code may read it while CreatePending
// runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "interfaces/isurface.h"
#include "interfaces/itexture.h"

class IGraphEngine;

namespace sealengine {

class CSurfaceTexture {
public:
  CSurfaceTexture();
  CSurfaceTexture(const CSurfaceTexture&) = delete;
  CSurfaceTexture& operator=(const CSurfaceTexture&) = delete;

  // A new texture of the engine in place of the held one, filled from the
  // surface with mip-maps.  False when the engine gives no texture or the
  // texture cannot be made from the surface.
  bool Create(ISurface* surface, IGraphEngine* engine);
  // A texture is held and reports itself created.
  bool IsReady() const;
  // The held texture (with its own reference), for binding.
  common::CInterfacePtr<ITexture> GetTexture() const { return m_texture; }
  // A number of its own, never 0, for ordering draws by texture.
  uint32_t GetSerial() const { return m_serial; }

private:
  common::CInterfacePtr<ITexture> m_texture;
  const uint32_t m_serial;
};

using SurfaceTexturePtr = std::shared_ptr<CSurfaceTexture>;

class CSurfaceTextureCache {
public:
  CSurfaceTextureCache() = default;
  ~CSurfaceTextureCache() { Clear(); }
  CSurfaceTextureCache(const CSurfaceTextureCache&) = delete;
  CSurfaceTextureCache& operator=(const CSurfaceTextureCache&) = delete;

  // The surface object's shared texture; a new, empty one on first request
  // (no GPU work).  Null for a null surface.
  SurfaceTexturePtr Get(ISurface* surface);
  // Drops the entries whose texture only the cache still holds.
  void RemoveUnshared();
  // Creates the textures that are not ready, in key order: a failure stops
  // with false (the entry stays pending); with oneOnly the walk ends after
  // the first creation.
  bool CreatePending(IGraphEngine* engine, bool oneOnly);
  // Every entry's texture is ready (true when empty).
  bool IsAllReady() const;
  void Clear();
  size_t GetEntryCount() const;

private:
  // One entry per surface object, ordered by its address; each entry holds
  // one reference to its surface.
  struct SEntry {
    common::CInterfacePtr<ISurface> surface;
    SurfaceTexturePtr texture;
  };
  mutable thread::CCriticalSection m_lock;
  std::map<ISurface*, SEntry> m_entries;
};

}  // namespace sealengine
