// "MarmotModelEngine" end to end: tazrerun runs an assembled program that
// calls Update once a frame and shows each answer with "system" ErrorBox in
// console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using namespace testsupport::consoleprogram;

TEST(MarmotModelEngineRun, UpdateAnswersTrueEveryFrame) {
  testsupport::CConsoleGame game("marmot");
  const std::string frame = "  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n";
  const std::vector<SStep> steps = {
      {frame + ShowBool(), {"true"}},
      {frame + ShowBool(), {"true"}},
      {frame + ShowBool(), {"true"}},
  };
  std::string error;
  ASSERT_TRUE(game.Folder().WriteProgram(
      "code.ain", MainProgram(builtinlibsource::MarmotModelEngineLibrary(), BodyOf(steps)), &error))
      << error;
  const testsupport::SProgramRun run = testsupport::RunProgramIn(
      game.Folder().HostPath(), TAZRE_TAZRERUN, "-C=1", game.Home().HostPath(),
      "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.3 "
      "MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(testsupport::ShownTexts(run.output), ShownBy(steps)) << run.output;
}

}  // namespace
