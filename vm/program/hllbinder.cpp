// Built-in library table and binding.
#include "vm/program/hllbinder.h"

#include <unordered_map>

#include "base/format/format.h"
#include "base/sjis.h"
#include "vm/program/noticesink.h"

namespace hllbinder {
namespace {

// RegisterBuiltinLibrary accepts only these names, and the lookup is a linear scan of the list.
constexpr const char* kBuiltinNames[] = {
    "system",
    "Int",
    "Float",
    "String",
    "Array",
    "HashMap",
    "Delegate",
    "Math",
    "MarmotModelEngine",
    "FileOperation",
    "IbisInputEngine",
    "AnteaterADVLogList",
    "VSFile",
    "SystemService",
    "PassRegister",
    "CommonSystemData",
    "InputString",
    "OutputLog",
    "MsgSkip",
    "KiwiSoundEngine",
    "CrayfishLogViewer",
    "ChipmunkSpriteEngine",
    "PartsEngine",
    "AFAFactory",
    "MainEXFile",
    "InstallInfo",
    "FileDialog",
    "SealEngine",
    "HTTPDownloader",
    "Clipboard",
    "Qeb43VM",
    "TextFile",
    "CGManager",
    "ADVEngine",
    "TextSurfaceManager",
    "EXWriter",
};

// Registered dispatchers by library name.  Filled at start-up on the main
// thread before any program loads; read-only afterwards.
std::unordered_map<std::string, qeb43vm::HLLDispatcher>& Registry() {
  // A function-local static is constructed on first use, so registration works whatever the order
  // of static initialisation.
  static std::unordered_map<std::string, qeb43vm::HLLDispatcher> registry;
  return registry;
}

}  // namespace

bool IsBuiltinLibraryName(const std::string& name) {
  for (const char* builtin : kBuiltinNames)
    if (name == builtin)
      return true;
  return false;
}

bool RegisterBuiltinLibrary(const std::string& name, qeb43vm::HLLDispatcher dispatcher) {
  if (!dispatcher || !IsBuiltinLibraryName(name))
    return false;
  // emplace keeps the first registration, so a second dispatcher for the same name is refused with
  // false.
  return Registry().emplace(name, dispatcher).second;
}

// The probe replaces whatever is registered under the name, even a name outside the built-in list,
// and remembers the previous dispatcher. Probes on the same name must be destroyed in reverse
// order so each one restores the right entry.
CScopedProbeLibrary::CScopedProbeLibrary(std::string name, qeb43vm::HLLDispatcher dispatcher)
    : m_name(std::move(name)) {
  auto& registry = Registry();
  auto it = registry.find(m_name);
  m_previous = it == registry.end() ? nullptr : it->second;
  registry[m_name] = dispatcher;
}

CScopedProbeLibrary::~CScopedProbeLibrary() {
  if (m_previous)
    Registry()[m_name] = m_previous;
  else
    Registry().erase(m_name);
}

qeb43vm::HLLDispatcher CHLLBinder::GetDispatcher() const {
  const auto& registry = Registry();
  auto it = registry.find(m_name);
  return it == registry.end() ? nullptr : it->second;
}

bool Bind(qeb43vm::CAinFile& image, qeb43vm::IPluginExports* exports, qeb43vm::INoticeSink& notices) {
  std::string failures;
  // A registered dispatcher wins over a module, and that library's functions get no export lookup.
  for (qeb43vm::SHLLLibrary& library : image.GetLibraries()) {
    CHLLBinder binder(library.name);
    if (qeb43vm::HLLDispatcher dispatcher = binder.GetDispatcher()) {
      library.dispatcher = dispatcher;
      continue;
    }
    // With null exports no module is found, and the library is listed as a failure.
    binder.SetModule(exports ? exports->FindModule(library.name) : nullptr);
    if (!binder.GetModule()) {
      failures += common::FormatString("%s\n", library.name.c_str());
      continue;
    }
    for (qeb43vm::SHLLFunction& function : library.functions) {
      // Here exports is non-null, because a module can only have been found through it.
      function.procedure = exports->FindExport(binder.GetModule(), function.name);
      if (!function.procedure)
        failures += common::FormatString("%s.%s()\n", library.name.c_str(), function.name.c_str());
    }
  }
  // Binding goes on after a failure, so a single notice lists every missing module and function,
  // and the image keeps whatever bindings did succeed.
  if (failures.empty())
    return true;
  notices.Error(common::FormatString(SJIS("以下のHLL関数アドレス取得に失敗しました\n\n%s"), failures.c_str()));
  return false;
}

}  // namespace hllbinder
