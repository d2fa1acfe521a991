/*
 * Runs the engine's components through their table and loads the plug-in libraries named at
 * start-up. CComponentManager creates the table's rows in order and counts them in m_created. It
 * destroys every row in reverse, logs both steps in OrderLog, and publishes the main system
 * through a process-wide pointer in between. CLoadDLL reports repeated names and maps each entry
 * to a file name with PluginFileName. It opens that file from the first folder that has it, hands
 * it the component supplier, and keeps it in the entry's slot for FindModule, FindExport and
 * LoadedPaths.
 */
#include "system/mainsystem/components.h"

#include <unordered_map>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "platform/dynlib.h"
#include "system/mainsystem/noticelimit.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem {

// ---- global main-system pointer ----------------------------------------------
namespace {
// CreateAll sets this before the first row and DestroyAll clears it.
IMainSystem* g_mainSystem = nullptr;
}  // namespace

IMainSystem* GetMainSystem() { return g_mainSystem; }
void SetMainSystem(IMainSystem* mainSystem) { g_mainSystem = mainSystem; }

// ---- order log -----------------------------------------------------------------
std::vector<std::string>& OrderLog() {
  // Each create and each destroy of a named row adds one line, and nothing here clears the log.
  static std::vector<std::string> log;
  return log;
}

// ---- component manager -----------------------------------------------------------
namespace {

// When this holds a row's name, CreateAll stops at that row as if its create had failed; an empty
// name turns this off.
std::string& FailingComponentForTest() {
  static std::string name;
  return name;
}

}  // namespace

void SetFailingComponentForTest(const std::string& name) { FailingComponentForTest() = name; }

bool CComponentManager::CreateAll(uintptr_t instance, IMainSystem* mainSystem, IComponentSupplier* supplier) {
  // Starts from a clean table: anything left by an earlier run is destroyed first, and m_created
  // is back to 0.
  DestroyAll();
  SetMainSystem(mainSystem);
  const SComponentContext context{instance, mainSystem, supplier};
  for (const SComponentRow& row : ComponentTable()) {
    if (row.name)
      OrderLog().push_back(std::string("create ") + row.name);
    // The row is logged before the forced failure, so the log shows which row stopped the start.
    if (row.name && !FailingComponentForTest().empty() && FailingComponentForTest() == row.name)
      return false;
    // A failure returns at once without undoing the rows before it. Those rows are counted in
    // m_created, so a later DestroyAll logs and destroys them.
    if (!row.create(context))
      return false;
    ++m_created;
  }
  return true;
}

void CComponentManager::DestroyAll() {
  const std::span<const SComponentRow> table = ComponentTable();
  // Every row is asked, created or not: a start-up that failed half-way may
  // have left something behind, and destruction is safe on an empty global.
  for (size_t i = table.size(); i-- > 0;) {
    // Only rows below m_created are logged, so the log lists what was created, newest first.
    if (table[i].name && i < m_created)
      OrderLog().push_back(std::string("destroy ") + table[i].name);
    table[i].destroy();
  }
  m_created = 0;
  SetMainSystem(nullptr);
}

// ---- component supplier ------------------------------------------------------------
IMainSystem* CComponentSupplier::GetMainSystem() { return mainsystem::GetMainSystem(); }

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
  // Example: "sub\Foo.Bar.dll" gives "Foo.Bar". The dot is searched after the folder is cut off,
  // so a dot in a folder name is never taken as the extension.
  const size_t slash = FindLastBackslash(entry);
  std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos)
    name.resize(dot);
  return name;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  // Only ASCII letters are folded, and both texts must end together, so ".dll" does not equal
  // ".dllx".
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
  // An empty result means the entry is rejected. Forward slashes, colons and a leading backslash
  // would name a place outside the searched folders.
  if (entry.empty() || entry.find('/') != std::string::npos || entry.find(':') != std::string::npos || entry[0] == '\\')
    return std::string();
  // No element of the name may step up a folder.
  size_t start = 0;
  for (;;) {
    const size_t end = entry.find('\\', start);
    const std::string element = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Rejecting empty elements also turns away doubled and trailing backslashes.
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
  // Example: "Foo" gives "Foo.so", "sub\Foo.DLL" gives "sub\Foo.so", and "Foo.dat" stays as it is.
  // A dot before the last backslash is not an extension.
  if (!hasExtension)
    name += ".so";
  else if (EqualsIgnoringCase(name.substr(dot), ".dll"))
    name = name.substr(0, dot) + ".so";
  return name;
}

bool CLoadDLL::Load(const std::vector<std::string>& entries, const std::string& pluginFolder,
                    const std::string& dllFolderPath, IComponentSupplier* supplier) {
  {
    // Each name that occurs more than once is told once, under its first
    // entry as written, in list order.
    std::unordered_map<std::string, size_t> first;
    std::vector<bool> told(entries.size(), false);
    CNoticeLimiter duplicates("TazreStart.ini");
    for (size_t i = 0; i < entries.size(); ++i) {
      // Keys are compared exactly, so "A.dll" and "a.dll" are not duplicates. A duplicate is still
      // loaded by the loop below.
      const auto [at, added] = first.emplace(BaseName(entries[i]), i);
      if (added || told[at->second])
        continue;
      told[at->second] = true;
      duplicates.Error(ComposeMessage(SJIS("DLL【 %s 】は重複してロードされています"), {entries[at->second]}));
    }
  }
  m_libraries.clear();
  // One slot per entry. Slots stay null for entries not reached, and FindModule and LoadedPaths
  // allow for that.
  m_libraries.resize(entries.size());
  // Engine folders; a relative one is taken from the game folder.
  std::vector<std::string> folders;
  // Search order is the plug-in folder when given, then dllFolderPath, then the game folder. The
  // first that opens wins, and lastError keeps the last failed folder's reason.
  if (!pluginFolder.empty())
    folders.push_back(pluginFolder);
  folders.push_back(dllFolderPath);
  folders.push_back(globals::GameFolder());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string name = PluginFileName(entries[i]);
    auto library = std::make_unique<SLibrary>();
    std::string lastError = "not found";
    for (const std::string& folder : folders) {
      if (name.empty())
        break;
      const std::string path = ToHostPath(JoinPath(folder, name));
      // A path the host cannot name is skipped, not counted as a load failure.
      if (path.empty())
        continue;
      if (library->library.Open(path)) {
        library->path = path;
        break;
      }
      lastError = library->library.LastError();
    }
    if (!library->library.IsOpen()) {
      // Told on standard error as well, with the loader's reason, so that a
      // start that ends here never ends silently.
      TellStandardError("plug-in library " + entries[i] + " cannot be loaded: ",
                        name.empty() ? std::string("its name leaves the plug-in folder") : lastError);
      // Libraries loaded before this entry stay loaded in their slots.
      return usernotice::Error(ComposeMessage(SJIS("DLL【 %s 】の読み込みに失敗しました"), {entries[i]}));
    }
    auto setSupplier = reinterpret_cast<SetComponentSupplierFunction>(library->library.Symbol("SetComponentSupplier"));
    // The export is optional; a library without it is kept but never receives the supplier.
    if (setSupplier)
      setSupplier(supplier);
    DebugPrintLine("plug-in library loaded: " + FromHostPath(library->path));
    m_libraries[i] = std::move(library);
  }
  return true;
}

void CLoadDLL::Unload() {
  while (!m_libraries.empty()) {
    // Taking from the back closes libraries in the reverse of load order.
    m_libraries.back().reset();
    m_libraries.pop_back();
  }
}

void* CLoadDLL::FindModule(const std::string& name) {
  for (const auto& library : m_libraries) {
    // Matches the opened file's name without folder or extension, with case as written. The
    // SLibrary itself is the handle returned, and the first match wins.
    if (library && BaseName(FromHostPath(library->path)) == name)
      return library.get();
  }
  return nullptr;
}

void* CLoadDLL::FindExport(void* module, const std::string& name) {
  for (const auto& library : m_libraries) {
    // A handle that is not among the slots gives null.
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
