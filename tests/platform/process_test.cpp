/*
 * Tests process waits, working-set measurement and large-buffer advice against real forked
 * children and real memory. Both wait functions are run on ids no single process can hold, on
 * running children and on zombies, with a pump callback that counts how often a wait yields while
 * it blocks. Each child is forked here and reaped with waitpid after the wait returns, so the
 * waits are also shown to leave reaping to the caller.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/fastmemory.h"
#include "base/thread.h"
#include "platform/process.h"

namespace {

// A pid no process can have: pids are below the kernel's pid_max.
int UnusedPid() {
  // pid_max itself is returned, so the id is one past the largest a process can be given.
  FILE* file = std::fopen("/proc/sys/kernel/pid_max", "r");
  // This fallback stays when the file cannot be opened, and a failed parse sets it again.
  int pidMax = 4194304;
  if (file) {
    if (std::fscanf(file, "%d", &pidMax) != 1)
      pidMax = 4194304;
    std::fclose(file);
  }
  return pidMax;
}

// A child that sleeps the given milliseconds and exits.
pid_t SpawnChild(int milliseconds) {
  // The child sleeps and leaves through _exit, which skips atexit handlers, so only the parent
  // runs test code and reports results.
  const pid_t pid = fork();
  if (pid == 0) {
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    _exit(0);
  }
  // The parent gets the child's pid, or -1 when fork fails, which callers catch with ASSERT_GT.
  return pid;
}

TEST(WaitForProcessExit, ProcessesThatDoNotExistCountAsEnded) {
  // 0 and negative ids name process groups, not one process.
  for (int pid : {UnusedPid(), 0, -1}) {
    int pumps = 0;
    // A pump count of zero shows these ids are answered at once, without a single yield.
    EXPECT_TRUE(platform::WaitForProcessExit(pid, [&] { ++pumps; })) << pid;
    EXPECT_EQ(pumps, 0) << pid;
  }
  EXPECT_TRUE(common::WaitForProcessExit(UnusedPid()));
}

TEST(WaitForProcessExit, ReturnsWhenAChildExitsAndPumpsMeanwhile) {
  // A 150 ms sleep keeps the child alive long enough for the wait to pump at least once.
  const pid_t child = SpawnChild(150);
  ASSERT_GT(child, 0);
  int pumps = 0;
  EXPECT_TRUE(common::WaitForProcessExit(child, [&] { ++pumps; }));
  EXPECT_GT(pumps, 0);
  int status = 0;
  // waitpid still returning the child proves the wait did not reap it.
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
}

TEST(WaitForProcessExit, WaitsWithoutAPump) {
  const pid_t child = SpawnChild(50);
  ASSERT_GT(child, 0);
  // An empty function object stands as no pump, and the wait still blocks until the child ends.
  EXPECT_TRUE(platform::WaitForProcessExit(child, {}));
  waitpid(child, nullptr, 0);
}

TEST(WaitForProcessExit, AnUnreapedChildHasEnded) {
  const pid_t child = SpawnChild(0);
  ASSERT_GT(child, 0);
  usleep(50000);  // it is a zombie now: still in the table, but ended
  EXPECT_TRUE(platform::WaitForProcessExit(child, [] {}));
  waitpid(child, nullptr, 0);
}

TEST(WaitForProcessExit, ProbingFallbackSeesTheSameEnds) {
  EXPECT_TRUE(platform::WaitForProcessExitByProbing(UnusedPid(), {}));
  EXPECT_TRUE(platform::WaitForProcessExitByProbing(0, {}));

  const pid_t running = SpawnChild(100);
  ASSERT_GT(running, 0);
  int pumps = 0;
  EXPECT_TRUE(platform::WaitForProcessExitByProbing(running, [&] { ++pumps; }));
  EXPECT_GT(pumps, 0);
  waitpid(running, nullptr, 0);

  const pid_t zombie = SpawnChild(0);
  ASSERT_GT(zombie, 0);
  usleep(50000);
  EXPECT_TRUE(platform::WaitForProcessExitByProbing(zombie, {}));
  waitpid(zombie, nullptr, 0);
}

TEST(WorkingSet, ReportsAndGrowsWithTouchedMemory) {
  EXPECT_GT(platform::WorkingSetBytes(), 0u);
  const uint32_t before = common::GetWorkingSetMB();
  // 96u << 20 bytes is 96 MiB, and memset touches every page so each becomes resident; the 64 MB
  // bound leaves slack for rounding and for the rest of the process.
  std::vector<char> block(96u << 20);
  std::memset(block.data(), 1, block.size());
  const uint32_t after = common::GetWorkingSetMB();
  EXPECT_GE(after, before + 64) << "before " << before << " after " << after;
  // Reading the last byte keeps the block in use until after the measurement.
  EXPECT_EQ(block[block.size() - 1], 1);
}

TEST(LargeBuffers, AdviceKeepsTheContentsAndIgnoresWhatItCannotAdvise) {
  // A buffer written before the advice and one written after it read back
  // the same; a small, a null and a wrapping range are left alone.
  std::vector<uint32_t> written(3u << 20);
  for (size_t i = 0; i < written.size(); ++i)
    written[i] = uint32_t(i * 2654435761u);
  platform::AdviseLargeBuffer(written.data(), written.size() * sizeof(uint32_t));
  size_t wrong = 0;
  for (size_t i = 0; i < written.size(); ++i)
    wrong += written[i] == uint32_t(i * 2654435761u) ? 0 : 1;
  EXPECT_EQ(wrong, 0u);

  std::vector<uint32_t> later;
  later.reserve(3u << 20);
  // The advice covers reserved capacity that nothing has written yet.
  platform::AdviseLargeBuffer(later.data(), later.capacity() * sizeof(uint32_t));
  later.assign(written.begin(), written.end());
  EXPECT_TRUE(later == written);

  uint32_t small[4] = {1, 2, 3, 4};
  platform::AdviseLargeBuffer(small, sizeof(small));
  platform::AdviseLargeBuffer(nullptr, 64u << 20);
  // A size of all ones makes the range wrap past the end of the address space.
  platform::AdviseLargeBuffer(written.data(), ~size_t{0});
  EXPECT_EQ(small[3], 4u);
}

}  // namespace
