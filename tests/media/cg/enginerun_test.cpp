// The "CGManager" library end to end: tazrerun starts a game folder whose
// codeCG.afa holds a QNT and a PNG picture, and an assembled program asks
// whether CGs exist and how large they are, and shows the answers with
// "system" ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/imagewriters.h"

namespace {

using namespace testsupport::consoleprogram;
using imagewriters::Pattern;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

TEST(CGManagerEngineRun, AnswersExistenceAndSizesFromTheGamesArchive) {
  CConsoleGame game("cgmanager");
  ASSERT_TRUE(afawriter::CAFAWriter(3)
                  .Add("ev001.qnt", imagewriters::WriteQNT(Pattern(64, 48), true, true))
                  .Add("cg\\title.png", imagewriters::WritePNG(Pattern(30, 20), 6, 8))
                  .WriteFile(game.Folder().At("codeCG.afa")));
  const auto ask = [](const char* function, const char* name) {
    return std::string("  NewString \"") + name + "\"\n  CallHll CGManager " + function + " 0\n";
  };
  // Globals: 0 width, 1 height, shown as "width x height".
  const std::string size =
      "  NewString \"ev001\"\n" + RefGlobal(0) + RefGlobal(1) + "  CallHll CGManager GetCGSize 0\n" + PushGlobal(0) +
      "  ToString 10\n  NewString \"x\"\n  StringPlus\n" + PushGlobal(1) + "  ToString 10\n  StringPlus\n" + Show();
  // clang-format off
  const std::vector<SStep> steps = {
      {ask("ExistsCG", "ev001") + ShowBool(), {"true"}},
      {ask("ExistsCG", "cg\\\\title") + ShowBool(), {"true"}},
      {ask("ExistsCG", "missing") + ShowBool(), {"false"}},
      {size, {"64x48"}},
      {ask("GetCGWidth", "cg\\\\title") + ShowInt(), {"30"}},
      {ask("GetCGHeight", "cg\\\\title") + ShowInt(), {"20"}},
      {ask("GetCGWidth", "missing") + ShowInt(), {"0"}},
  };
  // clang-format on
  const SConsoleRun run = game.Run(
      TAZRE_TAZRERUN,
      MainProgram(builtinlibsource::CGManagerLibrary() + "global int width\nglobal int height\n", BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
