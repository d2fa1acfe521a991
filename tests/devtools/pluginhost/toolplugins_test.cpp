// The log viewer, parts tool and sound tool plug-ins against the stand-in
// tool, started from "QV" of a test game folder: announcements, requests and
// the bytes of their answers, closing, and tools that die mid-answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devtools/pluginhost/qvlogviewer.h"
#include "devtools/pluginhost/qvparts.h"
#include "devtools/pluginhost/qvsound.h"
#include "tests/support/debugawriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/faketool.h"
#include "tests/support/tempfolder.h"

namespace {

using debugawriter::CBytes;
using testsupport::CFakeTool;

class CFakePartsSource final : public IPartsToolSource {
public:
  // The new link is AddRef'd before the old one is released, so registering the same link again
  // never drops its count to zero; a null link unregisters, and that call also counts as a
  // registration.
  void SetDebugToolLink(IQVParts* link) override {
    if (link != nullptr)
      link->AddRef();
    if (this->link != nullptr)
      this->link->Release();
    this->link = link;
    ++registrations;
  }
  bool SaveAllForTool(std::vector<uint8_t>& out) override {
    out = CBytes().Int32(45).CString("scene").Data();
    return true;
  }
  // Only parts number 7 has textures, so any other number fails; the test expects that failure to
  // leave the tool's request unanswered.
  bool DumpPartsTextures(std::vector<uint8_t>& out, int32_t number) override {
    if (number != 7)
      return false;
    out = CBytes().Int32(45).Int32(number).Data();
    return true;
  }
  // Releases whatever link is still registered, so a plugin that never unregistered is not kept
  // alive by this source.
  ~CFakePartsSource() {
    if (link != nullptr)
      link->Release();
  }

  IQVParts* link = nullptr;
  int registrations = 0;
};

class ToolPluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The plug-ins look for their tools below the game folder, so it points at this test's
    // temporary folder.
    m_system.paths.gameFolder = m_game.EnginePath() + "\\";
    mainsystem::SetMainSystem(&m_system);
  }
  void TearDown() override { mainsystem::SetMainSystem(nullptr); }

  std::unique_ptr<CFakeTool> Install(const std::string& name, const std::string& script) {
    return std::make_unique<CFakeTool>(m_game.HostPath(), name, script);
  }

  testsupport::CTempSaveFolder m_game;
  testsupport::CFakeMainSystem m_system{testsupport::CFakeMainSystem::kWithSettings};
};

TEST_F(ToolPluginTest, TheLogViewerSendsEveryLogAndClearsOneOnRequest) {
  const auto tool = Install("QVLogViewer",
                            "read 0x602 Qeb4xVMLogViewer\n"
                            "send 0x602 0 0\n"  // before the announcement: answered to no window
                            "post 0x600 0 4242\n"
                            "send 0x602 0 0\n"
                            "send 0x603 0 1\n"
                            "send 0x602 0 0\n");
  common::CInterfacePtr<qvlogviewer::CQVLogViewer> plugin(new qvlogviewer::CQVLogViewer(1), common::AdoptRef);
  const int32_t script = plugin->Log()->CreateLog("script");
  plugin->Log()->Write(script, "a\nb");
  EXPECT_FALSE(plugin->IsOpen());
  ASSERT_TRUE(plugin->Open());
  // The plugin handles tool messages only inside PollTool, so the wait has to keep polling or the
  // script would stall at its first send.
  ASSERT_TRUE(tool->WaitFor("done", [&]() { plugin->PollTool(); }));
  EXPECT_TRUE(plugin->IsOpen());
  EXPECT_EQ(plugin->ToolWindow(), 4242);
  const std::vector<std::vector<uint8_t>> payloads = tool->Payloads(0x602);
  // The script asks for 0x602 three times, but only the two requests after the announcement are
  // answered.
  ASSERT_EQ(payloads.size(), 2u);
  // The log was written as "a\nb" and comes back with CRLF line breaks.
  EXPECT_EQ(payloads[0], CBytes().Int32(2).CString("Orvo").CString("").CString("script").CString("a\r\nb").Data());
  // The empty text shows that the 0x603 request between the two reads cleared the log.
  EXPECT_EQ(payloads[1], CBytes().Int32(2).CString("Orvo").CString("").CString("script").CString("").Data());

  EXPECT_TRUE(plugin->Close());
  // 1537 is 0x601 in decimal: closing sends that message to the tool.
  EXPECT_TRUE(tool->Has("recv 1537 0 0"));
  EXPECT_FALSE(plugin->IsOpen());
}

TEST_F(ToolPluginTest, TheLogStoreIsOfferedOnlyWhileTheToolIsAFile) {
  common::CInterfacePtr<qvlogviewer::CQVLogViewer> plugin(new qvlogviewer::CQVLogViewer(1), common::AdoptRef);
  const SInterfaceId id = common::InterfaceIdOf<IOutputLog>();
  const SInterfaceId other = common::InterfaceIdOf<IDebugMode>();
  EXPECT_EQ(plugin->QueryInterface(&id), nullptr);
  m_game.MakeFolder("QV/QVLogViewer");
  // A folder of the tool's name is not enough.
  EXPECT_EQ(plugin->QueryInterface(&id), nullptr);
  // The folder goes first so that a file of the same name can take its place.
  std::remove(m_game.At("QV/QVLogViewer").c_str());
  m_game.PutText("QV/qvlogviewer", "");  // found in any letter case
  EXPECT_EQ(plugin->QueryInterface(&id), static_cast<IOutputLog*>(plugin->Log()));
  EXPECT_EQ(plugin->QueryInterface(&other), nullptr);
  // A missing tool starts nothing, and Open still answers true.
  EXPECT_TRUE(plugin->Open());
  // No program was installed, so Open returns true without launching anything.
  EXPECT_FALSE(plugin->Link().Channel().IsLaunched());
}

TEST_F(ToolPluginTest, AToolDyingMidAnswerLeavesThePluginClosed) {
  const auto tool = Install("QVLogViewer", "die 0x602\npost 0x600 0 5\npost 0x602 0 0\n");
  common::CInterfacePtr<qvlogviewer::CQVLogViewer> plugin(new qvlogviewer::CQVLogViewer(1), common::AdoptRef);
  ASSERT_TRUE(plugin->Open());
  ASSERT_TRUE(tool->WaitFor("dying", [&]() { plugin->PollTool(); }));
  // The plugin notices the dead tool only while polling; the 100-poll bound makes a plugin that
  // never closes fail the test instead of hanging it.
  for (int i = 0; i < 100 && plugin->IsOpen(); ++i)
    plugin->PollTool();
  EXPECT_FALSE(plugin->IsOpen());
  EXPECT_FALSE(plugin->Link().IsConnected());
}

TEST_F(ToolPluginTest, ThePartsToolRegistersAsksForStatesAndGetsTheReport) {
  CFakePartsSource source;
  m_system.Serve<IPartsToolSource>(&source);
  const auto tool = Install("QVParts",
                            "read 0x501 Qeb4xVMParts\n"
                            "read 0x502 Qeb4xVMParts\n"
                            "raw 0x504 Qeb4xVMParts\n"
                            "post 0x500 0 77\n"
                            "send 0x503 0 1\n"
                            "send 0x505 0 2\n"
                            "send 0x501 0 0\n"
                            "send 0x502 0 7\n"
                            "send 0x502 0 8\n"
                            "wait 0x504\n"
                            "wait 0x504\n"
                            "send 0x506 0 0\n");
  common::CInterfacePtr<qvparts::CQVParts> plugin(new qvparts::CQVParts(1), common::AdoptRef);
  ASSERT_TRUE(plugin->Open());
  // 1282 is 0x502 in decimal; the wait ends once the tool has recorded an acknowledgement of that
  // message.
  ASSERT_TRUE(tool->WaitFor("acked 1282 0", [&]() { plugin->PollTool(); }));
  // The served source now holds the plugin as its link, so the exchanges above registered it.
  EXPECT_EQ(source.link, plugin.Get());
  EXPECT_TRUE(plugin->IsMessageReportOn());
  EXPECT_TRUE(plugin->GetMessageReportOption());
  EXPECT_EQ(tool->Payload(0x501), CBytes().Int32(45).CString("scene").Data());
  // Parts 8 is unknown: its request is answered with nothing.
  EXPECT_EQ(tool->Payloads(0x502), (std::vector<std::vector<uint8_t>>{CBytes().Int32(45).Int32(7).Data()}));

  // An empty text still goes out as one zero byte, while "ab\r\n" goes out as its four bytes 61 62
  // 0d 0a and nothing more (1284 is 0x504).
  plugin->SendText("");
  plugin->SendText("ab\r\n");
  ASSERT_TRUE(tool->WaitFor("done", [&]() { plugin->PollTool(); }));
  EXPECT_TRUE(tool->Has("raw 1284 00"));
  EXPECT_TRUE(tool->Has("raw 1284 61620d0a"));
  EXPECT_EQ(source.link, nullptr);  // 0x506 unregistered
  EXPECT_FALSE(plugin->IsOpen());
}

TEST_F(ToolPluginTest, WithoutAPartsEngineNothingRegistersAndNoStateIsSent) {
  const auto tool = Install("QVParts", "post 0x500 0 77\nsend 0x501 0 0\nsend 0x502 0 7\n");
  common::CInterfacePtr<qvparts::CQVParts> plugin(new qvparts::CQVParts(1), common::AdoptRef);
  ASSERT_TRUE(plugin->Open());
  ASSERT_TRUE(tool->WaitFor("done", [&]() { plugin->PollTool(); }));
  EXPECT_TRUE(plugin->IsOpen());
  EXPECT_TRUE(tool->Has("acked 1282 0"));
  // 1281 and 1282 are 0x501 and 0x502: with no source served, the tool gets neither state, though
  // the 0x502 request is still acknowledged.
  EXPECT_FALSE(tool->Has("recv 1281 0 0"));
  EXPECT_FALSE(tool->Has("recv 1282 0 0"));
  // Closing tells the tool.
  CFakePartsSource source;
  // The source is served only now, after the tool's messages were handled, so closing must not
  // register or unregister with it.
  m_system.Serve<IPartsToolSource>(&source);
  EXPECT_TRUE(plugin->Close());
  // 1286 is 0x506 in decimal.
  EXPECT_TRUE(tool->Has("recv 1286 0 0"));
  EXPECT_EQ(source.registrations, 0);
}

TEST_F(ToolPluginTest, TheSoundToolGetsTheSoundStateWithoutASoundEngine) {
  const auto tool = Install("QVSound", "read 0x702 Qeb4xVMSound\npost 0x700 0 3\nsend 0x702 0 0\nsend 0x701 0 0\n");
  common::CInterfacePtr<qvsound::CQVSound> plugin(new qvsound::CQVSound(1), common::AdoptRef);
  ASSERT_TRUE(plugin->Open());
  ASSERT_TRUE(tool->WaitFor("done", [&]() { plugin->PollTool(); }));
  // With no sound engine, the state is a single zero Int32.
  EXPECT_EQ(tool->Payload(0x702), CBytes().Int32(0).Data());
  EXPECT_FALSE(plugin->IsOpen());  // the tool said it closed
}

}  // namespace
