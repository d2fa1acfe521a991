// The debug plug-in host of the main window: exactly kSlotCount slots, the
// four built-in plug-ins created by name in a fixed order ("QVAnalysis",
// "QVParts", "QVLogViewer", "QVSound"), their menu captions, their commands,
// the window's private messages, the service lookup that the window cannot
// answer itself, and the polls of the tools' channels.
//
// Each slot keeps its plug-in and a message hook that holds a reference of
// its own: a plug-in stays alive through its hook after the host closed it,
// until the slot is destroyed (the next LoadAll or the host's end).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/ijaffadebugplugin.h"

namespace debugplugin {

inline constexpr int kSlotCount = 10;
inline constexpr const char* kBuiltinPlugins[] = {"QVAnalysis", "QVParts", "QVLogViewer", "QVSound"};

// What creating a plug-in by name gave: `known` false for a name no
// plug-in has; `plugin` empty when a known plug-in could not be obtained.
struct SCreatedPlugin {
  bool known = false;
  common::CInterfacePtr<IJaffaDebugPlugin> plugin;
};
using PluginFactory = std::function<SCreatedPlugin(const std::string& name, uintptr_t window, uintptr_t instance)>;

// The built-in plug-ins by name.
SCreatedPlugin CreateBuiltinPlugin(const std::string& name, uintptr_t window, uintptr_t instance);

class CDebugPluginHost {
public:
  // An empty factory makes the built-in plug-ins.
  explicit CDebugPluginHost(PluginFactory factory = {});
  ~CDebugPluginHost();
  CDebugPluginHost(const CDebugPluginHost&) = delete;
  CDebugPluginHost& operator=(const CDebugPluginHost&) = delete;

  // Destroys every slot, then loads the built-in plug-ins in order, stopping
  // at the first failure (false).
  bool LoadAll(uintptr_t window, uintptr_t instance);
  // Creates one plug-in into the next slot; every failure is reported.
  bool LoadPlugin(const std::string& name, uintptr_t window, uintptr_t instance);

  // One caption per counted slot (empty for a slot without a plug-in).
  std::vector<std::string> GetMenuCaptions();
  std::string GetMenuCaption(int slot);
  // The plug-in's Open; false for a slot outside the table or empty.
  bool OnMenuCommand(int slot);
  // Calls every slot's hook that has a plug-in.
  void OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The first plug-in's answer, in slot order (borrowed).
  void* QueryInterface(const SInterfaceId* id);
  // Slots whose plug-in reports IsOpen, ascending.
  std::vector<int32_t> GetOpenPlugins();
  // Opens each listed slot's plug-in that is not open; other indices are
  // skipped.
  void RestoreOpenState(const std::vector<int32_t>& slots);
  // Closes every plug-in and drops the table's reference (hooks stay).
  void CloseAll();
  // Destroys every slot (hook first) and frees the table.
  void Clear();
  // Lets every plug-in with a tool channel handle what its tool sent.
  void PollTools();

  int LoadedCount() const { return m_loaded; }
  size_t TableSize() const { return m_table.size(); }

private:
  using Hook = std::function<void(uintptr_t, uint32_t, uintptr_t, intptr_t)>;
  struct SEntry {
    common::CInterfacePtr<IJaffaDebugPlugin> plugin;
    Hook hook;
    std::function<void()> poll;
  };

  IJaffaDebugPlugin* SlotPlugin(int slot, common::CInterfacePtr<IJaffaDebugPlugin>& held);

  PluginFactory m_factory;
  std::vector<SEntry> m_table;
  int m_loaded = 0;
};

}  // namespace debugplugin
