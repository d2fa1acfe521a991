// The "TextSurfaceManager" library end to end: tazrerun runs an assembled
// program that measures characters and shows the widths with "system"
// ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Measures `text` (assembler literal) in the gothic type at `size`, white,
// with the edge width (a float literal), into global 0, and shows the
// answer and the width.
std::string Measure(const std::string& text, int size, const char* edge) {
  return "  NewString \"" + text + "\"\n" + RefGlobal(0) + "  Push 0\n  Push " + std::to_string(size) +
         "\n  Push 255\n  Push 255\n  Push 255\n  Push 0.0\n  Push " + edge +
         "\n  Push 0\n  Push 0\n  Push 0\n  CallHll TextSurfaceManager GetCharWidth 0\n" + ShowBool() + PushGlobal(0) +
         ShowInt();
}

TEST(TextSurfaceEngineRun, MeasuresCharacterWidths) {
  CConsoleGame game("textsurface");
  const std::string body = Measure("A", 16, "0.0") + Measure(SJIS("あ"), 24, "1.0");
  const SConsoleRun run =
      game.Run(TAZRE_TAZRERUN, MainProgram(builtinlibsource::TextSurfaceManagerLibrary() + "global int width\n", body));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"true", "8", "true", "26"})) << run.output;
}

}  // namespace
