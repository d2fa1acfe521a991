#include "system/mainsystem/components.h"

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/nutria.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "platform/dynlib.h"
#include "system/ibis/inputengine.h"
#include "system/mainsystem/pathtext.h"
#include "system/mainsystem/standins.h"

namespace mainsystem {

// ---- global main-system pointer ----------------------------------------------
namespace {
IMainSystem* g_mainSystem = nullptr;
}  // namespace

IMainSystem* GetMainSystem() { return g_mainSystem; }
void SetMainSystem(IMainSystem* mainSystem) { g_mainSystem = mainSystem; }

// ---- built components ---------------------------------------------------------
// Components that exist for real record their creation and destruction in the
// same order log as the stand-ins, so the order stays checkable as stand-ins
// are replaced.
namespace {

bool CreateInputEngine() {
  standins::Events().push_back("create ibis");
  ibis::RegisterInputEngineLibrary();
  return ibis::CreateInputEngine();
}

void DestroyInputEngine() {
  if (!ibis::GetInputEngine())
    return;
  standins::Events().push_back("destroy ibis");
  ibis::DestroyInputEngine();
}

}  // namespace

// ---- component manager -----------------------------------------------------------
bool CComponentManager::CreateAll(uintptr_t instance, IMainSystem* mainSystem, IComponentSupplier* supplier) {
  DestroyAll();
  SetMainSystem(mainSystem);
  return mainexfile::CreateComponent() && surfacefactory::CreateComponent() && graph::CreateComponent() &&
         afafactory::CreateComponent() && decodecg::CreateComponent() && textsurface::CreateComponent() &&
         math::CreateComponent() && systemservice::CreateComponent() && outputlog::CreateComponent() &&
         msgskip::CreateComponent() && marmot::CreateComponent() && inputstring::CreateComponent() &&
         passregister::CreateComponent() && vsfile::CreateComponent() && CreateInputEngine() &&
         cgmanager::CreateComponent() && chipmunk::CreateComponent() && kiwi::CreateComponent() &&
         partsengine::CreateComponent() && sealengine::CreateComponent(supplier) && anteater::CreateComponent() &&
         commonsystemdata::CreateComponent() && crayfish::CreateComponent(instance) &&
         httpdownloader::CreateComponent() && clipboard::CreateComponent() && textfile::CreateComponent() &&
         advengine::CreateComponent() && (exwriter::ClearFactories(), true) && hashmap::CreateComponent();
}

void CComponentManager::DestroyAll() {
  qvanalysis::ReleaseDebuggerLink();
  hashmap::DestroyComponent();
  exwriter::ClearFactories();
  advengine::DestroyComponent();
  textfile::DestroyComponent();
  clipboard::DestroyComponent();
  httpdownloader::DestroyComponent();
  crayfish::DestroyComponent();
  commonsystemdata::DestroyComponent();
  anteater::DestroyComponent();
  sealengine::DestroyComponent();
  partsengine::DestroyComponent();
  kiwi::DestroyComponent();
  chipmunk::DestroyComponent();
  cgmanager::DestroyComponent();
  DestroyInputEngine();
  vsfile::DestroyComponent();
  passregister::DestroyComponent();
  inputstring::DestroyComponent();
  marmot::DestroyComponent();
  msgskip::DestroyComponent();
  outputlog::DestroyComponent();
  systemservice::DestroyComponent();
  math::DestroyComponent();
  textsurface::DestroyComponent();
  decodecg::DestroyComponent();
  afafactory::DestroyComponent();
  graph::DestroyComponent();
  surfacefactory::DestroyComponent();
  mainexfile::DestroyComponent();
  SetMainSystem(nullptr);
}

// ---- component supplier ------------------------------------------------------------
IMainSystem* CComponentSupplier::GetMainSystem() { return mainsystem::GetMainSystem(); }

void* CComponentSupplier::GetComponent(const SInterfaceId* id) {
  if (!id)
    return nullptr;
  // The image decoder, the pixel-operation engine, the surface factory and
  // the model engine have no objects yet: their stand-ins answer nothing.
  if (*id == kDecodeCGId || *id == kDecodeCG2Id || *id == kGraphId || *id == kSurfaceFactoryId ||
      *id == kMarmotModelEngineId)
    return nullptr;
  if (*id == kPartsEngineId)
    return partsengine::GetPartsEngine(id);
  if (*id == kDecompressorId)
    return static_cast<IDecompressor*>(nutria::CreateZlibDecompressor().Detach());
  const SInterfaceId compressors[] = {kCompressorDefaultId, kCompressorFastestId, kCompressorBestId,
                                      kCompressorStoredId};
  for (int type = 0; type < 4; ++type) {
    if (*id == compressors[type])
      return static_cast<ICompressor*>(nutria::CreateZlibCompressor(type).Detach());
  }
  return nullptr;
}

// ---- plug-in libraries ----------------------------------------------------------------
struct CLoadDLL::SLibrary {
  platform::CDynamicLibrary library;
  std::string path;
};

CLoadDLL::CLoadDLL() = default;
CLoadDLL::~CLoadDLL() { Unload(); }

namespace {

// The file name without folder and extension, as the duplicate check sees it.
std::string BaseName(const std::string& entry) {
  const size_t slash = FindLastBackslash(entry);
  std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos)
    name.resize(dot);
  return name;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return i == a.size() && !b[i];
}

}  // namespace

std::string PluginFileName(const std::string& entry) {
  if (entry.empty() || entry.find('/') != std::string::npos || entry.find(':') != std::string::npos || entry[0] == '\\')
    return std::string();
  // No element of the name may step up a folder.
  size_t start = 0;
  for (;;) {
    const size_t end = entry.find('\\', start);
    const std::string element = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (element == ".." || element.empty())
      return std::string();
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  std::string name = entry;
  const size_t slash = FindLastBackslash(name);
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension)
    name += ".so";
  else if (EqualsIgnoringCase(name.substr(dot), ".dll"))
    name = name.substr(0, dot) + ".so";
  return name;
}

bool CLoadDLL::Load(const std::vector<std::string>& entries, const std::string& pluginFolder,
                    const std::string& dllFolderPath, IComponentSupplier* supplier) {
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (BaseName(entries[i]) == BaseName(entries[j]))
        usernotice::Error(ComposeMessage(SJIS("DLL【 %s 】は重複してロードされています"), {entries[i]}));
    }
  }
  m_libraries.clear();
  m_libraries.resize(entries.size());
  // Engine folders; a relative one is taken from the game folder.
  std::vector<std::string> folders;
  if (!pluginFolder.empty())
    folders.push_back(pluginFolder);
  folders.push_back(dllFolderPath);
  folders.push_back(globals::GameFolder());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string name = PluginFileName(entries[i]);
    auto library = std::make_unique<SLibrary>();
    for (const std::string& folder : folders) {
      if (name.empty())
        break;
      const std::string path = ToHostPath(JoinPath(folder, name));
      if (!path.empty() && library->library.Open(path)) {
        library->path = path;
        break;
      }
    }
    if (!library->library.IsOpen())
      return usernotice::Error(ComposeMessage(SJIS("DLL【 %s 】の読み込みに失敗しました"), {entries[i]}));
    auto setSupplier = reinterpret_cast<SetComponentSupplierFunction>(library->library.Symbol("SetComponentSupplier"));
    if (setSupplier)
      setSupplier(supplier);
    DebugPrintLine("plug-in library loaded: " + FromHostPath(library->path));
    m_libraries[i] = std::move(library);
  }
  return true;
}

void CLoadDLL::Unload() {
  while (!m_libraries.empty()) {
    m_libraries.back().reset();
    m_libraries.pop_back();
  }
}

void* CLoadDLL::FindModule(const std::string& name) {
  for (const auto& library : m_libraries) {
    if (library && BaseName(FromHostPath(library->path)) == name)
      return library.get();
  }
  return nullptr;
}

void* CLoadDLL::FindExport(void* module, const std::string& name) {
  for (const auto& library : m_libraries) {
    if (library.get() == module)
      return library->library.Symbol(name.c_str());
  }
  return nullptr;
}

std::vector<std::string> CLoadDLL::LoadedPaths() const {
  std::vector<std::string> paths;
  for (const auto& library : m_libraries)
    paths.push_back(library ? library->path : std::string());
  return paths;
}

}  // namespace mainsystem
