#include "system/mainsystem/mainsystem.h"

#include <cstdio>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/thread.h"
#include "base/usernotice/usernotice.h"
#include "exdata/mainexfile.h"
#include "interfaces/imainwindow.h"
#include "platform/process.h"
#include "system/mainsystem/cmdline.h"
#include "system/mainsystem/enginestart.h"
#include "system/mainsystem/libraries.h"
#include "system/mainsystem/machine.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem {
namespace {

// The longest a start waits for the process "-P" names.
constexpr uint64_t kProcessWaitMilliseconds = 60000;

}  // namespace

CMainSystem::~CMainSystem() {
  m_systemVariables.Clear();
  m_finalizers.Clear();
  m_machine.Release();
  globals::Machine().Release();
  ReleaseMachine();
  m_supplier.Release();
  m_componentManager.DestroyAll();
  m_loadDLL.Unload();
  m_paths.Clear();
  m_mainWindow.Release();
}

// ---- services -------------------------------------------------------------------
void* CMainSystem::QueryInterface(const SInterfaceId* id) {
  if (!id)
    return nullptr;
  if (m_mainWindow.IsNotNull()) {
    if (void* answer = m_mainWindow->QueryService(id))
      return answer;
  }
  using common::InterfaceIdOf;
  if (*id == kMainWindowId)
    return m_mainWindow.Get();
  if (*id == InterfaceIdOf<ITimer>())
    return static_cast<ITimer*>(&m_timer);
  if (*id == InterfaceIdOf<IQeb40Ini>() || *id == InterfaceIdOf<IQeb40Ini2>())
    return static_cast<IQeb40Ini2*>(&m_iniFile);
  if (*id == InterfaceIdOf<ISetCallback>())
    return static_cast<ISetCallback*>(&m_finalizers);
  if (*id == InterfaceIdOf<IGameVersion>())
    return static_cast<IGameVersion*>(&m_gameVersion);
  if (*id == InterfaceIdOf<IQeb4xPath>())
    return static_cast<IQeb4xPath*>(&m_paths);
  if (*id == kVMId)
    return m_machine.Get();
  if (*id == InterfaceIdOf<IIDEWnd>())
    return static_cast<IIDEWnd*>(&m_ideWnd);
  if (*id == InterfaceIdOf<IDebugMode>())
    return static_cast<IDebugMode*>(&m_debugFile);
  // The main EX data's reader list; the component holds it.
  if (*id == kMainEXReaderListId)
    return static_cast<IEXReaderList*>(mainexfile::GetMainEXReaderList().Get());
  if (*id == InterfaceIdOf<IDebugFile>())
    return static_cast<IDebugFile*>(&m_debugFile);
  if (*id == InterfaceIdOf<ISystemVariable>())
    return static_cast<ISystemVariable*>(&m_systemVariables);
  if (*id == InterfaceIdOf<qeb43vm::IPluginExports>())
    return static_cast<qeb43vm::IPluginExports*>(&m_loadDLL);
  return nullptr;
}

void CMainSystem::RequestRestart() {
  if (IsRestartRequested())
    return;
  m_restartRequested = true;
  SetSecondFlag(true);
}

// ---- command line ------------------------------------------------------------------
void CMainSystem::ApplyCommandLine(const std::string& commandLine) {
  CCmdLineCutter cutter;
  // A malformed line is ignored as a whole.
  if (!cutter.Cut(commandLine))
    return;
  for (const auto& [key, value] : cutter.Entries()) {
    if (key == "D") {
      m_pluginFolder = value;
    } else if (key == "H") {
      unsigned long long handle = 0;
      if (std::sscanf(value.c_str(), "%llx", &handle) == 1)
        m_ideWnd.SetWindow(static_cast<uintptr_t>(handle));
      else
        usernotice::Error(SJIS("実行引数【 H 】のパラメータが不明です"));
    } else if (key == "P") {
      unsigned int processId = 0;
      if (std::sscanf(value.c_str(), "%u", &processId) == 1 && processId <= 0x7FFFFFFFu) {
        // A start that waits says so; SIGINT or SIGTERM ends the wait (and
        // the start, see Init).  A process that does not end within the
        // bound no longer holds the start.
        TellStandardError("waiting for process " + std::to_string(processId) + " to end");
        if (platform::WaitForProcessExitWithin(static_cast<int>(processId), kProcessWaitMilliseconds, {}) ==
            platform::EProcessWait::TimedOut)
          TellStandardError("process " + std::to_string(processId) + " still runs after " +
                            std::to_string(kProcessWaitMilliseconds / 1000) + " s; starting without waiting longer");
      }
    } else if (key == "A") {
      m_openDebugger = true;
    } else if (key == "C") {
      globals::ConsoleMode() = true;
      globals::DebugToStdout() = true;
    }
  }
}

// ---- initialisation ------------------------------------------------------------------
bool CMainSystem::Init(uintptr_t instance, const std::string& commandLine) {
  m_instance = instance;
  ApplyCommandLine(commandLine);
  // Asked to end while the start waited: nothing has begun to keep.
  if (platform::TerminationRequested())
    return false;
  if (!m_iniFile.Load("TazreStart.ini"))
    return false;

  // The debug information beside the program decides debug mode; a file
  // that is there but cannot be read ends the start.
  if (!debugfile::LoadDebugInfo(m_debugFile, m_iniFile.GetCodeName()))
    return false;

  globals::GameTitle() = m_iniFile.GetGameName();

  // The lock comes before anything is made or written: a start refused as a
  // second one leaves the running game's folders as they are (its running
  // writes' record, their temporary files, the folders it made).  Everything
  // above only reads the game folder; finding the save root may make the
  // documents folder it lies in.
  if (!TakeInstanceLock())
    return false;
  m_paths.Setup(m_iniFile.GetGameName());
  if (!SetupFolders())
    return false;

  common::BeginMinimumTimerPeriod();
  m_timerPeriodRaised = true;

  m_mainWindow.Attach(mainwindow::CreateMainWindow(instance));
  if (m_mainWindow.IsNull() || !m_mainWindow->Create(this))
    return false;
  if (!InitComponents(true))
    return false;
  m_mainWindow->DeleteWindowSettingFile();
  return true;
}

bool CMainSystem::TakeInstanceLock() {
  // A lock that cannot be taken at all ends the start too: a start without
  // the lock could run twice.  A lock folder or file that another user can
  // reach is named, so the player can remove it.
  if (m_dualBoot.Create(m_iniFile.GetBootName()))
    return true;
  if (m_dualBoot.IsHeldElsewhere())
    return usernotice::Error(ComposeMessage(SJIS("『%s』は、\n既に起動しています"), {m_iniFile.GetGameName()}));
  // The place is named as the system names it (a host path, "/" kept).
  std::string unsafe;
  if (!m_dualBoot.UnsafeLockPath().empty() && common::UTF8ToSJIS(unsafe, m_dualBoot.UnsafeLockPath()))
    return usernotice::Error(ComposeMessage(
        SJIS("起動ロックの場所【 %s 】が安全ではありません\n（他のユーザーが作成したか、書き込めます）"), {unsafe}));
  return usernotice::Error(ComposeMessage(SJIS("『%s』の起動ロックを作成できませんでした"), {m_iniFile.GetGameName()}));
}

bool CMainSystem::SetupFolders() {
  const std::string saveRoot = m_paths.GetSaveRoot();
  const std::string saveFolder = WithTrailingBackslash(saveRoot + m_iniFile.GetSaveFolder());
  globals::SaveRoot() = saveRoot;
  globals::SaveFolder() = saveFolder;
  // A folder that cannot be made is reported by whoever writes into it.
  if (!filesystem::CreateDirectoryRecursive(common::RemoveTrailingBackslash(saveFolder)))
    DebugPrintLine("cannot create the save folder " + saveFolder);
  filesystem::CreateDirectoryRecursive(saveRoot + "Screenshot");
  // Saves, settings and screenshots go where the save root says: a save or
  // screenshot folder that a symbolic link leads out of it would send every
  // write elsewhere, so the game does not start.  A link for the save root
  // itself is where the save root is, and works.
  const std::string root = saveRoot.empty() ? std::string(".") : saveRoot;
  for (const std::string& folder : {common::RemoveTrailingBackslash(saveFolder), saveRoot + "Screenshot"}) {
    if (filesystem::IsFolder(folder) && !filesystem::LiesWithinFolder(folder, root))
      return usernotice::Error(
          ComposeMessage(SJIS("フォルダ【 %s 】がリンクで、セーブフォルダの外を指しています\n"
                              "リンクを使うときは、セーブフォルダ【 %s 】そのものをリンクにしてください"),
                         {folder, common::RemoveTrailingBackslash(root)}));
  }
  // Writes a kill cut short in an earlier run leave nothing behind: in the
  // save folder, which is the engine's own (walked unless the game folder
  // lies in it), and beside the targets of the writes noted as running
  // elsewhere (light files, bone files in the game folder, every write when
  // the save folder is the game folder), by those targets' names.  The game
  // folder itself is never walked.
  filesystem::RemoveStaleTemporaryFilesAtStart();
  if (m_debugFile.IsDebugMode())
    filesystem::CreateDirectoryRecursive(saveFolder + "Snapshot");
  return true;
}

void CMainSystem::DestroyEngineSide() {
  m_loadDLL.Unload();
  m_supplier.Release();
  m_componentManager.DestroyAll();
}

bool CMainSystem::InitComponents(bool first) {
  DestroyEngineSide();
  m_supplier.Attach(new CComponentSupplier);
  const std::string dllFolderPath = std::string(m_paths.GetGameFolder()) + m_iniFile.GetDLLFolderName();
  if (!m_componentManager.CreateAll(m_instance, this, m_supplier.Get()) ||
      !m_loadDLL.Load(m_iniFile.GetLoadDLLList(), m_pluginFolder, dllFolderPath, m_supplier.Get()))
    return usernotice::Error(SJIS("コンポーネントの初期化に失敗しました"));

  if (!m_mainWindow->ConnectMouseCursor())
    return false;
  m_timer.Reset();

  // The machine binds the program's libraries when it loads it.
  if (!RegisterBuiltinLibraries())
    DebugPrintLine("a built-in script library could not be registered");
  m_machine.Release();
  globals::Machine().Release();
  ReleaseMachine();
  if (CreateMachine(m_instance))
    m_machine.Attach(GetMachine());
  if (m_machine.IsNull())
    return usernotice::Error(SJIS("VMの作成に失敗しました"));
  globals::Machine() = m_machine;
  if (!m_machine->Initialize(this, this)) {
    Shutdown();
    return false;
  }

  m_versionText = ComposeVersionText(m_gameVersion.GetVersion());
  const bool debugMode = m_debugFile.IsDebugMode();
  if (first && debugMode) {
    m_mainWindow->SetTitle((m_iniFile.GetGameName() + std::string(" [ ") + m_versionText + " ]").c_str());
    m_mainWindow->AddDebugMenuItems();
  }
  if (debugMode)
    m_mainWindow->LoadDebugPlugins(first, m_openDebugger);
  if (first && m_mainWindow->GetSavedFullScreen())
    m_mainWindow->EnterFullScreen();
  return true;
}

// ---- engine-side start ------------------------------------------------------------------
bool CMainSystem::Init() {
  auto* debugMode = common::Query<IDebugMode>(this);
  m_debugModeAnswer = debugMode && debugMode->IsDebugMode();
  SEngineStartContext context;
  context.debugMode = m_debugModeAnswer;
  context.machine = m_machine.Get();
  context.mainSystem = this;
  return RunEngineStart(context);
}

// ---- run loop and shutdown ----------------------------------------------------------------
int CMainSystem::Run() {
  for (;;) {
    // No machine means the engine side could not be started: a failure.
    if (m_machine.IsNull()) {
      Shutdown();
      return 1;
    }
    m_machine->Run();
    m_finalizers.Clear();
    m_mainWindow->CloseDebugPlugins();
    m_machine.Release();
    globals::Machine().Release();
    ReleaseMachine();
    if (!m_restartRequested || platform::TerminationRequested())
      break;

    m_mainWindow->PrepareRestart();
    m_restartRequested = false;
    DestroyEngineSide();
    // A failed rebuild is a failed start: it has told the user already.
    if (!InitComponents(false))
      return 1;
  }
  const int exitCode = m_mainWindow->GetExitCode();
  Shutdown();
  return exitCode;
}

void CMainSystem::Shutdown() {
  if (m_mainWindow.IsNotNull()) {
    m_mainWindow->ReleaseView();
    while (m_mainWindow->PumpMessages()) {}
  }
  DestroyEngineSide();
  if (m_mainWindow.IsNotNull())
    m_mainWindow->ReleaseDeviceObjects();
  if (m_timerPeriodRaised) {
    common::EndMinimumTimerPeriod();
    m_timerPeriodRaised = false;
  }
}

}  // namespace mainsystem
