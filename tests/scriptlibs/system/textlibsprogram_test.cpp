// A compiled program that uses "String", "Int", "Float" and "Math" inside a
// running machine and shows the results through the "system" library's
// ErrorBox in console mode: the libraries as a script sees them, with its
// argument shapes (ref int, ref float, string values) and declarations.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "scriptlibs/builtin/numberlibs.h"
#include "scriptlibs/system/mathlib.h"
#include "scriptlibs/system/stringlib.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "vm/program/hllbinder.h"

namespace {

using testsupport::consoleprogram::RefGlobal;
using testsupport::consoleprogram::StoreGlobal;

// The four library declarations are joined after the system library source, so the script can call
// all of them.
const std::string kLibraries = builtinlibsource::IntLibrary() + builtinlibsource::FloatLibrary() +
                               builtinlibsource::StringLibrary() + builtinlibsource::MathLibrary();
const std::string kShow = testsupport::consoleprogram::Show();

class TextLibrariesProgram : public ::testing::Test {
protected:
  void SetUp() override {
    // Console mode is switched on before the machine runs, so each ErrorBox call writes to the
    // debug output that the capture reads. TearDown switches it off again so later tests start
    // without it.
    globals::ConsoleMode() = true;
    // The Math generators must exist before the script calls Math Pow. The assertion ends the test
    // if they cannot be created.
    ASSERT_TRUE(math::CreateGenerators());
  }
  void TearDown() override {
    math::DestroyGenerators();
    globals::ConsoleMode() = false;
  }

  // Each probe library binds a library name used by CallHll to the dispatcher that answers it, for
  // as long as the fixture lives.
  hllbinder::CScopedProbeLibrary m_int{"Int", numberlibs::IntDispatcher};
  hllbinder::CScopedProbeLibrary m_float{"Float", numberlibs::FloatDispatcher};
  hllbinder::CScopedProbeLibrary m_string{"String", stringlib::StringDispatcher};
  hllbinder::CScopedProbeLibrary m_math{"Math", math::MathDispatcher};
};

TEST_F(TextLibrariesProgram, ResultsReachTheScriptAndTheConsole) {
  fakevmhost::CFakeVMHost host;
  // The capture is created before the machine, so it records every box the program shows.
  CDebugOutputCapture capture;
  // Globals: 0 number, 1 real.
  const std::string source = std::string(fakevmhost::SystemLibrariesSource()) + kLibraries +
                             "global int number\nglobal float real\nfunc Main void\n" + "  Push 42\n" + StoreGlobal(0) +
                             RefGlobal(0) + "  Push 5\n  CallHll Int ToDecimalString 0\n" + kShow + "  Push 255\n" +
                             StoreGlobal(0) + RefGlobal(0) + "  Push 0\n  CallHll Int ToUpperHexString 0\n" + kShow +
                             "  Push -5\n" + StoreGlobal(0) + RefGlobal(0) +
                             "  Push 3\n  CallHll Int ToDecimalString 0\n" + kShow + "  Push 33440\n" + StoreGlobal(0) +
                             RefGlobal(0) + "  CallHll Int ToCharString 0\n" + kShow + "  Push 3.14159\n" +
                             StoreGlobal(1) + RefGlobal(1) + "  Push 2\n  Push 0\n  CallHll Float ToFixedString 0\n" +
                             kShow +
                             // -6 dB as an amplitude: 10 ^ (-6 / 20), shown with seven digits.
                             "  Push 10.0\n  Push -0.3\n  CallHll Math Pow 0\n" + StoreGlobal(1) + RefGlobal(1) +
                             "  Push 7\n  Push 0\n  CallHll Float ToFixedString 0\n" + kShow +
                             R"(  NewString "aaa"
  NewString "aa"
  NewString "b"
  CallHll String ReplaceAll 0
)" + kShow + R"(  NewString "abc"
  NewString "("
  CallHll String RegexSearch 0
)" + StoreGlobal(0) + R"(  Push 0
  CallHll system ExitGame 0
Done:
  Jump Done
end
main Main
)";
  std::string error;
  common::CInterfacePtr<qeb43vm::CJaffaVM> vm = fakevmhost::MakeMachine(host, source, error);
  ASSERT_TRUE(vm) << error;
  // 2000 steps are enough to reach ExitGame. After that, any remaining steps only spin in the Done
  // loop.
  fakevmhost::RunSteps(*vm.Get(), 2000);
  // The bad regular expression is reported through a box, not a machine report, so the count must
  // stay zero.
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();

  // Every box's text stands between its marker lines.
  std::vector<std::string> shown;
  const std::vector<std::string> lines = capture.Lines();
  // The loop starts at 1 and stops one line early, so each box's text is the line right after its
  // opening marker.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i - 1] == SJIS(".============== usernotice::Error 出力開始"))
      shown.push_back(lines[i]);
  }
  // Worked values: 42 padded to width 5 gives "00042", and -5 to width 3 gives "-05" because the
  // sign counts in the width. 33440 is 0x82A0, written high byte first. 10^-0.3 is about
  // 0.50118723, cut to seven digits. Replacing "aa" in "aaa" with "b" gives "ba". The pattern "("
  // gives the error text.
  const std::vector<std::string> expected = {"00042", "FF",        "-05", "\x82\xA0",
                                             "3.14",  "0.5011872", "ba",  SJIS("不正な正規表現【 ( 】です")};
  EXPECT_EQ(shown, expected);
  // The regex error's own message appears as a separate captured line.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "missing closing parenthesis"), lines.end());
  int32_t found = -1;
  // RegexSearch's answer was stored in global 0, which is read back here by its name.
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "number", found));
  EXPECT_EQ(found, 0) << "a pattern error answers false";
}

}  // namespace
