/*
 * Supplies a debug plug-in with a fixed menu caption that initialises, reports itself closed,
 * refuses to open, answers no interface and ignores window messages. The debugger tool likewise
 * cannot be opened.
 */
#include "devtools/pluginhost/analysisplaceholder.h"

#include "base/sjis.h"

namespace qvanalysis {

namespace {

class CPlaceholder final : public common::SuicideRefCounter<IJaffaDebugPlugin> {
public:
  bool Initialize() override { return true; }
  bool IsOpen() override { return false; }
  bool Open() override { return false; }
  bool Close() override { return true; }
  const char* GetMenuCaption() override { return SJIS("デバッガ(&D)").c_str(); }
  void* QueryInterface(const SInterfaceId*) override { return nullptr; }
  void OnWindowMessage(uintptr_t, uint32_t, uintptr_t, intptr_t) override {}
};

}  // namespace

common::CInterfacePtr<IJaffaDebugPlugin> GetController(uintptr_t, uintptr_t) {
  // The returned pointer adopts the new object's reference instead of adding one.
  return common::CInterfacePtr<IJaffaDebugPlugin>(new CPlaceholder(), common::AdoptRef);
}

bool OpenDebuggerTool() { return false; }

}  // namespace qvanalysis
