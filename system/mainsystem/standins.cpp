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
#include "vm/program/ainfile.h"
#include "vm/program/ainloader.h"
#include "vm/program/noticesink.h"

namespace mainsystem::standins {
namespace {

std::string& FailingStep() {
  static std::string name;
  return name;
}

}  // namespace

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

void SetFailingStep(const std::string& name) { FailingStep() = name; }

// Logs and records one stand-in event; false when a test made it fail.
static bool Note(const std::string& what, const std::string& name) {
  Events().push_back(what + " " + name);
  DebugPrintLine("stand-in: " + what + " " + name);
  return FailingStep() != name;
}

}  // namespace mainsystem::standins

using mainsystem::standins::Note;

// ---- components ---------------------------------------------------------------
#define TAZRE_STANDIN_COMPONENT(ns)                              \
  namespace ns {                                                 \
  static bool s_exists = false;                                  \
  bool CreateComponent() {                                       \
    if (s_exists)                                                \
      DestroyComponent();                                        \
    s_exists = Note("create", #ns);                              \
    return s_exists;                                             \
  }                                                              \
  void DestroyComponent() {                                      \
    if (!s_exists)                                               \
      return;                                                    \
    s_exists = false;                                            \
    Note("destroy", #ns);                                        \
  }                                                              \
  bool ComponentExists() { return s_exists; }                    \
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
static bool s_exists = false;
static IComponentSupplier* s_supplier = nullptr;
bool CreateComponent(IComponentSupplier* supplier) {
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
void ClearFactories() {}
}  // namespace exwriter

namespace qvanalysis {
void ReleaseDebuggerLink() {}
}  // namespace qvanalysis

// ---- engine-side start --------------------------------------------------------
namespace mainexfile {
bool LoadMainEXFile() { return Note("start", "main EX data"); }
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
void SeedRand521FromTime() { Note("start", "random 521"); }
void SeedMTRandFromTime() { Note("start", "random MT"); }
}  // namespace math
namespace partsengine {
bool InitGUIEngine() { return Note("start", "parts engine"); }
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
  PendingSystemMessages().emplace_back(code, std::string());
  return true;
}
bool PostSystemMessageText(const std::string& text) {
  PendingSystemMessages().emplace_back(0, text);
  return true;
}
}  // namespace systemservice

// ---- virtual machine -------------------------------------------------------------
namespace qeb43vm {
namespace {

class CStandInGameMsg final : public IVMGameMsg {
public:
  int GetMessageCount() override { return m_count; }
  void SetMessageCount(int count) { m_count = count; }

private:
  int m_count = 0;
};

// Loads the program through the real loader (binding its libraries to the
// loaded plug-ins), runs the engine-side start and ends: the interpreter is
// not built yet.
class CStandInMachine final : public common::SuicideRefCounter<IVM> {
public:
  bool Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem) override {
    auto* ini = static_cast<IQeb40Ini2*>(mainSystem->QueryInterface(&common::InterfaceIdTraits<IQeb40Ini2>::value));
    const std::string codeName = ini ? ini->GetCodeName() : "code.ain";
    auto* system = dynamic_cast<mainsystem::CMainSystem*>(mainSystem);
    // A file that cannot be read arrives empty: the loader reports it.
    std::string bytes;
    mainsystem::ReadWholeFile(mainsystem::JoinPath(globals::GameFolder(), codeName), bytes);
    if (!qeb43vm::LoadProgramFromBytes(m_image, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       codeName, qeb43vm::GetUserNoticeSink(),
                                       system ? system->GetPluginExports() : nullptr))
      return false;
    if (auto* version = static_cast<IGameVersion*>(
            mainSystem->QueryInterface(&common::InterfaceIdTraits<IGameVersion>::value)))
      version->SetVersion(m_image.GetGameVersion());
    m_gameMsg.SetMessageCount(static_cast<int>(m_image.GetMessages().size()));
    Note("machine", "initialize");
    return initMainSystem->Init();
  }
  bool Run() override {
    Note("machine", "run");
    DebugPrintLine("stand-in: the interpreter is not built yet; the program ends here");
    return true;
  }
  bool RunUntilMessageCall() override { return true; }
  void* QueryInterface(const SInterfaceId* id) override {
    if (*id == common::InterfaceIdOf<IVMGameMsg>())
      return static_cast<IVMGameMsg*>(&m_gameMsg);
    return nullptr;
  }

private:
  qeb43vm::CAinFile m_image;
  CStandInGameMsg m_gameMsg;
};

std::function<IVM*()>& Factory() {
  static std::function<IVM*()> factory;
  return factory;
}

common::CInterfacePtr<IVM>& Singleton() {
  static common::CInterfacePtr<IVM> machine;
  return machine;
}

}  // namespace

bool CreateMachine(uintptr_t) {
  Singleton().Release();
  IVM* machine = Factory() ? Factory()() : new CStandInMachine;
  Singleton().Attach(machine);
  return machine != nullptr;
}

IVM* GetMachine() {
  IVM* machine = Singleton().Get();
  if (machine)
    machine->AddRef();
  return machine;
}

void ReleaseMachine() { Singleton().Release(); }

}  // namespace qeb43vm

namespace mainsystem::standins {
void SetMachineFactory(std::function<IVM*()> factory) { qeb43vm::Factory() = std::move(factory); }
}  // namespace mainsystem::standins
