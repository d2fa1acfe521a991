/*
 * Tests the process-wide accessors: a table of names for event types 0 to 30, holders that start
 * empty and release what they are given, fixed text constants including Shift-JIS names, and a
 * recursive clock lock.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/thread.h"

namespace {

TEST(Globals, EventNamesCoverZeroToThirtyOnly) {
  struct Case {
    int type;
    const char* name;  // null: no name
  } cases[] = {
      {0, "MouseEnter"}, {5, "MouseDoubleClick"}, {8, "Draging"}, {15, "KeyTrigger"}, {23, "ChangedFlg"},
      {29, "SwipeEnd"},  {30, "Closing"},         {31, nullptr},  {1000, nullptr},    {-1, nullptr},
  };
  for (const Case& c : cases) {
    // The result is a pointer, and it is null outside the table.
    const std::string* name = globals::PartsEventName(c.type);
    if (!c.name) {
      EXPECT_EQ(name, nullptr) << c.type;
      continue;
    }
    ASSERT_NE(name, nullptr) << c.type;
    EXPECT_EQ(*name, c.name) << c.type;
  }
}

TEST(Globals, EventNamesAreDistinctAndShared) {
  for (int a = 0; a < globals::kPartsEventCount; ++a) {
    // Repeated calls return the same pointer, so each type has one stored string.
    EXPECT_EQ(globals::PartsEventName(a), globals::PartsEventName(a));
    for (int b = a + 1; b < globals::kPartsEventCount; ++b)
      EXPECT_NE(*globals::PartsEventName(a), *globals::PartsEventName(b)) << a << " " << b;
  }
}

// A sink that reports its destruction.
class CSink final : public common::SuicideRefCounter<IOutputLogSink> {
public:
  explicit CSink(bool& destroyed) : m_destroyed(destroyed) {}
  // Sets the caller's flag, so the test can see that the final Release deleted the sink.
  ~CSink() override { m_destroyed = true; }
  void Write(const char* text) override { written += text; }
  std::string written;

private:
  bool& m_destroyed;
};

TEST(Globals, HoldersStartEmptyAndReleaseWhatTheyHold) {
  EXPECT_TRUE(globals::StartupToken().empty());
  EXPECT_TRUE(globals::GameTitle().empty());
  EXPECT_TRUE(globals::DebugOutputSink().IsNull());

  bool destroyed = false;
  // Attach takes over the object's first reference, so Release drops the count to zero and the
  // sink is destroyed.
  globals::DebugOutputSink().Attach(new CSink(destroyed));
  globals::DebugOutputSink()->Write("abc");
  globals::DebugOutputSink().Release();
  EXPECT_TRUE(destroyed);
}

TEST(Globals, TextConstants) {
  EXPECT_EQ(globals::ArchiveTag(), "TazrArch");
  EXPECT_EQ(globals::SaveFolderPrefix(), "<save>");
  EXPECT_EQ(globals::VolumeSettingsFileName(), "Volume.sav");
  EXPECT_EQ(globals::ScreenshotSaveTypeFileName(), "ScreenshotSaveType.sav");
  EXPECT_TRUE(globals::EmptyName().empty());

  // The Japanese names are held in Shift-JIS: two bytes a character.
  struct Case {
    const std::string& value;
    const char* utf8;
  } japanese[] = {{globals::RootPartsName(), "ルートパーツ"}, {globals::PartsMotionDataName(), "Ｅ＿パーツモーション"}};
  for (const Case& c : japanese) {
    std::string back;
    EXPECT_TRUE(common::SJISToUTF8(back, c.value));
    EXPECT_EQ(back, c.utf8);
    // Each of these characters takes 2 bytes in Shift-JIS and 3 in UTF-8; for six characters, 12 *
    // 3 = 18 * 2.
    EXPECT_EQ(c.value.size() * 3, std::string(c.utf8).size() * 2) << c.utf8;
  }
}

TEST(Globals, ClockLockIsOneRecursiveLock) {
  // Holds the clock lock on this thread, so the clock call below has to take it a second time.
  thread::CCriticalLock outer(globals::ClockLock());
  EXPECT_EQ(&globals::ClockLock(), &globals::ClockLock());
  // The clock takes the same lock: it must not deadlock under an outer hold.
  thread::GetMonotonicTime64();
}

}  // namespace
