// The mouse cursor's hiding rules, driven by a manual clock and a display
// that counts like the system's cursor display counter, and its settings
// file "MouseCursorSetting.sav".
#include "system/ibis/mousecursor.h"

#include <gtest/gtest.h>

#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include <filesystem>

#include "tests/support/gamefolder.h"
#include "tests/support/largefiles.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"

namespace {

using ibis::CMouseCursor;
using ibis::SCursorSample;
using ibis::SMouseCursorSettings;

// An "AMC" record of any version holding the given values after the
// version word.
std::vector<uint8_t> AmcRecord(const char* tag, int32_t version, std::vector<int32_t> values) {
  // The tag is written as four bytes, so "AMC" yields its three letters and its terminating zero;
  // then the version and each value follow as 32-bit words.
  fileimage::CFileImageMaker out;
  out.WriteBytes(tag, 4);
  out.WriteInt32(version);
  for (int32_t value : values)
    out.WriteInt32(value);
  return out.GetBytes();
}

// m_clock and m_display are declared before m_cursor, so both exist when m_cursor's initializer
// takes the display's address and the constructor attaches the clock.
class MouseCursorTest : public ::testing::Test {
protected:
  // The clock is attached in the constructor so every test of this fixture runs with a clock; the
  // unclocked cursor in the second test shows what happens without one.
  MouseCursorTest() { m_cursor.SetClock(&m_clock); }

  // The cursor resting (or moved to x, y) inside the active window.
  static SCursorSample At(int x, int y) { return SCursorSample{x, y, true, true}; }

  // Runs the 200 ms check until the cursor hides; the time it hid, or 0.
  uint64_t TickUntilHidden(int x, int y, uint64_t limit) {
    // Each pass advances 200 ms and then ticks at the same spot, so the returned time is the first
    // check at which the cursor was hidden. The clock starts at 50000, so a real hide time is
    // never 0 and 0 can only mean "not hidden before the limit".
    while (m_clock.Milliseconds() < limit) {
      m_clock.Advance(200);
      m_cursor.Tick(At(x, y));
      if (!m_cursor.IsShown())
        return m_clock.Milliseconds();
    }
    return 0;
  }

  platform::CManualClock m_clock{50000};
  // The tests read counter as the display's net count: -1 while one hide is in force, 0 once shown
  // again. calls counts every request made to the display.
  platform::CCountingCursorDisplay m_display;
  CMouseCursor m_cursor{&m_display};
};

TEST_F(MouseCursorTest, IdleCursorHidesAfterThreeSecondsAndReturnsOnMovement) {
  // Switch 0 is hide-when-idle; the settings tests show index 1 is hideOnInput and index 2 is
  // hideOnPadUse.
  ASSERT_TRUE(m_cursor.SetConfig(0, 1));
  // With the movement at 50037, checks fall at moved+200, +400 and so on. The bounds 3000 <= 200k
  // < 3200 admit only k = 15, the check exactly 3000 ms after the movement.
  m_clock.Advance(37);  // the movement falls between two checks
  m_cursor.Tick(At(10, 10));
  const uint64_t moved = m_clock.Milliseconds();

  const uint64_t hidden = TickUntilHidden(10, 10, moved + 10000);
  ASSERT_NE(hidden, 0u);
  EXPECT_GE(hidden - moved, 3000u);
  EXPECT_LT(hidden - moved, 3200u);
  EXPECT_EQ(m_display.counter, -1);

  // A one-pixel move counts as movement: it shows the cursor and brings the counter back from -1
  // to 0.
  m_cursor.Tick(At(11, 10));
  EXPECT_TRUE(m_cursor.IsShown());
  EXPECT_EQ(m_display.counter, 0);
  // Resting again starts a new three seconds.
  m_clock.Advance(2900);
  m_cursor.Tick(At(11, 10));
  EXPECT_TRUE(m_cursor.IsShown());
}

TEST_F(MouseCursorTest, WithoutTheSwitchOrAClockTheCursorNeverHidesWhenIdle) {
  m_cursor.Tick(At(5, 5));
  // Hide-when-idle is still off here. The limit of 70000 gives 100 checks, 20 s of rest, and none
  // of them hides.
  EXPECT_EQ(TickUntilHidden(5, 5, 70000), 0u);

  platform::CCountingCursorDisplay display;
  CMouseCursor unclocked(&display);  // every time reads 0
  unclocked.SetConfig(0, 1);
  // The time never moves without a clock, so 40 ticks at rest never reach the idle delay even with
  // the switch on.
  for (int i = 0; i < 40; ++i)
    unclocked.Tick(At(5, 5));
  EXPECT_TRUE(unclocked.IsShown());
}

TEST_F(MouseCursorTest, LeavingTheClientAreaOrTheWindowShowsTheCursorAtOnce) {
  m_cursor.SetConfig(0, 1);
  m_cursor.SetConfig(1, 1);
  m_cursor.SetHiddenByGame(true);
  m_cursor.Tick(At(3, 3));
  ASSERT_FALSE(m_cursor.IsShown());

  // With x = -4 the last field is false, meaning outside the client area. Leaving it shows the
  // cursor at once, even though the game's hide is still set.
  m_cursor.Tick(SCursorSample{-4, 3, true, false});
  EXPECT_TRUE(m_cursor.IsShown());
  m_cursor.Tick(At(3, 3));
  EXPECT_FALSE(m_cursor.IsShown());  // back inside, the game's hide holds
  // The third field false means the window is not active, and that also shows the cursor.
  m_cursor.Tick(SCursorSample{3, 3, false, true});
  EXPECT_TRUE(m_cursor.IsShown());
  // The counter follows what is on screen, not the game's request, so it is 0 here while the game
  // still asks for the hide.
  EXPECT_EQ(m_display.counter, 0);
}

// The client area is 100 by 50, so x runs 0..99 and y runs 0..49. The points (100,10), (10,50) and
// (-1,10) fall outside and show the cursor, while (99,49) and (0,0) are inside and stay hidden.
TEST_F(MouseCursorTest, TheWindowsCursorAndClientSizeDecideWhereTheCursorIs) {
  platform::SWindowCreate create;
  create.width = 100;
  create.height = 50;
  platform::CNullWindow window(create);
  m_cursor.SetHiddenByGame(true);

  const struct {
    int x, y;
    bool active, shown;
  } cases[] = {
      {10, 10, true, false}, {99, 49, true, false}, {100, 10, true, true}, {10, 50, true, true},
      {-1, 10, true, true},  {10, 10, false, true}, {0, 0, true, false},
  };
  for (const auto& c : cases) {
    window.SetCursorPos(c.x, c.y);
    // This overload reads the cursor position from the window and takes activity as a separate
    // argument.
    m_cursor.Tick(window, c.active);
    EXPECT_EQ(m_cursor.IsShown(), c.shown) << c.x << "," << c.y << " active " << c.active;
  }
}

TEST_F(MouseCursorTest, KeyInputHidesOnceAndAtMostOncePerSecond) {
  m_cursor.Tick(At(20, 20));
  // With switch 1 off, key input does nothing to the cursor.
  m_cursor.OnInput();
  EXPECT_TRUE(m_cursor.IsShown());  // switched off

  m_cursor.SetConfig(1, 1);
  // Only the first input hides. The second, 500 ms later, finds the cursor already hidden and
  // makes no further display call, so calls stays at 1.
  m_cursor.OnInput();
  m_clock.Advance(500);
  m_cursor.OnInput();
  EXPECT_FALSE(m_cursor.IsShown());
  EXPECT_EQ(m_display.counter, -1);
  EXPECT_EQ(m_display.calls, 1);

  m_cursor.Tick(At(25, 20));  // the mouse brings it back
  EXPECT_TRUE(m_cursor.IsShown());
  // The once-per-second limit is measured from the hide, not from the latest input. At 900 ms
  // input is ignored; at exactly 1000 ms it hides again.
  m_clock.Advance(400);  // 900 ms after the hide
  m_cursor.OnInput();
  EXPECT_TRUE(m_cursor.IsShown());
  m_clock.Advance(100);  // 1000 ms after the hide
  m_cursor.OnInput();
  EXPECT_FALSE(m_cursor.IsShown());
}

TEST_F(MouseCursorTest, PadUseHidesUntilTheMouseMoves) {
  m_cursor.Tick(At(1, 1));
  m_cursor.OnPadUse();
  EXPECT_TRUE(m_cursor.IsShown());
  m_cursor.SetConfig(2, 1);
  m_cursor.OnPadUse();
  EXPECT_FALSE(m_cursor.IsShown());
  // A tick at the same position is not movement, so the pad's hide holds until x changes.
  m_cursor.Tick(At(1, 1));
  EXPECT_FALSE(m_cursor.IsShown());
  m_cursor.Tick(At(2, 1));
  EXPECT_TRUE(m_cursor.IsShown());
}

TEST_F(MouseCursorTest, GameHideAndMenu) {
  m_cursor.SetHiddenByGame(true);
  // A repeated game hide does not stack: the counter is -1, not -2.
  m_cursor.SetHiddenByGame(true);
  EXPECT_TRUE(m_cursor.IsHiddenByGame());
  EXPECT_EQ(m_display.counter, -1);

  // An open menu keeps the cursor visible even while the game hides it.
  m_cursor.SetMenuOpen(true);
  m_cursor.Tick(At(4, 4));
  EXPECT_TRUE(m_cursor.IsShown());
  m_cursor.SetMenuOpen(false);
  m_cursor.Tick(At(4, 4));
  EXPECT_FALSE(m_cursor.IsShown());

  // Ending the game's hide shows the cursor at once, without waiting for a tick.
  m_cursor.SetHiddenByGame(false);
  EXPECT_TRUE(m_cursor.IsShown());
  EXPECT_EQ(m_display.counter, 0);
}

TEST_F(MouseCursorTest, EndingTheGameHideKeepsAHideThePlayerAskedFor) {
  m_cursor.Tick(At(4, 4));
  m_cursor.SetConfig(1, 1);
  m_cursor.OnInput();
  m_cursor.SetHiddenByGame(true);
  // The input hide and the game hide share a single display hide: after the game's hide ends, the
  // counter stays at -1 and the cursor stays hidden.
  m_cursor.SetHiddenByGame(false);
  EXPECT_FALSE(m_cursor.IsShown());
  EXPECT_EQ(m_display.counter, -1);
}

TEST_F(MouseCursorTest, SwitchingASettingOffEndsItsHide) {
  m_cursor.Tick(At(4, 4));
  m_cursor.SetConfig(1, 1);
  m_cursor.OnInput();
  ASSERT_FALSE(m_cursor.IsShown());
  // Setting a switch to its current value still reports success.
  EXPECT_TRUE(m_cursor.SetConfig(1, 1));  // unchanged
  EXPECT_TRUE(m_cursor.SetConfig(1, 0));
  EXPECT_TRUE(m_cursor.IsShown());

  m_cursor.SetConfig(0, 1);
  // 4000 ms after now leaves room for the 3000 ms idle delay plus one 200 ms step.
  EXPECT_NE(TickUntilHidden(4, 4, m_clock.Milliseconds() + 4000), 0u);
  m_cursor.SetConfig(0, 0);
  EXPECT_TRUE(m_cursor.IsShown());

  int value = -1;
  EXPECT_TRUE(m_cursor.GetConfig(0, &value));
  EXPECT_EQ(value, 0);
  // Only indexes 0 to 2 exist, and a null output pointer is refused.
  EXPECT_FALSE(m_cursor.SetConfig(3, 1));
  EXPECT_FALSE(m_cursor.GetConfig(-1, &value));
  EXPECT_FALSE(m_cursor.GetConfig(0, nullptr));
}

TEST(MouseCursorProxyTest, ProxiesFailUntilACursorIsConnected) {
  platform::CCountingCursorDisplay display;  // outlives the cursor the proxies keep
  mainwindow::CMouseCursorConfigProxy config;
  mainwindow::CHideMouseCursorByGameProxy hide;
  int value = 0;
  // A proxy with no cursor fails every call, and its hide request is simply dropped.
  EXPECT_FALSE(config.SetConfig(0, 1));
  EXPECT_FALSE(config.GetConfig(0, &value));
  hide.SetHiddenByGame(true);
  EXPECT_FALSE(hide.IsHiddenByGame());

  auto cursor = std::make_shared<CMouseCursor>(&display);
  // Both proxies share the same cursor through the shared pointer, so changes through one are
  // visible on the cursor directly.
  config.Connect(cursor);
  hide.Connect(cursor);
  EXPECT_TRUE(config.SetConfig(2, 1));
  EXPECT_TRUE(cursor->Settings().hideOnPadUse);
  hide.SetHiddenByGame(true);
  EXPECT_TRUE(hide.IsHiddenByGame());
  EXPECT_EQ(display.counter, -1);
}

// ---------------------------------------------------------------------------
// The settings record and file

TEST(MouseCursorSettingsTest, RecordsOfEveryVersionRoundTrip) {
  struct SCase {
    int32_t version;
    std::vector<int32_t> values;
    SMouseCursorSettings expected;
  };
  // Version 0 carries one value, version 1 two and version 2 three. The switches a version lacks
  // are read as off.
  const SCase cases[] = {
      {0, {1}, {true, false, false}},
      {1, {0, 7}, {false, true, false}},  // any value but 0 is on
      {2, {1, 1, 1}, {true, true, true}},
      {2, {0, 0, 1}, {false, false, true}},
  };
  for (const SCase& c : cases) {
    // read starts with every switch on, so each case shows which switches a version clears.
    SMouseCursorSettings read{true, true, true};
    ASSERT_TRUE(ibis::DecodeMouseCursorSettings(AmcRecord("AMC", c.version, c.values), read)) << c.version;
    EXPECT_EQ(read.hideWhenIdle, c.expected.hideWhenIdle) << c.version;
    EXPECT_EQ(read.hideOnInput, c.expected.hideOnInput) << c.version;
    EXPECT_EQ(read.hideOnPadUse, c.expected.hideOnPadUse) << c.version;

    SMouseCursorSettings again;
    // Encoding the decoded settings must give bytes that decode and re-encode to the same bytes.
    ASSERT_TRUE(ibis::DecodeMouseCursorSettings(ibis::EncodeMouseCursorSettings(read), again));
    EXPECT_EQ(ibis::EncodeMouseCursorSettings(again), ibis::EncodeMouseCursorSettings(read));
  }
  // The encoder writes version 2 with each switch as 1 or 0.
  EXPECT_EQ(ibis::EncodeMouseCursorSettings({true, false, true}), AmcRecord("AMC", 2, {1, 0, 1}));
}

TEST(MouseCursorSettingsTest, DamagedRecordsFailAndChangeNothing) {
  // Version 3 fails even with four values, so an unknown version is refused regardless of its
  // length. The six raw bytes end inside the version word, and the empty record has no tag at all.
  const std::vector<uint8_t> bad[] = {
      AmcRecord("AWS", 2, {1, 1, 1}),                                                             // another file's tag
      AmcRecord("AMC", 3, {1, 1, 1, 1}), AmcRecord("AMC", -1, {1}), AmcRecord("AMC", 2, {1, 1}),  // short
      AmcRecord("AMC", 1, {1}),          {'A', 'M', 'C', 0, 2, 0},  {},
  };
  for (const std::vector<uint8_t>& bytes : bad) {
    // A failed decode must leave the output as it was: off, on, off.
    SMouseCursorSettings settings{false, true, false};
    EXPECT_FALSE(ibis::DecodeMouseCursorSettings(bytes, settings)) << bytes.size();
    EXPECT_FALSE(settings.hideWhenIdle);
    EXPECT_TRUE(settings.hideOnInput);
    EXPECT_FALSE(settings.hideOnPadUse);
  }
}

class MouseCursorFileTest : public ::testing::Test {
protected:
  // The old save folder is kept before the constructor body points the global at the test folder,
  // using a backslash separator. The destructor puts it back so later tests see the original
  // value.
  MouseCursorFileTest() : m_oldSaveFolder(globals::SaveFolder()) {
    globals::SaveFolder() = m_folder.EnginePath() + "\\";
  }
  ~MouseCursorFileTest() override { globals::SaveFolder() = m_oldSaveFolder; }

  testsupport::CGameFolder m_folder;
  std::string m_oldSaveFolder;
  platform::CCountingCursorDisplay m_display;
};

TEST_F(MouseCursorFileTest, SavedSettingsLoadIntoANewCursor) {
  CMouseCursor cursor(&m_display);
  // A missing file is not a failure: the defaults stay and Load reports success.
  EXPECT_TRUE(cursor.Load());  // no file yet: defaults kept
  EXPECT_FALSE(cursor.Settings().hideWhenIdle);
  cursor.SetConfig(0, 1);
  cursor.SetConfig(2, 1);
  ASSERT_TRUE(cursor.Save());
  EXPECT_TRUE(m_folder.Exists("MouseCursorSetting.sav"));

  CMouseCursor next(&m_display);
  ASSERT_TRUE(next.Load());
  EXPECT_TRUE(next.Settings().hideWhenIdle);
  EXPECT_FALSE(next.Settings().hideOnInput);
  EXPECT_TRUE(next.Settings().hideOnPadUse);
}

TEST_F(MouseCursorFileTest, AnOlderFileLeavesTheNewerSwitchesOff) {
  const std::vector<uint8_t> record = AmcRecord("AMC", 0, {1});
  m_folder.WriteFile("MouseCursorSetting.sav", std::string(record.begin(), record.end()));
  CMouseCursor cursor(&m_display);
  ASSERT_TRUE(cursor.Load());
  EXPECT_TRUE(cursor.Settings().hideWhenIdle);
  EXPECT_FALSE(cursor.Settings().hideOnInput);
  EXPECT_FALSE(cursor.Settings().hideOnPadUse);
}

// An empty file fails with one read notice.
TEST_F(MouseCursorFileTest, EmptyOrDamagedFilesFailAndOnlyUnreadableOnesAreReported) {
  testsupport::CNoticeCapture notices;
  m_folder.WriteFile("MouseCursorSetting.sav", "");
  CMouseCursor cursor(&m_display);
  EXPECT_FALSE(cursor.Load());
  ASSERT_EQ(notices.Errors().size(), 1u);
  EXPECT_EQ(notices.Errors()[0], "セーブファイル【 MouseCursorSetting.sav 】\nの読み込みに失敗しました");

  notices.Clear();
  m_folder.WriteFile("MouseCursorSetting.sav", "AMC");
  // A three-byte file also fails but raises no notice, so only the empty file is reported.
  EXPECT_FALSE(cursor.Load());
  EXPECT_TRUE(notices.Errors().empty());
}

// A settings file that is a link is not written: no save-folder file is
// written through a link (the save fails with its message), and what the
// link named is kept.  A file far too big to be settings fails with the
// read message before it is read.
// A settings file that is a link is replaced by the saved file, never
// written through: what it pointed at keeps its bytes.
TEST_F(MouseCursorFileTest, ALinkIsReplacedNotWrittenThroughAndAHugeFileIsNotRead) {
  testsupport::CTempFolder elsewhere;
  elsewhere.PutText("victim", "keep");
  const std::string settings = m_folder.HostPath() + "/MouseCursorSetting.sav";
  // The settings path becomes a symbolic link to a file outside the save folder.
  std::filesystem::create_symlink(elsewhere.At("victim"), settings);
  CMouseCursor cursor(&m_display);
  cursor.SetConfig(0, 1);
  {
    testsupport::CNoticeCapture notices;
    // The save succeeds with no notice, the link's target keeps "keep", and the settings path
    // afterwards is a regular file holding the new settings.
    EXPECT_TRUE(cursor.Save());
    EXPECT_TRUE(notices.Errors().empty());
  }
  EXPECT_EQ(elsewhere.GetText("victim"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(settings));
  CMouseCursor next(&m_display);
  ASSERT_TRUE(next.Load());
  EXPECT_TRUE(next.Settings().hideWhenIdle);

  testsupport::CNoticeCapture notices;
  const std::vector<uint8_t> record = AmcRecord("AMC", 2, {1, 1, 1});
  // The file is made sparse at 100000000 bytes with a valid record in it. Load must refuse it by
  // size, raise the read notice, and grow memory less than kModestGrowthBytes.
  ASSERT_TRUE(
      testsupport::WriteSparseFile(m_folder.HostPath() + "/MouseCursorSetting.sav", record, 100000000ull));
  const testsupport::CPeakGrowth growth;
  EXPECT_FALSE(next.Load());
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
  ASSERT_EQ(notices.Errors().size(), 1u);
  EXPECT_EQ(notices.Errors()[0], "セーブファイル【 MouseCursorSetting.sav 】\nの読み込みに失敗しました");
}

TEST_F(MouseCursorFileTest, AFailedSaveIsReportedButNoSaveFolderIsNot) {
  testsupport::CNoticeCapture notices;
  // Saving into a folder that does not exist fails and raises the save notice.
  globals::SaveFolder() = m_folder.EnginePath() + "\\missing\\";  // the store makes no folders
  CMouseCursor cursor(&m_display);
  EXPECT_FALSE(cursor.Save());
  ASSERT_EQ(notices.Errors().size(), 1u);
  EXPECT_EQ(notices.Errors()[0], "セーブファイル【 MouseCursorSetting.sav 】\nの保存に失敗しました");

  // A run without a save folder keeps nothing and tells nobody.
  notices.Clear();
  // An empty save folder turns saving off. Save returns false and Load true, and neither raises a
  // notice.
  globals::SaveFolder().clear();
  EXPECT_FALSE(cursor.Save());
  EXPECT_TRUE(cursor.Load());
  EXPECT_TRUE(notices.Errors().empty());
}

TEST_F(MouseCursorFileTest, ACursorObjectGoingAwayHiddenGivesTheCursorBack) {
  {
    CMouseCursor cursor(&m_display);
    cursor.SetHiddenByGame(true);
    EXPECT_EQ(m_display.counter, -1);
  }
  // Destroying a hidden cursor gives its hide back: one hide and one show make two display calls
  // and leave the counter at 0.
  EXPECT_EQ(m_display.counter, 0);
  EXPECT_EQ(m_display.calls, 2);
}

}  // namespace
