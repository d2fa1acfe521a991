// The per-game stores end to end: an assembled program run by tazrerun in
// console mode sets data in every store, restarts the engine, and shows what
// it finds through ErrorBox; a second process shows it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using testsupport::CGameFolder;

// A program binds library functions by number: each library lists its
// functions in order up to the last one used.  Globals: 0 runs, 1 value.
// The first run of the first process stores the data and restarts; every
// later run shows what the stores hold.
const char kProgram[] = R"(
library CommonSystemData
  function Load bool
  function SetInt bool string int
  function SetFloat bool string float
  function SetString bool string string
  function SetBool bool string bool
  function GetInt bool string ref int
end
library PassRegister
  function SetFileName bool int string
  function AddInt bool int int
  function AddString bool int string
  function RemoveInt bool int int
  function RemoveString bool int string
  function Clear bool int
  function ExistsInt bool int int
end
library MsgSkip
  function SetRead void int
  function IsRead int int
end
library VSFile
  function Open bool string
  function OpenToRead bool string
  function Close bool
  function WriteSmallInt bool int
  function WriteInt bool int
  function WriteFloat bool float
  function WriteString bool string
  function ReadSmallInt bool ref int
  function ReadInt bool ref int
end
message "the only message"
global int runs
global int value
main Main
func Main void
  CallHll CommonSystemData Load 0
  Pop
  NewString "runs"
  PushGlobalPage
  Push 0
  CallHll CommonSystemData GetInt 0
  Pop
  PushGlobalPage
  Push 0
  Push 1
  IntPlusAssign
  Pop
  NewString "runs"
  PushGlobalPage
  Push 0
  Ref 1
  CallHll CommonSystemData SetInt 0
  Pop
  Push 1
  NewString "pass.psr"
  CallHll PassRegister SetFileName 0
  Pop
  PushGlobalPage
  Push 0
  Ref 1
  Push 1
  IntEqual
  JumpIfZero Show
  Push 1
  Push 42
  CallHll PassRegister AddInt 0
  Pop
  Push 0
  CallHll MsgSkip SetRead 0
  NewString "values.vsf"
  CallHll VSFile Open 0
  Pop
  Push 7
  CallHll VSFile WriteInt 0
  Pop
  CallHll VSFile Close 0
  Pop
  NewString "stored"
  CallHll system ErrorBox 0
  Pop
  CallHll system RestartEngine 0
Pump:
  CallHll system PumpMessages 0
  Jump Pump
Show:
  NewString "runs="
  PushGlobalPage
  Push 0
  Ref 1
  ToString 10
  StringPlus
  CallHll system ErrorBox 0
  Pop
  NewString "psr="
  Push 1
  Push 42
  CallHll PassRegister ExistsInt 0
  ToString 10
  StringPlus
  CallHll system ErrorBox 0
  Pop
  NewString "read="
  Push 0
  CallHll MsgSkip IsRead 0
  ToString 10
  StringPlus
  CallHll system ErrorBox 0
  Pop
  NewString "values.vsf"
  CallHll VSFile OpenToRead 0
  Pop
  PushGlobalPage
  Push 1
  CallHll VSFile ReadInt 0
  Pop
  NewString "vsf="
  PushGlobalPage
  Push 1
  Ref 1
  ToString 10
  StringPlus
  CallHll system ErrorBox 0
  Pop
  Push 0
  CallHll system ExitGame 0
Forever:
  Jump Forever
end
)";

// Each test gets a game folder holding a start ini and code.ain assembled from the system library
// declarations plus kProgram, and a separate m_home that is passed as the home folder where save
// data goes.
class StoresRun : public ::testing::Test {
protected:
  void SetUp() override {
    m_game.WriteStartIni("GameName = \"Stores\"\nBootName = \"" + m_bootName + "\"\n");
    std::string error;
    // The system library declarations come first so kProgram can call system ErrorBox,
    // RestartEngine, PumpMessages and ExitGame.
    ASSERT_TRUE(m_game.WriteProgram("code.ain", fakevmhost::SystemLibrariesSource() + std::string(kProgram), &error))
        << error;
  }
  testsupport::SProgramRun Run() {
    // Runs tazrerun in the game folder with m_home as its home; the returned output holds the
    // texts the program showed.
    return testsupport::RunProgramIn(m_game.HostPath(), TAZRE_TAZRERUN, "-C=1", m_home.HostPath());
  }
  std::string SaveFile(const std::string& name) const {
    // The save path the test expects under the home folder for the GameName "Stores" in the start
    // ini.
    return m_home.HostPath() + "/TazreSoft/Stores/SaveData/" + name;
  }

  CGameFolder m_game;
  CGameFolder m_home;
  std::string m_bootName = CGameFolder::UniqueBootName("stores");
};

// First process: the first run reads runs 0, stores 1 and the other data, shows "stored" and
// restarts; the run after the restart reads 1, stores 2 and shows runs=2; a second process raises
// it to 3, while psr, read and vsf come from files written before the restart.
TEST_F(StoresRun, DataSetByTheProgramSurvivesARestartAndANewProcess) {
  testsupport::SProgramRun run = Run();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(testsupport::ShownTexts(run.output),
            (std::vector<std::string>{"stored", "runs=2", "psr=1", "read=1", "vsf=7"}))
      << run.output;
  // All four stores must exist as regular files after the first process, not merely be held in
  // memory.
  for (const char* name : {"CommonSystemData.sav", "MsgSkip.msk", "pass.psr", "values.vsf"})
    EXPECT_TRUE(std::filesystem::is_regular_file(SaveFile(name))) << name;

  // A new process starts with nothing in memory, so everything it shows is read from the save
  // files.
  run = Run();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(testsupport::ShownTexts(run.output), (std::vector<std::string>{"runs=3", "psr=1", "read=1", "vsf=7"}))
      << run.output;
}

}  // namespace
