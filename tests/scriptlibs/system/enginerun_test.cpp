// The number, text and install libraries end to end: tazrerun runs an
// assembled program that calls "Int", "Float", "String", "Math" and
// "InstallInfo" and shows the results with "system" ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/registry.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

TEST(SystemLibrariesEngineRun, NumbersTextsAndPatternsReachTheConsole) {
  CConsoleGame game("textlibs");
  // Globals: 0 number, 1 real.
  const std::string declarations = builtinlibsource::IntLibrary() + builtinlibsource::FloatLibrary() +
                                   builtinlibsource::StringLibrary() + builtinlibsource::MathLibrary() +
                                   "global int number\nglobal float real\n";
  // Pushes the value, stores it in global 0 and pushes global 0 back before the call's own extra
  // arguments: 42 with width 5 shows "00042", -5 with width 3 shows "-05" with the sign counted in
  // the width, and 255 as upper hex with 0 shows "FF".
  const auto formatInt = [](int value, const std::string& call) {
    return "  Push " + std::to_string(value) + "\n" + StoreGlobal(0) + RefGlobal(0) + call + Show();
  };
  // Stores the float in global 1, then passes it back with a digit count and 0 to Float
  // ToFixedString: 3.14159 with 2 digits shows "3.14".
  const auto formatReal = [](const std::string& value, int digits) {
    return value + StoreGlobal(1) + RefGlobal(1) + "  Push " + std::to_string(digits) +
           "\n  Push 0\n  CallHll Float ToFixedString 0\n" + Show();
  };
  std::string body = formatInt(42, "  Push 5\n  CallHll Int ToDecimalString 0\n") +
                     formatInt(255, "  Push 0\n  CallHll Int ToUpperHexString 0\n") +
                     formatInt(-5, "  Push 3\n  CallHll Int ToDecimalString 0\n") +
                     formatInt(33440, "  CallHll Int ToCharString 0\n");
  // 10 ^ -0.3 is -6 dB as an amplitude.
  body += formatReal("  Push 3.14159\n", 2) + formatReal("  Push 10.0\n  Push -0.3\n  CallHll Math Pow 0\n", 7);
  // Round 2.5 shows 3: a half rounds away from zero.
  body += "  Push 2.5\n  CallHll Math Round 0\n" + ShowInt();
  // ReplaceAll over "aaa" with "aa" to "b" shows "ba": matches are taken left to right without
  // overlap, leaving the last "a".
  body += "  NewString \"aaa\"\n  NewString \"aa\"\n  NewString \"b\"\n  CallHll String ReplaceAll 0\n" + Show();
  // In the replacement "$&" stands for the whole match, so each digit run is wrapped:
  // "abc<123>def<45>".
  body +=
      "  NewString \"abc123def45\"\n  NewString \"[0-9]+\"\n  NewString \"<$&>\"\n"
      "  CallHll String RegexReplace 0\n" +
      Show();
  // GetCharCount counts the three Shift-JIS characters, not their six bytes.
  body += "  NewString \"" + SJIS("あいう") + "\"\n  CallHll String GetCharCount 0\n" + ShowInt();
  // A pattern error is shown with its reason, and the search answers false.
  body += "  NewString \"abc\"\n  NewString \"(\"\n  CallHll String RegexSearch 0\n" + ShowBool();

  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body));
  EXPECT_EQ(run.status, 0) << run.output;
  // The order follows the body's steps; the regex error adds one shown line before the "false" of
  // the failed search.
  const std::vector<std::string> expected = {"00042",
                                             "FF",
                                             "-05",
                                             "あ",
                                             "3.14",
                                             "0.5011872",
                                             "3",
                                             "ba",
                                             "abc<123>def<45>",
                                             "3",
                                             "不正な正規表現【 ( 】です\nmissing closing parenthesis",
                                             "false"};
  EXPECT_EQ(run.shown, expected) << run.output;
}

// IsInstalled is true for Product, whose key sits in the saved store, and false for Other; with
// RegName "DLGame" GetPackageKind shows 2.
TEST(SystemLibrariesEngineRun, InstallInfoReadsTheSettingsStoreAndRegName) {
  CConsoleGame game("installinfo", "RegName = \"DLGame\"\n");
  // The product key lives in the run's own settings store.
  platform::CRegistryStore store;
  store.CreateKey("HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\Product\\1.0");
  // The store must be saved under the run's home before Run so that tazrerun reads it.
  ASSERT_TRUE(store.Save(game.Home().At(".config/tazrerun/registry.txt")));
  const std::string body = "  NewString \"Product\"\n  CallHll InstallInfo IsInstalled 0\n" + ShowBool() +
                           "  NewString \"Other\"\n  CallHll InstallInfo IsInstalled 0\n" + ShowBool() +
                           "  CallHll InstallInfo GetPackageKind 0\n" + ShowInt();
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(builtinlibsource::InstallInfoLibrary(), body));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"true", "false", "2"})) << run.output;
}

// Without a log viewer attached the log library answers that there is no
// log, and text input runs headless with nothing typed.
TEST(SystemLibrariesEngineRun, OutputLogAndInputStringAnswerHeadless) {
  // CreateLog answers -1 without a viewer, SaveLog answers 0, and text input shows an empty text
  // with IsComposing and IsIMEOpen false.
  CConsoleGame game("loginput");
  const std::vector<SStep> steps = {
      {"  NewString \"script\"\n  CallHll OutputLog CreateLog 0\n" + ShowInt(), {"-1"}},
      {"  Push 0\n  NewString \"line\"\n  CallHll OutputLog AppendLog 0\n"
       "  Push 0\n  NewString \"log.txt\"\n  CallHll OutputLog SaveLog 0\n" +
           ShowInt(),
       {"0"}},
      {"  Push 24\n  NewString \"gothic\"\n  Push 400\n  CallHll InputString SetIMEFont 0\n"
       "  Push 10\n  Push 20\n  CallHll InputString SetIMEPosition 0\n"
       "  CallHll InputString BeginInput 0\n  CallHll InputString GetInputText 0\n" +
           Show() + "  CallHll InputString IsComposing 0\n" + ShowBool() +
           "  CallHll InputString EndInput 0\n  CallHll InputString IsIMEOpen 0\n" + ShowBool(),
       {"", "false", "false"}},
  };
  const SConsoleRun run = game.Run(
      TAZRE_TAZRERUN,
      MainProgram(builtinlibsource::OutputLogLibrary() + builtinlibsource::InputStringLibrary(), BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
  // SaveLog writes no log.txt into the game folder.
  EXPECT_FALSE(game.Folder().Exists("log.txt"));
}

}  // namespace
