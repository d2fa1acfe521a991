// STAND-INS for subsystems that are not built yet (see standins.h).
#include "system/standins/standins.h"

#include "base/debugoutput.h"

namespace mainsystem::standins {
namespace {

std::string& FailingStep() {
  static std::string name;
  return name;
}

}  // namespace

void SetFailingStep(const std::string& name) { FailingStep() = name; }

// Logs one stand-in step; false when a test made it fail.
static bool Note(const std::string& what, const std::string& name) {
  DebugPrintLine("stand-in: " + what + " " + name);
  return FailingStep() != name;
}

}  // namespace mainsystem::standins

using mainsystem::standins::Note;

// ---- components ---------------------------------------------------------------
#define TAZRE_STANDIN_DEFINE(ns, parameters)  \
  namespace ns {                              \
  static bool s_exists = false;               \
  bool CreateComponent parameters {           \
    DestroyComponent();                       \
    s_exists = Note("create", #ns);           \
    return s_exists;                          \
  }                                           \
  void DestroyComponent() {                   \
    if (!s_exists)                            \
      return;                                 \
    s_exists = false;                         \
    Note("destroy", #ns);                     \
  }                                           \
  bool ComponentExists() { return s_exists; } \
  }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
TAZRE_STANDIN_COMPONENTS(TAZRE_STANDIN_DEFINE)
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef TAZRE_STANDIN_DEFINE

namespace partsengine {
void* GetPartsEngine(const common::SInterfaceId*) { return nullptr; }
}  // namespace partsengine

// ---- engine-side start --------------------------------------------------------
namespace partsengine {
bool InitGUIEngine() { return Note("start", "parts engine"); }
}  // namespace partsengine
