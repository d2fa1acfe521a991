// Loaded plug-in modules, as the main system knows them and the machine binds
// a program's native libraries to them.  Never loads a module: only modules
// loaded beforehand are found.
#pragma once

#include <string>

#include "base/interfaceid.h"

namespace qeb43vm {

class IPluginExports {
public:
  // Handle of the loaded module of exactly this name, or null.
  virtual void* FindModule(const std::string& name) = 0;
  // Address of the export of exactly this name, or null.
  virtual void* FindExport(void* module, const std::string& name) = 0;
  virtual ~IPluginExports() = default;
};

}  // namespace qeb43vm

// The main system answers this identifier with its loaded plug-in modules.
TAZRE_INTERFACE_ID(qeb43vm::IPluginExports, "{B1BF13C7-96E8-4E17-8E0F-4478939E5F25}");
