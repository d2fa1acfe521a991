// A game as a player runs it: tazrerun in console mode on a game folder
// whose program loops on the "system" library's message pump and the
// "SystemService" library's screen update, keeps a system variable across
// an engine restart, hears the window's close request as event 7 and ends
// the game itself.  Its findings are shown through "system" ErrorBox, whose
// text console mode prints between marker lines.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "tests/support/buildpaths.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using testsupport::CGameFolder;

// The library as the program declares it, up to the functions it uses
// (the index of a function is its place in this list).
constexpr const char kSystemService[] = R"(
library SystemService
  function GetGameVersion int
  function GetGameNameSetting string
  function IsFullScreen bool
  function ChangeToWindow bool
  function ChangeToFullScreen bool
  function RestoreWindow bool
  function UpdateScreen bool
  function GetWindowClientWidth int
  function GetWindowClientHeight int
  function GetViewWidth int
  function GetViewHeight int
  function SetDisplayScale void float
  function GetDisplayScale float
  function SetViewSize void int int
  function SetWindowPosition void int int
  function GetWindowX int
  function GetWindowY int
  function CaptureScreen bool ref array<int>
  function CaptureScreenReduced bool ref array<int> int
  function SetViewFollowsWindow void bool
  function IsViewFollowingWindow bool
  function SaveScreenBitmap bool string int int int int
  function SetWindowResizable void bool
  function IsWindowResizable bool
  function SetDXOption bool int
  function GetDXOption int
  function SetWindowSetting bool int int
  function GetWindowSetting bool int ref int
  function SetMouseCursorConfig bool int int
  function GetMouseCursorConfig bool int ref int
  function GetGameFolderPath string
  function GetDate void ref int ref int ref int ref int
  function GetTimeOfDay void ref int ref int ref int
  function WasEngineRestarted bool
  function ExistsVariable bool string
  function SetVariable void string string
  function GetVariable string string
  function GetVariableCount int
  function GetVariableValueAt string int
  function RemoveVariable void string
  function ExistsVariable2 bool string
  function SetVariable2 void string string
  function GetVariable2 string string
  function GetVariableCount2 int
  function GetVariableValueAt2 string int
  function RemoveVariable2 void string
  function Reserved46 int
  function Reserved47 void int
  function Reserved48 void bool
  function Reserved49 void bool
  function OpenManual void
  function ExistsManual bool
  function HasSystemMessage bool
  function PopSystemMessageCode bool ref int
  function PopSystemMessageText bool ref string
  function GetStartupToken string
  function SetCloseRequestNotify void bool
  function IsCloseRequestNotify bool
end
)";

// Globals: 0 the event code read, 1 the time at the start of the loop.
constexpr const char kProgram[] = R"(
global int code
global int start
main Main
func Main void
  CallHll SystemService WasEngineRestarted 0
  JumpIfNotZero Restarted
  NewString "spine"
  NewString "kept"
  CallHll SystemService SetVariable 0
  NewString "first start"
  CallHll system ErrorBox 0
  Pop
  CallHll system RestartEngine 0
Restarting:
  CallHll system PumpMessages 0
  Jump Restarting
Restarted:
  NewString "spine"
  CallHll SystemService GetVariable 0
  CallHll system ErrorBox 0
  Pop
  CallHll system GetTime 0
  PushGlobalPage
  Push 1
  Rotate 3 2
  Assign 1
  Pop
  Push 1
  CallHll SystemService SetCloseRequestNotify 0
  NewString "ready"
  CallHll system ErrorBox 0
  Pop
Loop:
  CallHll system PumpMessages 0
  CallHll SystemService UpdateScreen 0
  Pop
  CallHll SystemService HasSystemMessage 0
  JumpIfZero Loop
  PushGlobalPage
  Push 0
  CallHll SystemService PopSystemMessageCode 0
  Pop
  PushGlobalPage
  Push 0
  Ref 1
  Push 7
  IntEqual
  JumpIfZero Loop
  NewString "close 7"
  CallHll system ErrorBox 0
  Pop
  CallHll SystemService IsCloseRequestNotify 0
  JumpIfZero NoFlag
  NewString "flag on"
  CallHll system ErrorBox 0
  Pop
NoFlag:
  CallHll system GetTime 0
  PushGlobalPage
  Push 1
  Ref 1
  IntGreaterEqual
  JumpIfZero NoTime
  NewString "time goes on"
  CallHll system ErrorBox 0
  Pop
NoTime:
  Push 0
  CallHll system ExitGame 0
Done:
  CallHll system PumpMessages 0
  Jump Done
end
)";

TEST(SystemServiceProgram, LoopsRestartsHearsTheCloseRequestAndEndsItself) {
  CGameFolder game;
  CGameFolder home;
  game.WriteStartIni("GameName = \"Service\"\nBootName = \"" + CGameFolder::UniqueBootName("service") + "\"\n");
  std::string error;
  ASSERT_TRUE(game.WriteProgram("code.ain",
                                std::string(fakevmhost::SystemLibrariesSource()) + kSystemService + kProgram, &error))
      << error;

  testsupport::SProgramStart start;
  start.program = TAZRE_TAZRERUN;
  start.arguments = {"-C=1"};
  start.folder = game.HostPath();
  start.set = {{"XDG_DOCUMENTS_DIR", home.HostPath()}};
  // The window system's close request: the player closes the window once
  // the program is ready for it.
  bool closed = false;
  start.watch = [&closed](const std::string& output) {
    if (closed || output.find("\nready\n") == std::string::npos)
      return 0;
    closed = true;
    return SIGTERM;
  };
  const testsupport::SProgramRun run = testsupport::RunProgram(start);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(closed);
  EXPECT_EQ(testsupport::ShownTexts(run.output),
            (std::vector<std::string>{"first start", "kept", "ready", "close 7", "flag on", "time goes on"}))
      << run.output;
  // The engine was built twice and taken down twice, and the window never
  // asked the player anything: the script decided.
  EXPECT_EQ(run.output.find("ゲームを終了しますか"), std::string::npos);
}

}  // namespace
