// A process killed in the middle of writing a save leaves the previous save
// whole and loadable.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/vm/save/savefixture.h"
#include "vm/save/memorystream.h"
#include "vm/save/savefileaccess.h"

namespace {

// Reads "saved N" lines from the child; the last N, or 0 at the end.
int32_t ReadSaved(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n')
      return std::stoi(line.substr(6));
    line.push_back(c);
  }
  return 0;
}

TEST(InterruptedSave, KillingTheWriterLeavesAWholeEarlierSave) {
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder(host);
  qeb43vm::CSaveFileAccess access;
  const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_saves_crash";
  for (int round = 0; round < 4; ++round) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const std::string path = folder.Host("");
      execl(helper.c_str(), helper.c_str(), path.c_str(), "game.asd", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // Let the child finish a few saves, then kill it while it writes the
    // next one (it writes without pause).
    int32_t last = 0;
    for (int i = 0; i < 1 + round; ++i)
      last = ReadSaved(out[0]);
    ASSERT_GT(last, 0) << "the helper did not save";
    usleep(useconds_t(3000 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    close(out[0]);

    memory::CMemoryStream body;
    ASSERT_TRUE(access.ReadBody("game.asd", body)) << "round " << round;
    int32_t generation = 0;
    ASSERT_TRUE(body.ReadInt(generation));
    EXPECT_GE(generation, last) << "a save that was reported done is never lost";
    const savewriter::Bytes expected = savewriter::CrashTestBody(generation);
    ASSERT_EQ(body.Size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), body.Data())) << "generation " << generation;
  }
  // What the killed writes left beside the save goes with the next write:
  // crashes do not pile temporary files up in the save folder.
  const savewriter::Bytes next = savewriter::CrashTestBody(1);
  ASSERT_TRUE(access.WriteBody("game.asd", next.data(), int32_t(next.size())));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Host("")))
    EXPECT_EQ(entry.path().filename().string().rfind(".game.asd.tmp-", 0), std::string::npos) << entry.path();
}

}  // namespace
