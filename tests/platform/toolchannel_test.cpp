// The tool channel against the stand-in tool (a process of its own): records
// both ways with their acknowledgements, what is refused, and tools that die
// or stop answering.
#include "platform/toolchannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/faketool.h"
#include "tests/support/tempfolder.h"

namespace {

using platform::CToolChannel;
using platform::SToolRecord;

// Each test's tool is a fake program in a temporary folder that follows a script and logs lines
// the test waits for; the channel is made for the name "Probe".
class ToolChannelTest : public ::testing::Test {
protected:
  void Start(const std::string& script) {
    // ASSERT inside this void helper ends only the helper, so a failed launch leaves m_tool set
    // but the channel unlaunched.
    m_tool = std::make_unique<testsupport::CFakeTool>(m_folder.HostPath(), "Probe", script);
    ASSERT_TRUE(m_channel.Launch(m_tool->ProgramPath()));
  }
  // Takes and acknowledges what arrived.
  void Pump() {
    SToolRecord record;
    while (m_channel.Receive(record)) {
      m_received.push_back(record);
      // Each record is acknowledged as soon as it is taken, since the tool can be waiting on that
      // reply.
      m_channel.Acknowledge(record.message);
    }
  }
  bool WaitForTool(const std::string& line) {
    // Pumping while waiting lets a tool that is blocked on an acknowledgement move on to its next
    // line.
    return m_tool->WaitFor(line, [this]() { Pump(); });
  }

  testsupport::CTempFolder m_folder{"tazre-tool"};
  std::unique_ptr<testsupport::CFakeTool> m_tool;
  CToolChannel m_channel{"Probe", 0x601};
  std::vector<SToolRecord> m_received;
};

TEST_F(ToolChannelTest, OnlyAnAbsolutePathToAnExecutableFileStarts) {
  m_folder.PutText("QV/notes.txt", "text");
  // A relative path, a plain text file, a missing file and a folder are each refused.
  EXPECT_FALSE(m_channel.Launch("QV/notes.txt"));
  EXPECT_FALSE(m_channel.Launch(m_folder.At("QV/notes.txt")));
  EXPECT_FALSE(m_channel.Launch(m_folder.At("QV/missing")));
  EXPECT_FALSE(m_channel.Launch(m_folder.At("QV")));
  EXPECT_FALSE(m_channel.IsLaunched());
}

TEST_F(ToolChannelTest, RecordsTravelBothWaysAndEachIsAcknowledged) {
  // The two junk lines send packets of 5 and 13 bytes, which are not record-sized.
  Start("post 0x600 0 77\nsend 0x603 5 -2\njunk 5\njunk 13\n");
  ASSERT_TRUE(WaitForTool("done"));
  // The tool logs numbers in decimal: 1539 is 0x603, and 1537 below is 0x601.
  ASSERT_TRUE(WaitForTool("acked 1539 0"));  // the engine handled 0x603
  EXPECT_TRUE(m_channel.Send(SToolRecord{0x601, 1, 2}));
  EXPECT_TRUE(m_tool->Has("recv 1537 1 2"));
  EXPECT_EQ(m_received, (std::vector<SToolRecord>{{0x600, 0, 77}, {0x603, 5, -2}}));
  EXPECT_EQ(m_channel.DroppedCount(), 2);  // the two packets of other sizes
  EXPECT_EQ(m_channel.ProcessId(), m_tool->ProcessId());
}

TEST_F(ToolChannelTest, RecordsArrivingWhileTheEngineWaitsAreKeptInOrder) {
  Start("post 0x600 0 1\npost 0x603 0 2\n");
  // A null pump means nothing is read while the tool posts, so both records wait in the socket.
  ASSERT_TRUE(m_tool->WaitFor("done", nullptr));
  // The tool's records wait in the socket; the send reads past them.
  ASSERT_TRUE(m_channel.AcceptPending());
  EXPECT_TRUE(m_channel.Send(SToolRecord{0x602, 0, 0}));
  Pump();
  EXPECT_EQ(m_received, (std::vector<SToolRecord>{{0x600, 0, 1}, {0x603, 0, 2}}));
}

TEST_F(ToolChannelTest, AProcessTheEngineDidNotStartIsRefused) {
  Start("");
  ASSERT_TRUE(WaitForTool("done"));
  ASSERT_TRUE(m_channel.IsConnected());
  // This test's own process poses as the tool.
  const int impostor = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, m_channel.SocketPath().c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(impostor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  uint8_t packet[platform::kToolRecordSize];
  platform::EncodeToolRecord(SToolRecord{0x603, 0, 0}, packet);
  send(impostor, packet, sizeof packet, MSG_NOSIGNAL);
  Pump();
  EXPECT_EQ(m_channel.RefusedCount(), 1);
  EXPECT_TRUE(m_received.empty());
  EXPECT_TRUE(m_channel.IsConnected());  // the real tool keeps its connection
  close(impostor);
}

TEST_F(ToolChannelTest, AToolDyingMidAnswerEndsTheConnectionAsItsClose) {
  Start("die 0x602\n");
  ASSERT_TRUE(WaitForTool("done"));
  // The tool dies while the engine waits for the answer to 0x602, so the send fails and the
  // connection ends.
  EXPECT_FALSE(m_channel.Send(SToolRecord{0x602, 0, 0}));
  EXPECT_FALSE(m_channel.IsConnected());
  Pump();
  // Records that arrived before the death are still delivered.
  EXPECT_EQ(m_received, (std::vector<SToolRecord>{{0x601, 0, 0}}));
  EXPECT_FALSE(m_channel.Send(SToolRecord{0x602, 0, 0}));  // nobody to send to
}

TEST_F(ToolChannelTest, AToolThatNeverAcknowledgesIsLetGo) {
  Start("mute 0x602\n");
  ASSERT_TRUE(WaitForTool("done"));
  m_channel.SetAcknowledgeTimeout(20);
  // With the short timeout, the send gives up and the channel closes the connection, which the
  // tool then logs as closed.
  EXPECT_FALSE(m_channel.Send(SToolRecord{0x602, 0, 0}));
  Pump();
  EXPECT_EQ(m_received, (std::vector<SToolRecord>{{0x601, 0, 0}}));
  EXPECT_TRUE(m_tool->WaitFor("closed", nullptr));
}

}  // namespace
