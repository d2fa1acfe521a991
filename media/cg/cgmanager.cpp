/*
 * Turns CG names into surfaces and answers size and information queries, with one process-wide
 * manager behind a shared mutex. A load runs LoadAtDepth: a "<save>" name is decoded straight from
 * its file, and any other name goes through the cache, the first debug table, the archive and the
 * last debug table before landing in the cache. Archive entries that are DCF, PCF or CCR files are
 * composed by the cgcompose loaders. Their bases come back through CBaseSource one depth deeper.
 * Size and info queries read only a file head from the same sources, and Init must run before
 * anything is found.
 */
#include "media/cg/cgmanager.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/imemory.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/iafafactory.h"
#include "interfaces/icgsurface.h"
#include "media/archive/afafactory.h"
#include "media/cg/cgcompose.h"
#include "media/cg/cginfo.h"
#include "media/cg/cginfofile.h"
#include "media/cg/jpegscan.h"
#include "media/cg/threadsurface.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/decodecgcomponent.h"
#include "interfaces/imainsystem.h"

namespace cgmanager {

namespace {

// A loose CG file holds at most this many bytes: the largest picture a
// decoder makes, stored without compression, and room for its headers.
constexpr uint32_t kMaxCGFileBytes = uint32_t(decodecg::kMaxImagePixels * 4 + (1 << 20));

// The first count bytes of a file (fewer when it is shorter); false when it
// cannot be read or is empty.
bool ReadFileHead(const std::string& path, int32_t count, std::vector<uint8_t>& out) {
  // A count of 0 or less fails before the file is opened. A 50-byte file asked for 200 bytes
  // yields 50, and out is replaced only after a full read succeeds.
  filesystem::CFile file;
  if (count <= 0 || !file.OpenRead(path) || file.GetSize() == 0)
    return false;
  const uint32_t length = std::min<uint32_t>(file.GetSize(), static_cast<uint32_t>(count));
  std::vector<uint8_t> bytes(length);
  if (!file.Read(bytes.data(), length))
    return false;
  out = std::move(bytes);
  return true;
}

// The save folder: the main system's save root and its "SaveFolder" setting,
// each followed by a backslash.  Empty without either service.
std::string SaveFolderOf(IMainSystem* mainSystem) {
  // Both services must answer. A root "a" and a folder "b" give "a\b\".
  if (!mainSystem)
    return {};
  auto* paths = common::Query<IQeb4xPath>(mainSystem);
  auto* ini = common::Query<IQeb40Ini2>(mainSystem);
  const char* root = paths ? paths->GetSaveRoot() : nullptr;
  const char* folder = ini ? ini->GetSaveFolder() : nullptr;
  if (!root || !folder)
    return {};
  return common::AddTrailingBackslash(common::AddTrailingBackslash(root) + folder);
}

}  // namespace

// ---------------------------------------------------------------------------
// The composers' view of the manager: bases load one level deeper.
class CCGManager::CBaseSource final : public ICGBaseSource {
public:
  // Depth is 0 for a load from LoadCG and grows by one per base. A file that names itself recurses
  // until depth 8, where LoadBase returns nothing and the whole chain fails.
  CBaseSource(CCGManager& manager, int depth) : m_manager(manager), m_depth(depth) {}

  common::CInterfacePtr<ISurface> LoadBase(const std::string& name) override {
    if (m_depth >= kMaxBaseDepth)
      return {};
    return m_manager.LoadAtDepth(name, m_depth + 1);
  }
  // GetCGInfo only reads a head and never follows bases, so it needs no depth check.
  common::CInterfacePtr<ICGInfo> GetBaseInfo(const std::string& name) override { return m_manager.GetCGInfo(name); }

private:
  CCGManager& m_manager;
  const int m_depth;
};

// ---- life ------------------------------------------------------------------------------
CCGManager::~CCGManager() { Reset(); }

bool CCGManager::Init(IAFAFile* archive, bool debugMode, IMainSystem* mainSystem) {
  // Resetting first lets a second Init drop the old loader, cache and tables.
  Reset();
  m_decoder = decodecg::GetDecodeCG2();
  if (m_decoder.IsNull())
    return false;
  m_debugMode = debugMode;
  m_archive.Reset(archive);
  // A null archive is reported but does not fail Init: loads simply find nothing in it.
  if (!archive)
    usernotice::Error(SJIS("CGAFAファイルの読み込みに失敗しました"));
  // The cache is built from the budget current now, which is why SetCacheBudget takes effect only
  // here.
  m_cache = std::make_unique<CCGCache>(m_cacheBudget);
  m_firstTable.SetEnabled(debugMode);
  m_lastTable.SetEnabled(debugMode);
  if (debugMode) {
    m_firstTable.Scan(GetFirstDebugCGFolder());
    m_lastTable.Scan(GetLastDebugCGFolder());
  }
  m_saveFolderPath = SaveFolderOf(mainSystem);
  return true;
}

void CCGManager::Reset() {
  {
    // The queue's destruction lets the running job finish and drops the rest.
    thread::CCriticalLock lock(m_loaderSection);
    // The loader goes first, under its section, so RequestCG and IsLoaderBusy never see a
    // half-destroyed queue. The job still running finishes while the cache below still exists.
    m_loader.reset();
  }
  m_cache.reset();
  m_decoder.Release();
  m_archive.Release();
  m_firstTable.Clear();
  m_firstTable.SetEnabled(false);
  m_lastTable.Clear();
  m_lastTable.SetEnabled(false);
  m_saveFolderPath.clear();
  m_debugMode = false;
}

// ---- names -------------------------------------------------------------------------------
bool CCGManager::IsSaveName(const std::string& name) const { return !IsCachedCGName(name); }

std::string CCGManager::SavePath(const std::string& name) const {
  if (m_saveFolderPath.empty())
    return {};
  // Strips as many leading characters as the prefix has, so callers pass only names that
  // IsSaveName accepted. An empty folder gives an empty path, which every reader treats as not
  // found.
  return m_saveFolderPath + name.substr(globals::SaveFolderPrefix().size());
}

// ---- loading -------------------------------------------------------------------------------
common::CInterfacePtr<ISurface> CCGManager::LoadCG(const std::string& name) { return LoadAtDepth(name, 0); }

common::CInterfacePtr<ISurface> CCGManager::DecodeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // An empty path, an unreadable file, one over kMaxCGFileBytes or an empty one gives an empty
  // pointer. The decoder's returned reference is adopted, not added to.
  if (path.empty() || !filesystem::ReadFileToVector(path, bytes, kMaxCGFileBytes) || bytes.empty())
    return {};
  return common::CInterfacePtr<ISurface>(m_decoder->Decode(bytes.data(), static_cast<int32_t>(bytes.size())),
                                         common::AdoptRef);
}

common::CInterfacePtr<ISurface> CCGManager::LoadFromArchive(const std::string& name, int depth) {
  IAFAFile* archive = m_archive.Get();
  if (!archive)
    return {};
  // The entry stays held for this whole call, so data remains valid while a composer reads it.
  common::CInterfacePtr<IMemory> entry = common::AdoptInterface(archive->ReadAll(name.c_str()));
  if (entry.IsNull() || entry->GetSize() <= 0)
    return {};
  const uint8_t* data = entry->GetData();
  const size_t size = static_cast<size_t>(entry->GetSize());
  // The composers get the current depth, and CBaseSource adds one when it loads a base. PCF files
  // carry their own pixels and take no base source.
  CBaseSource bases(*this, depth);
  switch (GetCGFileKind(data, size)) {
    case ECGFileKind::DCF:
      return LoadDCF(data, size, m_decoder.Get(), bases);
    case ECGFileKind::PCF:
      return LoadPCF(data, size, m_decoder.Get());
    case ECGFileKind::CCR:
      return LoadCCR(data, size, bases);
    case ECGFileKind::Plain:
      break;
  }
  return common::CInterfacePtr<ISurface>(m_decoder->Decode(data, entry->GetSize()), common::AdoptRef);
}

common::CInterfacePtr<ISurface> CCGManager::LoadAtDepth(const std::string& name, int depth) {
  if (!m_cache || m_decoder.IsNull())
    return {};
  // "<save>" names skip the cache and debug tables entirely and are decoded anew on every load.
  if (IsSaveName(name))
    return DecodeFile(SavePath(name));
  // A cache hit returns before the debug tables are consulted. A debug file is therefore seen
  // again only after its entry leaves the cache.
  if (common::CInterfacePtr<ISurface> hit = m_cache->Get(name))
    return hit;
  // Only the debug tables use the extension-less key; the cache and archive see the full name.
  const std::string key = common::RemoveExtension(name);
  common::CInterfacePtr<ISurface> found;
  if (const std::string* path = m_firstTable.Find(key))
    found = DecodeFile(*path);
  if (found.IsNull())
    found = LoadFromArchive(name, depth);
  if (found.IsNull())
    if (const std::string* path = m_lastTable.Find(key))
      found = DecodeFile(*path);
  if (found.IsNull())
    return {};
  // The caller gets whatever Add returns, so every found surface passes through the cache.
  return m_cache->Add(name, found);
}

// ---- asynchronous loading ------------------------------------------------------------------
common::CInterfacePtr<ISurface> CCGManager::RequestCG(const std::string& name) {
  if (!m_cache || m_decoder.IsNull())
    return {};
  thread::CCriticalLock lock(m_loaderSection);
  // The worker queue starts on the first request. If Start fails nothing is stored, and the next
  // request tries again.
  if (!m_loader) {
    auto loader = std::make_unique<thread::CWorkerQueue>();
    if (!loader->Start())
      return {};
    m_loader = std::move(loader);
  }
  // The returned placeholder is empty until the queued LoadInto job fills it. Detach hands this
  // reference to the returned pointer without adding another.
  common::CInterfacePtr<CThreadSurface> surface = common::AdoptInterface(new CThreadSurface(this, name));
  m_loader->Push(new thread::CLockedWorkerThread<CThreadSurface, bool>(surface.Get(), &CThreadSurface::LoadInto));
  return common::CInterfacePtr<ISurface>(surface.Detach(), common::AdoptRef);
}

bool CCGManager::IsLoaderBusy() {
  thread::CCriticalLock lock(m_loaderSection);
  // Pending first: a job leaves the list and raises the busy flag in one
  // step, so no job slips between the two readings.
  return m_loader && (m_loader->PendingCount() > 0 || m_loader->IsBusy());
}

// ---- questions -----------------------------------------------------------------------------
bool CCGManager::ExistsCG(const std::string& name) {
  // A "<save>" name exists only when its file opens. The cache is never consulted, and the other
  // sources are checked in load order.
  if (IsSaveName(name)) {
    filesystem::CFile file;
    const std::string path = SavePath(name);
    return !path.empty() && file.OpenRead(path);
  }
  const std::string key = common::RemoveExtension(name);
  if (m_firstTable.Find(key))
    return true;
  if (IAFAFile* archive = m_archive.Get(); archive && archive->Exists(name.c_str()))
    return true;
  return m_lastTable.Find(key) != nullptr;
}

bool CCGManager::ReadCGHead(const std::string& name, int32_t n, std::vector<uint8_t>& head) {
  // Unlike a load, a "<save>" name whose file cannot be read falls through to the other sources.
  // An n of 0 or less fails at every step.
  if (IsSaveName(name)) {
    const std::string path = SavePath(name);
    if (!path.empty() && ReadFileHead(path, n, head))
      return true;
  }
  const std::string key = common::RemoveExtension(name);
  if (const std::string* path = m_firstTable.Find(key); path && ReadFileHead(*path, n, head))
    return true;
  if (IAFAFile* archive = m_archive.Get(); archive && n > 0) {
    // The archive is asked for only n bytes, not the whole entry.
    common::CInterfacePtr<IMemory> bytes = common::AdoptInterface(archive->Read(name.c_str(), uint32_t(n)));
    if (bytes.IsNotNull() && bytes->GetSize() > 0) {
      head.assign(bytes->GetData(), bytes->GetData() + bytes->GetSize());
      return true;
    }
  }
  const std::string* path = m_lastTable.Find(key);
  return path && ReadFileHead(*path, n, head);
}

// Archive entries are never scanned here. A JPEG found only in the archive has no size by this
// route.
bool CCGManager::FindJPEGSize(const std::string& name, int32_t& width, int32_t& height) {
  std::string path;
  if (IsSaveName(name)) {
    path = SavePath(name);
  } else {
    const std::string key = common::RemoveExtension(name);
    const std::string* found = m_firstTable.Find(key);
    if (!found)
      found = m_lastTable.Find(key);
    if (found)
      path = *found;
  }
  return !path.empty() && ScanJPEGFileSize(path, width, height);
}

bool CCGManager::GetCGSize(const std::string& name, int32_t& width, int32_t& height) {
  std::vector<uint8_t> head;
  if (!ReadCGHead(name, kSizeHeadBytes, head))
    return false;
  if (GetCGFileKind(head.data(), head.size()) != ECGFileKind::Plain)
    return ReadInfoFileSize(head.data(), head.size(), width, height);
  if (m_decoder.IsNull())
    return false;
  const int32_t size = static_cast<int32_t>(head.size());
  // A JPEG's size is taken from the marker walk over its loose file, not from the 200-byte head.
  if (m_decoder->GetFormat(head.data(), size) == kCGFormatJPEG)
    return FindJPEGSize(name, width, height);
  return m_decoder->GetSize(head.data(), size, width, height);
}

common::CInterfacePtr<ICGInfo> CCGManager::GetCGInfo(const std::string& name) {
  std::vector<uint8_t> head;
  if (!ReadCGHead(name, kInfoHeadBytes, head))
    return {};
  // The 1024 bytes read here must hold the chunks the ReadXInfo functions need, or they return
  // empty.
  switch (GetCGFileKind(head.data(), head.size())) {
    case ECGFileKind::DCF:
      return ReadDCFInfo(head.data(), head.size());
    case ECGFileKind::PCF:
      return ReadPCFInfo(head.data(), head.size());
    case ECGFileKind::CCR:
      return ReadCCRInfo(head.data(), head.size());
    case ECGFileKind::Plain:
      break;
  }
  if (m_decoder.IsNull())
    return {};
  const int32_t size = static_cast<int32_t>(head.size());
  int32_t width = 0, height = 0;
  const bool known = m_decoder->GetFormat(head.data(), size) == kCGFormatJPEG
                         ? FindJPEGSize(name, width, height)
                         : m_decoder->GetSize(head.data(), size, width, height);
  if (!known)
    return {};
  // A plain image's information is just its size and the name it was asked by.
  return common::AdoptInterface<ICGInfo>(new CCGInfo(width, height, name));
}

// ---------------------------------------------------------------------------
// The global manager.  Free functions hold the shared lock for one call;
// start-up, initialisation and teardown hold the exclusive lock.

namespace {

// Function-local statics are built on first use with thread-safe initialisation, whatever the
// order in which translation units start.
std::shared_mutex& GlobalLock() {
  static std::shared_mutex lock;
  return lock;
}

std::unique_ptr<CCGManager>& GlobalManager() {
  static std::unique_ptr<CCGManager> manager;
  return manager;
}

template <class R, class F>
R WithManager(R neutral, F&& f) {
  // The shared lock is held across all of f. CreateComponent and DestroyComponent, which need it
  // exclusively, wait until every running call returns.
  std::shared_lock lock(GlobalLock());
  CCGManager* manager = GlobalManager().get();
  return manager ? f(*manager) : std::move(neutral);
}

// ICGManager over the global manager.
class CCGManagerService final : public common::UncountedInterface<ICGManager> {
public:
  // A null name becomes an empty string rather than reaching std::string's constructor.
  bool ExistsCG(const char* name) override { return cgmanager::ExistsCG(name ? name : ""); }
  bool GetCGSize(const char* name, int32_t& width, int32_t& height) override {
    return cgmanager::GetCGSize(name ? name : "", width, height);
  }
  ISurface* LoadCG(const char* name) override { return LoadCGSurface(name ? name : "").Detach(); }
  ISurface* RequestCG(const char* name) override { return RequestCGSurface(name ? name : "").Detach(); }
  ICGInfo* GetCGInfo(const char* name) override { return cgmanager::GetCGInfo(name ? name : "").Detach(); }
  bool IsLoaderBusy() override { return IsCGLoaderBusy(); }
};

}  // namespace

bool CreateComponent() {
  // The new manager is built before the lock is taken. Only the swap, and the old manager's
  // destruction with its Reset, happen while readers are blocked.
  auto made = std::make_unique<CCGManager>();
  std::unique_lock lock(GlobalLock());
  GlobalManager() = std::move(made);  // the old manager resets as it goes
  return true;
}

void DestroyComponent() {
  std::unique_lock lock(GlobalLock());
  GlobalManager().reset();
}

bool ComponentExists() {
  std::shared_lock lock(GlobalLock());
  return GlobalManager() != nullptr;
}

CCGManager* GetCGManager() {
  std::shared_lock lock(GlobalLock());
  return GlobalManager().get();
}

bool OpenArchiveAndInit(IMainSystem* mainSystem, bool debugMode) {
  // The archive is opened before the exclusive lock, so file access does not block other callers.
  common::CInterfacePtr<IAFAFile> archive = afafactory::OpenGameFolderArchive(mainSystem, kAFANumberCG, "CG.afa");
  // Exclusive: the manager is filled, not only used.
  std::unique_lock lock(GlobalLock());
  CCGManager* manager = GlobalManager().get();
  return manager && manager->Init(archive.Get(), debugMode, mainSystem);
}

bool IsCachedCGName(const std::string& name) {
  // compare returns 0 only when the name begins with the whole prefix. A name shorter than the
  // prefix compares unequal and counts as cached.
  return name.compare(0, globals::SaveFolderPrefix().size(), globals::SaveFolderPrefix()) != 0;
}

common::CInterfacePtr<ISurface> LoadCGSurface(const std::string& name) {
  return WithManager(common::CInterfacePtr<ISurface>(), [&](CCGManager& m) { return m.LoadCG(name); });
}

common::CInterfacePtr<ISurface> RequestCGSurface(const std::string& name) {
  return WithManager(common::CInterfacePtr<ISurface>(), [&](CCGManager& m) { return m.RequestCG(name); });
}

common::CInterfacePtr<ICGInfo> GetCGInfo(const std::string& name) {
  return WithManager(common::CInterfacePtr<ICGInfo>(), [&](CCGManager& m) { return m.GetCGInfo(name); });
}

bool ExistsCG(const std::string& name) {
  return WithManager(false, [&](CCGManager& m) { return m.ExistsCG(name); });
}

SCGLookUp LookUpCG(const std::string& name, ECGFetch fetch, bool askExists) {
  // Every question is answered under one shared lock, so the manager cannot change between them.
  return WithManager(SCGLookUp(), [&](CCGManager& m) {
    SCGLookUp found;
    found.exists = !askExists || m.ExistsCG(name);
    if (!found.exists)
      return found;
    found.surface = fetch == ECGFetch::kRequest ? m.RequestCG(name) : m.LoadCG(name);
    // Information is fetched only for a surface that exists. With askExists false, exists stays
    // true.
    if (found.surface.IsNotNull())
      found.info = m.GetCGInfo(name);
    return found;
  });
}

bool GetCGSize(const std::string& name, int32_t& width, int32_t& height) {
  return WithManager(false, [&](CCGManager& m) { return m.GetCGSize(name, width, height); });
}

int32_t GetCGWidth(const std::string& name) {
  int32_t width = 0, height = 0;
  // A failed query leaves both values at their starting 0, so an unknown CG has width 0.
  GetCGSize(name, width, height);
  return width;
}

int32_t GetCGHeight(const std::string& name) {
  int32_t width = 0, height = 0;
  GetCGSize(name, width, height);
  return height;
}

bool IsCGLoaderBusy() {
  return WithManager(false, [](CCGManager& m) { return m.IsLoaderBusy(); });
}

ICGManager* GetCGManagerService() {
  // The service holds no manager of its own. Each call goes through the free functions and so
  // reaches whichever manager exists at that moment.
  static CCGManagerService service;
  return &service;
}

}  // namespace cgmanager
