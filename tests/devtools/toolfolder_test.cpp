// The tool link without $XDG_RUNTIME_DIR: its socket lies in this user's
// private folder below $TMPDIR, the folder the instance lock uses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/events.h"
#include "platform/instancelock.h"
#include "platform/toolchannel.h"
#include "tests/support/faketool.h"
#include "tests/support/tempfolder.h"

namespace {

TEST(ToolFolderTest, WithoutARuntimeFolderToolsConnectThroughAPrivateTemporaryFolder) {
  testsupport::CTempFolder game{"tazre-toolgame"};
  testsupport::CTempFolder temporary{"tazre-tooltmp"};
  // An empty runtime folder forces the fallback below TMPDIR.
  testsupport::CScopedEnvironment runtime{"XDG_RUNTIME_DIR", ""};
  testsupport::CScopedEnvironment tmpdir{"TMPDIR", temporary.HostPath()};
  // The private folder is named with the effective user id, so users sharing TMPDIR each get their
  // own folder.
  const std::string privateFolder = temporary.HostPath() + "/tazre-" + std::to_string(geteuid());
  EXPECT_EQ(platform::PrivateRuntimeFolder(), privateFolder);
  // Each process gets its own socket folder, named with its pid inside the private folder.
  EXPECT_EQ(platform::RuntimeSocketFolder(), privateFolder + "/tazrerun-" + std::to_string(getpid()));

  testsupport::CFakeTool tool(game.HostPath(), "Probe", "post 0x600 0 77\n");
  platform::CToolChannel channel{"Probe", 0x601};
  ASSERT_TRUE(channel.Launch(tool.ProgramPath()));
  EXPECT_EQ(channel.SocketPath().rfind(privateFolder + "/", 0), 0u) << channel.SocketPath();
  struct stat st;
  ASSERT_EQ(lstat(platform::RuntimeSocketFolder().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the owner may enter the socket folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  bool got = false;
  // Each record is acknowledged so the tool can go on with its script.
  ASSERT_TRUE(tool.WaitFor("done", [&] {
    platform::SToolRecord record;
    while (channel.Receive(record)) {
      got = got || (record.message == 0x600 && record.lParam == 77);
      channel.Acknowledge(record.message);
    }
  }));
  // The posted record may still be unread when the tool reports done, so receiving goes on until
  // it has arrived.
  EXPECT_TRUE(testsupport::CFakeTool::WaitUntil([&] { return got; }, [&] {
    platform::SToolRecord record;
    while (channel.Receive(record)) {
      got = got || (record.message == 0x600 && record.lParam == 77);
      channel.Acknowledge(record.message);
    }
  }));
}

}  // namespace
