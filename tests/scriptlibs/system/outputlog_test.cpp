// The "OutputLog" library and the log sink: without the log viewer every
// function answers its neutral value; with it, the functions and the debug
// output reach the viewer's logs as given, and each engine start looks the
// sink up again.
#include "scriptlibs/system/outputlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "interfaces/imainsystem.h"
#include "tests/support/hllharness.h"

namespace {

using qeb43vm::CHLLValue;

// The log viewer's log list: each operation logged as text.
class CRecordingLog final : public common::SuicideRefCounter<IOutputLog> {
public:
  // The sink keeps only a reference to the caller's vector, so that vector must outlive it. In the
  // fixture, `calls` is declared before `m_sink`, so it is built first.
  explicit CRecordingLog(std::vector<std::string>& calls) : m_calls(calls) {}
  using IOutputLog::Write;
  // This is the default log. It is also reached through WriteDebugText, which is why debug prints
  // show up with the "default " prefix.
  void Write(const char* text) override { m_calls.push_back(std::string("default ") + text); }
  int32_t CreateLog(const char* name) override {
    m_calls.push_back(std::string("create ") + name);
    // Handles are given out as 0, 1, 2 in creation order, so the first CreateLog answers 0.
    return m_logs++;
  }
  void Write(int32_t log, const char* text) override { Note("append", log, text); }
  void Clear(int32_t log) override { Note("clear", log, ""); }
  // Note always returns true, so the result depends only on whether the handle was already given
  // out. After one CreateLog, `m_logs` is 1: log 0 saves and log 5 does not. The call is recorded
  // either way.
  bool SaveToFile(int32_t log, const char* fileName) override { return Note("save", log, fileName) && log < m_logs; }
  bool SetAutoSaveFile(int32_t log, const char* fileName) override {
    return Note("auto-save", log, fileName) && log < m_logs;
  }
  bool ClearAutoSaveFile(int32_t log) override { return Note("no auto-save", log, "") && log < m_logs; }
  // Forwards to the one-argument Write, so debug text and default-log writes are recorded the same
  // way.
  void WriteDebugText(const char* text) override { Write(text); }

private:
  // Records "what log text". With empty text the line keeps its trailing space, e.g. Clear(0)
  // gives "clear 0 ". Returns true so callers can chain it with &&.
  bool Note(const char* what, int32_t log, const std::string& text) {
    m_calls.push_back(std::string(what) + " " + std::to_string(log) + " " + text);
    return true;
  }
  std::vector<std::string>& m_calls;
  int32_t m_logs = 0;
};

class OutputLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each lookup is counted, and the sink is answered only while `available` is set. The tests
    // use the count to tell a held sink from one asked for again.
    m_system.Serve(common::InterfaceIdOf<IOutputLog>(), [this]() -> void* {
      ++lookups;
      return available ? static_cast<IOutputLog*>(m_sink) : nullptr;
    });
    mainsystem::SetMainSystem(&m_system);
    // Both flags are swapped and their previous values kept, so TearDown can restore them.
    m_console = globals::ConsoleMode().exchange(true);  // quiet console
    m_stdout = globals::DebugToStdout().exchange(false);
    ASSERT_TRUE(outputlog::CreateComponent());
  }
  void TearDown() override {
    // The component and the debug sink lookup are dropped before the main system, whose factory
    // captures this fixture.
    outputlog::DestroyComponent();
    SetDebugOutputSinkLookup(nullptr);
    mainsystem::SetMainSystem(nullptr);
    globals::ConsoleMode() = m_console;
    globals::DebugToStdout() = m_stdout;
    // Drops the fixture's own reference to the sink it created with new.
    m_sink->Release();
  }

  CHLLValue Call(int index, hllharness::CArgBuilder args) {
    // The arguments are built into a named vector that stays alive for the whole dispatcher call.
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return m_h.Call(OutputLogDispatcher, index, built);
  }

  hllharness::CHLLHarness m_h;
  testsupport::CFakeMainSystem m_system;
  std::vector<std::string> calls;
  CRecordingLog* m_sink = new CRecordingLog(calls);
  bool available = true;
  int lookups = 0;
  bool m_console = false;
  bool m_stdout = false;
};

TEST_F(OutputLogTest, WithoutTheLogViewerEveryFunctionIsNeutral) {
  // With no sink served, every lookup answers null.
  available = false;
  const struct {
    int index;
    int type;
    int value;
  } cases[] = {{0, qeb43vm::kTypeInt, -1}, {1, qeb43vm::kTypeVoid, 0}, {2, qeb43vm::kTypeVoid, 0},
               {3, qeb43vm::kTypeInt, 0},  {4, qeb43vm::kTypeBool, 0}, {5, qeb43vm::kTypeBool, 0},
               {0, qeb43vm::kTypeInt, -1}};
  for (const auto& c : cases) {
    const CHLLValue result = Call(c.index, m_h.Args().Int(0).String("x"));
    EXPECT_EQ(result.GetType(), c.type) << c.index;
    EXPECT_EQ(result.GetValue(), c.value) << c.index;
  }
  EXPECT_EQ(lookups, 7);  // asked again at every call
  // Index 6 lies outside the table, so it answers none and performs no lookup.
  EXPECT_TRUE(Call(6, m_h.Args()).IsNone());
  // Debug output with no sink is dropped, so nothing is recorded.
  DebugPrint("lost");
  EXPECT_TRUE(calls.empty());
}

TEST_F(OutputLogTest, FunctionsAndTheDebugOutputReachTheLogsAsGiven) {
  // The first log created gets handle 0, which the later calls use.
  EXPECT_EQ(Call(0, m_h.Args().String("script")).GetValue(), 0);
  Call(1, m_h.Args().Int(0).String("line\n"));
  Call(2, m_h.Args().Int(0));
  EXPECT_EQ(Call(3, m_h.Args().Int(0).String("a.txt")).GetValue(), 1);
  // Log 5 was never created, so the save answers 0 even though the sink saw the call.
  EXPECT_EQ(Call(3, m_h.Args().Int(5).String("b.txt")).GetValue(), 0);
  EXPECT_TRUE(Call(4, m_h.Args().Int(0).String("run.txt")).GetValue());
  EXPECT_TRUE(Call(5, m_h.Args().Int(0)).GetValue());
  DebugPrint("printed");
  // DebugPrintLine adds the newline that appears in the recorded text.
  DebugPrintLine("a line");
  EXPECT_EQ(calls,
            (std::vector<std::string>{"create script", "append 0 line\n", "clear 0 ", "save 0 a.txt", "save 5 b.txt",
                                      "auto-save 0 run.txt", "no auto-save 0 ", "default printed", "default a line\n"}));
  // One lookup serves all seven calls and both debug prints.
  EXPECT_EQ(lookups, 1);  // held once found
}

// A new engine start drops the sink; the next debug output finds it again.
TEST_F(OutputLogTest, EachEngineStartLooksTheSinkUpAgain) {
  DebugPrint("one");
  // Creating the component again, without destroying it first, clears both the instance and the
  // debug sink.
  ASSERT_TRUE(outputlog::CreateComponent());
  EXPECT_TRUE(outputlog::GetInstance().IsNull());
  EXPECT_TRUE(globals::DebugOutputSink().IsNull());
  DebugPrint("two");
  // The first print caused lookup 1. After the restart, the second print causes lookup 2.
  EXPECT_EQ(lookups, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"default one", "default two"}));

  // Without a main system nobody is asked.
  outputlog::DestroyComponent();
  mainsystem::SetMainSystem(nullptr);
  // With no main system, EnsureInstance fails without calling the factory, so the count stays at
  // 2.
  EXPECT_FALSE(outputlog::EnsureInstance());
  EXPECT_EQ(lookups, 2);
}

}  // namespace
