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
#include "tests/support/fakevmhost.h"
#include "vm/program/hllbinder.h"

namespace {

constexpr const char kLibraries[] = R"(
library Int
  function ToDecimalString string ref int int
  function ToFullWidthString string ref int int
  function ToUpperHexString string ref int int
  function ToLowerHexString string ref int int
  function ToCharString string ref int
end
library Float
  function ToFixedString string ref float int int
  function ToFullWidthFixedString string ref float int int
end
library String
  function ParseInt int string
  function ParseFloat float string
  function GetCharCount int string
  function GetByteLength int string
  function IsEmpty bool string
  function AppendChar void ref string int
  function RemoveLastChar void ref string
  function EraseChars void ref string int int
  function InsertText void ref string int string
  function FindText int string string
  function FindLastText int string string
  function Contains bool string string
  function StartsWith bool string string
  function EndsWith bool string string
  function RegexSearch bool string string
  function RegexSearchGroups bool string ref array<string> string
  function RegexSearchAll bool string ref array<string> string
  function RegexMatch bool string string
  function RegexMatchGroups bool string ref array<string> string
  function ReplaceAll string string string string
  function RegexReplace string string string string
end
library Math
  function Cos float float
  function Sin float float
  function Tan float float
  function Asin float float
  function Acos float float
  function Atan float float
  function Atan2 float float float
  function AbsInt int int
  function AbsFloat float float
  function Ceil int float
  function Floor int float
  function Round int float
  function Pow float float float
end
)";

// Pops the top word into global slot `index`.
std::string StoreGlobal(int index) {
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  Assign 1\n  Pop\n";
}
// Pushes a reference to global slot `index`.
std::string RefGlobal(int index) { return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n"; }
const char kShow[] = "  CallHll system ErrorBox 0\n  Pop\n";

class TextLibrariesProgram : public ::testing::Test {
protected:
  void SetUp() override {
    globals::ConsoleMode() = true;
    ASSERT_TRUE(math::CreateGenerators());
  }
  void TearDown() override {
    math::DestroyGenerators();
    globals::ConsoleMode() = false;
  }

  hllbinder::CScopedProbeLibrary m_int{"Int", numberlibs::IntDispatcher};
  hllbinder::CScopedProbeLibrary m_float{"Float", numberlibs::FloatDispatcher};
  hllbinder::CScopedProbeLibrary m_string{"String", stringlib::StringDispatcher};
  hllbinder::CScopedProbeLibrary m_math{"Math", math::MathDispatcher};
};

TEST_F(TextLibrariesProgram, ResultsReachTheScriptAndTheConsole) {
  fakevmhost::CFakeVMHost host;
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
  fakevmhost::RunSteps(*vm.Get(), 2000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();

  // Every box's text stands between its marker lines.
  std::vector<std::string> shown;
  const std::vector<std::string> lines = capture.Lines();
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i - 1] == SJIS(".============== usernotice::Error 出力開始"))
      shown.push_back(lines[i]);
  }
  const std::vector<std::string> expected = {"00042", "FF",        "-05", "\x82\xA0",
                                             "3.14",  "0.5011872", "ba",  SJIS("不正な正規表現【 ( 】です")};
  EXPECT_EQ(shown, expected);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "missing closing parenthesis"), lines.end());
  int32_t found = -1;
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "number", found));
  EXPECT_EQ(found, 0) << "a pattern error answers false";
}

}  // namespace
