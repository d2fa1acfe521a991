/*
 * Loads the built-in debug plug-ins into a fixed table of slots and forwards the main window's
 * menu commands, messages, interface queries and tool polls to them. Each slot holds the plug-in,
 * a message hook and, for tool plug-ins, a poll callback, and the hook and poll capture references
 * of their own. The per-slot calls skip any slot whose plug-in reference is empty, so after
 * CloseAll the hooks remain but are no longer called. LoadAll must run first, because LoadPlugin
 * refuses while the table is empty.
 */
#include "devtools/pluginhost/pluginhost.h"

#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "devtools/pluginhost/toolplugin.h"

namespace debugplugin {

CDebugPluginHost::CDebugPluginHost(PluginFactory factory) : m_factory(std::move(factory)) {
  // An empty factory, including the default argument, falls back to the built-in names.
  if (!m_factory)
    m_factory = &CreateBuiltinPlugin;
}

CDebugPluginHost::~CDebugPluginHost() {
  // Closing first lets each plug-in receive Close while the table still holds it; Clear then drops
  // the references the hooks keep.
  CloseAll();
  Clear();
}

void CDebugPluginHost::Clear() {
  for (SEntry& entry : m_table) {
    // Emptying the hook and poll first drops the references they captured, so the plug-in's last
    // reference goes with the slot.
    entry.hook = nullptr;
    entry.poll = nullptr;
    entry.plugin.Release();
  }
  m_table.clear();
}

bool CDebugPluginHost::LoadAll(uintptr_t window, uintptr_t instance) {
  Clear();
  m_table.resize(kSlotCount);
  m_loaded = 0;
  for (const char* name : kBuiltinPlugins) {
    if (!LoadPlugin(name, window, instance))
      return false;
  }
  return true;
}

bool CDebugPluginHost::LoadPlugin(const std::string& name, uintptr_t window, uintptr_t instance) {
  if (m_loaded >= static_cast<int>(m_table.size()) || m_loaded >= kSlotCount) {
    usernotice::Error(common::FormatString(SJIS("%d個以上のデバッグプラグインＤＬＬは読み込めません"), m_loaded));
    return false;
  }
  // The slot counter advances before the plug-in is created, so a failed load still uses up a
  // slot. That slot stays without a plug-in and yields an empty caption.
  SEntry& entry = m_table[static_cast<size_t>(m_loaded++)];
  SCreatedPlugin created = m_factory(name, window, instance);
  if (!created.known) {
    usernotice::Error(SJIS("【 ") + name + SJIS(" 】不明なデバッグプラグインです"));
    return false;
  }
  if (created.plugin.IsNull()) {
    usernotice::Error(SJIS("【 ") + name + SJIS(" 】のGetPlugin関数が失敗しました"));
    return false;
  }
  entry.plugin = created.plugin;
  // The hook and the poll each hold the plug-in, so it outlives CloseAll
  // until its slot goes.
  const common::CInterfacePtr<IJaffaDebugPlugin> held = created.plugin;
  entry.hook = [held](uintptr_t w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    held->OnWindowMessage(w, message, wParam, lParam);
  };
  // Only plug-ins that also implement IToolPlugin get a poll, and the callback repeats the cast on
  // its captured reference.
  if (dynamic_cast<IToolPlugin*>(held.Get()) != nullptr) {
    entry.poll = [held]() { dynamic_cast<IToolPlugin*>(held.Get())->PollTool(); };
  }
  // Initialize runs after the slot is filled, so a plug-in that fails it still stays in its slot
  // together with its hook.
  if (!held->Initialize()) {
    usernotice::Error(SJIS("【 ") + name + SJIS(" 】の初期化に失敗しました"));
    return false;
  }
  return true;
}

// held keeps the plug-in alive for the caller's use, and the raw pointer is valid only while held
// lives.
IJaffaDebugPlugin* CDebugPluginHost::SlotPlugin(int slot, common::CInterfacePtr<IJaffaDebugPlugin>& held) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_table.size())
    return nullptr;
  held = m_table[static_cast<size_t>(slot)].plugin;
  return held.Get();
}

std::vector<std::string> CDebugPluginHost::GetMenuCaptions() {
  std::vector<std::string> captions;
  for (int slot = 0; slot < m_loaded; ++slot)
    captions.push_back(GetMenuCaption(slot));
  return captions;
}

std::string CDebugPluginHost::GetMenuCaption(int slot) {
  common::CInterfacePtr<IJaffaDebugPlugin> held;
  IJaffaDebugPlugin* plugin = SlotPlugin(slot, held);
  const char* caption = plugin != nullptr ? plugin->GetMenuCaption() : nullptr;
  return caption != nullptr ? caption : "";
}

bool CDebugPluginHost::OnMenuCommand(int slot) {
  common::CInterfacePtr<IJaffaDebugPlugin> held;
  IJaffaDebugPlugin* plugin = SlotPlugin(slot, held);
  return plugin != nullptr && plugin->Open();
}

void CDebugPluginHost::OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  for (size_t slot = 0; slot < m_table.size(); ++slot) {
    // The plug-in and the hook are copied before the call, so the call runs on its own references
    // rather than on the table's.
    const common::CInterfacePtr<IJaffaDebugPlugin> held = m_table[slot].plugin;
    const Hook hook = m_table[slot].hook;
    if (held.IsNotNull() && hook)
      hook(window, message, wParam, lParam);
  }
}

void* CDebugPluginHost::QueryInterface(const SInterfaceId* id) {
  for (size_t slot = 0; slot < m_table.size(); ++slot) {
    const common::CInterfacePtr<IJaffaDebugPlugin> held = m_table[slot].plugin;
    if (held.IsNull())
      continue;
    if (void* answer = held->QueryInterface(id))
      return answer;
  }
  return nullptr;
}

std::vector<int32_t> CDebugPluginHost::GetOpenPlugins() {
  std::vector<int32_t> open;
  for (size_t slot = 0; slot < m_table.size(); ++slot) {
    const common::CInterfacePtr<IJaffaDebugPlugin> held = m_table[slot].plugin;
    if (held.IsNotNull() && held->IsOpen())
      open.push_back(static_cast<int32_t>(slot));
  }
  return open;
}

void CDebugPluginHost::RestoreOpenState(const std::vector<int32_t>& slots) {
  for (int32_t slot : slots) {
    common::CInterfacePtr<IJaffaDebugPlugin> held;
    // Indices from the saved file go through SlotPlugin, so indices outside the table and empty
    // slots are skipped.
    IJaffaDebugPlugin* plugin = SlotPlugin(slot, held);
    if (plugin != nullptr && !plugin->IsOpen())
      plugin->Open();
  }
}

void CDebugPluginHost::CloseAll() {
  for (SEntry& entry : m_table) {
    const common::CInterfacePtr<IJaffaDebugPlugin> held = entry.plugin;
    if (held.IsNull())
      continue;
    held->Close();
    entry.plugin.Release();
  }
}

void CDebugPluginHost::PollTools() {
  for (size_t slot = 0; slot < m_table.size(); ++slot) {
    const common::CInterfacePtr<IJaffaDebugPlugin> held = m_table[slot].plugin;
    const std::function<void()> poll = m_table[slot].poll;
    if (held.IsNotNull() && poll)
      poll();
  }
}

}  // namespace debugplugin
