// Choosing and switching display modes for full screen.
#include "system/hostapi/displaysetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/notices.h"

namespace {

using platform::CNullDisplay;
using platform::SDisplayMode;
using win32only::CDisplayModeDD;
using win32only::CDisplaySetting;

TEST(WinsetDisplayModes, ModeListFindsTheSmallestModeHoldingTheViewInAnyOrder) {
  std::vector<SDisplayMode> modes = {{1280, 768, 32}, {1280, 720, 32}, {1366, 768, 32}};
  // The key is width * 10000 + height, which orders by width and then height. All three keys
  // differ, so next_permutation visits all six orders, starting from the sorted one.
  std::sort(modes.begin(), modes.end(),
            [](auto& a, auto& b) { return a.width * 10000 + a.height < b.width * 10000 + b.height; });
  do {
    CNullDisplay display(modes, {1920, 1080, 32});
    CDisplayModeDD list(display);
    ASSERT_TRUE(list.Initialize());
    // 1280×768 and 1366×768 also hold the view but are larger in some value, so in every order the
    // index must land on the exact 1280×720.
    const int index = list.FindMode(1280, 720, 32);
    ASSERT_GE(index, 0);
    EXPECT_EQ(list.Modes()[static_cast<size_t>(index)], (SDisplayMode{1280, 720, 32}));
  } while (std::next_permutation(modes.begin(), modes.end(), [](auto& a, auto& b) {
    return a.width * 10000 + a.height < b.width * 10000 + b.height;
  }));
}

TEST(WinsetDisplayModes, FindModeKeepsTheBestWhenACandidateIsSmallerOnlyOneWay) {
  struct SCase {
    std::vector<SDisplayMode> modes;
    SDisplayMode wanted;
    int expected;
  } cases[] = {
      // 1600×900 is narrower than 1680×800 is tall: neither is at most the
      // other in every value, so the first qualifying one stays.
      {{{1680, 900, 32}, {1600, 1050, 32}}, {1280, 720, 32}, 0},
      {{{1024, 768, 32}, {800, 600, 32}}, {1280, 720, 32}, -1},  // nothing big enough
      {{{1280, 720, 16}, {1280, 720, 32}}, {1280, 720, 32}, 1},  // depth must be reached
      {{{1280, 720, 32}, {1280, 720, 32}}, {1280, 720, 32}, 0},  // listed once
      {{{1920, 1080, 32}, {1280, 720, 32}, {1920, 1080, 32}}, {640, 480, 32}, 1},
  };
  for (const SCase& c : cases) {
    CNullDisplay display(c.modes, {1920, 1080, 32});
    CDisplayModeDD list(display);
    ASSERT_TRUE(list.Initialize());
    // A candidate replaces the best one only when it is at most the best in every value. Below
    // depth 32 a mode does not qualify, so index 1 in the third case. Duplicates collapse into one
    // entry, so 1280×720 is index 1 in the last case.
    EXPECT_EQ(list.FindMode(c.wanted.width, c.wanted.height, c.wanted.bitsPerPixel), c.expected);
  }
}

TEST(WinsetDisplayModes, SmallModesNeverEnterTheList) {
  // Of these four modes, only 640×480 is kept: 600 wide, 400 high and the all-zero mode are all
  // dropped.
  CNullDisplay display({{600, 800, 32}, {1024, 400, 32}, {640, 480, 32}, {0, 0, 0}}, {1024, 768, 32});
  CDisplayModeDD list(display);
  ASSERT_TRUE(list.Initialize());
  EXPECT_EQ(list.Modes(), (std::vector<SDisplayMode>{{640, 480, 32}}));
}

TEST(WinsetDisplayModes, DisplaySettingsWayKeepsTheFirstOfTwoModesOfTheSameWidth) {
  int width = 0, height = 0;
  // In list order, 1280×768 comes before 1280×720 and is taken even though it is taller than
  // asked. The cases show 1920, 800 and 10000 wide modes are passed over.
  ASSERT_TRUE(CDisplaySetting::ChooseBySize({{1280, 768, 32}, {1280, 720, 32}}, 1280, 720, width, height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 768);
  ASSERT_TRUE(CDisplaySetting::ChooseBySize({{1920, 1080, 32}, {1280, 720, 32}}, 1280, 720, width, height));
  EXPECT_EQ(height, 720);
  EXPECT_FALSE(CDisplaySetting::ChooseBySize({{800, 600, 32}}, 1280, 720, width, height));
  EXPECT_FALSE(CDisplaySetting::ChooseBySize({{10000, 10000, 32}}, 1280, 720, width, height));
}

TEST(WinsetDisplaySetting, ModeListSwitchesAndRestoresOnce) {
  testsupport::CNoticeCapture notices;
  CNullDisplay display({{1920, 1080, 32}, {1280, 720, 32}, {1280, 720, 16}}, {1920, 1080, 32});
  CDisplaySetting setting(display);
  int width = 0, height = 0;
  ASSERT_TRUE(setting.SetFullScreenMode(1280, 720, width, height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  // The 16-bit 1280×720 mode is also listed, but the display ends up in the 32-bit one.
  EXPECT_EQ(display.current, (SDisplayMode{1280, 720, 32}));
  EXPECT_TRUE(setting.IsSwitched());
  EXPECT_TRUE(setting.RestoreMode());
  EXPECT_TRUE(setting.RestoreMode());  // twice is harmless
  EXPECT_FALSE(display.switched);
  // One restore call shows that the second RestoreMode found nothing switched and left the display
  // alone.
  EXPECT_EQ(display.restoreCalls, 1);
  EXPECT_TRUE(notices.SawNothing());
}

TEST(WinsetDisplaySetting, FailuresAreReportedAndLeaveTheModeAlone) {
  struct SCase {
    const char* what;
    std::vector<SDisplayMode> modes;
    bool failSet;
    const char* message;  // UTF-8
  } cases[] = {
      {"no mode holds the view", {{1024, 768, 32}}, false, "画面モード(1280, 720, 32 bpp)への切り替えに失敗しました"},
      {"the switch fails", {{1280, 720, 32}}, true, "画面モード(1280, 720, 32 bpp)切り替えに失敗しました"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::CNoticeCapture notices;
    CNullDisplay display(c.modes, {1920, 1080, 32});
    display.failSet = c.failSet;
    CDisplaySetting setting(display);
    int width = -1, height = -1;
    EXPECT_FALSE(setting.SetFullScreenMode(1280, 720, width, height));
    // Untouched outputs keep their -1 on failure.
    EXPECT_EQ(width, -1);
    EXPECT_FALSE(setting.IsSwitched());
    EXPECT_FALSE(display.switched);
    // The expected text is written in UTF-8 and converted with SJISFromUTF8Literal before it is
    // compared with the captured notices.
    EXPECT_TRUE(notices.Saw(common::SJISFromUTF8Literal(c.message)));
  }
}

TEST(WinsetDisplaySetting, AnUnlistableDisplayFallsBackToSwitchingBySize) {
  testsupport::CNoticeCapture notices;
  CNullDisplay display({{1280, 768, 32}, {1280, 720, 32}}, {1920, 1080, 32});
  CDisplaySetting setting(display);
  // The first switch cannot list the modes.
  display.available = false;
  int width = 0, height = 0;
  EXPECT_FALSE(setting.SetFullScreenMode(1280, 720, width, height));
  EXPECT_EQ(setting.GetMethod(), CDisplaySetting::kDisplaySettings);
  display.available = true;
  ASSERT_TRUE(setting.SetFullScreenMode(1280, 720, width, height));
  EXPECT_EQ(height, 768);  // chosen by size, first in order
  EXPECT_EQ(display.current, (SDisplayMode{1280, 768, 32}));
  EXPECT_TRUE(setting.RestoreMode());
  EXPECT_FALSE(display.switched);
}

TEST(WinsetDisplaySetting, DisplaySettingsWayReportsAChangeThatDidNotHappen) {
  CNullDisplay display({{1280, 720, 32}}, {1920, 1080, 32});
  display.failSet = true;
  CDisplaySetting setting(display);
  setting.SetMethod(CDisplaySetting::kDisplaySettings);
  int width = 0, height = 0;
  EXPECT_FALSE(setting.SetFullScreenMode(1280, 720, width, height));
  EXPECT_EQ(display.setCalls, 3);  // tried three times
  // Every attempt failed, so there is nothing to restore.
  EXPECT_FALSE(setting.IsSwitched());
}

TEST(WinsetDisplaySetting, ADesktopOfTheChosenSizeIsLeftUntouched) {
  CNullDisplay display({{1280, 720, 32}, {1920, 1080, 32}}, {1280, 720, 32});
  CDisplaySetting setting(display);
  setting.SetMethod(CDisplaySetting::kDisplaySettings);
  int width = 0, height = 0;
  ASSERT_TRUE(setting.SetFullScreenMode(1280, 720, width, height));
  // The desktop is already 1280×720, so no set call is made and nothing counts as switched.
  // RestoreMode then succeeds without a restore call.
  EXPECT_EQ(display.setCalls, 0);
  EXPECT_FALSE(setting.IsSwitched());
  EXPECT_TRUE(setting.RestoreMode());
  EXPECT_EQ(display.restoreCalls, 0);
}

TEST(WinsetDisplaySetting, KeepingTheDesktopAnswersTheScreenSizeAndNeverRestores) {
  CNullDisplay display({{1280, 720, 32}}, {2560, 1440, 32});
  CDisplaySetting setting(display);
  setting.SetMethod(CDisplaySetting::kDesktopMode);
  int width = 0, height = 0;
  ASSERT_TRUE(setting.SetFullScreenMode(1280, 720, width, height));
  // kDesktopMode answers the desktop's 2560×1440 instead of the asked 1280×720, and never changes
  // the mode.
  EXPECT_EQ(width, 2560);
  EXPECT_EQ(height, 1440);
  EXPECT_TRUE(setting.RestoreMode());
  EXPECT_EQ(display.setCalls + display.restoreCalls, 0);
  // Without a display there is no screen size to answer.
  display.available = false;
  EXPECT_FALSE(setting.SetFullScreenMode(1280, 720, width, height));
}

TEST(WinsetDisplaySetting, AFailedRestoreKeepsTheSwitchAndTheDestructorRestores) {
  testsupport::CNoticeCapture notices;
  CNullDisplay display({{1280, 720, 32}}, {1920, 1080, 32});
  {
    CDisplaySetting setting(display);
    int width = 0, height = 0;
    ASSERT_TRUE(setting.SetFullScreenMode(1280, 720, width, height));
    display.failRestore = true;
    EXPECT_FALSE(setting.RestoreMode());
    // A failed restore leaves the setting switched. failRestore is cleared before the block ends
    // so the destructor's own restore succeeds.
    EXPECT_TRUE(setting.IsSwitched());
    EXPECT_TRUE(notices.Saw(SJIS("DirectDrawによる画面モード復帰に失敗しました")));
    display.failRestore = false;
  }
  // This holds only because the destructor at the end of the block restored the mode.
  EXPECT_FALSE(display.switched);
}

}  // namespace
