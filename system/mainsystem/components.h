// The component manager (creates and destroys every component singleton in
// a fixed order), the component supplier handed to plug-in libraries, and the
// plug-in libraries of the "LoadDLL" list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/interface.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ipluginexports.h"

namespace platform {
class CDynamicLibrary;
}

namespace mainsystem {

class CComponentManager {
public:
  CComponentManager() = default;
  virtual ~CComponentManager() { DestroyAll(); }
  CComponentManager(const CComponentManager&) = delete;
  CComponentManager& operator=(const CComponentManager&) = delete;

  // Destroys what exists, sets the global main-system pointer and calls every
  // start-up function in order; false at the first that fails (the ones made
  // before it stay until the next destruction).
  bool CreateAll(uintptr_t instance, IMainSystem* mainSystem, IComponentSupplier* supplier);
  // Destroys every component in order, then clears the global main-system
  // pointer.  Safe on a partly created or empty set.
  void DestroyAll();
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
