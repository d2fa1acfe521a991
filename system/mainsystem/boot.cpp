#include "system/mainsystem/boot.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/knownfolders.h"
#include "platform/process.h"
#include "system/mainsystem/mainsystem.h"
#include "system/mainsystem/pathtext.h"

namespace win32only {
namespace {

// Arguments of plug-in exports are 64-bit words.
extern "C" {
typedef int (*RunPatchFunction)(uintptr_t instance, uintptr_t previousInstance, const char* commandLine,
                                intptr_t showMode, const char* token);
}

}  // namespace

CTazreRunPatch::CTazreRunPatch() : m_path(mainsystem::JoinPath(globals::GameFolder(), "TazreRunPatch.dll")) {}

bool CTazreRunPatch::Exists() const { return mainsystem::IsFile(common::ReplaceExtension(m_path, ".so")); }

int CTazreRunPatch::Run(uintptr_t instance, uintptr_t previousInstance, const std::string& commandLine, int showMode,
                        const std::string& token) {
  const std::string hostPath = mainsystem::ToHostPath(common::ReplaceExtension(m_path, ".so"));
  platform::CDynamicLibrary library;
  // The command line is not read before the patch runs, so console mode is
  // not known yet: a patch that cannot run says so on standard error.
  if (!library.Open(hostPath)) {
    mainsystem::TellStandardError("TazreRunPatch: cannot load " + mainsystem::FromHostPath(hostPath) + ": ",
                                  library.LastError());
    return 1;
  }
  auto runPatch = reinterpret_cast<RunPatchFunction>(library.Symbol("RunPatch"));
  if (!runPatch) {
    mainsystem::TellStandardError("TazreRunPatch: " + mainsystem::FromHostPath(hostPath) + " has no RunPatch");
    return 1;
  }
  DebugPrintLine("TazreRunPatch: the run is handed to " + mainsystem::FromHostPath(hostPath));
  const int exitCode = runPatch(instance, previousInstance, commandLine.c_str(), showMode, token.c_str());
  DebugPrintLine("TazreRunPatch: the run ended with exit code " + std::to_string(exitCode));
  return exitCode;
}

}  // namespace win32only

namespace mainsystem {
namespace {

// The built-in start-up token (33 lower-case letters and digits).
constexpr const char kBuiltInStartupToken[] = "tazrerun0startup0token00000000001";
static_assert(sizeof(kBuiltInStartupToken) == 34);

}  // namespace

std::string StartupTokenSetting() {
  const char* token = std::getenv("TAZRE_STARTUP_TOKEN");
  return token && token[0] ? std::string(token) : std::string(kBuiltInStartupToken);
}

void SelectGameFolder() {
  std::string native;
  std::string folder;
  if (platform::GetCurrentFolder(native))
    folder = FromHostPath(native);
  // A folder without a Shift-JIS name cannot be named in engine paths; paths
  // then stay relative to the current folder.
  if (folder.empty())
    DebugPrintLine("the current folder has no engine path; paths stay relative to it");
  globals::GameFolder() = folder.empty() ? std::string() : NormalizeGameFolder(folder);
  if (globals::GameFolder().size() > 1)
    globals::GameFolder() = common::RemoveTrailingBackslash(globals::GameFolder());
  if (IsFile(JoinPath(globals::GameFolder(), "TazreStart.ini")))
    return;

  filesystem::CFilePath module;
  module.SetModuleFileName();
  const std::string executableFolder = module.GetDirectory();
  if (executableFolder.empty() || !IsFile(JoinPath(executableFolder, "TazreStart.ini")))
    return;
  if (platform::SetCurrentFolder(ToHostPath(executableFolder)))
    globals::GameFolder() = executableFolder;
}

int Boot(uintptr_t instance, const std::string& commandLine, int showMode) {
  // The machine stops a script that runs out of memory with its report;
  // memory that runs out anywhere else still ends the run with a message
  // and a failure status, never with an abort.
  try {
    return BootEngine(instance, commandLine, showMode);
  } catch (const std::bad_alloc&) {
    TellStandardError("out of memory");
    return 1;
  }
}

int BootEngine(uintptr_t instance, const std::string& commandLine, int showMode) {
  globals::StartupToken() = StartupTokenSetting();
  SelectGameFolder();

  win32only::CTazreRunPatch patch;
  if (patch.Exists())
    return patch.Run(instance, 0, commandLine, showMode, globals::StartupToken());

  // From here SIGINT and SIGTERM ask the engine to end as a close request
  // does (the patch library above keeps the signals' own behaviour).
  platform::InstallTerminationSignals();
  auto mainSystem = std::make_unique<CMainSystem>();
  if (!mainSystem->Init(instance, commandLine)) {
    // The user has been told why; a failed start is a failure status, also
    // when nobody can close a window (no display).  A start ended by a
    // termination signal is an end the user asked for.
    mainSystem->Shutdown();
    mainSystem.reset();
    return platform::TerminationRequested() ? 0 : 1;
  }
  const int exitCode = mainSystem->Run();
  mainSystem.reset();
  return exitCode;
}

}  // namespace mainsystem
