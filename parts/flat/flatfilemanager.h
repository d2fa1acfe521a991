// partsengine::CFlatFileManager: finds flat animations by name, loads them
// into shared CFlatData objects, keeps each loaded one in a cache while
// anybody still holds it, attaches the flat's companion sound, answers
// whether a flat exists, and runs the loader thread on which flat sprites
// load their animations.  The parts engine owns one and calls Init from its
// own initialisation.
//
// Sources of a flat named N (N without its extension, so "opening.flat" and
// "opening" are one flat), first success wins:
//   1. debug mode only: <game folder>\DebugData\01_First\Flat\N.flat
//   2. entry N of the flat archive, <CodeName without extension>Flat.afa,
//      opened as archive number 3
//   3. debug mode only: <game folder>\DebugData\02_Last\Flat\N.flat
// A source that exists but does not read as a flat is passed over.  The
// companion sound comes from the same places in the same order: the loose
// file N.wav, else N.ogg, of a debug folder, or the archive entry
// N + "／効果音"; it is stored in the data under the empty name.
//
// Threads: Load runs on the main thread and on the loader thread.  The cache
// is touched only under its own section; a load itself runs outside it, so
// two threads may read the same flat at once and the first one cached wins.
// The archive reader is kept (not the factory, whose map belongs to the main
// thread); archive readers may be read from any thread.  Init and Reset run
// on the main thread; Reset stops the loader first.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "base/workerqueue.h"
#include "interfaces/iafafile.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatdata.h"

class IMainSystem;

namespace partsengine {

// "Flat.afa": the flat archive's name after the code file's stem.
inline constexpr char kFlatArchiveName[] = "Flat.afa";

class CFlatFileManager : public IFlatFileService {
public:
  CFlatFileManager() = default;
  // Resets: the loader stops (a running load finishes), queued loads are
  // dropped, the archive and the cache are let go.
  ~CFlatFileManager() override;
  CFlatFileManager(const CFlatFileManager&) = delete;
  CFlatFileManager& operator=(const CFlatFileManager&) = delete;

  // Resets, then takes the loose folders' switch from the main system's
  // debug mode (off without that service) and opens the flat archive when
  // its file exists.  False without the archive factory component, without
  // the main system or without its start-up settings; a missing archive
  // file is no failure (every archive lookup then finds nothing), and the
  // manager shows no message either way.
  bool Init(IMainSystem* mainSystem) override;
  void Reset();

  // The flat of a name (any extension removed): the cached object while
  // anybody holds it, else read from its sources.  Empty when no source
  // holds a readable flat, or when its companion sound exists but is empty.
  std::shared_ptr<CFlatData> Load(const std::string& name);
  // Whether N.flat is a file in a loose folder (debug mode, extension
  // removed), else whether the archive has an entry of the name exactly as
  // given.
  bool Exists(const std::string& name);

  // Queues sprite->LoadPending() on the loader thread, which starts when it
  // has not run yet; the job keeps a reference to the sprite until it has
  // run.  False when the thread cannot be started.  TSprite is reference
  // counted (AddRef, Release) and has bool LoadPending(), which calls Load.
  template <class TSprite>
  bool StartLoad(TSprite* sprite) {
    if (!sprite)
      return false;
    return QueueLoad(new thread::CLockedWorkerThread<TSprite, bool>(sprite, &TSprite::LoadPending));
  }
  // The parts engine's busy test: a load is queued or running.
  bool IsLoading() override;
  CFlatFileManager& Manager() override { return *this; }

  bool IsLoosePathsEnabled() const { return m_loosePathsEnabled; }
  // <game folder>\DebugData\01_First\Flat\<name without extension>, and the
  // same under 02_Last; the file is that path + ".flat".
  static std::string FirstFolderPath(const std::string& name);
  static std::string LastFolderPath(const std::string& name);

private:
  bool QueueLoad(IWorkerThread* job);

  std::shared_ptr<CFlatData> LoadUncached(const std::string& key);
  std::shared_ptr<CFlatData> LoadFromFile(const std::string& path);
  std::shared_ptr<CFlatData> LoadFromArchive(const std::string& key);
  bool FindSound(const std::string& key, std::vector<uint8_t>& bytes);
  bool FindSoundFile(const std::string& path, std::vector<uint8_t>& bytes);
  bool FindSoundInArchive(const std::string& key, std::vector<uint8_t>& bytes);
  bool FileExists(const std::string& path);

  // Purges, then looks the key up.
  std::shared_ptr<CFlatData> CacheFind(const std::string& key);
  // Inserts when the key is absent; answers the cached object.
  std::shared_ptr<CFlatData> CacheAdd(const std::string& key, std::shared_ptr<CFlatData> data);
  // Drops every entry that only the cache holds.
  void CachePurge();

  common::CInterfacePtr<IAFAFile> m_archive;  // archive number 3; empty before Init
  bool m_loosePathsEnabled = false;
  thread::CCriticalSection m_cacheSection;
  std::unordered_map<std::string, std::shared_ptr<CFlatData>> m_cache;  // under m_cacheSection
  thread::CCriticalSection m_loaderSection;
  std::unique_ptr<thread::CWorkerQueue> m_loader;  // under m_loaderSection; made by the first StartLoad
};

// The size a flat takes as a parts; both outputs keep what the caller put
// in them when there is no flat of that name or no flat file manager.
void GetFlatPartsSize(const SSpriteContext& context, const std::string& name, int32_t& width, int32_t& height);

}  // namespace partsengine
