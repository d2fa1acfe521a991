/*
 * Backs machine tests with a host that is both the main system and every host interface the
 * machine asks for. Helpers assemble a program, write it as code.ain in the host's temporary game
 * folder, build a machine over it and read its globals back. The constructor points the process's
 * game folder at the host's folder, and the destructor restores the value it found. Global lookups
 * go through the machine's global page and match a variable by both name and type code.
 */
#include "tests/support/fakevmhost.h"

#include <unistd.h>
#include <atomic>
#include <fstream>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/istring.h"
#include "system/mainsystem/libraries.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/varlistpage.h"
#include "vm/pages/vminterfaces.h"

namespace fakevmhost {
namespace {

// Scans the global page for a variable with this name and type code and returns the page, with the
// variable's index stored in index. It returns null when the page is missing or no variable
// matches, and index is then left untouched.
qeb43vm::IVMGlobal* Globals(qeb43vm::CJaffaVM& vm, const std::string& name, int32_t code, int32_t& index) {
  qeb43vm::CPageTable& pages = vm.Pages();
  qeb43vm::CGlobalPage* global = pages.GetGlobalPage(pages.GetGlobalPageNumber());
  if (!global)
    return nullptr;
  for (int32_t i = 0; i < global->GetGlobalCount(); ++i) {
    const char* n = global->GetVariableName(i);
    if (n && name == n && global->GetVariableType(i) == code) {
      index = i;
      return global;
    }
  }
  return nullptr;
}

}  // namespace

CFakeVMHost::CFakeVMHost() {
  // Notices and the error dialog write marker lines and never wait.
  globals::ConsoleMode() = true;
  // The built-in libraries the engine serves, as the main system registers them.
  mainsystem::RegisterBuiltinLibraries();
  // Every host service, unless a test names it in `missing`.
  const auto serve = [this](const SInterfaceId& id, const char* name, void* service) {
    // The missing set is consulted at every query rather than at registration, so a test may add
    // or remove names after the host is built.
    Serve(id, [this, name, service]() -> void* { return missing.count(name) ? nullptr : service; });
  };
  using common::InterfaceIdOf;
  serve(InterfaceIdOf<IWinMsg>(), "IWinMsg", static_cast<IWinMsg*>(this));
  serve(InterfaceIdOf<IShutdown>(), "IShutdown", static_cast<IShutdown*>(this));
  serve(InterfaceIdOf<IQeb4xPath>(), "IQeb4xPath", static_cast<IQeb4xPath*>(this));
  serve(InterfaceIdOf<IQeb40Ini2>(), "IQeb40Ini2", static_cast<IQeb40Ini2*>(this));
  // The older settings interface is answered by the same object through its IQeb40Ini2 base.
  serve(InterfaceIdOf<IQeb40Ini>(), "IQeb40Ini", static_cast<IQeb40Ini*>(static_cast<IQeb40Ini2*>(this)));
  serve(InterfaceIdOf<IDebugMode>(), "IDebugMode", static_cast<IDebugMode*>(this));
  serve(InterfaceIdOf<IDebugFile>(), "IDebugFile", static_cast<IDebugFile*>(&m_debugFile));
  serve(InterfaceIdOf<IGameVersion>(), "IGameVersion", static_cast<IGameVersion*>(this));
  m_folder = m_temp.HostPath();
  m_folderText = m_folder.string();
  // The code name starts as the full path of code.ain in the game folder, where WriteProgram puts
  // the program; SetCodeName replaces it.
  m_codeName = (m_folder / "code.ain").string();
  // The engine finds game files through the process's game folder.
  m_savedGameFolder = globals::GameFolder();
  std::string engineFolder;
  // If the host path cannot be converted to the engine's form, the process's game folder is left
  // as it was.
  if (filesystem::FromNativePath(m_folderText, engineFolder))
    globals::GameFolder() = engineFolder;
}

CFakeVMHost::~CFakeVMHost() { globals::GameFolder() = m_savedGameFolder; }

const char* SystemLibrariesSource() {
  return R"(
library system
  function ResumeSave bool string string ref int
  function ResumeLoad void string string
  function PumpMessages void
  function ExitGame void int
  function RestartEngine void
  function IsDebugMode bool
  function ResumeWriteComment bool string string array<string>
  function ResumeReadComment bool string string ref array<string>
  function SaveGlobalGroup bool string string string ref int
  function LoadGlobalGroup bool string string string ref int
  function ExistSaveFile bool string
  function RemoveSaveFile bool string
  function CopySaveFile bool string string
  function Wait void int
  function DebugOutput string string
  function DebugOutputLine string string
  function ErrorBox string string
  function OkCancelBox int string
  function VMErrorBox string string
  function OpenURL void string
  function GetSaveFolderPath string
  function GetGameName string
  function GetTime int
  function GetFunctionNameInStack string int
  function ExistsFunction bool string
end
library Qeb43VM
  function GetFunctionNames bool ref array<string>
  function StartProfiler bool
  function StopProfiler bool
end
)";
}

// Prepended to every program WriteProgram assembles, so tests write only their own functions.
const char* RequiredFunctionsSource() {
  return "func message void\n"
         "  arg int number\n"
         "  arg int count\n"
         "  arg string text\n"
         "  Return\n"
         "end\n"
         "func message::detail::GetMessageSpeedRate float\n"
         "  Push 1.0\n"
         "  Return\n"
         "end\n"
         "func message::detail::GetReadMessageTextColor void\n"
         "  arg ref int r\n"
         "  arg ref int g\n"
         "  arg ref int b\n"
         "  Return\n"
         "end\n";
}

bool WriteProgram(CFakeVMHost& host, const std::string& source, std::string& error) {
  ainwriter::SProgram program;
  // An assembly error returns false with the assembler's reason in error, and no file is written.
  if (!ainassembler::Assemble(std::string(RequiredFunctionsSource()) + source, program, error))
    return false;
  const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
  std::ofstream out(host.GameFolder() / "code.ain", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // True only when the stream took every byte without failing.
  return bool(out);
}

common::CInterfacePtr<qeb43vm::CJaffaVM> MakeMachine(CFakeVMHost& host, const std::string& source, std::string& error,
                                                     bool* initialized) {
  if (!WriteProgram(host, source, error))
    return {};
  common::CInterfacePtr<qeb43vm::CJaffaVM> vm(new qeb43vm::CJaffaVM, common::AdoptRef);
  // The host serves as both the main system and the init interface. The machine is returned
  // whether or not this succeeds, and the result goes into initialized when the caller asks for
  // it.
  const bool ok = vm->Initialize(&host, &host);
  if (initialized)
    *initialized = ok;
  return vm;
}

int64_t RunSteps(qeb43vm::CJaffaVM& vm, int64_t limit) { return vm.Step(limit); }

bool GlobalInt(qeb43vm::CJaffaVM& vm, const std::string& name, int32_t& value) {
  int32_t index = -1;
  // Tries type code 10 first and 47 second, and either way reads the value as a 32-bit integer.
  qeb43vm::IVMGlobal* g = Globals(vm, name, 10, index);
  if (!g)
    g = Globals(vm, name, 47, index);
  if (!g)
    return false;
  value = *static_cast<int32_t*>(g->GetVariablePointer(index));
  return true;
}

bool GlobalFloat(qeb43vm::CJaffaVM& vm, const std::string& name, float& value) {
  int32_t index = -1;
  qeb43vm::IVMGlobal* g = Globals(vm, name, 11, index);
  if (!g)
    return false;
  value = *static_cast<float*>(g->GetVariablePointer(index));
  return true;
}

bool GlobalString(qeb43vm::CJaffaVM& vm, const std::string& name, std::string& value) {
  int32_t index = -1;
  qeb43vm::IVMGlobal* g = Globals(vm, name, 12, index);
  if (!g)
    return false;
  // The variable's storage is read as a string object, and a null pointer counts as not found.
  IString* s = static_cast<IString*>(g->GetVariablePointer(index));
  if (!s)
    return false;
  value = s->c_str();
  return true;
}

}  // namespace fakevmhost
