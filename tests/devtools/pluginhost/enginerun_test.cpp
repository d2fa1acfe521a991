// The log store end to end: tazrerun runs, in debug mode with the log
// viewer's program in "QV", an assembled program that writes and saves logs
// through "OutputLog"; an auto-save log is written when the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/builtinlibsource.h"
#include "tests/support/debuggame.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Builds the assembly line that calls one function of the OutputLog library; each step pushes that
// function's arguments before this line.
std::string HostCall(const std::string& function) { return "  CallHll OutputLog " + function + " 0\n"; }

// The file below `root` whose path ends with `tail`; empty when none.
std::string FindBelow(const std::string& root, const std::string& tail) {
  // The first match in the iterator's order wins, so each tail should occur only once below root;
  // a root that does not exist makes the iterator throw.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    // The size test keeps compare from starting before the beginning of the path.
    if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
      return path;
  }
  return {};
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps CR LF pairs as they are, so the expected texts can spell out each "\r\n".
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// In order: create log 1 named "run" (shows 1), append a line, save it as "run.txt" (shows 1),
// refuse a name that climbs with "..\\" (shows 0), make "auto.txt" its auto-save file, then append
// text that only the auto-save at the run's end writes.
const std::vector<SStep> kSteps = {
    {"  NewString \"run\"\n" + HostCall("CreateLog") + ShowInt(), {"1"}},
    {"  Push 1\n  NewString \"hello\\n\"\n" + HostCall("AppendLog"), {}},
    {"  Push 1\n  NewString \"run.txt\"\n" + HostCall("SaveLog") + ShowInt(), {"1"}},
    {"  Push 1\n  NewString \"..\\\\out.txt\"\n" + HostCall("SaveLog") + ShowInt(), {"0"}},
    {"  Push 1\n  NewString \"auto.txt\"\n" + HostCall("AppendLogSecondText") + ShowBool(), {"true"}},
    {"  Push 1\n  NewString \"more\"\n" + HostCall("AppendLog"), {}},
};

TEST(LogStoreEngineRun, AScriptWritesAndSavesLogsWhileTheLogViewerIsThere) {
  CConsoleGame game("qvlog");
  // An empty file at "QV/QVLogViewer" is what makes the log viewer present for this run.
  game.Folder().WriteFile("QV/QVLogViewer", "");
  const std::string source = MainProgram(builtinlibsource::OutputLogLibrary(), BodyOf(kSteps));
  std::string error;
  ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}, &error)) << error;
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(kSteps)) << run.output;
  // The saved log lands in a "LOG" folder somewhere below the home folder, so the test searches by
  // the end of the path instead of building it.
  const std::string saved = FindBelow(game.Home().HostPath(), "/LOG/run.txt");
  ASSERT_FALSE(saved.empty()) << run.output;
  EXPECT_EQ(ReadAll(saved), "hello\r\n");
  // "more" has no newline, so it gains no CR; the auto-save file holds both appends because it is
  // written when the run ends.
  EXPECT_EQ(ReadAll(std::filesystem::path(saved).parent_path() / "auto.txt"), "hello\r\nmore");
  // The refused "..\\out.txt" must not appear anywhere below the home folder.
  EXPECT_TRUE(FindBelow(game.Home().HostPath(), "/out.txt").empty());
}

TEST(LogStoreEngineRun, WithoutTheLogViewerTheLibraryHasNoStore) {
  CConsoleGame game("qvlognone");
  // Only the CreateLog step runs; without the viewer's file there is no store and it shows -1.
  const std::string source = MainProgram(builtinlibsource::OutputLogLibrary(), BodyOf({kSteps[0]}));
  ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}));
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"-1"})) << run.output;
}

}  // namespace
