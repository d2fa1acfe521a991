// A game as a player runs it: tazrerun in console mode on a program that
// reads the "ChipmunkSpriteEngine" library's switches as the engine starts,
// moves the view origin, steps a frame, starts, steps and ends a
// cross-fade and flips the skip switches, showing what it reads through
// "system" ErrorBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using testsupport::CGameFolder;

// The function positions 0 to 18 match the dispatcher indices used by the library test, for
// example 5 for SetViewOrigin and 18 for Reserved18.
constexpr const char kLibrary[] = R"(
library ChipmunkSpriteEngine
  function FrameStep int
  function GetFPS float
  function StartTransition bool int
  function StepTransition bool float
  function EndTransition bool
  function SetViewOrigin void int int
  function SetKeepSnapshot bool bool
  function GetKeepSnapshot bool
  function SetWait void bool
  function GetWait bool
  function SetSleepWhenInactive void bool
  function GetSleepWhenInactive bool
  function SetSkipRequest void bool
  function GetSkipRequest bool
  function SetSkipPermission void bool
  function GetSkipPermission bool
  function SetSkipBlock void bool
  function GetSkipBlock bool
  function Reserved18 int
end
)";

// ErrorBox shows the string on the stack, and Pop drops the value ErrorBox returns.
const char kShow[] = "  CallHll system ErrorBox 0\n  Pop\n";

// Shows "<text> on" or "<text> off" after the value the call leaves.
std::string ShowFlag(const std::string& call, const std::string& text) {
  // A static counter gives every ShowFlag its own OffN and ShowN labels, so several flags can sit
  // in one function without their labels clashing.
  static int label = 0;
  const std::string n = std::to_string(++label);
  // When the call leaves zero, the code jumps to OffN and pushes "text off". Otherwise it pushes
  // "text on" and jumps to ShowN. Both paths reach kShow with exactly one string.
  return call + "  JumpIfZero Off" + n + "\n  NewString \"" + text + " on\"\n  Jump Show" + n + "\nOff" + n +
         ":\n  NewString \"" + text + " off\"\nShow" + n + ":\n" + kShow;
}

std::string Call(const std::string& function) { return "  CallHll ChipmunkSpriteEngine " + function + " 0\n"; }

TEST(SpriteProgram, ReadsTheDefaultsStepsAFrameAndFlipsTheSwitches) {
  std::string program = "func Main void\n";
  program += ShowFlag(Call("GetKeepSnapshot"), "keep snapshot");
  program += ShowFlag(Call("GetWait"), "wait");
  program += ShowFlag(Call("GetSleepWhenInactive"), "sleep when inactive");
  program += ShowFlag(Call("GetSkipRequest"), "skip request");
  program += ShowFlag(Call("GetSkipPermission"), "skip permission");
  program += ShowFlag(Call("GetSkipBlock"), "skip block");
  // SetViewOrigin returns void and leaves nothing to test, so no flag is shown for it.
  program += "  Push 16\n  Push 8\n" + Call("SetViewOrigin");
  program += ShowFlag(Call("FrameStep"), "frame built");
  // The transition starts with code 1, steps to 0.5 and ends. The second EndTransition answers
  // false because no effect is running any more.
  program += ShowFlag("  Push 1\n" + Call("StartTransition"), "transition");
  program += ShowFlag("  Push 0.5\n" + Call("StepTransition"), "step");
  program += ShowFlag(Call("EndTransition"), "end");
  program += ShowFlag(Call("EndTransition"), "end again");
  // Skip request is set on and wait off, and the next two flags read these values back.
  program += "  Push 1\n" + Call("SetSkipRequest") + "  Push 0\n" + Call("SetWait");
  program += ShowFlag(Call("GetSkipRequest"), "skip request");
  program += ShowFlag(Call("GetWait"), "wait");
  program += ShowFlag(Call("Reserved18"), "reserved");
  // After ExitGame, the Done loop keeps pumping messages, so Main never returns by itself.
  program += "  Push 0\n  CallHll system ExitGame 0\nDone:\n  CallHll system PumpMessages 0\n  Jump Done\nend\n";
  program += "main Main\n";

  CGameFolder game;
  CGameFolder home;
  game.WriteStartIni("GameName = \"Sprites\"\nBootName = \"" + CGameFolder::UniqueBootName("sprites") + "\"\n");
  std::string error;
  // The source is the system library declarations, then kLibrary, then the program. A compile
  // error lands in error and is printed.
  ASSERT_TRUE(
      game.WriteProgram("code.ain", std::string(fakevmhost::SystemLibrariesSource()) + kLibrary + program, &error))
      << error;
  const testsupport::SProgramRun run =
      testsupport::RunProgramIn(game.HostPath(), TAZRE_TAZRERUN, "-C=1", home.HostPath());
  EXPECT_EQ(run.status, 0) << run.output;
  // The texts follow the order of the ShowFlag calls. The first six match the defaults in the
  // library test's switch table.
  EXPECT_EQ(testsupport::ShownTexts(run.output),
            (std::vector<std::string>{"keep snapshot on", "wait on", "sleep when inactive off", "skip request off",
                                      "skip permission on", "skip block off", "frame built on", "transition on",
                                      "step on", "end on", "end again off", "skip request on", "wait off",
                                      "reserved off"}))
      << run.output;
}

}  // namespace
