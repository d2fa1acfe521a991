#include "base/debugoutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/globals/globals.h"
#include "base/interface.h"
#include "base/sjis.h"

namespace {

// Restores the process-wide switches and hooks a test changes.
class DebugOutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_stdout = globals::DebugToStdout().load();
    m_console = globals::ConsoleMode().load();
  }
  void TearDown() override {
    globals::DebugToStdout() = m_stdout;
    globals::ConsoleMode() = m_console;
    SetDebugPrintToIDEHook(nullptr);
    SetDebugOutputSinkLookup(nullptr);
    globals::DebugOutputSink().Reset(nullptr);
  }

private:
  bool m_stdout = false;
  bool m_console = false;
};

std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}

// The log library's sink: records what it is given in the shared order.
class CRecordingSink final : public common::SuicideRefCounter<IOutputLogSink> {
public:
  void Write(const char* text) override { Order().push_back(std::string("sink:") + text); }
};

void InstallRecordingSink() { globals::DebugOutputSink().Attach(new CRecordingSink); }

TEST_F(DebugOutputTest, ListenersSeeEachTextUpToItsFirstNul) {
  CDebugOutputCapture capture;
  DebugPrint("one");
  DebugPrintLine("two");
  DebugPrint(std::string("cut\0hidden", 10));
  DebugPrint("");
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"one", "two\n", "cut", ""}));
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"onetwo", "cut"}));

  capture.Clear();
  std::vector<std::string> seen;
  const int id = AddDebugOutputListener([&seen](const std::string& text) { seen.push_back(text); });
  DebugPrint("a");
  RemoveDebugOutputListener(id);
  DebugPrint("b");
  EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"a", "b"}));
}

// The console gets one UTF-8 line per text, whichever of DebugPrint and
// DebugPrintLine wrote it: standard output in console mode, standard error
// otherwise, neither in console mode without standard output.
TEST_F(DebugOutputTest, ConsoleGetsOneUtf8LinePerText) {
  const auto write = [] {
    DebugPrint(SJIS("エラー【表】"));
    DebugPrintLine("line");
    DebugPrintLine("block\n");  // a text ending in a line feed keeps its empty line
    DebugPrint(std::string("a\0b", 3));
    DebugPrint("");
  };
  const std::string lines = "エラー【表】\nline\nblock\n\na\n\n";
  const struct {
    const char* name;
    bool console;
    bool toStdout;
    std::string out, err;
  } cases[] = {
      {"console mode", true, true, lines, ""},
      {"outside console mode", false, false, "", lines},
      {"console mode without standard output", true, false, "", ""},
  };
  for (const auto& c : cases) {
    globals::ConsoleMode() = c.console;
    globals::DebugToStdout() = c.toStdout;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    write();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
}

TEST_F(DebugOutputTest, EveryDestinationInOrder) {
  Order().clear();
  SetDebugPrintToIDEHook([](const std::string& text) { Order().push_back("ide:" + text); });
  InstallRecordingSink();
  const int id = AddDebugOutputListener([](const std::string& text) { Order().push_back("log:" + text); });

  DebugPrint(std::string("x\0y", 3));
  DebugPrintToIDE("only");
  RemoveDebugOutputListener(id);

  EXPECT_EQ(Order(), (std::vector<std::string>{"log:x", "ide:x", "sink:x", "ide:only"}));
  EXPECT_NE(SetDebugPrintToIDEHook(nullptr), nullptr);  // answers the previous hook
}

// The sink is looked up on every call until one is found, then used as held.
TEST_F(DebugOutputTest, SinkLookupRepeatsUntilASinkIsFound) {
  Order().clear();
  static int lookups;
  static bool available;
  lookups = 0;
  available = false;
  SetDebugOutputSinkLookup([]() {
    ++lookups;
    if (available) {
      InstallRecordingSink();
    }
    return available;
  });
  DebugPrint("lost");
  DebugPrint("lost too");
  available = true;
  DebugPrint("found");
  DebugPrint("held");
  EXPECT_EQ(lookups, 3);
  EXPECT_EQ(Order(), (std::vector<std::string>{"sink:found", "sink:held"}));
}

// A destination that prints a line of its own must not be re-entered (nor
// deadlock on the listener lock); the nested text still reaches standard
// output.
TEST_F(DebugOutputTest, PrintFromInsideADestinationGoesToStandardOutputOnly) {
  Order().clear();
  InstallRecordingSink();
  SetDebugPrintToIDEHook([](const std::string& text) {
    if (text == "outer") {
      DebugPrint("from hook");
    }
  });
  const int id = AddDebugOutputListener([](const std::string& text) {
    if (text == "outer") {
      DebugPrint("from listener");
    }
  });
  CDebugOutputCapture capture;
  globals::DebugToStdout() = true;
  testing::internal::CaptureStdout();
  DebugPrint("outer");
  const std::string out = testing::internal::GetCapturedStdout();
  RemoveDebugOutputListener(id);
  EXPECT_EQ(out, "from listener\nouter\nfrom hook\n");
  EXPECT_EQ(Order(), (std::vector<std::string>{"sink:outer"}));
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"outer"}));
}

TEST_F(DebugOutputTest, ConcurrentPrintsAndListenerChurn) {
  globals::ConsoleMode() = true;  // nothing on the console
  globals::DebugToStdout() = false;
  CDebugOutputCapture capture;
  constexpr int kThreads = 4;
  constexpr int kPrints = 500;
  std::atomic<bool> stop{false};
  std::thread churn([&stop]() {
    while (!stop.load()) {
      const int id = AddDebugOutputListener([](const std::string&) {});
      RemoveDebugOutputListener(id);
    }
  });
  std::vector<std::thread> printers;
  for (int t = 0; t < kThreads; ++t) {
    printers.emplace_back([t]() {
      for (int i = 0; i < kPrints; ++i) {
        DebugPrint(std::to_string(t));
      }
    });
  }
  for (std::thread& printer : printers) {
    printer.join();
  }
  stop = true;
  churn.join();
  EXPECT_EQ(capture.Texts().size(), static_cast<size_t>(kThreads * kPrints));
}

}  // namespace
