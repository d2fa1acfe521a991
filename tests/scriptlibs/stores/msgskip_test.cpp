// The message-skip store and the "MsgSkip" library over a temporary save
// folder.
#include "scriptlibs/stores/msgskip.h"

#include <gtest/gtest.h>

#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/storewriter.h"
#include "tests/support/tempfolder.h"

namespace {

using qeb43vm::CHLLArg;
using storewriter::Bytes;
using storewriter::SMsgSkip;

// Function numbers 0 to 3 handed to MsgSkipDispatcher; their order has to match its numbering.
enum EFunction { kSetRead, kIsRead, kSetReadPosition, kIsReadPosition };

class MsgSkip : public ::testing::Test {
protected:
  // SetUp makes the store but never runs Init, so a test that skips Start sees a store that has
  // not been initialised.
  void SetUp() override { ASSERT_TRUE(msgskip::CreateComponent()); }
  void TearDown() override { msgskip::DestroyComponent(); }

  // A new store as the engine makes one at a start.
  void Start(int32_t messages, const std::string& prefix = "") {
    // Start makes a new store each time, and Init reads the save file named by the prefix, such as
    // Game_MsgSkip.msk.
    ASSERT_TRUE(msgskip::CreateComponent());
    ASSERT_TRUE(msgskip::Init(messages, prefix));
  }
  // The set's return value is ignored; the tests check the effect through IsRead.
  void MarkRead(int32_t message) {
    std::vector<CHLLArg> args = h.Args().Int(message).Build();
    h.Call(msgskip::MsgSkipDispatcher, kSetRead, args);
  }
  int32_t IsRead(int32_t message) {
    std::vector<CHLLArg> args = h.Args().Int(message).Build();
    return h.Call(msgskip::MsgSkipDispatcher, kIsRead, args).GetValue();
  }
  void SetPosition(const std::string& key, int32_t tag, int32_t position) {
    std::vector<CHLLArg> args = h.Args().String(key).Int(tag).Int(position).Build();
    h.Call(msgskip::MsgSkipDispatcher, kSetReadPosition, args);
  }
  int32_t Reached(const std::string& key, int32_t tag, int32_t position) {
    std::vector<CHLLArg> args = h.Args().String(key).Int(tag).Int(position).Build();
    return h.Call(msgskip::MsgSkipDispatcher, kIsReadPosition, args).GetValue();
  }
  // Lists the indexes below `count` for which IsRead answers non-zero.
  std::vector<int32_t> ReadMessages(int32_t count) {
    std::vector<int32_t> read;
    for (int32_t m = 0; m < count; ++m)
      if (IsRead(m))
        read.push_back(m);
    return read;
  }

  testsupport::CTempSaveFolder m_folder;
  testsupport::CNoticeCapture m_notices;
  hllharness::CHLLHarness h;
};

// Ten messages take 2 flag bytes. Message 0 is the top bit of byte 0, 0x80. Message 9 is 8 + 1,
// the second bit from the top of byte 1, 0x40. The writes to 10 and -1 are out of range and change
// nothing.
TEST_F(MsgSkip, FlagsAreBitsFromTheTopAndTheFileHasTheStoreLayout) {
  Start(10);
  MarkRead(0);
  MarkRead(9);
  MarkRead(10);  // no such message
  MarkRead(-1);
  EXPECT_EQ(IsRead(0), 1);
  EXPECT_EQ(IsRead(1), 0);
  EXPECT_EQ(IsRead(10), 0);
  EXPECT_EQ(msgskip::GetMsgSkip()->Flags(), (Bytes{0x80, 0x40}));
  SetPosition("scene", 2, 7);
  EXPECT_TRUE(msgskip::Save());
  // The expected file records 10 messages, the two flag bytes and the single position record.
  SMsgSkip expected{"", 10, {0x80, 0x40}, -1, {{"scene", 2, 7}}};
  EXPECT_EQ(m_folder.Get("MsgSkip.msk"), storewriter::MsgSkipFile(expected));
}

TEST_F(MsgSkip, ReadFlagsAndRecordsSurviveARestart) {
  Start(30, "Game_");
  MarkRead(3);
  MarkRead(29);
  SetPosition("a", 1, 5);
  SetPosition("b", 2, 6);
  EXPECT_TRUE(msgskip::Save());
  EXPECT_TRUE(m_folder.Exists("Game_MsgSkip.msk"));
  // A second Start with the same prefix reads back the file the Save wrote.
  Start(30, "Game_");
  EXPECT_EQ(ReadMessages(30), (std::vector<int32_t>{3, 29}));
  EXPECT_EQ(Reached("a", 1, 5), 1);
  EXPECT_EQ(Reached("b", 2, 6), 1);
  // Another prefix is another game's file.
  Start(30, "Other_");
  EXPECT_TRUE(ReadMessages(30).empty());
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(MsgSkip, ReadPositionsKeepTheFurthestUnderOneTag) {
  Start(1);
  // Under one tag only the furthest position counts, so 3 after 5 keeps 5. A position is reached
  // when it is at or before the kept one: 5 is reached, 6 is not.
  SetPosition("k", 1, 5);
  SetPosition("k", 1, 3);
  EXPECT_EQ(Reached("k", 1, 5), 1);
  EXPECT_EQ(Reached("k", 1, 6), 0);
  EXPECT_EQ(Reached("k", 2, 0), 0) << "another tag";
  SetPosition("k", 2, 1);
  EXPECT_EQ(Reached("k", 2, 1), 1);
  // A set with a new tag replaces the old tag, so tag 1 no longer reaches even position 0.
  EXPECT_EQ(Reached("k", 1, 0), 0) << "the new tag replaced the old";
  EXPECT_EQ(Reached("absent", 0, 0), 0);
  SetPosition("k", 2, -4);
  // A lower position under the current tag, -4 here, does not pull the kept 1 back.
  EXPECT_EQ(Reached("k", 2, 1), 1);
}

TEST_F(MsgSkip, AFileFitsAProgramWithAtLeastItsFlagBytes) {
  // Written with 10 messages: 2 flag bytes, messages 0, 9 and the spare bit
  // of message 15 set.
  const SMsgSkip written{"carried", 10, {0x80, 0x41}, -1, {{"k", 1, 2}}};
  const struct {
    int32_t messages;
    bool fits;
    std::vector<int32_t> read;
  } cases[] = {
      {10, true, {0, 9}}, {16, true, {0, 9, 15}}, {20, true, {0, 9, 15}},  // 16 to 19 unread
      {7, false, {}},     {0, true, {}},                                   // a program without messages reads no file
  };
  for (const auto& c : cases) {
    m_folder.Put("MsgSkip.msk", storewriter::MsgSkipFile(written));
    Start(c.messages);
    EXPECT_EQ(ReadMessages(c.messages), c.read) << c.messages;
    // The record counts as reached only when the file was read.
    EXPECT_EQ(Reached("k", 1, 2), c.fits && c.messages > 0 ? 1 : 0) << c.messages;
  }
  // What the file carried goes back into it.
  Start(16);
  EXPECT_TRUE(msgskip::Save());
  EXPECT_EQ(m_folder.Get("MsgSkip.msk"), storewriter::MsgSkipFile({"carried", 16, {0x80, 0x41}, -1, {{"k", 1, 2}}}));
}

TEST_F(MsgSkip, AProgramWithoutMessagesNeitherLoadsNorWrites) {
  m_folder.Put("MsgSkip.msk", {'x'});
  // With no messages the file 'x' is never read, so no notice is raised.
  Start(0);
  SetPosition("k", 1, 1);
  EXPECT_EQ(Reached("k", 1, 1), 1);
  EXPECT_TRUE(msgskip::Save());
  // Save returns true but leaves the file's one byte as it was, although a position was set.
  EXPECT_EQ(m_folder.GetText("MsgSkip.msk"), "x");
  EXPECT_TRUE(m_notices.Errors().empty());
}

// Each case loads from memory into a standalone store initialised for 16 messages, then checks
// whether the load succeeded, which of messages 0, 1, 7 and 15 are read, and which record keys are
// present.
TEST_F(MsgSkip, DamagedFilesLeaveEveryFlagUnread) {
  using storewriter::CRecord;
  const SMsgSkip good{"", 16, {0xC0, 0x01}, -1, {{"first", 1, 1}, {"first", 2, 2}, {"second", 3, 3}}};
  Bytes shortRecord = storewriter::MsgSkipFile(good);
  // Cutting 2 bytes ends the file inside the last record. The flags and the first key are kept,
  // but the load reports failure.
  shortRecord.resize(shortRecord.size() - 2);
  SMsgSkip overclaimed = good;
  overclaimed.claimedFlagBytes = 200;
  SMsgSkip noFlags = good;
  noFlags.flags.clear();
  SMsgSkip negativeCount = good;
  negativeCount.messageCount = -16;
  // Flag bytes beyond what the message count needs: only those there are
  // copied.
  SMsgSkip fewBytes{"", 16, {0xFF}, -1, {}};
  const struct {
    const char* what;
    Bytes file;
    bool loads;
    std::vector<int32_t> read;
    std::vector<std::string> records;
  } cases[] = {
      {"whole", storewriter::MsgSkipFile(good), true, {0, 1, 15}, {"first", "second"}},
      {"wrong tag", CRecord().Text("MSX").Int(0).Get(), false, {}, {}},
      {"wrong version", CRecord().Text("MSK").Int(1).Get(), false, {}, {}},
      {"no flag bytes", storewriter::MsgSkipFile(noFlags), false, {}, {}},
      {"flag bytes past the end", storewriter::MsgSkipFile(overclaimed), false, {}, {}},
      {"negative message count", storewriter::MsgSkipFile(negativeCount), false, {}, {}},
      {"fewer flag bytes than messages", storewriter::MsgSkipFile(fewBytes), true, {0, 1, 7}, {}},
      {"a record cut short", shortRecord, false, {0, 1, 15}, {"first"}},
      {"no record count",
       CRecord().Text("MSK").Int(0).Text("").Int(16).Int(2).Byte(0xC0).Byte(0x01).Get(),
       false,
       {0, 1, 15},
       {}},
  };
  for (const auto& c : cases) {
    msgskip::CMsgSkip store;
    ASSERT_TRUE(store.Init(16, "unused_"));
    EXPECT_EQ(store.LoadFromBytes(c.file.data(), c.file.size()), c.loads) << c.what;
    std::vector<int32_t> read;
    for (int32_t m : {0, 1, 7, 15})
      if (store.IsRead(m))
        read.push_back(m);
    EXPECT_EQ(read, c.read) << c.what;
    std::vector<std::string> keys;
    // "first" is listed once, although the good file holds two records for it.
    for (const auto& [key, record] : store.Records())
      keys.push_back(key);
    EXPECT_EQ(keys, c.records) << c.what;
  }
  // The first record of a key wins.
  msgskip::CMsgSkip store;
  ASSERT_TRUE(store.Init(16, ""));
  const Bytes file = storewriter::MsgSkipFile(good);
  ASSERT_TRUE(store.LoadFromBytes(file.data(), file.size()));
  // The first record of "first" (tag 1, position 1) is kept, so its second record's tag 2 is not
  // reached.
  EXPECT_TRUE(store.IsReadPositionReached("first", 1, 1));
  EXPECT_FALSE(store.IsReadPositionReached("first", 2, 2));
}

TEST_F(MsgSkip, AnEmptyFileIsAReadFailureAndAFailedWriteIsReported) {
  // An empty file raises one read notice at Start, yet Init still leaves the store initialised.
  m_folder.Put("MsgSkip.msk", {});
  Start(8);
  ASSERT_EQ(m_notices.Errors().size(), 1u);
  EXPECT_EQ(m_notices.Errors()[0], "セーブファイル【 MsgSkip.msk 】\nの読み込みに失敗しました");
  EXPECT_TRUE(msgskip::GetMsgSkip()->IsInitialised());

  // A folder with the prefixed file's name makes the write fail, which adds a second notice.
  m_folder.MakeFolder("P_MsgSkip.msk");
  Start(8, "P_");
  EXPECT_FALSE(msgskip::Save());
  ASSERT_EQ(m_notices.Errors().size(), 2u);
  EXPECT_EQ(m_notices.Errors()[1], "セーブファイル【 P_MsgSkip.msk 】\nの保存に失敗しました");
}

TEST_F(MsgSkip, NothingHappensBeforeInitAndInitRunsOnce) {
  // Before Init, sets are ignored, gets answer 0 and Save writes no file.
  MarkRead(0);
  SetPosition("k", 1, 1);
  EXPECT_EQ(IsRead(0), 0);
  EXPECT_EQ(Reached("k", 1, 1), 0);
  EXPECT_TRUE(msgskip::Save());
  EXPECT_FALSE(m_folder.Exists("MsgSkip.msk"));
  ASSERT_TRUE(msgskip::Init(8, ""));
  MarkRead(1);
  // A second Init keeps the first one's flags and file name.
  EXPECT_TRUE(msgskip::Init(100, "other_"));  // changes nothing
  EXPECT_EQ(IsRead(1), 1);
  EXPECT_EQ(msgskip::GetMsgSkip()->FileName(), "MsgSkip.msk");
  msgskip::DestroyComponent();
  // Once the component is destroyed, Init fails, IsRead answers 0 and Save still returns true.
  EXPECT_FALSE(msgskip::Init(8, ""));
  EXPECT_EQ(IsRead(1), 0);
  EXPECT_TRUE(msgskip::Save());
}

}  // namespace
