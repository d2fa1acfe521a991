// cgmanager::CCGManager: turns CG names into pictures and answers questions
// about them without decoding.  One global manager, made by the component
// start-up and filled by Init at engine start.
//
// Name forms:
//   "<save>rest"  the file rest under the save folder (case-sensitive
//                 prefix); plain images only, never cached.
//   anything else a CG name: the cache compares it exactly; the debug tables
//                 use its key, the name without extension (case and folders
//                 kept, so "sub\ev001" never matches a debug file); the
//                 archive brings it into its own key form.
//
// Lookup order of a load: "<save>" file; cache; first debug folder
// (DebugData\01_First\CG, debug mode only); archive; last debug folder
// (DebugData\02_Last\CG).  Debug files are plain images; archive entries may
// also be DCF, PCF or CCR files, composed over their base CGs.  Whatever the
// three last steps find goes into the cache.
//
// Base chains are followed to kMaxBaseDepth levels: a description file that
// names itself, or a longer cycle, fails cleanly instead of recursing.
//
// Threads: loads, queries and requests may come from any thread once Init
// has returned.  The archive reader, the decoder and the debug tables are
// only read after Init; the cache has its own section.  Init and Reset run on
// the main thread while no load runs elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "base/workerqueue.h"
#include "interfaces/iafafile.h"
#include "interfaces/icginfo.h"
#include "interfaces/icgmanager.h"
#include "interfaces/idecodecg.h"
#include "interfaces/isurface.h"
#include "media/cg/cgcache.h"
#include "media/cg/debugcgtable.h"

class IMainSystem;

namespace cgmanager {

// How many base CGs deep a description file may reach.
inline constexpr int kMaxBaseDepth = 8;

class CCGManager {
public:
  CCGManager() = default;
  // Resets (stops the loader thread first).
  virtual ~CCGManager();
  CCGManager(const CCGManager&) = delete;
  CCGManager& operator=(const CCGManager&) = delete;

  // Resets, takes the global image decoder (false without one), keeps the
  // archive (null: the notice "CGAFAファイルの読み込みに失敗しました" and every
  // archive step finds nothing), makes the cache, scans the debug folders in
  // debug mode, and takes the save folder from the main system's save root
  // and "SaveFolder" setting (none without a main system: "<save>" names are
  // then never found).
  [[nodiscard]] bool Init(IAFAFile* archive, bool debugMode, IMainSystem* mainSystem);
  // Stops the loader thread (the running job finishes, queued ones are
  // dropped and their placeholders stay empty), deletes the cache (surfaces
  // held elsewhere live on), releases the decoder and the archive, empties
  // the debug tables.
  void Reset();

  bool ExistsCG(const std::string& name);
  // Both outputs unchanged on false.
  bool GetCGSize(const std::string& name, int32_t& width, int32_t& height);
  common::CInterfacePtr<ISurface> LoadCG(const std::string& name);
  common::CInterfacePtr<ISurface> RequestCG(const std::string& name);
  common::CInterfacePtr<ICGInfo> GetCGInfo(const std::string& name);
  // Whether requested loads are queued or running.
  bool IsLoaderBusy();

  // The first n bytes (fewer when the source is shorter) of the first source
  // that has any: "<save>" file, first debug file, archive, last debug file.
  bool ReadCGHead(const std::string& name, int32_t n, std::vector<uint8_t>& head);
  // The marker walk over a loose JPEG file ("<save>" or debug file); an
  // archive entry has no size this way.
  bool FindJPEGSize(const std::string& name, int32_t& width, int32_t& height);

  const std::string& GetSaveFolderPath() const { return m_saveFolderPath; }
  bool IsDebugMode() const { return m_debugMode; }
  // Null before Init and after Reset.
  CCGCache* GetCache() const { return m_cache.get(); }
  uint64_t GetCacheBudget() const { return m_cacheBudget; }
  // For tests of eviction; takes effect at the next Init.
  void SetCacheBudget(uint64_t budget) { m_cacheBudget = budget; }

private:
  class CBaseSource;

  common::CInterfacePtr<ISurface> LoadAtDepth(const std::string& name, int depth);
  common::CInterfacePtr<ISurface> LoadFromArchive(const std::string& name, int depth);
  common::CInterfacePtr<ISurface> DecodeFile(const std::string& path);
  bool IsSaveName(const std::string& name) const;
  std::string SavePath(const std::string& name) const;

  std::string m_saveFolderPath;
  uint64_t m_cacheBudget = kCGCacheBudget;
  bool m_debugMode = false;
  thread::CCriticalSection m_loaderSection;
  std::unique_ptr<thread::CWorkerQueue> m_loader;  // under m_loaderSection
  common::CInterfacePtr<IAFAFile> m_archive;
  common::CInterfacePtr<IDecodeCG2> m_decoder;
  std::unique_ptr<CCGCache> m_cache;
  CDebugCGTable m_firstTable;
  CDebugCGTable m_lastTable;
};

// ---- the global manager -----------------------------------------------------------
// Component start-up: resets and replaces the global manager with a new,
// uninitialised one.  True.
bool CreateComponent();
// Resets and deletes the global manager.
void DestroyComponent();
bool ComponentExists();
// The global manager, borrowed until the next CreateComponent or
// DestroyComponent; null when there is none.
CCGManager* GetCGManager();

// Engine start: opens the game folder's CG archive under its number and
// initialises the global manager with it (the caller reports a false).  A
// missing archive file gives an empty reader; a damaged one no reader.
[[nodiscard]] bool OpenArchiveAndInit(IMainSystem* mainSystem, bool debugMode);

// The global manager's operations; neutral answers without one.
common::CInterfacePtr<ISurface> LoadCGSurface(const std::string& name);
common::CInterfacePtr<ISurface> RequestCGSurface(const std::string& name);
common::CInterfacePtr<ICGInfo> GetCGInfo(const std::string& name);
bool ExistsCG(const std::string& name);
bool GetCGSize(const std::string& name, int32_t& width, int32_t& height);
// The size query with both values starting at 0.
int32_t GetCGWidth(const std::string& name);
int32_t GetCGHeight(const std::string& name);
bool IsCGLoaderBusy();

// The questions a sprite asks of one CG name, answered in one look-up under
// the global manager: whether it exists (asked only with askExists, before
// anything is fetched; a name that does not exist gives nothing more), its
// surface (loaded now, or requested from the loader thread) and, once there
// is a surface, its information.  Without a manager, nothing.
enum class ECGFetch : uint8_t { kLoad, kRequest };
struct SCGLookUp {
  bool exists = false;  // true when not asked
  common::CInterfacePtr<ISurface> surface;
  common::CInterfacePtr<ICGInfo> info;
};
SCGLookUp LookUpCG(const std::string& name, ECGFetch fetch, bool askExists);
// Whether a load of the name goes through the cache (so that the caches'
// generation tells when its answer may change): every name but "<save>"
// ones, which are read from their file on each load.
bool IsCachedCGName(const std::string& name);

// ICGManager over whichever global manager exists at each call; uncounted
// and lives for the process, so the main system can hand it out by its
// identifier.
ICGManager* GetCGManagerService();

}  // namespace cgmanager
