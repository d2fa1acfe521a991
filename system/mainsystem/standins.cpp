// STAND-INS for subsystems that are not built yet (see standins.h).
#include "system/mainsystem/standins.h"

#include <memory>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/globals/globals.h"
#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "platform/files.h"
#include "system/mainsystem/mainsystem.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem::standins {
namespace {

// Kept as a function-local static so it exists before its first use, whatever the order of static
// initialisation.
std::string& FailingStep() {
  static std::string name;
  return name;
}

}  // namespace

// Each entry is the action and the name joined by one space, for example "create kiwi", in the
// order the calls happened.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Only one name fails at a time; setting another replaces the earlier one.
void SetFailingStep(const std::string& name) { FailingStep() = name; }

// Logs and records one stand-in event; false when a test made it fail.
static bool Note(const std::string& what, const std::string& name) {
  // The event is recorded and logged before the answer, so a failing step still appears in the
  // list.
  Events().push_back(what + " " + name);
  DebugPrintLine("stand-in: " + what + " " + name);
  return FailingStep() != name;
}

}  // namespace mainsystem::standins

using mainsystem::standins::Note;

// ---- components ---------------------------------------------------------------
#define TAZRE_STANDIN_COMPONENT(ns)           \
  namespace ns {                              \
  static bool s_exists = false;               \
  bool CreateComponent() {                    \
    if (s_exists)                             \
      DestroyComponent();                     \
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
// Each line defines one namespace with CreateComponent, DestroyComponent and ComponentExists over
// a single existence flag. Creating while one exists destroys it first, so the list shows "destroy
// x" and then "create x". Destroying when none exists records nothing, and a failed create leaves
// the flag false.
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
static bool s_exists = false;
static IComponentSupplier* s_supplier = nullptr;
bool CreateComponent(IComponentSupplier* supplier) {
  // Any existing one is destroyed first; the supplier is kept only when the create step succeeds,
  // and is cleared otherwise.
  DestroyComponent();
  s_exists = Note("create", "sealengine");
  s_supplier = s_exists ? supplier : nullptr;
  return s_exists;
}
void DestroyComponent() {
  if (!s_exists)
    return;
  s_exists = false;
  s_supplier = nullptr;
  Note("destroy", "sealengine");
}
}  // namespace sealengine

namespace crayfish {
static bool s_exists = false;
// The instance argument is ignored; the rules match the other components.
bool CreateComponent(uintptr_t) {
  DestroyComponent();
  s_exists = Note("create", "crayfish");
  return s_exists;
}
void DestroyComponent() {
  if (!s_exists)
    return;
  s_exists = false;
  Note("destroy", "crayfish");
}
}  // namespace crayfish

namespace exwriter {
// Does nothing and records no event.
void ClearFactories() {}
}  // namespace exwriter

namespace qvanalysis {
// Does nothing and records no event.
void ReleaseDebuggerLink() {}
}  // namespace qvanalysis

// ---- engine-side start --------------------------------------------------------
namespace mainexfile {
bool LoadMainEXFile() { return Note("start", "main EX data"); }
// The key is ignored; the answer is always the given default text.
std::string GetString(const std::string&, const std::string& defaultText) { return defaultText; }
}  // namespace mainexfile
namespace kiwi {
bool StartSoundEngine() { return Note("start", "sound engine"); }
}  // namespace kiwi
namespace cgmanager {
bool OpenArchiveAndInit(bool) { return Note("start", "CG manager"); }
}  // namespace cgmanager
namespace textsurface {
bool Init() { return Note("start", "text surfaces"); }
}  // namespace textsurface
namespace chipmunk {
bool InitSpriteEngine() { return Note("start", "sprite engine"); }
}  // namespace chipmunk
namespace msgskip {
bool Init(int, const std::string&) { return Note("start", "message skip"); }
}  // namespace msgskip
namespace math {
// Both seeds only record their event; neither has a result that could fail.
void SeedRand521FromTime() { Note("start", "random 521"); }
void SeedMTRandFromTime() { Note("start", "random MT"); }
}  // namespace math
namespace partsengine {
bool InitGUIEngine() { return Note("start", "parts engine"); }
// Null for every id.
void* GetPartsEngine(const SInterfaceId*) { return nullptr; }
}  // namespace partsengine
namespace advengine {
bool LoadScenarios() { return Note("start", "scenarios"); }
}  // namespace advengine
namespace systemservice {
std::vector<std::pair<int, std::string>>& PendingSystemMessages() {
  static std::vector<std::pair<int, std::string>> messages;
  return messages;
}
bool PostSystemMessageCode(int code) {
  // A code message carries empty text; a text message carries code 0. Posting always answers true
  // and adds no entry to the event list.
  PendingSystemMessages().emplace_back(code, std::string());
  return true;
}
bool PostSystemMessageText(const std::string& text) {
  PendingSystemMessages().emplace_back(0, text);
  return true;
}
}  // namespace systemservice
