// The component manager (creates and destroys every component singleton in
// the fixed order of one table), the component supplier handed to plug-in
// libraries, and the plug-in libraries of the "LoadDLL" list.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/interface.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ipluginexports.h"

namespace platform {
class CDynamicLibrary;
}

namespace mainsystem {

// What every start-up function may need; each takes what it uses.
struct SComponentContext {
  uintptr_t instance = 0;
  IMainSystem* mainSystem = nullptr;
  IComponentSupplier* supplier = nullptr;
};

// One component: its name in the order log, its start-up function (replaces
// the component's global with a new one; false: the engine start fails) and
// its destruction (empties the global; safe when it is empty).  A row with a
// null name is a step of the order that is no component of its own and is
// not logged.
struct SComponentRow {
  const char* name;
  bool (*create)(const SComponentContext& context);
  void (*destroy)();
};

// The table, in creation order (system/mainsystem/componenttable.cpp).
std::span<const SComponentRow> ComponentTable();

// The order of a run as tests check it: "create <name>" and "destroy <name>"
// from the component manager, "start <name>" from the engine-side start, and
// what test fakes add.
std::vector<std::string>& OrderLog();

// For tests of a failed start: the row of this name fails its start-up
// without calling it, as a component that cannot start does; empty (the
// default): every row starts.
void SetFailingComponentForTest(const std::string& name);

class CComponentManager {
public:
  CComponentManager() = default;
  virtual ~CComponentManager() { DestroyAll(); }
  CComponentManager(const CComponentManager&) = delete;
  CComponentManager& operator=(const CComponentManager&) = delete;

  // Destroys what exists, sets the global main-system pointer and creates the
  // table's rows forward; false at the first that fails (the ones made before
  // it stay until the next destruction).
  bool CreateAll(uintptr_t instance, IMainSystem* mainSystem, IComponentSupplier* supplier);
  // Destroys the table's rows backward, then clears the global main-system
  // pointer.  Safe on a partly created or empty set.
  void DestroyAll();

private:
  size_t m_created = 0;  // rows [0, m_created) were created
};

class CComponentSupplier final : public common::SuicideRefCounter<IComponentSupplier> {
public:
  IMainSystem* GetMainSystem() override;
  void* GetComponent(const SInterfaceId* id) override;
};

// The signature of a plug-in library's "SetComponentSupplier" export.
extern "C" {
typedef void (*SetComponentSupplierFunction)(IComponentSupplier* supplier);
}

// Also the machine's view of the loaded libraries: a program's library of
// name N binds to the loaded library whose file name is N plus its extension.
class CLoadDLL : public qeb43vm::IPluginExports {
public:
  CLoadDLL();
  ~CLoadDLL() override;
  CLoadDLL(const CLoadDLL&) = delete;
  CLoadDLL& operator=(const CLoadDLL&) = delete;

  // Loads every entry of the list in order, each from the plug-in folder
  // (when given), then the DLL folder, then the game folder, by absolute path
  // only, and hands each the supplier.  False after the message of the first
  // entry that cannot be loaded (or whose name leaves its folder); the
  // libraries loaded so far stay until Unload.
  bool Load(const std::vector<std::string>& entries, const std::string& pluginFolder, const std::string& dllFolderPath,
            IComponentSupplier* supplier);
  // Frees the libraries in reverse list order.
  void Unload();

  void* FindModule(const std::string& name) override;
  void* FindExport(void* module, const std::string& name) override;

  // The host paths of the loaded libraries, in list order (empty: not loaded).
  std::vector<std::string> LoadedPaths() const;

private:
  struct SLibrary;
  std::vector<std::unique_ptr<SLibrary>> m_libraries;
};

// The file name a plug-in entry loads as ("X.dll" -> "X.so", engine form);
// empty when the entry could reach outside the folder it is looked up in.
std::string PluginFileName(const std::string& entry);

}  // namespace mainsystem
