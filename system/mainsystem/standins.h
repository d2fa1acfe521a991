// STAND-INS for subsystems that are not built yet.
//
// Everything in this header (and in standins.cpp) takes the place of another
// subsystem's work until it lands: each component's start-up and destruction
// functions, the calls of the engine-side start, the main window, the virtual
// machine and the debug-information reader.
// Each stand-in succeeds, logs what it did with DebugPrintLine and records it
// in the event list below, so the order of a start can be checked.  When a
// subsystem lands, its owner deletes its block here and declares the real
// functions in its own header; the callers keep the same names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/ivm.h"

class IComponentSupplier;

// ---- components (start-up: replace the global with a new one, true) ------
#define TAZRE_STANDIN_COMPONENT(ns) \
  namespace ns {                    \
  bool CreateComponent();           \
  void DestroyComponent();          \
  bool ComponentExists();           \
  }
TAZRE_STANDIN_COMPONENT(mainexfile)
TAZRE_STANDIN_COMPONENT(surfacefactory)
TAZRE_STANDIN_COMPONENT(graph)
TAZRE_STANDIN_COMPONENT(afafactory)
TAZRE_STANDIN_COMPONENT(decodecg)
TAZRE_STANDIN_COMPONENT(textsurface)
TAZRE_STANDIN_COMPONENT(math)
TAZRE_STANDIN_COMPONENT(systemservice)
TAZRE_STANDIN_COMPONENT(outputlog)
TAZRE_STANDIN_COMPONENT(msgskip)
TAZRE_STANDIN_COMPONENT(marmot)
TAZRE_STANDIN_COMPONENT(inputstring)
TAZRE_STANDIN_COMPONENT(passregister)
TAZRE_STANDIN_COMPONENT(vsfile)
TAZRE_STANDIN_COMPONENT(cgmanager)
TAZRE_STANDIN_COMPONENT(chipmunk)
TAZRE_STANDIN_COMPONENT(kiwi)
TAZRE_STANDIN_COMPONENT(partsengine)
TAZRE_STANDIN_COMPONENT(anteater)
TAZRE_STANDIN_COMPONENT(commonsystemdata)
TAZRE_STANDIN_COMPONENT(httpdownloader)
TAZRE_STANDIN_COMPONENT(clipboard)
TAZRE_STANDIN_COMPONENT(textfile)
TAZRE_STANDIN_COMPONENT(advengine)
TAZRE_STANDIN_COMPONENT(hashmap)
#undef TAZRE_STANDIN_COMPONENT

namespace sealengine {
bool CreateComponent(IComponentSupplier* supplier);
void DestroyComponent();
}  // namespace sealengine
namespace crayfish {
bool CreateComponent(uintptr_t instance);
void DestroyComponent();
}  // namespace crayfish
namespace exwriter {
// Empties the list of definition-data factories; cannot fail.
void ClearFactories();
}  // namespace exwriter
namespace qvanalysis {
// Releases the script-debugger link (first step of the destruction).
void ReleaseDebuggerLink();
}  // namespace qvanalysis

// ---- engine-side start ----------------------------------------------------
namespace mainexfile {
bool LoadMainEXFile();
std::string GetString(const std::string& key, const std::string& defaultText);
}  // namespace mainexfile
namespace kiwi {
bool StartSoundEngine();
}
namespace cgmanager {
// Opens "CG.afa" of the game folder under archive number 2 and initialises
// the CG manager with it.
bool OpenArchiveAndInit(bool debugMode);
}  // namespace cgmanager
namespace textsurface {
bool Init();
}
namespace chipmunk {
bool InitSpriteEngine();
}
namespace msgskip {
bool Init(int messageCount, const std::string& prefix);
}
namespace math {
void SeedRand521FromTime();
void SeedMTRandFromTime();
}  // namespace math
namespace partsengine {
bool InitGUIEngine();
// The parts engine for the supplier: null while the stand-in has no object.
void* GetPartsEngine(const SInterfaceId* id);
}  // namespace partsengine
namespace advengine {
bool LoadScenarios();
}
namespace systemservice {
// The script's system-message queue (code and text), least behaviour.
bool PostSystemMessageCode(int code);
bool PostSystemMessageText(const std::string& text);
std::vector<std::pair<int, std::string>>& PendingSystemMessages();
}  // namespace systemservice

namespace mainsystem::standins {

// Every stand-in event in order ("create kiwi", "destroy kiwi", "window
// create", "machine run", ...).
std::vector<std::string>& Events();

// A stand-in whose start fails, by event name ("kiwi", "sound start", ...).
void SetFailingStep(const std::string& name);

}  // namespace mainsystem::standins
