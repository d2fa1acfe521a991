// The command line: cutting it into switches and arguments, and applying the
// switches the main system knows.
#include <gtest/gtest.h>

#include "base/globals/globals.h"
#include "system/mainsystem/cmdline.h"
#include "system/mainsystem/mainsystem.h"
#include "tests/support/notices.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(CmdLineCutterTest, CutsSwitchesAndArguments) {
  const struct {
    std::string text;
    Entries expected;
  } rows[] = {
      {"", {}},
      {"   ", {}},
      {"-H=1A2B", {{"H", "1A2B"}}},
      {"/D=\"C:\\My Games\\dll\" -C=1", {{"D", "C:\\My Games\\dll"}, {"C", "1"}}},
      {"word \"quoted arg\" -P=", {{"", "word"}, {"", "quoted arg"}, {"P", ""}}},
      {"-X=a\tb", {{"X", "a\tb"}}},  // tabs do not separate
      // A lead byte takes the next byte with it: 0x95 0x5C / 0x81 0x20 / 0x81 0x22.
      {"-D=\x95\x5C\x81\x20x y", {{"D", "\x95\x5C\x81\x20x"}, {"", "y"}}},
      {"\"a\x81\"b\" c", {{"", "a\x81\"b"}, {"", "c"}}},
  };
  for (const auto& row : rows) {
    mainsystem::CCmdLineCutter cutter;
    EXPECT_TRUE(cutter.Cut(row.text)) << row.text;
    EXPECT_EQ(cutter.Entries(), row.expected) << row.text;
  }
}

TEST(CmdLineCutterTest, MalformedLinesFail) {
  for (const char* text : {"-D", "-D x", "-C=1 -D", "-", "/", "\"unclosed", "-D=\"unclosed", "-DD=1"}) {
    mainsystem::CCmdLineCutter cutter;
    EXPECT_FALSE(cutter.Cut(text)) << text;
  }
}

TEST(CmdLineCutterTest, JoinArgumentsQuotesWhatHoldsSpaces) {
  EXPECT_EQ(mainsystem::JoinArguments({}), "");
  EXPECT_EQ(mainsystem::JoinArguments({"-C=1", "-D=/a b/c", "plain", "two words"}),
            "-C=1 -D=\"/a b/c\" plain \"two words\"");
  mainsystem::CCmdLineCutter cutter;
  ASSERT_TRUE(cutter.Cut(mainsystem::JoinArguments({"-D=/a b/c", "two words"})));
  EXPECT_EQ(cutter.Entries(), (Entries{{"D", "/a b/c"}, {"", "two words"}}));
}

class CommandLineApplyTest : public ::testing::Test {
protected:
  void TearDown() override {
    globals::ConsoleMode() = false;
    globals::DebugToStdout() = false;
  }
};

TEST_F(CommandLineApplyTest, AppliesKnownSwitches) {
  const struct {
    const char* line;
    uintptr_t window;
    const char* pluginFolder;
    bool openDebugger;
  } rows[] = {
      {"-H=1A2B", 0x1A2B, "", false},
      {"/H=1a2b", 0x1A2B, "", false},
      {"-h=1A2B", 0, "", false},  // keys compare with case
      {"-H=10 -H=20 -D=first -D=\"sec ond\"", 0x20, "sec ond", false},
      {"-A=1 plain \"quoted\" -Z=9", 0, "", true},
      {"-P=abc", 0, "", false},  // not a number: ignored
      {"-P=0", 0, "", false},    // no such process: no wait
  };
  for (const auto& row : rows) {
    mainsystem::CMainSystem system;
    system.ApplyCommandLine(row.line);
    EXPECT_EQ(system.GetIDEWindow(), row.window) << row.line;
    EXPECT_EQ(system.GetPluginFolder(), row.pluginFolder) << row.line;
    EXPECT_EQ(system.GetOpenDebugger(), row.openDebugger) << row.line;
  }
}

TEST_F(CommandLineApplyTest, ConsoleSwitchRoutesALaterBadHandleMessage) {
  CDebugOutputCapture capture;
  mainsystem::CMainSystem system;
  system.ApplyCommandLine("-C=1 -H=zz");
  EXPECT_TRUE(globals::ConsoleMode());
  EXPECT_TRUE(globals::DebugToStdout());
  EXPECT_EQ(system.GetIDEWindow(), 0u);
  bool found = false;
  for (const std::string& text : capture.Texts())
    found = found || text.find(SJIS("実行引数【 H 】のパラメータが不明です")) != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(CommandLineApplyTest, MalformedLineIsIgnoredWhole) {
  mainsystem::CMainSystem system;
  system.ApplyCommandLine("-C=1 -H=12 -D");
  EXPECT_FALSE(globals::ConsoleMode());
  EXPECT_EQ(system.GetIDEWindow(), 0u);
}

}  // namespace

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "system/mainsystem/boot.h"

extern char** environ;

namespace {

// "-P" holds the start until the named process has ended: the child reads
// its standard input until a thread closes the pipe, and the wait can only
// return after that.
TEST_F(CommandLineApplyTest, ProcessSwitchWaitsForTheProcessToEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  char cat[] = "/bin/cat";
  char* argv[] = {cat, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, cat, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);

  std::atomic<bool> closed{false};
  std::thread closer([&] {
    usleep(50 * 1000);
    closed = true;
    close(fds[1]);
  });
  mainsystem::CMainSystem system;
  system.ApplyCommandLine("-P=" + std::to_string(child));
  EXPECT_TRUE(closed.load());
  closer.join();
  int status = 0;
  waitpid(child, &status, 0);
}

// A process that does not end holds the start for at most a minute on the
// engine's clock; then the start says so and goes on.  (This process waits
// for itself, which never ends while it waits.)
TEST_F(CommandLineApplyTest, ProcessSwitchWaitsAtMostAMinute) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scoped(clock);
  const std::string pid = std::to_string(getpid());
  testing::internal::CaptureStderr();
  mainsystem::CMainSystem system;
  system.ApplyCommandLine("-P=" + pid);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_GE(clock.Milliseconds(), 61000u);
  EXPECT_LT(clock.Milliseconds(), 61100u);
  EXPECT_NE(told.find("waiting for process " + pid + " to end"), std::string::npos) << told;
  EXPECT_NE(told.find("process " + pid + " still runs after 60 s; starting without waiting longer"), std::string::npos)
      << told;
}

TEST(StartupTokenTest, BuiltInDefaultAndSetting) {
  unsetenv("TAZRE_STARTUP_TOKEN");
  const std::string token = mainsystem::StartupTokenSetting();
  ASSERT_EQ(token.size(), 33u);
  for (char c : token)
    EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << token;
  setenv("TAZRE_STARTUP_TOKEN", "own0token", 1);
  EXPECT_EQ(mainsystem::StartupTokenSetting(), "own0token");
  unsetenv("TAZRE_STARTUP_TOKEN");
}

}  // namespace
