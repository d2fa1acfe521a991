// The switch between the framed window and full screen, over a recording
// window and the null display.
#include "system/mainwindow/fullscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "system/hostapi/displaysetting.h"
#include "tests/support/notices.h"

namespace {

using platform::CNullDisplay;
using win32only::CDisplaySetting;

// A window that records each step in order and keeps the state the steps
// leave behind.
class CRecordingHost : public mainwindow::IFullScreenHost {
public:
  // Records the step only and changes no state, so a test can see whether the controller remembers
  // the placement on a given path; in the tests shown only Enter does.
  void RememberPlacement() override { steps.push_back("remember"); }
  // Drawing is set off here and only a successful ResumeDrawing turns it back on, so a test can
  // tell whether the controller left the view drawing after a failure.
  void SuspendDrawing() override {
    steps.push_back("suspend");
    drawing = false;
  }
  bool ResumeDrawing() override {
    steps.push_back("resume");
    // With failResume set, drawing stays off; the failed-restore test reads that through the
    // drawing field.
    if (failResume)
      return false;
    drawing = true;
    return true;
  }
  // A fixed 1280x720 render size; with the mode list the client area is sized to it, as the
  // "client 1280x720" step shows, while keeping the desktop gives the screen's 1920x1080 instead.
  void GetRenderSize(int& width, int& height) override { width = 1280, height = 720; }
  void SetClientSize(int width, int height) override {
    steps.push_back("client " + std::to_string(width) + "x" + std::to_string(height));
  }
  // The step text carries both flags, e.g. "style full switched" when a display mode was taken
  // first; only going full screen can be made to fail, and then fullScreenStyle keeps its old
  // value.
  bool ApplyFullScreenStyle(bool on, bool modeSwitched) override {
    steps.push_back(std::string(on ? "style full" : "style framed") + (modeSwitched ? " switched" : ""));
    if (on && failStyle)
      return false;
    fullScreenStyle = on;
    return true;
  }
  void Place() override { steps.push_back("place"); }
  void ApplyResizable() override { steps.push_back("resizable"); }

  // Steps in call order; tests compare whole sequences, so any change in the controller's order of
  // calls shows up here.
  std::vector<std::string> steps;
  bool drawing = true;
  bool fullScreenStyle = false;
  bool failResume = false;
  bool failStyle = false;
};

class WinsetFullScreen : public testing::Test {
protected:
  // Two modes the display can switch to, with the desktop at 1920x1080; with the mode list the
  // controller takes 1280x720, the mode matching the 1280x720 render size.
  CNullDisplay display{{{1280, 720, 32}, {1920, 1080, 32}}, {1920, 1080, 32}};
  CDisplaySetting setting{display};
  CRecordingHost host;
  // The controller writes its full-screen state into this flag by reference; the tests read it to
  // see whether full screen would be kept for the next start.
  bool startFullScreen = false;
  // Declared after the host, the setting and the flag it refers to, so those members are built
  // before it and outlive it.
  mainwindow::CFullScreenController controller{host, setting, startFullScreen};
  testsupport::CNoticeCapture notices;
};

TEST_F(WinsetFullScreen, EnterAndLeaveRoundTrip) {
  setting.SetMethod(CDisplaySetting::kModeList);
  ASSERT_TRUE(controller.Enter());
  EXPECT_TRUE(controller.IsFullScreen());
  EXPECT_TRUE(startFullScreen);
  EXPECT_TRUE(display.switched);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"remember", "suspend", "style full switched", "client 1280x720",
                                                  "place", "resume"}));
  // A second Enter reports success without adding any step, so the count stays at six.
  EXPECT_TRUE(controller.Enter());  // already full screen: nothing happens
  EXPECT_EQ(host.steps.size(), 6u);

  host.steps.clear();
  ASSERT_TRUE(controller.Leave());
  EXPECT_FALSE(controller.IsFullScreen());
  EXPECT_FALSE(startFullScreen);
  EXPECT_FALSE(display.switched);
  EXPECT_TRUE(host.drawing);
  // Leaving does not remember the placement again, and it makes the window resizable last, after
  // drawing resumes.
  EXPECT_EQ(host.steps, (std::vector<std::string>{"suspend", "style framed", "place", "resume", "resizable"}));
  EXPECT_TRUE(controller.Leave());
  EXPECT_TRUE(notices.SawNothing());
}

TEST_F(WinsetFullScreen, KeepingTheDesktopTakesTheScreenSize) {
  setting.SetMethod(CDisplaySetting::kDesktopMode);
  ASSERT_TRUE(controller.Enter());
  EXPECT_FALSE(display.switched);
  // Step 2 is the style step; with no mode switch it carries no "switched" suffix, and the client
  // takes the desktop size.
  EXPECT_EQ(host.steps[2], "style full");
  EXPECT_EQ(host.steps[3], "client 1920x1080");
}

TEST_F(WinsetFullScreen, AFailedEnterIsReportedAndDoesNotPersistTheFlag) {
  struct SCase {
    const char* what;
    bool noMode, failSet, failStyle;
  } cases[] = {
      {"no display mode holds the view", true, false, false},
      {"the mode switch fails", false, true, false},
      {"the window cannot go full screen", false, false, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // With only 1024x768 on offer no mode holds the 1280x720 view; otherwise the one mode fits and
    // the failure comes from the switch or the style.
    CNullDisplay display(c.noMode ? std::vector<platform::SDisplayMode>{{1024, 768, 32}}
                                  : std::vector<platform::SDisplayMode>{{1280, 720, 32}},
                         {1920, 1080, 32});
    display.failSet = c.failSet;
    CDisplaySetting setting(display);
    CRecordingHost host;
    host.failStyle = c.failStyle;
    bool startFullScreen = false;
    mainwindow::CFullScreenController controller(host, setting, startFullScreen);
    testsupport::CNoticeCapture notices;

    EXPECT_FALSE(controller.Enter());
    EXPECT_FALSE(controller.IsFullScreen());
    EXPECT_FALSE(startFullScreen);
    EXPECT_FALSE(display.switched);  // a mode taken for a failed style is given back
    EXPECT_FALSE(host.fullScreenStyle);
    EXPECT_TRUE(host.drawing);  // the game goes on in its window
    EXPECT_TRUE(notices.Saw(SJIS("フルスクリーンへの切り替えに失敗しました")));
  }
}

TEST_F(WinsetFullScreen, AFailedDeviceRestoreLeavesDrawingOffAndTheFlagClear) {
  // Only the final resume fails; the controller still reports the failure and clears the flag, and
  // drawing stays off.
  host.failResume = true;
  EXPECT_FALSE(controller.Enter());
  EXPECT_FALSE(host.drawing);
  EXPECT_FALSE(startFullScreen);
  EXPECT_TRUE(notices.Saw(SJIS("Direct3Dの再構築に失敗しました")));
}

TEST_F(WinsetFullScreen, AFailedModeRestoreStaysFullScreenAndGoesOnDrawing) {
  setting.SetMethod(CDisplaySetting::kModeList);
  ASSERT_TRUE(controller.Enter());
  // Giving the mode back fails: the controller keeps full screen, its flag and the full-screen
  // style rather than framing the window over a switched display.
  display.failRestore = true;
  EXPECT_FALSE(controller.Leave());
  EXPECT_TRUE(controller.IsFullScreen());
  EXPECT_TRUE(startFullScreen);
  EXPECT_TRUE(host.drawing);
  EXPECT_TRUE(host.fullScreenStyle);
  display.failRestore = false;
  EXPECT_TRUE(controller.Leave());
}

TEST_F(WinsetFullScreen, ChangingKeepDesktopModeWhileFullScreenSwitchesAgain) {
  // A manual clock starting at 1000 ms; changing the method while full screen lets 200 ms pass on
  // it, as the check after the switch shows.
  platform::CManualClock clock(1000);
  platform::CScopedClock scoped(clock);
  setting.SetMethod(CDisplaySetting::kDesktopMode);
  ASSERT_TRUE(controller.Enter());
  // From desktop to mode list while full screen: the method is stored and the display switches to
  // the 1280x720 mode at once.
  controller.SetKeepDesktopMode(false);
  EXPECT_EQ(setting.GetMethod(), CDisplaySetting::kModeList);
  EXPECT_TRUE(controller.IsFullScreen());
  EXPECT_TRUE(display.switched);  // now in the 1280×720 mode
  EXPECT_EQ(clock.Milliseconds(), 1200u);

  controller.SetKeepDesktopMode(true);
  EXPECT_FALSE(display.switched);
  EXPECT_TRUE(controller.IsFullScreen());

  // Framed: only the method changes.
  ASSERT_TRUE(controller.Leave());
  host.steps.clear();
  // While framed the method change makes no window step; it only takes effect at the next Enter.
  controller.SetKeepDesktopMode(false);
  EXPECT_TRUE(host.steps.empty());
  EXPECT_EQ(setting.GetMethod(), CDisplaySetting::kModeList);
}

TEST_F(WinsetFullScreen, MinimisingGivesTheModeBackAndRestoringTakesItAgain) {
  setting.SetMethod(CDisplaySetting::kModeList);
  ASSERT_TRUE(controller.Enter());
  // SuspendMode gives the display mode back without leaving full screen; ResumeMode takes it again
  // and only resizes the client, with no style, placement or drawing step.
  controller.SuspendMode();
  EXPECT_FALSE(display.switched);
  host.steps.clear();
  ASSERT_TRUE(controller.ResumeMode());
  EXPECT_TRUE(display.switched);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"client 1280x720"}));
}

}  // namespace
