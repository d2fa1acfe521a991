// Game textures: the images 3D materials, billboards and particles draw
// with, shared through one cache per 3D application.
//
// A game texture holds the surface loaded through the resource manager's
// surface cache and, while the cache's reduction level is above 0, a copy
// reduced by 2^level in each direction.  Users draw the reduced copy when
// the level is above 0 and the loaded surface otherwise (GetDrawSurface).
// The GPU textures made from these surfaces belong to the surface-texture
// cache.
//
// Threads: the cache's map, its loads and changes of its level run under
// the cache's lock, so loading workers and the main thread may ask at once.
// A worker holds that lock across whole image decodes: the level itself is
// atomic, so a frame that sets the level it already has never waits.  Each
// surface pointer has its own reader/writer lock: the reduced copy may be
// replaced while another thread reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "interfaces/isurface.h"

namespace sealengine {

class CResourceManager;

// Frame f of an animated texture: name without extension + "[f]" + "." +
// the extension in lower case (tree.PNG, 2 -> tree[2].png); empty for an
// empty name.
std::string MakeTextureFrameName(int32_t frame, const std::string& name);

class CGameTexture {
public:
  CGameTexture() = default;
  CGameTexture(const CGameTexture&) = delete;
  CGameTexture& operator=(const CGameTexture&) = delete;

  // The four loads: release both surfaces, take the surface from the
  // manager, make the reduced copy for the current level, and keep the name.
  // A side that is no power of two is reported; the texture stays usable.
  // False without a surface or when the reduced copy cannot be made.
  bool Load(CResourceManager& manager, const std::string& name);
  bool LoadWithAlphaMap(CResourceManager& manager, const std::string& colour, const std::string& alpha);
  // Normal textures: the inverted-alpha variant of the image, or the image
  // merged with a second image with inverted alpha.
  bool LoadNormal(CResourceManager& manager, const std::string& name);
  bool LoadNormalWithSecond(CResourceManager& manager, const std::string& name, const std::string& second);
  // Takes a surface made elsewhere (no size check).
  bool SetSurface(CResourceManager& manager, ISurface* surface, const std::string& name);

  // Remakes the reduced copy for the current level (none at level 0).
  bool CreateReducedSurface(CResourceManager& manager);
  bool IsPowerOfTwoSize() const;
  // Releases the reduced surface, then the loaded one.
  void ReleaseTextures();

  // The surface users draw: the reduced copy above level 0, else the loaded
  // surface.  Each answer carries its own reference.
  common::CInterfacePtr<ISurface> GetDrawSurface() const;
  common::CInterfacePtr<ISurface> GetLoadedSurface() const { return m_loaded; }
  common::CInterfacePtr<ISurface> GetReducedSurface() const { return m_reduced; }

  const std::string& GetName() const { return m_name; }
  // zlib's CRC-32 of the name's bytes; 0 for an empty name.
  uint32_t GetNameChecksum() const { return m_nameChecksum; }
  int32_t GetReductionLevel() const { return m_reductionLevel.load(std::memory_order_acquire); }
  void SetReductionLevel(int32_t level) { m_reductionLevel.store(level, std::memory_order_release); }

private:
  enum class EKind { kColour, kNormal };
  bool Finish(CResourceManager& manager, ISurface* surface, const std::string& name, EKind kind);

  common::CInterfacePtr<ISurface> m_loaded;
  common::CInterfacePtr<ISurface> m_reduced;
  std::string m_name;
  uint32_t m_nameChecksum = 0;
  std::atomic<int32_t> m_reductionLevel{0};
};

using GameTexturePtr = std::shared_ptr<CGameTexture>;

class CGameTextureCache {
public:
  // The manager is borrowed and outlives the cache.
  explicit CGameTextureCache(CResourceManager& manager) : m_manager(manager) {}
  CGameTextureCache(const CGameTextureCache&) = delete;
  CGameTextureCache& operator=(const CGameTextureCache&) = delete;

  // The texture of the name (with its alpha map when one is named), loaded
  // on first use under the key name or name + "+" + alpha.  Null when it
  // does not load; failures are not cached.
  GameTexturePtr Get(const std::string& name, const std::string& alpha);
  // The normal texture of the name (with a second image when one is named),
  // under the same key form.
  GameTexturePtr GetNormal(const std::string& name, const std::string& second);
  // Drops the textures only the cache still holds.
  void PurgeUnused();
  // Remakes every texture's reduced copy for the level; the first failure
  // answers false and keeps the cache's old level (textures already updated
  // keep the new one).  The level the cache has already answers true at
  // once, without the lock.
  bool SetReductionLevel(int32_t level);

  int32_t GetReductionLevel() const;
  size_t GetEntryCount() const;
  CResourceManager& GetManager() const { return m_manager; }

private:
  template <class Load>
  GameTexturePtr GetOrLoad(const std::string& key, const Load& load);

  CResourceManager& m_manager;
  mutable thread::CCriticalSection m_lock;
  std::unordered_map<std::string, GameTexturePtr> m_textures;
  // Written under m_lock; read without it.
  std::atomic<int32_t> m_reductionLevel{0};
};

// The frames of an animated texture, frame 0 first.
class CGameTextureList {
public:
  // Frame 0 is the name itself; frames 1, 2, ... follow while their files
  // (and those of the alpha map, when one is named) exist and load.  An
  // empty name gives an empty list and true; a frame 0 that does not load
  // is reported and answers false.
  bool Load(const std::string& name, const std::string& alpha, CGameTextureCache& cache);
  void Add(GameTexturePtr texture) { m_frames.push_back(std::move(texture)); }
  // The frame at the index; frame 0 for an index outside the list; null for
  // an empty list.
  GameTexturePtr Get(int32_t index) const;
  size_t GetCount() const { return m_frames.size(); }
  const std::vector<GameTexturePtr>& GetFrames() const { return m_frames; }
  void Clear() { m_frames.clear(); }

private:
  std::vector<GameTexturePtr> m_frames;
};

}  // namespace sealengine
