// The log store (texts, indices, files in "LOG" under the save root, the
// auto-save at its end) and the sound tool's payload with its group chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "devtools/pluginhost/qvlog.h"
#include "devtools/pluginhost/qvlogviewer.h"
#include "devtools/pluginhost/qvsound.h"
#include "sound/soundchannel.h"
#include "tests/support/debugawriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/tempfolder.h"

namespace {

using debugawriter::CBytes;
using qvlogviewer::CQVLog;

// Each test gets a fake main system whose game folder is a fresh temporary folder, and the save
// root points there too, so log files land in "LOG" inside it.
class LogStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The trailing backslash makes the game folder an engine path that ends in a separator, the
    // form the save root is given.
    m_system.paths.gameFolder = m_root.EnginePath() + "\\";
    mainsystem::SetMainSystem(&m_system);
    // The save root is a place scripts write: log files go there.
    m_savedRoot = globals::SaveRoot();
    globals::SaveRoot() = m_system.paths.gameFolder;
  }
  // Clears the main system and restores the save root so later tests see neither change.
  void TearDown() override {
    mainsystem::SetMainSystem(nullptr);
    globals::SaveRoot() = m_savedRoot;
  }

  testsupport::CTempFolder m_root{"tazre-logs"};
  testsupport::CFakeMainSystem m_system{testsupport::CFakeMainSystem::kWithSettings};
  std::string m_savedRoot;
};

// ToLogText turns each lone "\n" into "\r\n" and leaves an existing "\r\n" and a lone "\r" as they
// are; empty text stays empty.
TEST_F(LogStoreTest, EveryLineEndsWithCrLfAsAppended) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"a\rb", "a\rb"}, {"\n\n", "\r\n\r\n"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qvlogviewer::ToLogText(c.in), c.out) << c.in;
}

// Index 0 is the store's own log, named "Orvo", which takes debug text and text written through
// IOutputLogSink; script logs are numbered from 1, and calls on an index with no log are dropped
// or return false.
TEST_F(LogStoreTest, LogsAreNumberedAfterItsOwnAndOutOfRangeIndicesAreIgnored) {
  common::CInterfacePtr<CQVLog> log(new CQVLog(), common::AdoptRef);
  EXPECT_EQ(log->CreateLog("script"), 1);
  EXPECT_EQ(log->CreateLog("script"), 2);  // names may repeat
  log->Write(1, "one\n");
  log->Write(1, "two");
  // Index 3 has no log yet and -1 never has one; both writes are lost.
  log->Write(3, "lost");
  log->Write(-1, "lost");
  log->WriteDebugText("debug\n");
  // The cast reaches the sink's one-argument Write, whose text joins log 0 after the debug text.
  static_cast<IOutputLogSink*>(log.Get())->Write("sink");
  log->Write(2, "cleared");
  // Clearing empties log 2's text but keeps the log, so logs.size() is still 3; clearing index 7
  // does nothing.
  log->Clear(2);
  log->Clear(7);
  const std::vector<CQVLog::SLog> logs = log->GetLogs();
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].name, "Orvo");
  EXPECT_EQ(logs[0].text, "debug\r\nsink");
  EXPECT_EQ(logs[1].text, "one\r\ntwo");
  EXPECT_EQ(logs[2].text, "");
  EXPECT_FALSE(log->SetAutoSaveFile(3, "x.txt"));
  EXPECT_FALSE(log->ClearAutoSaveFile(-1));
  EXPECT_FALSE(log->SaveToFile(3, "x.txt"));
}

// SaveToFile writes into "LOG" under the save root; the empty name, dot names, a separator of
// either kind and a drive prefix are refused by both SaveToFile and SetAutoSaveFile.
TEST_F(LogStoreTest, SavesGoToLogUnderTheSaveRootByPlainNamesOnly) {
  common::CInterfacePtr<CQVLog> log(new CQVLog(), common::AdoptRef);
  const int32_t index = log->CreateLog("run");
  log->Write(index, "line\n");
  ASSERT_TRUE(log->SaveToFile(index, "run.txt"));
  EXPECT_EQ(m_root.GetText("LOG/run.txt"), "line\r\n");
  // "ソ" ends with the byte of a backslash: still a plain name.
  const std::string so = SJIS("ソ.txt");
  EXPECT_TRUE(log->SaveToFile(index, so.c_str()));
  for (const char* name : {"", ".", "..", "../up.txt", "..\\up.txt", "sub\\x.txt", "sub/x.txt", "C:x.txt"}) {
    EXPECT_FALSE(log->SaveToFile(index, name)) << name;
    EXPECT_FALSE(log->SetAutoSaveFile(index, name)) << name;
  }
  // None of the climbing names wrote a file above "LOG".
  EXPECT_FALSE(m_root.Exists("up.txt"));
}

// A raw pointer so the test can drop the reference by hand and watch the auto-save happen at that
// moment.
TEST_F(LogStoreTest, AutoSaveLogsAreWrittenWhenTheStoreGoes) {
  auto* log = new CQVLog();
  const int32_t kept = log->CreateLog("kept");
  const int32_t dropped = log->CreateLog("dropped");
  log->Write(kept, "kept\n");
  log->Write(dropped, "dropped\n");
  EXPECT_TRUE(log->SetAutoSaveFile(kept, "kept.txt"));
  EXPECT_TRUE(log->SetAutoSaveFile(dropped, "dropped.txt"));
  // With its auto-save file cleared, dropped.txt is never written.
  EXPECT_TRUE(log->ClearAutoSaveFile(dropped));
  // The main system may be gone when the last reference goes.
  mainsystem::SetMainSystem(nullptr);
  // Dropping the reference taken by new ends the store here; its auto-save still writes kept.txt
  // with the main system already unset.
  log->Release();
  EXPECT_EQ(m_root.GetText("LOG/kept.txt"), "kept\r\n");
  EXPECT_FALSE(m_root.Exists("LOG/dropped.txt"));
}

// The payload is the count, then each log's name and text as zero-terminated strings; the
// auto-save file name ("x.txt") is not sent.
TEST(LogViewerPayload, NamesAndTextsAsCStringsAfterTheCount) {
  const std::vector<CQVLog::SLog> logs = {{"Orvo", "", "a\r\n"}, {"s", "x.txt", ""}};
  const std::vector<uint8_t> expected = CBytes().Int32(2).CString("Orvo").CString("a\r\n").CString("s").CString("").Data();
  EXPECT_EQ(qvlogviewer::WriteLogsPayload(logs), expected);
}

// ---------------------------------------------------------------------------
// Sound payload

qvsound::ParentOfGroup Parents(std::vector<std::pair<int32_t, int32_t>> table) {
  // Looks the group up in the pairs; a group not listed gets -1, meaning no parent.
  return [table](int32_t group) {
    for (const auto& [child, parent] : table) {
      if (child == group)
        return parent;
    }
    return -1;
  };
}

// MakeGroupChain walks parents from the group and sets top to the first group in the chain at 5 or
// below, else the group itself. Trace of the first case: 7 leads to 3, 3 to 0, whose parent -1
// ends the walk; a closing 0 follows, giving 7, 3, 0, 0, and top is 3. In the loop 7 leads back to
// 6, so only the closing 0 follows and top stays 6.
TEST(SoundToolPayload, GroupChainsRunToTheRootAndEndWithZero) {
  struct SCase {
    const char* label;
    int32_t group;
    std::vector<std::pair<int32_t, int32_t>> parents;
    std::vector<int32_t> chain;
    int32_t top;
  };
  const SCase cases[] = {
      {"7 to 3 to 0, no parent above", 7, {{7, 3}, {3, 0}, {0, -1}}, {7, 3, 0, 0}, 3},
      {"2 to 0", 2, {{2, 0}, {0, -1}}, {2, 0, 0}, 2},
      {"group 0 its own parent", 0, {{0, 0}}, {0, 0}, 0},
      {"group 0 with a parent", 0, {{0, 4}}, {0}, 0},
      {"no parent", 9, {}, {9, 0}, 9},
      {"first ancestor at 5 or below", 12, {{12, 8}, {8, 3}, {3, 0}, {0, 0}}, {12, 8, 3, 0, 0}, 3},
      {"a loop", 6, {{6, 7}, {7, 6}}, {6, 7, 0}, 6},
  };
  for (const SCase& c : cases) {
    std::vector<int32_t> chain;
    // Starting top at -99 makes a call that never sets it fail every case.
    int32_t top = -99;
    qvsound::MakeGroupChain(c.group, Parents(c.parents), chain, top);
    EXPECT_EQ(chain, c.chain) << c.label;
    EXPECT_EQ(top, c.top) << c.label;
  }
  // Parents that never reach a root stop at the cap.
  std::vector<int32_t> chain;
  int32_t top = 0;
  // Each parent is the group plus one, so the walk never ends by itself; the chain holds
  // kMaxGroupChain groups and then the closing 0.
  qvsound::MakeGroupChain(6, [](int32_t group) { return group + 1; }, chain, top);
  EXPECT_EQ(chain.size(), qvsound::kMaxGroupChain + 1);
  EXPECT_EQ(chain.back(), 0);
}

TEST(SoundToolPayload, RecordsWithTheirFieldsAndChains) {
  kiwi::SSoundRecord music;
  music.kind = 1, music.number = 3, music.name = "bgm", music.group = 7, music.playing = true;
  music.volume = 0.5f, music.position = 1200, music.length = 60000;
  kiwi::SSoundRecord effect;
  effect.kind = 0, effect.number = 2, effect.group = 2, effect.volume = 1.0f;
  // After the record count each record is its kind byte, number, name, top group (3 for group 7, 2
  // for group 2), playing byte, volume, position and length, then the chain's length and its
  // groups: 7, 3, 0, 0 for the music and 2, 0, 0 for the effect.
  const std::vector<uint8_t> expected = CBytes()
                                            .Int32(2)
                                            .Raw({1})
                                            .Int32(3)
                                            .CString("bgm")
                                            .Int32(3)
                                            .Raw({1})
                                            .Float(0.5f)
                                            .Int32(1200)
                                            .Int32(60000)
                                            .Int32(4)
                                            .Int32(7)
                                            .Int32(3)
                                            .Int32(0)
                                            .Int32(0)
                                            .Raw({0})
                                            .Int32(2)
                                            .CString("")
                                            .Int32(2)
                                            .Raw({0})
                                            .Float(1.0f)
                                            .Int32(0)
                                            .Int32(0)
                                            .Int32(3)
                                            .Int32(2)
                                            .Int32(0)
                                            .Int32(0)
                                            .Data();
  EXPECT_EQ(qvsound::WriteSoundPayload({music, effect}, Parents({{7, 3}, {3, 0}, {2, 0}, {0, 0}})), expected);
  // An empty list is only a count of zero.
  EXPECT_EQ(qvsound::WriteSoundPayload({}, Parents({})), CBytes().Int32(0).Data());
}

}  // namespace
