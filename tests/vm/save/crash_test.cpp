// A process killed in the middle of writing a save leaves the previous save
// whole and loadable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "tests/support/buildpaths.h"
#include "tests/support/gameprocess.h"
#include "tests/vm/save/savefixture.h"
#include "vm/save/memorystream.h"
#include "vm/save/savefileaccess.h"

namespace {

TEST(InterruptedSave, KillingTheWriterLeavesAWholeEarlierSave) {
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder(host);
  qeb43vm::CSaveFileAccess access;
  const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_saves_crash";
  for (int round = 0; round < 4; ++round) {
    testsupport::CGameProcess::SOptions options;
    options.arguments = {folder.Host(""), "game.asd"};
    testsupport::CGameProcess child(helper, options);
    ASSERT_TRUE(child.Started());
    // Let the child finish a few saves (generations count from 1), then
    // kill it while it writes the next one (it writes without pause).
    const int32_t last = 1 + round;
    ASSERT_TRUE(child.WaitForOutput("saved " + std::to_string(last) + "\n")) << "the helper did not save";
    usleep(useconds_t(3000 * round));
    child.Signal(SIGKILL);
    EXPECT_EQ(child.Wait(), -SIGKILL);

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
