// The main system in-process, in console mode, on fixture game folders: the
// start in order, restarts requested by a fake machine, shutdown, the service
// table and every way the start can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "base/globals/globals.h"
#include "exdata/mainexfile.h"
#include "graphics/sprites/spriteengine.h"
#include "platform/dynlib.h"
#include "system/hostapi/singleinstance.h"
#include "system/mainsystem/machine.h"
#include "system/mainsystem/mainsystem.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/support/buildpaths.h"
#include "tests/support/debugawriter.h"
#include "tests/support/extfwriter.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/recordingmainwindow.h"
#include "tests/support/scriptedmachine.h"

namespace {

using mainsystem::OrderLog;
using testsupport::CGameFolder;
using testsupport::CNoticeCapture;
using testsupport::CScopedEnvironment;

using testsupport::CScriptedMachine;

// m_window is declared first, so it is built before the other members and destroyed after them.
// Its recorded window calls share the order log with the start's own events.
class MainSystemTest : public ::testing::Test {
protected:
  // The run's window calls are part of the recorded order.
  testsupport::CScopedRecordingMainWindow m_window;
  // The settings use a per-fixture BootName because a held boot name refuses a second start, as
  // SecondInstanceIsRefused shows. The factory builds each machine from m_script: the run count it
  // keeps shows up there, and an onRun set after Init is still seen.
  void SetUp() override {
    globals::GameFolder() = m_game.EnginePath();
    m_game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "\"\n");
    m_game.WriteProgram();
    OrderLog().clear();
    m_script.log = &OrderLog();
    mainsystem::SetMachineFactory([this]() -> IVM* { return new CScriptedMachine(m_script); });
  }
  // This undoes every global the tests or Init change, namely the factory, the failing component,
  // and the game, save and title globals, so none of them leaks into the next test.
  void TearDown() override {
    mainsystem::SetMachineFactory(nullptr);
    mainsystem::SetFailingComponentForTest("");
    globals::GameFolder().clear();
    globals::SaveFolder().clear();
    globals::GameTitle().clear();
  }

  // The position of an event; fails the test when it is missing.
  size_t At(const std::string& event, size_t from = 0) const {
    const auto found = std::find(OrderLog().begin() + static_cast<std::ptrdiff_t>(from), OrderLog().end(), event);
    EXPECT_NE(found, OrderLog().end()) << event;
    return static_cast<size_t>(found - OrderLog().begin());
  }
  // The events appear in this order (others may lie between).
  void ExpectInOrder(const std::vector<std::string>& events) const {
    size_t position = 0;
    for (const auto& event : events) {
      // Each search starts one past the previous match, so repeated names need separate
      // occurrences. The ASSERT leaves only this helper.
      const auto found = std::find(OrderLog().begin() + static_cast<std::ptrdiff_t>(position), OrderLog().end(), event);
      ASSERT_NE(found, OrderLog().end()) << "missing or out of order: " << event;
      position = static_cast<size_t>(found - OrderLog().begin()) + 1;
    }
  }
  size_t Count(const std::string& event) const {
    return static_cast<size_t>(std::count(OrderLog().begin(), OrderLog().end(), event));
  }

  template <class I>
  I* Query(mainsystem::CMainSystem& system) {
    return common::Query<I>(&system);
  }

  CGameFolder m_game;
  CGameFolder m_home;
  // Save folders are made under the folder this variable names, which is m_home.
  CScopedEnvironment m_documents{"XDG_DOCUMENTS_DIR", m_home.HostPath()};
  CNoticeCapture m_notices;
  std::string m_bootName = CGameFolder::UniqueBootName("main");
  CScriptedMachine::SScript m_script;
};

TEST_F(MainSystemTest, StartRunAndShutdownInOrder) {
  {
    mainsystem::CMainSystem system;
    ASSERT_TRUE(system.Init(0, ""));
    EXPECT_EQ(system.Run(), 0);
  }
  ExpectInOrder({"window create",
                 "create mainexfile",
                 "create hashmap",
                 "window connect mouse cursor",
                 "fake initialize",
                 "start main EX data",
                 "start sound engine",
                 "start CG manager",
                 "start text surfaces",
                 "start sprite engine",
                 "start message skip",
                 "start random 521",
                 "start random MT",
                 "start parts engine",
                 "start scenarios",
                 "fake run 1",
                 "window close debug plug-ins",
                 "window release view",
                 "destroy hashmap",
                 "destroy mainexfile",
                 "window release device objects"});
  // A run without a restart creates and destroys the sound component exactly once.
  EXPECT_EQ(Count("create kiwi"), 1u);
  EXPECT_EQ(Count("destroy kiwi"), 1u);
  EXPECT_EQ(Count("window prepare restart"), 0u);
  EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(MainSystemTest, ServesTheMainEXReaderList) {
  mainsystem::CMainSystem system;
  ASSERT_TRUE(system.Init(0, ""));
  // The queried list is the main EX reader list, which also answers as reader ID 0. Shutdown
  // removes its component.
  IEXReaderList* list = Query<IEXReaderList>(system);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, mainexfile::GetMainEXReaderList().Get());
  EXPECT_EQ(list, mainexfile::GetEXReaderByID(0));
  system.Shutdown();
  EXPECT_FALSE(mainexfile::ComponentExists());
}

TEST_F(MainSystemTest, SaveFoldersAreMadeUnderTheDocumentsFolder) {
  // The value ends in a backslash because "\\\"" in C++ writes \" into the file. The save folder
  // is made under the documents folder, next to a screenshot folder; without debug mode no
  // Snapshot folder is made.
  m_game.WriteStartIni("GameName = \"Game\"\nSaveFolder = \"Saves\\\"\nBootName = \"" + m_bootName + "\"");
  mainsystem::CMainSystem system;
  ASSERT_TRUE(system.Init(0, ""));
  const std::string root = m_home.HostPath() + "/TazreSoft/Game/";
  EXPECT_TRUE(std::filesystem::is_directory(root + "Saves"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "Screenshot"));
  EXPECT_FALSE(std::filesystem::exists(root + "Saves/Snapshot"));
  const std::string& saveFolder = globals::SaveFolder();
  ASSERT_GE(saveFolder.size(), 7u);
  // "Saves\" already ends in a backslash: none is added.
  EXPECT_EQ(saveFolder.substr(saveFolder.size() - 7), "\\Saves\\");
  EXPECT_EQ(globals::GameTitle(), "Game");
  EXPECT_FALSE(system.IsDebugMode());
  EXPECT_EQ(Count("window add debug menu"), 0u);
  system.Shutdown();
}

TEST_F(MainSystemTest, DebugInformationFileSwitchesDebugModeOn) {
  // A debug information file beside the program turns on debug mode. That adds a Snapshot folder,
  // a window title that shows the version, and a debug menu and plug-ins after the machine's
  // initialize.
  const debugawriter::Bytes debugInfo = debugawriter::WriteFile(debugawriter::SampleInfo(7));
  m_game.WriteFile("code.DebugA", std::string(debugInfo.begin(), debugInfo.end()));
  mainsystem::CMainSystem system;
  ASSERT_TRUE(system.Init(0, "-A=1"));
  EXPECT_TRUE(system.IsDebugMode());
  EXPECT_TRUE(Query<IDebugMode>(system)->IsDebugMode());
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Game/SaveData/Snapshot"));
  ExpectInOrder(
      {"fake initialize", "window title Game [ 1.00 ]", "window add debug menu", "window load debug plug-ins"});
  system.Run();
}

TEST_F(MainSystemTest, RestartRebuildsEveryComponentAndRunsAgain) {
  // The settings name probe.dll while the file placed is probe.so, the same file the onRun
  // callback opens.
  m_game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "\"\nLoadDLL = { \"probe.dll\" }");
  std::filesystem::create_directories(m_game.HostPath() + "/DLL");
  std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/probeplugin.so", m_game.HostPath() + "/DLL/probe.so");

  mainsystem::CMainSystem system;
  std::vector<IComponentSupplier*> handed;
  std::vector<IComponentSupplier*> held;
  // In run 1 the callback stores a variable and requests a restart twice. Run 2 sees the variable
  // survive the restart and the restart flag cleared.
  m_script.onRun = [&](IMainSystem* mainSystem, int run) {
    platform::CDynamicLibrary probe;  // the copy the main system loaded
    ASSERT_TRUE(probe.Open(m_game.HostPath() + "/DLL/probe.so"));
    // Each run records both the supplier the plug-in holds and the system's current supplier, so
    // the two can be compared per start.
    handed.push_back(reinterpret_cast<IComponentSupplier* (*)()>(probe.Symbol("ProbeSupplier"))());
    held.push_back(system.GetSupplier());
    auto* variables = common::Query<ISystemVariable>(mainSystem);
    if (run == 1) {
      variables->Set("kept", "yes");
      mainSystem->RequestRestart();
      mainSystem->RequestRestart();  // the second request finds the flag set
      EXPECT_TRUE(mainSystem->IsRestartRequested());
    } else {
      EXPECT_STREQ(variables->Get("kept"), "yes");
      EXPECT_FALSE(mainSystem->IsRestartRequested());
    }
  };
  ASSERT_TRUE(system.Init(0, ""));
  EXPECT_EQ(system.Run(), 0);

  EXPECT_EQ(m_script.runs, 2);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed, held);  // each start hands the plug-in the supplier of that start
  EXPECT_TRUE(system.GetSecondFlag());
  EXPECT_FALSE(system.IsRestartRequested());
  EXPECT_EQ(Count("window prepare restart"), 1u);
  // Two restart requests give one prepared restart, while the sound component and the machine are
  // both built twice.
  EXPECT_EQ(Count("create kiwi"), 2u);
  EXPECT_EQ(Count("fake initialize"), 2u);
  const size_t restart = At("window prepare restart");
  // Between runs the hash map and main EX file are torn down and rebuilt before the machine
  // initializes again. After run 2 the final shutdown follows.
  ExpectInOrder({"fake run 1", "window close debug plug-ins", "window prepare restart", "destroy hashmap",
                 "destroy mainexfile", "create mainexfile", "create hashmap", "fake initialize", "fake run 2",
                 "window release view", "destroy mainexfile", "window release device objects"});
  EXPECT_LT(At("fake run 1"), restart);
}

TEST_F(MainSystemTest, ServiceTable) {
  mainsystem::CMainSystem system;
  // "-H=beef" is read as hexadecimal, so the IDE window answers 0xBEEF.
  ASSERT_TRUE(system.Init(0, "-H=beef"));
  IVM* machineDuringRun = nullptr;
  // This is set after Init and still runs, because the machine reads m_script at Run.
  m_script.onRun = [&](IMainSystem* mainSystem, int) { machineDuringRun = common::Query<IVM>(mainSystem); };
  auto* ini = Query<IQeb40Ini2>(system);
  ASSERT_NE(ini, nullptr);
  // The second ini interface and the first are the same object.
  EXPECT_EQ(static_cast<IQeb40Ini*>(ini), Query<IQeb40Ini>(system));
  EXPECT_STREQ(ini->GetGameName(), "Game");
  EXPECT_NE(Query<ITimer>(system), nullptr);
  EXPECT_NE(Query<ISetCallback>(system), nullptr);
  // The version number 100 is shown as the text "1.00".
  EXPECT_EQ(Query<IGameVersion>(system)->GetVersion(), 100);
  EXPECT_STREQ(system.GetVersionText(), "1.00");
  EXPECT_STREQ(Query<IQeb4xPath>(system)->GetGameFolder(), (m_game.EnginePath() + "\\").c_str());
  EXPECT_EQ(Query<IIDEWnd>(system)->GetWindow(), 0xBEEFu);
  EXPECT_FALSE(Query<IDebugMode>(system)->IsDebugMode());
  EXPECT_FALSE(Query<IDebugFile>(system)->IsLoaded());
  EXPECT_NE(Query<ISystemVariable>(system), nullptr);
  EXPECT_NE(system.QueryInterface(&mainsystem::kMainWindowId), nullptr);
  const SInterfaceId unknown = SInterfaceId::Parse("{00000000-0000-0000-0000-000000000002}");
  EXPECT_EQ(system.QueryInterface(&unknown), nullptr);
  EXPECT_EQ(system.QueryInterface(nullptr), nullptr);
  system.Run();
  EXPECT_NE(machineDuringRun, nullptr);
  // The machine can be queried during the run but not after it, because it is released when the
  // run ends.
  EXPECT_EQ(system.QueryInterface(&mainsystem::kVMId), nullptr);  // released after the run
}

// Each way the start can fail: the start returns false after the expected
// messages, and shutdown leaves no component behind.
TEST_F(MainSystemTest, FailedStarts) {
  // Each row holds a label, a step that damages the folder or the script, and the exact messages
  // the start must give.
  struct SRow {
    const char* name;
    std::function<void(CGameFolder&, CScriptedMachine::SScript&)> arrange;
    std::vector<std::string> errors;
  };
  const std::vector<SRow> rows = {
      {"missing settings file",
       [](CGameFolder& game, auto&) { std::filesystem::remove(game.HostPath() + "/TazreStart.ini"); },
       {"【 TazreStart.ini 】の読み込みに失敗しました"}},
      {"empty debug information",
       [](CGameFolder& game, auto&) { game.WriteFile("code.DebugA", ""); },
       {"デバッグ情報ファイル【 code.DebugA 】の読み込みに失敗しました"}},
      {"failing component",
       [](auto&, auto&) { mainsystem::SetFailingComponentForTest("sealengine"); },
       {"コンポーネントの初期化に失敗しました"}},
      {"missing plug-in",
       [this](CGameFolder& game, auto&) {
         game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "\"\nLoadDLL = { \"none.dll\" }");
       },
       {"DLL【 none.dll 】の読み込みに失敗しました", "コンポーネントの初期化に失敗しました"}},
      {"sound engine",
       [](CGameFolder& game, auto&) { game.WriteFile("codeSound.afa", "not an archive"); },
       {"AFAファイル【 codeSound.afa 】の読み込みに失敗しました", "サウンドエンジンの初期化に失敗しました。"}},
      {"parts engine",
       [](CGameFolder& game, auto&) {
         // A motion table whose frames skip one fails the parts engine's start.
         extfwriter::SFile file;
         const extfwriter::SValue gap =
             extfwriter::Table({extfwriter::SColumn(1, "Frame")}, {{extfwriter::Int(0)}, {extfwriter::Int(2)}});
         file.records.push_back(
             {SJIS("Ｅ＿パーツモーション"), extfwriter::Tree(extfwriter::Branch({{"Gap", extfwriter::Leaf(gap)}}))});
         const extfwriter::Bytes bytes = extfwriter::WriteFile(file);
         game.WriteFile("codeEX.ex", std::string(bytes.begin(), bytes.end()));
       },
       {"モーションデータの初期化に失敗しました", "PartsEngineの初期化に失敗しました。"}},
      {"machine initialisation", [](auto&, CScriptedMachine::SScript& script) { script.failInitialize = true; }, {}},
      {"no machine",
       [](auto&, auto&) { mainsystem::SetMachineFactory([]() -> IVM* { return nullptr; }); },
       {"VMの作成に失敗しました"}},
  };
  for (const auto& row : rows) {
    m_notices.Clear();
    OrderLog().clear();
    // Each row starts from valid settings, and the files earlier rows may leave behind are
    // removed.
    m_game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "\"\n");
    std::filesystem::remove(m_game.HostPath() + "/code.DebugA");
    std::filesystem::remove(m_game.HostPath() + "/codeEX.ex");
    // The script and the factory are made per row, so a failInitialize or a replaced factory from
    // one row does not reach the next.
    CScriptedMachine::SScript script;
    script.log = &OrderLog();
    mainsystem::SetMachineFactory([&script]() -> IVM* { return new CScriptedMachine(script); });
    row.arrange(m_game, script);
    {
      mainsystem::CMainSystem system;
      EXPECT_FALSE(system.Init(0, "")) << row.name;
      // Shutdown after a failed Init must succeed, and the machine must never have run.
      system.Shutdown();
      EXPECT_EQ(script.runs, 0) << row.name;
    }
    EXPECT_EQ(m_notices.Errors(), row.errors) << row.name;
    EXPECT_FALSE(mainexfile::ComponentExists()) << row.name;
    EXPECT_FALSE(chipmunk::ComponentExists()) << row.name;
    EXPECT_EQ(mainsystem::GetMainSystem(), nullptr) << row.name;
    // The sound archive is removed here because the cleanup at the top of the loop does not cover
    // it.
    mainsystem::SetFailingComponentForTest("");
    std::filesystem::remove(m_game.HostPath() + "/codeSound.afa");
  }
}

TEST_F(MainSystemTest, SecondInstanceIsRefused) {
  win32only::CDualBoot other;
  // While another holder keeps the same boot name, Init refuses with a message that names the
  // game, before any window is made.
  ASSERT_TRUE(other.Create(m_bootName));
  mainsystem::CMainSystem system;
  EXPECT_FALSE(system.Init(0, ""));
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"『Game』は、\n既に起動しています"});
  EXPECT_EQ(Count("window create"), 0u);

  // Another BootName starts beside it.
  m_game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "-other\"\n");
  mainsystem::CMainSystem second;
  EXPECT_TRUE(second.Init(0, ""));
  second.Run();
}

// A lock folder another user could reach (here one everybody may write to)
// is no lock: the start ends with a message that names the folder instead
// of claiming the game runs already.
TEST_F(MainSystemTest, AnUnsafeLockFolderIsNamed) {
  CGameFolder temporary;
  // With the runtime directory emptied and TMPDIR pointed at a temporary folder, the lock folder
  // is tmp/tazre-<euid>. The test creates it first and gives it full permissions.
  CScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
  CScopedEnvironment tmpdir("TMPDIR", temporary.HostPath());
  const std::string lockFolder = temporary.HostPath() + "/tazre-" + std::to_string(geteuid());
  ASSERT_TRUE(std::filesystem::create_directory(lockFolder));
  std::filesystem::permissions(lockFolder, std::filesystem::perms::all);
  mainsystem::CMainSystem system;
  EXPECT_FALSE(system.Init(0, ""));
  system.Shutdown();
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"起動ロックの場所【 " + lockFolder +
                                                         " 】が安全ではありません\n（他のユーザーが作成したか、書き込めます）"});
  EXPECT_EQ(Count("window create"), 0u);
}

TEST_F(MainSystemTest, FailedRebuildEndsTheRunWithFailure) {
  // Run 1 makes the rebuild fail and requests a restart. Run then returns nonzero after a single
  // machine run and one component message.
  m_script.onRun = [](IMainSystem* mainSystem, int) {
    mainsystem::SetFailingComponentForTest("sealengine");
    mainSystem->RequestRestart();
  };
  mainsystem::CMainSystem system;
  ASSERT_TRUE(system.Init(0, ""));
  EXPECT_NE(system.Run(), 0);
  EXPECT_EQ(m_script.runs, 1);
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"コンポーネントの初期化に失敗しました"});
}

}  // namespace

namespace {

// The script machine loads the program through the program loader.
class MainSystemProgramTest : public MainSystemTest {
protected:
  // With both factories cleared, the start uses its own machine and window instead of the scripted
  // ones.
  void SetUp() override {
    MainSystemTest::SetUp();
    // The script machine asks the real window for its host services.
    mainsystem::SetMachineFactory(nullptr);
    mainwindow::SetMainWindowFactory(nullptr);
  }
};

TEST_F(MainSystemProgramTest, ProgramVersionGivesTheVersionText) {
  // "gameversion 123" shows as "1.23", in the same way 100 shows as "1.00".
  ASSERT_TRUE(m_game.WriteProgram("code.ain", std::string("gameversion 123\n") + CGameFolder::kMinimalProgram));
  mainsystem::CMainSystem system;
  ASSERT_TRUE(system.Init(0, ""));
  EXPECT_STREQ(system.GetVersionText(), "1.23");
  EXPECT_EQ(system.Run(), 0);
}

TEST_F(MainSystemProgramTest, DamagedOrMissingProgramFailsTheStart) {
  m_game.WriteFile("code.ain", "AI2\0\0\0\0damaged");
  {
    mainsystem::CMainSystem system;
    EXPECT_FALSE(system.Init(0, ""));
  }
  const std::vector<std::string> errors = m_notices.Errors();
  // The parse message is searched for because other messages may come with it.
  EXPECT_NE(std::find(errors.begin(), errors.end(), "AINファイル【 code.ain 】の解析に失敗しました"), errors.end())
      << testing::PrintToString(errors);
  std::filesystem::remove(m_game.HostPath() + "/code.ain");
  mainsystem::CMainSystem system;
  EXPECT_FALSE(system.Init(0, ""));
}

TEST_F(MainSystemProgramTest, ProgramLibrariesBindToLoadedPlugIns) {
  m_game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "\"\nLoadDLL = { \"probe.dll\" }");
  std::filesystem::create_directories(m_game.HostPath() + "/DLL");
  std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/probeplugin.so", m_game.HostPath() + "/DLL/probe.so");
  std::string error;
  // A program whose library function the loaded plug-in resolves starts. A name the plug-in does
  // not resolve makes Init fail.
  ASSERT_TRUE(m_game.WriteProgram(
      "code.ain", std::string("library probe\nfunction ProbeCalls int\nend\n") + CGameFolder::kMinimalProgram, &error))
      << error;
  {
    mainsystem::CMainSystem system;
    EXPECT_TRUE(system.Init(0, "")) << testing::PrintToString(m_notices.Errors());
    system.Run();
  }
  ASSERT_TRUE(m_game.WriteProgram(
      "code.ain", std::string("library probe\nfunction NoSuchExport int\nend\n") + CGameFolder::kMinimalProgram));
  mainsystem::CMainSystem system;
  EXPECT_FALSE(system.Init(0, ""));
}

}  // namespace
