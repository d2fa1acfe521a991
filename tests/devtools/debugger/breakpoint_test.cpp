// Breakpoints: the tolerant reading of "BreakPointFile.txt", its writing,
// the stop test with conditions of every kind against a paused machine, and
// the list record for the tool.
#include "devtools/debugger/breakpoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "tests/support/debugawriter.h"
#include "tests/support/debugmachine.h"
#include "tests/support/tempfolder.h"

namespace {

using qvanalysis::CBreakPointFile;
using qvanalysis::CBreakPointList;
using SPoint = CBreakPointFile::SPoint;

TEST(BreakPointFileText, IsReadTolerantly) {
  struct SCase {
    const char* label;
    std::string text;
    std::vector<SPoint> points;
  };
  const SCase cases[] = {
      {"one point", "main.jaf\r\n12\r\n1\r\nx > 2\r\n1\r\n", {{"main.jaf", 11, true, "x > 2", 1}}},
      {"an empty line in a number field is skipped",
       "main.jaf\r\n\r\n12\r\n1\r\n\r\n0\r\n",
       {{"main.jaf", 11, true, "", 0}}},
      {"a letter keeps the number field collecting every later line",
       "main.jaf\r\nx\r\n3\r\n1\r\n\r\n0\r\n",
       {{"main.jaf", 0, false, "", 0}}},
      {"only an exact 0 disables", "a\r\n1\r\n2\r\n\r\n0\r\nb\r\n1\r\nyes\r\n\r\n0\r\nc\r\n1\r\n0\r\n\r\n0\r\n",
       {{"a", 0, true, "", 0}, {"b", 0, true, "", 0}, {"c", 0, false, "", 0}}},
      {"LF alone ends lines too; text after the last one is ignored",
       "s\\f.jaf\n5\n1\ncount == 3\n2\nnext.jaf\n7",
       {{"s\\f.jaf", 4, true, "count == 3", 2}, {"next.jaf", 0, false, "", 0}}},
      {"a number reads as %d does", "a\r\n  +8 lines\r\n1\r\n\r\n-4x\r\n", {{"a", 7, true, "", -4}}},
      {"empty", "", {}},
  };
  // The label is streamed into each failure so that a failing case can be told apart from the
  // others.
  for (const SCase& c : cases)
    EXPECT_EQ(qvanalysis::ReadBreakPointText(c.text), c.points) << c.label;
}

TEST(BreakPointFileText, IsWrittenFiveLinesAPointAndReadsBack) {
  const std::vector<SPoint> points = {{"main.jaf", 11, true, "x > 2", 1}, {"sub.jaf", 0, false, "", 0}};
  const std::string text = qvanalysis::WriteBreakPointText(points);
  EXPECT_EQ(text, "main.jaf\r\n12\r\n1\r\nx > 2\r\n1\r\nsub.jaf\r\n1\r\n0\r\n\r\n0\r\n");
  // The round trip only holds because the reader accepts exactly what the writer emits, including
  // the empty condition line.
  EXPECT_EQ(qvanalysis::ReadBreakPointText(text), points);
  EXPECT_EQ(qvanalysis::WriteBreakPointText({}), "");
}

// No Save is called: the file text checked below is already complete after the Add and SetEnabled
// calls, so each change rewrites the whole file at once.
TEST(BreakPointFileText, TheFileIsWrittenWholeAndAFolderDoesNotRead) {
  testsupport::CTempFolder folder("tazre-bp");
  CBreakPointFile file(folder.EngineAt("BreakPointFile.txt"));
  // A missing file counts as a successful load with no points.
  EXPECT_TRUE(file.Load());  // no file yet
  file.Add("main.jaf", 3);
  file.Add("other.jaf", 4);
  file.SetEnabled("other.jaf", 4, false);
  file.Remove("main.jaf", 9);  // no such point: nothing changes
  EXPECT_EQ(folder.GetText("BreakPointFile.txt"), "main.jaf\r\n4\r\n1\r\n\r\n0\r\nother.jaf\r\n5\r\n0\r\n\r\n0\r\n");
  file.Remove("main.jaf", 3);
  // A fresh reader proves that the removal reached the disk and not just the first object's
  // memory.
  CBreakPointFile again(folder.EngineAt("BreakPointFile.txt"));
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Points(), (std::vector<SPoint>{{"other.jaf", 4, false, "", 0}}));

  // A folder named like the file makes Load return false, unlike the missing file above.
  folder.MakeFolder("Folder.txt");
  CBreakPointFile folderFile(folder.EngineAt("Folder.txt"));
  EXPECT_FALSE(folderFile.Load());
}

// The file of the game folder lies in "QV" of the game folder however the
// folder is spelt: one without an engine path (a name with no Shift-JIS
// form) is the current folder, never the file system's root.
TEST(BreakPointFileText, TheGameFolderKeepsTheFileHoweverItIsSpelt) {
  // Both the game folder setting and the current directory are process-wide, so both are saved
  // here and put back after the loop.
  testsupport::CTempFolder game("tazre-bp");
  game.MakeFolder("QV");
  const std::string savedGame = globals::GameFolder();
  const std::filesystem::path savedCurrent = std::filesystem::current_path();
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "a game folder with an engine path" : "the current folder");
    // An empty game folder stands for a folder with no engine path. The current directory is then
    // moved into the game folder so that "QV" resolves inside it.
    globals::GameFolder() = named ? game.EnginePath() : std::string();
    std::filesystem::current_path(named ? savedCurrent : std::filesystem::path(game.HostPath()));
    CBreakPointFile file;
    file.Add("main.jaf", 3);
    // The current directory is restored before the check, so a failing expectation cannot leave
    // the process in the temporary folder. The file was written by Add alone.
    std::filesystem::current_path(savedCurrent);
    EXPECT_EQ(game.GetText("QV/BreakPointFile.txt"), "main.jaf\r\n4\r\n1\r\n\r\n0\r\n") << file.Path();
    // The file is removed so that the second pass cannot pass on the first pass's output.
    std::filesystem::remove(game.At("QV/BreakPointFile.txt"));
  }
  globals::GameFolder() = savedGame;
}

// ---------------------------------------------------------------------------
// The stop test

class BreakPointStopTest : public ::testing::Test {
protected:
  // Every test starts from a freshly built sample machine and world, and aborts if they cannot be
  // built.
  void SetUp() override { ASSERT_TRUE(debugmachine::BuildSampleWorld(m_machine, m_world)); }
  qvanalysis::SEvaluationContext Context() { return m_machine.Context(); }
  // SetGlobal matches globals by name across the whole host list and writes every match into the
  // global page slot at the same index. A name that is not found changes nothing.
  void SetGlobal(const char* name, int32_t value) {
    for (size_t i = 0; i < m_machine.host.globals.size(); ++i) {
      if (m_machine.host.globals[i].name == name)
        m_machine.SetSlot(m_machine.GlobalPage(), static_cast<int32_t>(i), value);
    }
  }

  debugmachine::CDebugMachine m_machine;
  debugmachine::SSampleWorld m_world;
};

// Each case sets mode to 2, then asks at the breakpoint's address three times, setting mode to 3
// before the third ask. For kind 2 the first evaluation counts as a change, the same text on the
// second ask does not stop, and the new value 3 on the third does.
TEST_F(BreakPointStopTest, ConditionKinds) {
  struct SCase {
    const char* label;
    const char* condition;
    int32_t kind;
    std::vector<bool> stops;  // at three hits; mode changes to 3 before the third
  };
  // "mode" is a global no frame shadows.
  const SCase cases[] = {
      {"no condition", "", 1, {true, true, true}},
      {"kind 0 ignores its condition", "mode == 99", 0, {true, true, true}},
      {"kind 1 true", "mode == 2", 1, {true, true, false}},
      {"kind 1 false", "mode == 3", 1, {false, false, true}},
      {"kind 2 stops when the text changes", "mode", 2, {true, false, true}},
      {"another kind stops once it evaluates", "mode", 7, {true, true, true}},
      {"a condition that does not compile never stops", "(", 1, {false, false, false}},
      {"one that cannot be evaluated never stops", "nosuchname", 1, {false, false, false}},
  };
  for (const SCase& c : cases) {
    SetGlobal("mode", 2);
    CBreakPointList list;
    // The breakpoint is at address 100, and address 104 is asked as well, to show that a point
    // stops only at its own address.
    list.Add(0, "main.jaf", 4, 100, true, c.condition, c.kind);
    std::vector<bool> stops;
    for (int hit = 0; hit < 3; ++hit) {
      if (hit == 2)
        SetGlobal("mode", 3);
      stops.push_back(list.ShouldStop(100, Context()));
    }
    EXPECT_EQ(stops, c.stops) << c.label;
    // Even the cases that stop on every hit must not stop at 104.
    EXPECT_FALSE(list.ShouldStop(104, Context())) << c.label;
  }
}

// With mode 2 the condition divides by zero, so it cannot be evaluated: the point does not stop
// and conditionError is set. With mode 3 the condition gives 10 / 1, kind 7 stops because it
// evaluated, and the flag is cleared again.
TEST_F(BreakPointStopTest, TheErrorFlagFollowsTheLastEvaluation) {
  CBreakPointList list;
  // mode - 2 is 0: the division is invalid until mode changes.
  list.Add(0, "main.jaf", 4, 100, true, "10 / (mode - 2)", 7);
  EXPECT_FALSE(list.ShouldStop(100, Context()));
  EXPECT_TRUE(list.At(0).conditionError);
  SetGlobal("mode", 3);
  EXPECT_TRUE(list.ShouldStop(100, Context()));
  EXPECT_FALSE(list.At(0).conditionError);
}

// Two points share address 100. The first one's condition is false in the sample world, and that
// alone keeps the machine running even though the unconditional second point would stop it.
TEST_F(BreakPointStopTest, TheFirstEnabledBreakpointAtTheAddressDecides) {
  CBreakPointList list;
  list.Add(0, "main.jaf", 4, 100, true, "mode == 3", 1);
  list.Add(0, "main.jaf", 5, 100, true, "", 0);
  EXPECT_FALSE(list.ShouldStop(100, Context()));
  // Once the first point is disabled, the second, unconditional one decides, and the machine
  // stops.
  list.Find(0, 4)->enabled = false;
  EXPECT_TRUE(list.ShouldStop(100, Context()));
  // Removing a point is keyed by file index and line; the second removal finds nothing and reports
  // false.
  EXPECT_TRUE(list.Remove(0, 5));
  EXPECT_FALSE(list.Remove(0, 5));
  EXPECT_FALSE(list.ShouldStop(100, Context()));
}

// The record is a count, then for each point its file index, its line and one enabled byte. The
// addresses 10 and 20 and the empty conditions do not appear in it, and the points keep the order
// in which they were added.
TEST(BreakPointList, TheToolsRecord) {
  CBreakPointList list;
  list.Add(2, "b.jaf", 7, 10, true, "", 0);
  list.Add(0, "a.jaf", 1, 20, false, "", 0);
  fileimage::CFileImageMaker maker;
  list.Write(maker);
  EXPECT_EQ(maker.GetBytes(),
            debugawriter::CBytes().Int32(2).Int32(2).Int32(7).Raw({1}).Int32(0).Int32(1).Raw({0}).Data());
}

}  // namespace
