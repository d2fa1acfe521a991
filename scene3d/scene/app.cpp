/*
 * Holds the one 3D application behind a global unique_ptr and keeps its plug-ins, each owning a
 * scene, in a slot table guarded by m_pluginLock. CreatePlugin sets up the engine, resources,
 * worker queue, model engine and parts manager on first need, then fills the first empty slot.
 * Callers copy plug-ins out under the shared lock, so the parts manager and scenes are called with
 * the table unlocked. Shutdown stops the queue, empties the table, shuts each scene down and then
 * drops textures, resources and the engine.
 */
#include "scene3d/scene/app.h"

#include <mutex>

#include "base/file.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/iafafactory.h"
#include "interfaces/idebugfile.h"
#include "interfaces/idecodecg.h"
#include "media/archive/afafactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/effectinstanceview.h"
#include "scene3d/scene/instanceview.h"
#include "scene3d/scene/renderer.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "scene3d/scene/sealenginestate.h"

namespace sealengine {
namespace {

// A function-local static, so the pointer exists on first use whatever the order of static
// initialisation.
std::unique_ptr<CApp>& GlobalApp() {
  static std::unique_ptr<CApp> app;
  return app;
}

constexpr char kApp3DArchiveName[] = "3D.afa";
constexpr char kApp3DDataFolder[] = "DebugData\\01_First\\3D";

}  // namespace

CApp::CApp(IComponentSupplier* supplier) : m_supplier(supplier) {}

CApp::~CApp() {
  // Shutdown leaves m_pluginManager set, so the destructor releases it afterwards.
  Shutdown();
  m_pluginManager.Release();
}

// ===========================================================================
// The plug-in table
// ===========================================================================

CPlugin* CApp::GetPluginSlot(int32_t number) const {
  // Both callers hold the table's shared lock around this; an empty slot gives null just as an
  // out-of-range number does.
  if (number < 0 || number >= GetPluginCount())
    return nullptr;
  return m_plugins[static_cast<size_t>(number)].Get();
}

common::CInterfacePtr<CPlugin> CApp::GetPlugin(int32_t number) const {
  auto lock = LockPluginsShared();
  // The reference is taken while the shared lock is held, so the plug-in outlives a ReleasePlugin
  // that clears its slot meanwhile.
  return common::CInterfacePtr<CPlugin>(GetPluginSlot(number));
}

CScene* CApp::FindScene(int32_t number) const {
  auto lock = LockPluginsShared();
  CPlugin* plugin = GetPluginSlot(number);
  // The scene belongs to the plug-in, and no reference is taken on either for the caller.
  return plugin ? &plugin->GetScene() : nullptr;
}

std::vector<common::CInterfacePtr<CPlugin>> CApp::PluginsInOrder() const {
  auto lock = LockPluginsShared();
  std::vector<common::CInterfacePtr<CPlugin>> plugins;
  // Empty slots are skipped; the copies keep each plug-in alive while callers work after the lock
  // is let go.
  for (const common::CInterfacePtr<CPlugin>& plugin : m_plugins)
    if (plugin.IsNotNull())
      plugins.push_back(plugin);
  return plugins;
}

CInstance* CApp::GetInstance(int32_t pluginNumber, int32_t instanceNumber) const {
  CScene* scene = FindScene(pluginNumber);
  return scene ? scene->GetInstance(instanceNumber) : nullptr;
}

// ===========================================================================
// Creation
// ===========================================================================

int32_t CApp::CreatePlugin() {
  // -1 means no plug-in; after Shutdown every call gives it.
  if (m_shutDown || !m_supplier)
    return -1;
  IMainSystem* mainSystem = m_supplier->GetMainSystem();
  if (!mainSystem)
    return -1;
  // Each shared part is set up on the first call that reaches it and then kept, so a failure
  // partway leaves the earlier parts ready for the next attempt.
  if (m_graphEngine.IsNull()) {
    // The first request makes the main window create its device.
    m_graphEngine = common::AdoptInterface(common::Query<IGraphEngine>(mainSystem));
    if (m_graphEngine.IsNull())
      return -1;
  }
  if (!InitResources())
    return -1;
  if (!m_workerStarted) {
    if (!m_queue.Start())
      return -1;
    m_workerStarted = true;
  }
  if (!m_modelEngine) {
    // The model engine is handed out borrowed.
    m_modelEngine = static_cast<IMarmotModelEngine*>(m_supplier->GetComponent(&mainsystem::kMarmotModelEngineId));
    if (!m_modelEngine || !m_modelEngine->Register(this))
      return -1;
  }
  if (m_pluginManager.IsNull()) {
    m_pluginManager = common::AdoptInterface(
        static_cast<IDrawD3DPluginManager*>(m_supplier->GetComponent(&mainsystem::kPartsEngineId)));
    if (m_pluginManager.IsNull())
      return -1;
  }
  ITimer* timer = common::Query<ITimer>(mainSystem);
  if (!timer)
    return -1;
  common::CInterfacePtr<CPlugin> plugin = common::AdoptInterface(
      new CPlugin(timer, m_graphEngine.Get(), m_textures.get(), m_resources.get(), &m_queue));
  // The exclusive lock covers only the slot search, and a released number is reused: with slots
  // {A, null, C} the new plug-in becomes number 1.
  std::unique_lock lock(m_pluginLock);
  for (size_t i = 0; i < m_plugins.size(); ++i) {
    if (m_plugins[i].IsNull()) {
      m_plugins[i] = std::move(plugin);
      return static_cast<int32_t>(i);
    }
  }
  m_plugins.push_back(std::move(plugin));
  return static_cast<int32_t>(m_plugins.size() - 1);
}

bool CApp::InitResources() {
  // Runs once; later calls return true as soon as m_resources is set.
  if (m_resources)
    return true;
  IMainSystem* mainSystem = m_supplier ? m_supplier->GetMainSystem() : nullptr;
  if (!mainSystem)
    return false;
  IDebugMode* debugMode = common::Query<IDebugMode>(mainSystem);
  common::CInterfacePtr<ISurfaceFactory> surfaceFactory = surfacefactory::GetSurfaceFactory();
  common::CInterfacePtr<IDecodeCG> decoder =
      common::AdoptInterface(static_cast<IDecodeCG*>(m_supplier->GetComponent(&mainsystem::kDecodeCGId)));
  common::CInterfacePtr<IGraph> graph;
  if (surfaceFactory.IsNull() || decoder.IsNull() || !graph::AssignGlobalGraph(graph))
    return false;
  const std::string folder = filesystem::MakeCurrentDirectoryPath(kApp3DDataFolder);

  // A game without 3D archive gets the number's empty archive and no word;
  // only an archive that is there and does not open is reported.
  common::CInterfacePtr<IAFAFile> archive;
  IAFAFactory* archives = afafactory::GetAFAFactory();
  if (!filesystem::FileExistsInCurrentDirectory(kApp3DArchiveName)) {
    if (archives)
      archive.Reset(archives->GetFile(kAFANumber3D));
  } else {
    if (archives && archives->Open(kAFANumber3D, kApp3DArchiveName))
      archive.Reset(archives->GetFile(kAFANumber3D));
    if (archive.IsNull())
      usernotice::Error(SJIS("3DAFAファイルの読み込みに失敗しました"));
  }

  // Debug mode is off when the main system gives no debug interface.
  const bool debug = debugMode && debugMode->IsDebugMode();
  auto resources = std::make_unique<CResourceManager>(archive.Get(), surfaceFactory.Get(), graph.Get(),
                                                      decoder.Get(), debug);
  // A failing Init leaves m_resources unset, so the next CreatePlugin tries again.
  if (!resources->Init(folder))
    return false;
  m_resources = std::move(resources);
  // The texture cache is built on the resource manager and is reset before it in Shutdown.
  m_textures = std::make_unique<CGameTextureCache>(*m_resources);
  return true;
}

// ===========================================================================
// Binding
// ===========================================================================

bool CApp::BindPlugin(int32_t number, int32_t partsNumber) {
  common::CInterfacePtr<CPlugin> plugin = GetPlugin(number);
  if (plugin.IsNull())
    return false;
  // Detaching from the old parts number first moves the plug-in; the manager's results are
  // ignored, and the number is recorded even with no manager.
  if (IDrawD3DPluginManager* manager = m_pluginManager.Get()) {
    (void)manager->DetachPlugin(plugin->GetBoundPartsNumber(), plugin.Get());
    (void)manager->AttachPlugin(partsNumber, plugin.Get());
  }
  plugin->SetBoundPartsNumber(partsNumber);
  return true;
}

bool CApp::UnbindPlugin(int32_t number) {
  common::CInterfacePtr<CPlugin> plugin = GetPlugin(number);
  if (plugin.IsNull())
    return false;
  // The bound parts number is kept, so BindAllPlugins attaches the plug-in there again.
  if (IDrawD3DPluginManager* manager = m_pluginManager.Get())
    (void)manager->DetachPlugin(plugin->GetBoundPartsNumber(), plugin.Get());
  return true;
}

bool CApp::ReleasePlugin(int32_t number) {
  common::CInterfacePtr<CPlugin> plugin;
  {
    auto lock = LockPluginsShared();
    if (number < 0 || number >= GetPluginCount())
      return false;
    // The plug-in is copied under the shared lock so that the manager calls below run unlocked.
    plugin = m_plugins[static_cast<size_t>(number)];
  }
  if (plugin.IsNull())
    return true;
  if (IDrawD3DPluginManager* manager = m_pluginManager.Get()) {
    (void)manager->DetachPlugin(plugin->GetBoundPartsNumber(), plugin.Get());
    (void)manager->ReleasePluginFromParts(plugin.Get());
  }
  {
    std::unique_lock lock(m_pluginLock);
    // The slot is cleared only if it still holds this plug-in, since it may have been released and
    // its number reused by CreatePlugin meanwhile.
    if (static_cast<size_t>(number) < m_plugins.size() && m_plugins[static_cast<size_t>(number)].Get() == plugin.Get())
      m_plugins[static_cast<size_t>(number)].Release();
  }
  // The last reference may be this one: the scene goes here, outside the
  // table's lock.
  plugin.Release();
  return true;
}

bool CApp::BindAllPlugins() {
  IDrawD3DPluginManager* manager = m_pluginManager.Get();
  if (!manager)
    return true;
  for (const common::CInterfacePtr<CPlugin>& plugin : PluginsInOrder())
    (void)manager->AttachPlugin(plugin->GetBoundPartsNumber(), plugin.Get());
  return true;
}

bool CApp::UnbindAllPlugins() {
  IDrawD3DPluginManager* manager = m_pluginManager.Get();
  if (!manager)
    return true;
  for (const common::CInterfacePtr<CPlugin>& plugin : PluginsInOrder())
    (void)manager->DetachPlugin(plugin->GetBoundPartsNumber(), plugin.Get());
  return true;
}

bool CApp::SaveSceneState(int32_t number, fileimage::CFileImageMaker& writer) {
  // The plug-in is held through the call.
  common::CInterfacePtr<CPlugin> plugin = GetPlugin(number);
  // The scene state is saved by slot number; the held reference keeps the plug-in and its scene
  // through the write.
  return plugin.IsNotNull() && sealengine::SaveSceneState(number, writer);
}

bool CApp::LoadSceneState(int32_t number, fileimage::CFileImageAnalyser& reader) {
  common::CInterfacePtr<CPlugin> plugin = GetPlugin(number);
  return plugin.IsNotNull() && sealengine::LoadSceneState(number, reader);
}

int32_t CApp::GetPluginSlotCount() {
  auto lock = LockPluginsShared();
  return GetPluginCount();
}

void CApp::TrimEmptyPluginSlots(int32_t keep) {
  std::unique_lock lock(m_pluginLock);
  // A negative keep counts as 0, and only trailing empty slots go: {A, null, null} with keep 1
  // becomes {A}, while an empty slot in the middle stays so that numbers do not shift.
  const size_t floor = keep > 0 ? static_cast<size_t>(keep) : 0;
  while (m_plugins.size() > floor && m_plugins.back().IsNull())
    m_plugins.pop_back();
}

// ===========================================================================
// Draw mode and the graph engine
// ===========================================================================

bool CApp::RegisterWithGraphEngine() {
  IGraphEngine* engine = m_graphEngine.Get();
  if (!engine || !engine->Initialize())
    return false;
  // The engine refuses a second registration of the same plug-in.
  (void)engine->AddPlugin(this);
  return true;
}

bool CApp::SetDrawMode(int32_t number, int32_t mode) {
  common::CInterfacePtr<CPlugin> plugin = GetPlugin(number);
  if (plugin.IsNull())
    return false;
  CScene& scene = plugin->GetScene();
  const int32_t oldMode = scene.GetDrawMode();
  // A positive mode needs the engine registered first; a failure is reported, leaves the mode as
  // it was, and still returns true.
  if (mode > 0) {
    if (!RegisterWithGraphEngine()) {
      ReportError(SJIS("描画モードの切り替えに失敗しました"));
      return true;
    }
    scene.SetDrawMode(mode);
    // Plug-ins are attached only on the switch from a non-positive mode, so repeated positive
    // modes do not attach them again.
    if (oldMode <= 0)
      BindAllPlugins();
  } else {
    scene.SetDrawMode(mode);
    // Any non-positive mode detaches every plug-in, not only this scene's.
    UnbindAllPlugins();
  }
  return true;
}

void CApp::Detach() {
  for (const common::CInterfacePtr<CPlugin>& plugin : PluginsInOrder())
    plugin->GetScene().DetachGraphEngine();
  if (IGraphEngine* engine = m_graphEngine.Get())
    (void)engine->RemovePlugin(this);
  m_graphEngine.Release();
}

// ===========================================================================
// Frame
// ===========================================================================

bool CApp::BuildModels() {
  // Stops at the first scene that fails and skips the purges; otherwise the caches drop unused
  // entries only after every scene has built.
  for (const common::CInterfacePtr<CPlugin>& plugin : PluginsInOrder())
    if (!plugin->GetScene().BuildModel())
      return false;
  if (CResourceManager* resources = m_resources.get()) {
    resources->GetPolyDataCache().PurgeUnused();
    resources->GetMotionCache().PurgeUnused();
    resources->GetSurfaceCache().PurgeUnused();
    resources->GetConstMeshListCache().PurgeUnused();
  }
  return true;
}

// ===========================================================================
// Data files
// ===========================================================================

bool CApp::ExistsDataFile(const std::string& name, int32_t kind) const {
  const CResourceManager* resources = m_resources.get();
  return resources && ExistsDataFileOfKind(*resources, name, kind);
}

bool ExistsDataFileOfKind(const CResourceManager& resources, const std::string& name, int32_t kind) {
  // The four model kinds share one model file name; lights use the name as given, and unknown
  // kinds are false.
  switch (kind) {
    case CApp::kDataPolygonModel:
    case CApp::kDataMotionModel:
    case CApp::kDataUnmergedPolygonModel:
    case CApp::kDataUnmergedMotionModel:
      return resources.ExistsPlainOrZlb(MakePolFileName(name));
    case CApp::kDataBillboard:
      return resources.ExistsPlainOrZlb(MakePngFileName(name));
    case CApp::kDataLight:
      return resources.ExistsPlainOrZlb(name);
    case CApp::kDataParticleEffect:
      return resources.ExistsPlainOrZlb(MakeTxtexFileName(name));
    default:
      return false;
  }
}

std::vector<std::string> CApp::ListMotionNames(const std::string& model) const {
  const CResourceManager* resources = m_resources.get();
  // With no resource manager yet, the list is empty.
  return resources ? resources->ListMotions(model) : std::vector<std::string>();
}

// ===========================================================================
// Shutdown
// ===========================================================================

void CApp::Shutdown() {
  // Repeated calls, as from DestroyComponent and then the destructor, do nothing after the first.
  if (m_shutDown)
    return;
  m_shutDown = true;
  // Tasks still queued never run; the scenes cancel their own.
  m_queue.Stop();
  m_workerStarted = false;

  std::vector<common::CInterfacePtr<CPlugin>> plugins;
  {
    // Plug-ins are moved out and the table cleared under the lock, so GetPlugin and FindScene find
    // nothing while the scenes shut down unlocked.
    std::unique_lock lock(m_pluginLock);
    for (common::CInterfacePtr<CPlugin>& plugin : m_plugins)
      if (plugin.IsNotNull())
        plugins.push_back(std::move(plugin));
    m_plugins.clear();
  }
  // A parts that still shows a plug-in lets it go now; one that keeps it
  // anyway keeps an empty scene, which no longer points at what goes below.
  for (common::CInterfacePtr<CPlugin>& plugin : plugins) {
    if (IDrawD3DPluginManager* manager = m_pluginManager.Get()) {
      (void)manager->DetachPlugin(plugin->GetBoundPartsNumber(), plugin.Get());
      (void)manager->ReleasePluginFromParts(plugin.Get());
    }
    // Each scene shuts down before the textures and resources it was given are reset below.
    plugin->GetScene().Shutdown();
    plugin.Release();
  }

  if (m_modelEngine)
    (void)m_modelEngine->Unregister(this);
  // The model engine is borrowed, so it is only unregistered and forgotten, not released.
  m_modelEngine = nullptr;
  m_textures.reset();
  m_resources.reset();
  // The graph engine keeps plain pointers to its plug-ins.
  if (IGraphEngine* engine = m_graphEngine.Get())
    (void)engine->RemovePlugin(this);
  m_graphEngine.Release();
}

// ===========================================================================
// Component
// ===========================================================================

CApp* GetApp() { return GlobalApp().get(); }

namespace {

// What the "SealEngine" functions find through the one application: its
// plug-in table's scenes, their instance tables and the resource manager.
class CAppSceneDirectory final : public ISealEngineScenes {
public:
  int32_t GetSceneSlotCount() override {
    CApp* app = GetApp();
    if (app == nullptr)
      return 0;
    const auto lock = app->LockPluginsShared();
    // The shared lock is held only while the count is read; the count includes empty slots.
    return app->GetPluginCount();
  }
  CScene* FindScene(int32_t slot) override {
    CApp* app = GetApp();
    return app ? app->FindScene(slot) : nullptr;
  }
  CInstanceList* GetInstanceList(CScene& scene) override { return &scene.GetInstances(); }
  CResourceManager* GetResourceManager() override {
    CApp* app = GetApp();
    return app ? app->GetResourceManager() : nullptr;
  }
  CDetectMapManager* GetDetectMaps(CScene& scene) override { return &scene.GetDetectMaps(); }
  CGameTextureCache* GetTextureCache() override {
    CApp* app = GetApp();
    return app ? app->GetTextureCache() : nullptr;
  }
  // The field is set directly; the slot number is not needed here.
  void SetSceneRate(CScene& scene, int32_t rate) override { scene.rate = rate; }
  // The draw mode is switched through the app by slot number, so the scene argument is unused.
  bool SwitchDrawMode(int32_t slot, CScene& /*scene*/, int32_t mode) override {
    CApp* app = GetApp();
    return app && app->SetDrawMode(slot, mode);
  }
};

CAppSceneDirectory& AppSceneDirectory() {
  static CAppSceneDirectory directory;
  return directory;
}

}  // namespace

bool CreateComponent(IComponentSupplier* supplier) {
  // Any previous app is shut down and dropped first, so a second call replaces it.
  DestroyComponent();
  GlobalApp() = std::make_unique<CApp>(supplier);
  // The directory is a function-local static that outlives every app and reaches the current one
  // through GetApp on each call.
  SetSealEngineScenes(&AppSceneDirectory());
  SetRendererFactory([] {
    // Each renderer made gets its own instance view list.
    return std::make_unique<CSceneRenderer>([] { return std::make_unique<CInstanceViewList>(); });
  });
  InstallEffectInstanceViews();
  return true;
}

void DestroyComponent() {
  std::unique_ptr<CApp>& app = GlobalApp();
  if (!app)
    return;
  // The library finds nothing from here on.
  if (GetSealEngineScenes() == &AppSceneDirectory())
    SetSealEngineScenes(nullptr);
  // Shutdown runs before reset; the destructor's own Shutdown call then returns at once because
  // m_shutDown is set.
  app->Shutdown();
  app.reset();
}

bool ComponentExists() { return GlobalApp() != nullptr; }

}  // namespace sealengine
