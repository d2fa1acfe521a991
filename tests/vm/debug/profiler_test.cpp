#include "vm/debug/profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "platform/clock.h"
#include "tests/vm/program/programfixtures.h"

namespace {

using qeb43vm::CProfiler;
using qeb43vm::FormatGroupedNumber;
using Texts = std::vector<std::string>;

TEST(Profiler, FormatGroupedNumber) {
  struct SCase {
    int width;
    uint32_t value;
    const char* text;
  };
  const SCase cases[] = {
      {12, 0, "           0"},
      {12, 999, "         999"},
      {12, 1000, "       1,000"},
      {12, 1234, "       1,234"},
      {12, 1234567, "   1,234,567"},
      {12, 1000000000, "1,000,000,000"},  // the leading group keeps one column
      {15, 4294967295u, "  4,294,967,295"},
      {3, 1234567, "1,234,567"},
      {3, 12, " 12"},
      {5, 1001, "1,001"},
      {12, 100200300, " 100,200,300"},  // inner groups keep their zeros
  };
  for (const SCase& c : cases)
    EXPECT_EQ(FormatGroupedNumber(c.width, c.value), c.text) << c.width << " " << c.value;
}

class ProfilerRun : public ::testing::Test {
protected:
  void SetUp() override { m_profiler.Init({"main()", "Sub(int)", "Unused()"}, {{"Lib.Do", "Lib.Idle"}}); }
  void Advance(uint64_t ms) { m_clock.Advance(ms); }

  static std::string Row(const char* ms, int share, const char* calls, const char* perCall, const char* own,
                         const char* name) {
    return common::FormatString(SJIS("%s ms | %3d%% | %s 回 | %s μs/回 | %s ns/回 | %s\n"), ms, share, calls, perCall,
                                own, name);
  }
  static Texts Head(int runMs) {
    return {SJIS("総時間リスト\n"), common::FormatString(SJIS("総時間 = %d ms\n\n"), runMs),
            SJIS("           時間 | 割合 |            回数 |          １回の時間 |        関数単体の時間 | 関数名\n"),
            std::string(95, '=') + "\n"};
  }

  platform::CManualClock m_clock{5000};
  platform::CScopedClock m_scopedClock{m_clock};
  CProfiler m_profiler;
};

TEST_F(ProfilerRun, ReportOfANestedRun) {
  // main runs 50 ms, 30 of them in Sub, which spends 20 in a library call.
  CDebugOutputCapture capture;
  ASSERT_TRUE(m_profiler.Start(false));
  m_profiler.BeginFunction(0);
  Advance(10);
  m_profiler.BeginFunction(1);
  Advance(5);
  m_profiler.BeginLibraryFunction(0, 0);
  Advance(20);
  m_profiler.EndLibraryFunction(0, 0, 1);
  Advance(5);
  m_profiler.EndFunction(1, 0);
  Advance(10);
  m_profiler.EndFunction(0, -1);
  Advance(50);
  ASSERT_TRUE(m_profiler.Stop());

  Texts expected = Head(100);
  expected.push_back(Row("          50", 50, "           1", "      50,000", "     20,000,000", "main()"));
  expected.push_back(Row("          30", 30, "           1", "      30,000", "     10,000,000", "Sub(int)"));
  expected.push_back(Row("          20", 20, "           1", "      20,000", "     20,000,000", "Lib.Do"));
  EXPECT_EQ(capture.Texts(), expected);  // one debug print per text; unused records left out
  EXPECT_FALSE(m_profiler.IsProfiling());
}

TEST_F(ProfilerRun, RecursionAddsEveryLevel) {
  // Three levels of Sub, each 1 ms before and after the next: the levels
  // last 1, 3 and 5 ms, so the total counts 9 and the own time stays the
  // 5 ms that passed.
  ASSERT_TRUE(m_profiler.Start(false));
  for (int level = 0; level < 3; ++level) {
    m_profiler.BeginFunction(1);
    Advance(1);
  }
  for (int level = 0; level < 3; ++level) {
    m_profiler.EndFunction(1, level < 2 ? 1 : -1);
    Advance(1);
  }
  const qeb43vm::SProfileRecord* sub = m_profiler.GetFunctionRecord(1);
  EXPECT_EQ(sub->callCount, 3u);
  EXPECT_EQ(sub->totalTicks, 9 * 1000000);
  EXPECT_EQ(sub->calledTicks, 4 * 1000000);
  EXPECT_TRUE(sub->runningStarts.empty());

  ASSERT_TRUE(m_profiler.Stop());  // a run of 6 ms; the rows stay until the next start
  Texts report = m_profiler.BuildReport();
  ASSERT_EQ(report.size(), 5u);
  EXPECT_EQ(report[4], Row("           9", 150, "           3", "       3,000", "      1,666,666", "Sub(int)"));
}

TEST_F(ProfilerRun, ZeroLengthRunShowsNoShare) {
  ASSERT_TRUE(m_profiler.Start(false));
  m_profiler.BeginLibraryFunction(0, 1);
  m_profiler.EndLibraryFunction(0, 1, -1);
  ASSERT_TRUE(m_profiler.Stop());
  Texts report = m_profiler.BuildReport();
  ASSERT_EQ(report.size(), 5u);
  EXPECT_EQ(report[1], SJIS("総時間 = 0 ms\n\n"));
  EXPECT_EQ(report[4], Row("           0", 0, "           1", "           0", "              0", "Lib.Idle"));
}

TEST_F(ProfilerRun, SwitchesAndHotKey) {
  EXPECT_FALSE(m_profiler.Stop());  // not running
  ASSERT_TRUE(m_profiler.Start(false));
  EXPECT_FALSE(m_profiler.Start(true));  // already running
  m_profiler.BeginFunction(0);
  Advance(3);
  m_profiler.EndFunction(0, -1);
  EXPECT_FALSE(m_profiler.OnHotKey(false));  // a run the key did not start stays on
  EXPECT_TRUE(m_profiler.IsProfiling());
  CDebugOutputCapture capture;
  ASSERT_TRUE(m_profiler.Stop());
  EXPECT_FALSE(capture.Texts().empty());
  EXPECT_EQ(m_profiler.GetFunctionRecord(0)->callCount, 1u);  // counters stay until the next start

  // Held: starts, remembered as the key's run; released: stops.
  EXPECT_TRUE(m_profiler.OnHotKey(true));
  EXPECT_TRUE(m_profiler.IsProfiling());
  EXPECT_TRUE(m_profiler.IsStartedByHotKey());
  EXPECT_EQ(m_profiler.GetFunctionRecord(0)->callCount, 0u);  // a start resets
  EXPECT_TRUE(m_profiler.OnHotKey(true));
  EXPECT_TRUE(m_profiler.IsProfiling());
  capture.Clear();
  EXPECT_FALSE(m_profiler.OnHotKey(false));
  EXPECT_FALSE(m_profiler.IsProfiling());
  EXPECT_FALSE(m_profiler.IsStartedByHotKey());
  EXPECT_EQ(capture.Texts().size(), 4u);  // the report of an empty run
}

TEST_F(ProfilerRun, CallsOutsideTheTablesAreIgnored) {
  ASSERT_TRUE(m_profiler.Start(false));
  // An invocation running before the start returns without a timer.
  m_profiler.EndFunction(0, 1);
  EXPECT_EQ(m_profiler.GetFunctionRecord(0)->totalTicks, 0);
  EXPECT_EQ(m_profiler.GetFunctionRecord(1)->calledTicks, 0);
  // Numbers the tables do not have touch nothing.
  m_profiler.BeginFunction(3);
  m_profiler.BeginFunction(-1);
  m_profiler.EndFunction(99, 0);
  m_profiler.BeginLibraryFunction(1, 0);
  m_profiler.BeginLibraryFunction(0, 2);
  m_profiler.EndLibraryFunction(-1, 0, 0);
  m_profiler.BeginFunction(0);
  m_profiler.EndFunction(0, 12345);  // a caller outside the table
  EXPECT_EQ(m_profiler.GetFunctionRecord(0)->callCount, 1u);
  EXPECT_EQ(m_profiler.GetFunctionRecord(3), nullptr);
  EXPECT_EQ(m_profiler.GetLibraryRecord(0, 2), nullptr);

  CProfiler empty;  // never given tables
  ASSERT_TRUE(empty.Start(false));
  empty.BeginFunction(0);
  empty.EndLibraryFunction(0, 0, 0);
  EXPECT_EQ(empty.BuildReport().size(), 4u);
}

TEST(Profiler, TablesFromTheProgram) {
  hllbinder::CScopedProbeLibrary probe("Probe", &qeb43vm::testing::ProbeDispatcher);
  const auto loaded = qeb43vm::testing::LoadSource(R"(
main Main
library Probe
  function Beep void int
  function Ping int
end
func Main void
  Return
end
func Add int
  arg int a
  arg float b
  Return
end
)");
  ASSERT_TRUE(loaded.ok);
  CProfiler profiler;
  profiler.Init(*loaded.image);
  EXPECT_EQ(profiler.GetFunctionRecord(0)->name, loaded.image->GetFunction(0)->signature);
  EXPECT_EQ(profiler.GetFunctionRecord(1)->name, "Add(int, float)");
  EXPECT_EQ(profiler.GetLibraryRecord(0, 0)->name, "Probe.Beep");
  EXPECT_EQ(profiler.GetLibraryRecord(0, 1)->name, "Probe.Ping");
  EXPECT_EQ(profiler.GetFunctionRecord(2), nullptr);
}

}  // namespace
