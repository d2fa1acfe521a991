/*
 * Finds a flat by its name without extension, reads it from the first debug folder, the archive,
 * then the last debug folder, and attaches a companion sound searched in the same order. Load asks
 * CacheFind first, which purges entries nobody else holds before looking up. On a miss it runs
 * LoadUncached and FindSound, then stores the result through CacheAdd, where the first object
 * cached under a key is kept. Init must run before lookups, because it decides the debug switch
 * and opens the archive. The loader queue is made lazily by QueueLoad, and Reset tears it down
 * before the archive and the cache.
 */
#include "parts/flat/flatfilemanager.h"

#include <limits>

#include "base/file.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/iafafactory.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "media/archive/afafactory.h"
#include "platform/files.h"

namespace partsengine {

namespace {

// Whole files and entries are read up to what a flat image or a sound
// buffer can hold.
constexpr uint32_t kMaxReadBytes = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

// Builds a folder path without a file extension, and callers append ".flat", ".wav" or ".ogg". For
// example, "opening.flat" yields <root>\Flat\opening, whose flat file is <root>\Flat\opening.flat.
std::string FolderPath(bool first, const std::string& name) {
  filesystem::CFilePath path;
  if (first)
    path.SetDebugDataFirst();
  else
    path.SetDebugDataLast();
  path.AddBackslash();
  path.Append("Flat");
  path.AddBackslash();
  path.Append(common::RemoveExtension(name));
  return path.Get();
}

// An existing entry that is no folder.
bool IsFile(const std::string& path) {
  std::string unresolved;
  std::string native;
  platform::SFileInfo info;
  // Each step needs the previous one's output: the path is made native, resolved against what
  // exists, then queried. A failure at any step reads as no file.
  return filesystem::ToNativePath(path, unresolved) && platform::ResolveExisting(unresolved, native) &&
         platform::GetFileInfo(native, info) && !info.isFolder;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // Testing first means a folder or missing path gives false without a read being tried; the read
  // is capped at kMaxReadBytes.
  return IsFile(path) && filesystem::ReadFileToVector(path, bytes, kMaxReadBytes);
}

std::shared_ptr<CFlatData> ReadFlat(const uint8_t* bytes, int64_t size) {
  // A fresh object is made for each read. A file that does not load as a flat gives null, so
  // LoadUncached goes on to the next source.
  auto data = std::make_shared<CFlatData>();
  if (!data->Load(bytes, size))
    return nullptr;
  return data;
}

}  // namespace

CFlatFileManager::~CFlatFileManager() { Reset(); }

// ---- life ------------------------------------------------------------------------------
bool CFlatFileManager::Init(IMainSystem* mainSystem) {
  // Resetting first means a second Init drops the previous loader, archive, cache and debug
  // switch.
  Reset();
  if (!afafactory::GetAFAFactory() || !mainSystem)
    return false;
  auto* debugMode = common::Query<IDebugMode>(mainSystem);
  // Loose debug folders are used only when the debug mode service exists and reports debug mode.
  m_loosePathsEnabled = debugMode && debugMode->IsDebugMode();
  auto* ini = common::Query<IQeb40Ini2>(mainSystem);
  // A missing code name fails Init before any archive is opened, leaving m_archive empty.
  if (!ini || !ini->GetCodeName())
    return false;
  // Opens the file when it exists; an archive that exists but cannot be
  // opened leaves no reader, and lookups find nothing.
  m_archive = afafactory::OpenGameFolderArchive(mainSystem, kAFANumberFlat, kFlatArchiveName);
  return true;
}

void CFlatFileManager::Reset() {
  // The queue is moved out under m_loaderSection and destroyed outside it. Waiting for a running
  // load therefore does not hold that section, so IsLoading and QueueLoad on other threads do not
  // block behind it.
  std::unique_ptr<thread::CWorkerQueue> loader;
  {
    thread::CCriticalLock lock(m_loaderSection);
    loader = std::move(m_loader);
  }
  // Its destruction lets a running load finish and drops the queued ones.
  loader.reset();
  // The loader is gone before the archive is released, so no queued load reads through a released
  // reader.
  m_archive.Release();
  m_loosePathsEnabled = false;
  // The flats are swapped out under the section and destroyed when dropped leaves scope, after the
  // lock is gone.
  std::unordered_map<std::string, std::shared_ptr<CFlatData>> dropped;
  {
    thread::CCriticalLock lock(m_cacheSection);
    dropped.swap(m_cache);
  }
}

// ---- paths ---------------------------------------------------------------------------------
std::string CFlatFileManager::FirstFolderPath(const std::string& name) { return FolderPath(true, name); }

std::string CFlatFileManager::LastFolderPath(const std::string& name) { return FolderPath(false, name); }

// path is a folder path without extension, as returned by FirstFolderPath and LastFolderPath.
bool CFlatFileManager::FileExists(const std::string& path) { return IsFile(path + ".flat"); }

// ---- loading -------------------------------------------------------------------------------
std::shared_ptr<CFlatData> CFlatFileManager::Load(const std::string& name) {
  const std::string key = common::RemoveExtension(name);
  // A hit is returned as it is; its sound was attached when it was first loaded.
  if (std::shared_ptr<CFlatData> hit = CacheFind(key))
    return hit;
  std::shared_ptr<CFlatData> data = LoadUncached(key);
  if (!data)
    return nullptr;
  std::vector<uint8_t> sound;
  // A failure here leaves nothing cached, so the next Load of this key reads every source again.
  if (FindSound(key, sound) && !data->AddSound("", sound))
    return nullptr;  // a companion sound without bytes
  // Another thread may have cached the same key meanwhile. CacheAdd then returns that object, and
  // this one is dropped.
  return CacheAdd(key, std::move(data));
}

std::shared_ptr<CFlatData> CFlatFileManager::LoadUncached(const std::string& key) {
  // The first folder overrides the archive, while the last folder only supplies flats the archive
  // lacks.
  if (m_loosePathsEnabled)
    if (std::shared_ptr<CFlatData> data = LoadFromFile(FirstFolderPath(key)))
      return data;
  if (std::shared_ptr<CFlatData> data = LoadFromArchive(key))
    return data;
  if (m_loosePathsEnabled)
    if (std::shared_ptr<CFlatData> data = LoadFromFile(LastFolderPath(key)))
      return data;
  return nullptr;
}

std::shared_ptr<CFlatData> CFlatFileManager::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // The debug check repeats the callers' own, so this method never reads loose files outside debug
  // mode.
  if (!m_loosePathsEnabled || !ReadFile(path + ".flat", bytes))
    return nullptr;
  return ReadFlat(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::shared_ptr<CFlatData> CFlatFileManager::LoadFromArchive(const std::string& key) {
  common::CInterfacePtr<IAFAFile> archive = m_archive;
  if (archive.IsNull())
    return nullptr;
  // A null result means the archive holds no entry for that key.
  common::CInterfacePtr<IMemory> entry = common::AdoptInterface(archive->ReadAll(key.c_str()));
  if (entry.IsNull())
    return nullptr;
  return ReadFlat(entry->GetData(), entry->GetSize());
}

bool CFlatFileManager::FindSound(const std::string& key, std::vector<uint8_t>& bytes) {
  // The sound need not come from the flat's own source. For example, a flat read from the archive
  // still takes N.wav from the first debug folder when that file exists.
  if (m_loosePathsEnabled && FindSoundFile(FirstFolderPath(key), bytes))
    return true;
  if (FindSoundInArchive(key, bytes))
    return true;
  return m_loosePathsEnabled && FindSoundFile(LastFolderPath(key), bytes);
}

bool CFlatFileManager::FindSoundFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // ".wav" is tried before ".ogg". Once a file exists its read decides the result, so a failed
  // .wav read returns false without trying .ogg.
  for (const char* extension : {".wav", ".ogg"})
    if (IsFile(path + extension))
      return filesystem::ReadFileToVector(path + extension, bytes, kMaxReadBytes);
  return false;
}

bool CFlatFileManager::FindSoundInArchive(const std::string& key, std::vector<uint8_t>& bytes) {
  common::CInterfacePtr<IAFAFile> archive = m_archive;
  if (archive.IsNull())
    return false;
  // The entry name is the key followed by a fixed Shift-JIS suffix.
  const std::string entryName = key + SJIS("／効果音");
  common::CInterfacePtr<IMemory> entry = common::AdoptInterface(archive->ReadAll(entryName.c_str()));
  if (entry.IsNull())
    return false;
  const uint8_t* data = entry->GetData();
  // An entry with a null data pointer gives an empty vector and still returns true; Load then
  // rejects it through AddSound.
  bytes.assign(data, data + (data ? entry->GetSize() : 0));
  return true;
}

bool CFlatFileManager::Exists(const std::string& name) {
  if (m_loosePathsEnabled && (FileExists(FirstFolderPath(name)) || FileExists(LastFolderPath(name))))
    return true;
  common::CInterfacePtr<IAFAFile> archive = m_archive;
  return archive.IsNotNull() && archive->Exists(name.c_str());
}

// ---- cache ---------------------------------------------------------------------------------
void CFlatFileManager::CachePurge() {
  std::vector<std::shared_ptr<CFlatData>> dropped;  // destroyed outside the section
  thread::CCriticalLock lock(m_cacheSection);
  for (auto it = m_cache.begin(); it != m_cache.end();) {
    // A use count of 1 means only the cache holds the flat. A flat still held elsewhere stays, so
    // a later Load returns that same object.
    if (it->second.use_count() == 1) {
      // dropped is declared before the lock, so it is destroyed after the lock is released, and
      // the flats' destructors run outside the section.
      dropped.push_back(std::move(it->second));
      it = m_cache.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<CFlatData> CFlatFileManager::CacheFind(const std::string& key) {
  // Purging on every lookup means an entry stays cached at most until the next lookup after its
  // last holder lets go.
  CachePurge();
  thread::CCriticalLock lock(m_cacheSection);
  auto it = m_cache.find(key);
  return it == m_cache.end() ? nullptr : it->second;
}

std::shared_ptr<CFlatData> CFlatFileManager::CacheAdd(const std::string& key, std::shared_ptr<CFlatData> data) {
  thread::CCriticalLock lock(m_cacheSection);
  // emplace does not overwrite: on a duplicate key the earlier object is returned and the passed
  // one is discarded.
  return m_cache.emplace(key, std::move(data)).first->second;
}

// ---- loader thread ---------------------------------------------------------------------------
bool CFlatFileManager::QueueLoad(IWorkerThread* job) {
  // Holding the job's reference from entry means an early return, such as a failed Start, still
  // releases it. Detach hands the reference to the queue.
  common::CInterfacePtr<IWorkerThread> owned(job, common::AdoptRef);
  thread::CCriticalLock lock(m_loaderSection);
  // The queue is made and started on the first call. A failed start leaves m_loader empty, so the
  // next call tries again.
  if (!m_loader) {
    auto loader = std::make_unique<thread::CWorkerQueue>();
    if (!loader->Start())
      return false;
    m_loader = std::move(loader);
  }
  return m_loader->Push(owned.Detach());
}

bool CFlatFileManager::IsLoading() {
  thread::CCriticalLock lock(m_loaderSection);
  // The pending count first: the worker marks itself busy in the same hold
  // that takes a job off the list, so a job is always seen in one or the
  // other.  (Asked the other way round, a job taken between the two looks
  // is in neither, and a running load reads as finished.)
  return m_loader && (m_loader->PendingCount() > 0 || m_loader->IsBusy());
}

void GetFlatPartsSize(const SSpriteContext& context, const std::string& name, int32_t& width, int32_t& height) {
  if (!context.flatFileManager)
    return;
  // Load goes through the cache, so asking for the size reads the flat only once while some holder
  // keeps it.
  std::shared_ptr<CFlatData> data = context.flatFileManager->Load(name);
  if (!data)
    return;
  width = data->PartsWidth;
  height = data->PartsHeight;
}

}  // namespace partsengine
