// Binding of the native libraries a program declares: each one either to a
// built-in library's dispatcher, looked up by exact name, or to a plug-in
// module already loaded into the process, whose exports are then bound
// function by function.
#pragma once

#include <string>

#include "interfaces/ipluginexports.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {
class INoticeSink;
}  // namespace qeb43vm

namespace hllbinder {

// The names of the built-in libraries, fixed at build time.
bool IsBuiltinLibraryName(const std::string& name);

// Each built-in library registers its dispatcher once, before any program is
// loaded.  False for a name that is not a built-in library's or is already
// registered.  (Static libraries drop unreferenced objects, so registration
// must be called from code that is linked for certain, not left to a static
// initialiser in the library's own file.)
bool RegisterBuiltinLibrary(const std::string& name, qeb43vm::HLLDispatcher dispatcher);

// Test seam: serves `name` (any name) with `dispatcher` for its lifetime.
class CScopedProbeLibrary {
public:
  CScopedProbeLibrary(std::string name, qeb43vm::HLLDispatcher dispatcher);
  ~CScopedProbeLibrary();
  CScopedProbeLibrary(const CScopedProbeLibrary&) = delete;
  CScopedProbeLibrary& operator=(const CScopedProbeLibrary&) = delete;

private:
  std::string m_name;
  qeb43vm::HLLDispatcher m_previous;
};

class CHLLBinder {
public:
  explicit CHLLBinder(std::string name) : m_name(std::move(name)) {}
  virtual ~CHLLBinder() = default;

  // The built-in dispatcher whose name equals the held name byte for byte.
  qeb43vm::HLLDispatcher GetDispatcher() const;

  const std::string& GetName() const { return m_name; }
  void* GetModule() const { return m_module; }
  void SetModule(void* module) { m_module = module; }

private:
  std::string m_name;
  void* m_module = nullptr;
};

// Binds every library of the image; on failure shows one notice listing
// every library and function that could not be bound.  `exports` may be null
// (no modules loaded).
bool Bind(qeb43vm::CAinFile& image, qeb43vm::IPluginExports* exports, qeb43vm::INoticeSink& notices);

}  // namespace hllbinder
