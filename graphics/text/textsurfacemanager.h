// The text-surface component: one manager that owns the character
// rasteriser, caches every character surface it made, and serialises all
// character rendering behind one lock; beside it one dash-bar rasteriser.
//
// Cache: keyed by (property, text) as the caller asked (so a font-pack
// character drawn from a stored size and scaled is cached under the asked
// size).  Each lookup first trims: once the cached bytes (width × height × 4
// summed) reach kCacheLimit, the least recently used entries go until the
// bytes are below kTrimTarget, at least one entry each time.  A surface a
// caller still holds outlives its eviction.  Failed renderings are not
// cached.
//
// Threads: the main thread and the construction worker both render text.
// Every operation that touches the rasteriser, the font pack or the cache
// takes the manager's lock for its whole length.  The component's globals
// are read under a shared lock by every free function and replaced under the
// exclusive lock by CreateComponent and DestroyComponent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "graphics/text/textsurfacecreater.h"
#include "interfaces/textsurface.h"

class IMainSystem;

namespace textsurface {

// The cache key: ordered by the property, then by the text's bytes as
// unsigned values (a shorter text first when one begins the other).
class CTextSurfaceCacheProperty {
public:
  CTextSurfaceCacheProperty(const CTextSurfaceProperty& property, std::string text)
      : property(property), text(std::move(text)) {}
  virtual ~CTextSurfaceCacheProperty() = default;
  bool operator<(const CTextSurfaceCacheProperty& other) const;

  CTextSurfaceProperty property;
  std::string text;
};

class CTextSurfaceManager {
public:
  static constexpr int64_t kCacheLimit = 16777216;  // 16 MiB
  static constexpr int64_t kTrimTarget = 8388608;   // 8 MiB

  CTextSurfaceManager() = default;
  virtual ~CTextSurfaceManager() = default;
  CTextSurfaceManager(const CTextSurfaceManager&) = delete;
  CTextSurfaceManager& operator=(const CTextSurfaceManager&) = delete;

  common::CInterfacePtr<ISurface> MakeTextSurface(const CTextSurfaceProperty& property, const std::string& text);
  bool GetCharWidth(const CTextSurfaceProperty& property, const std::string& text, int32_t& width);

  void SetSurfaceFactory(const common::CInterfacePtr<ISurfaceFactory>& factory);
  void SetGraph(const common::CInterfacePtr<IGraph>& graph);
  void SetFontPackPath(const std::string& path);

  // Inspection for reports and tests.
  size_t GetCacheCount();
  int64_t GetCachedBytes();
  std::string GetFontPackPath();

private:
  struct SCacheEntry {
    common::CInterfacePtr<ISurface> surface;
    int64_t lastUse = 0;
  };

  // Under m_lock.
  void TrimCache();
  common::CInterfacePtr<ISurface> Render(const CTextSurfaceProperty& property, const std::string& text);

  std::map<CTextSurfaceCacheProperty, std::unique_ptr<SCacheEntry>> m_cache;
  int64_t m_cachedBytes = 0;
  CTextSurfaceCreater m_creater;
  // Handed to entries as their last use; 64 bits, so it never wraps.
  int64_t m_useCounter = 0;
  thread::CCriticalSection m_lock;
  common::CInterfacePtr<ISurfaceFactory> m_factory;
  common::CInterfacePtr<IGraph> m_graph;
};

// ---- the component ----------------------------------------------------------------

// Replaces the manager and the dash rasteriser by new empty ones.  True.
bool CreateComponent();
// Deletes the dash rasteriser, then the manager (its cache and font pack).
void DestroyComponent();
// The engine-side start, after the program is loaded: hands the surface
// factory and the pixel engine to the manager and the dash rasteriser and
// sets the font pack path ("CodeName" without its extension + "Font.fnl",
// relative to the game folder).  False without a main system, its start-up
// settings, the surface factory, the pixel engine or the component.  The
// pack is opened on first need, not here.
bool Initialize(IMainSystem* mainSystem);
// The part of Initialize after the main system was asked: the "CodeName"
// setting and the two services.
bool InitializeServices(const std::string& codeName, const common::CInterfacePtr<ISurfaceFactory>& factory,
                        const common::CInterfacePtr<IGraph>& graph);

// The component's objects for inspection; null while it does not exist.
// Valid only while no other thread can destroy the component.
CTextSurfaceManager* GetManagerForTest();

}  // namespace textsurface
