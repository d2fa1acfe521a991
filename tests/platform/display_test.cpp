// Full screen on a real SDL window (offscreen driver under test): entering
// and leaving gives the window back its place and size, and the display of
// an SDL window answers its modes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/display.h"
#include "system/hostapi/displaysetting.h"
#include "system/mainwindow/fullscreen.h"

namespace {

// The window's side of the switch over a bare SDL window.
class CSDLHost : public mainwindow::IFullScreenHost {
public:
  // Holds the window without owning it; the fixture's TearDown destroys it.
  explicit CSDLHost(SDL_Window* window) : m_window(window) {}

  // Saving is skipped while full screen or minimized, so the saved values stay the windowed place
  // and size and are not overwritten by the full-screen ones.
  void RememberPlacement() override {
    if (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))
      return;
    SDL_GetWindowPosition(m_window, &savedX, &savedY);
    SDL_GetWindowSize(m_window, &savedWidth, &savedHeight);
  }
  void SuspendDrawing() override {}
  bool ResumeDrawing() override { return true; }
  // The render size is fixed; SetClientSize only records what the controller asks, so the test can
  // compare it with the desktop mode.
  void GetRenderSize(int& width, int& height) override { width = 1280, height = 720; }
  void SetClientSize(int width, int height) override { clientWidth = width, clientHeight = height; }
  // A mode switch already made the window exclusive, so no SDL call is needed; otherwise SDL
  // switches to desktop full screen or back, returning 0 on success.
  bool ApplyFullScreenStyle(bool on, bool modeSwitched) override {
    if (on && modeSwitched)
      return true;  // the mode switch put the window in exclusive full screen
    return SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }
  // Size and place are restored only once the window is out of full screen; here they are the
  // 640x360 at 40,30 saved on entry.
  void Place() override {
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
      return;
    SDL_SetWindowSize(m_window, savedWidth, savedHeight);
    SDL_SetWindowPosition(m_window, savedX, savedY);
  }
  void ApplyResizable() override { SDL_SetWindowResizable(m_window, SDL_TRUE); }

  int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
  int clientWidth = 0, clientHeight = 0;

private:
  SDL_Window* m_window;
};

class WinsetSDLFullScreen : public testing::Test {
protected:
  void SetUp() override {
    // The window is created hidden at 40,30 with 640x360, the values the first test expects back
    // after leaving.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    m_window = SDL_CreateWindow("winset", 40, 30, 640, 360, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when m_window may still be null.
    if (m_window != nullptr)
      SDL_DestroyWindow(m_window);
    if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* m_window = nullptr;
};

TEST_F(WinsetSDLFullScreen, EnterAndLeaveRestoresTheWindow) {
  std::unique_ptr<platform::IDisplay> display = platform::CreateDisplay(m_window);
  win32only::CDisplaySetting setting(*display);
  // Desktop mode switches no display mode, so ApplyFullScreenStyle goes through SDL's desktop full
  // screen.
  setting.SetMethod(win32only::CDisplaySetting::kDesktopMode);
  CSDLHost host(m_window);
  // The controller writes this flag on Enter and Leave, which the test checks as true then false.
  bool startFullScreen = false;
  mainwindow::CFullScreenController controller(host, setting, startFullScreen);

  ASSERT_TRUE(controller.Enter());
  EXPECT_TRUE(SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN);
  platform::SDisplayMode desktop;
  ASSERT_TRUE(display->GetDesktopMode(desktop));
  // The client is sized to the desktop mode, not to the 1280x720 render size.
  EXPECT_EQ(host.clientWidth, desktop.width);
  EXPECT_EQ(host.clientHeight, desktop.height);
  EXPECT_TRUE(startFullScreen);

  ASSERT_TRUE(controller.Leave());
  EXPECT_FALSE(SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN);
  EXPECT_FALSE(startFullScreen);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(m_window, &x, &y);
  SDL_GetWindowSize(m_window, &width, &height);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
}

TEST_F(WinsetSDLFullScreen, TheDisplayAnswersWhatSDLReports) {
  std::unique_ptr<platform::IDisplay> display = platform::CreateDisplay(m_window);
  std::vector<platform::SDisplayMode> modes;
  ASSERT_TRUE(display->ListModes(modes));
  // Every mode SDL reports for display 0 is listed, no more and no fewer.
  EXPECT_EQ(static_cast<int>(modes.size()), SDL_GetNumDisplayModes(0));
  platform::SDisplayMode desktop;
  ASSERT_TRUE(display->GetDesktopMode(desktop));
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  EXPECT_EQ(desktop.width, mode.w);
  EXPECT_EQ(desktop.height, mode.h);
  // A mode the display does not list is refused and nothing changes.
  EXPECT_FALSE(display->SetMode({12345, 678, 32}));
  // A refused mode leaves nothing switched, and restoring with nothing switched still succeeds.
  EXPECT_FALSE(display->IsSwitched());
  EXPECT_TRUE(display->RestoreMode());
}

TEST(WinsetDisplayWithoutWindow, SwitchesNothing) {
  // With no window the display refuses every mode, yet restoring succeeds.
  std::unique_ptr<platform::IDisplay> display = platform::CreateDisplay(nullptr);
  EXPECT_FALSE(display->SetMode({1280, 720, 32}));
  EXPECT_TRUE(display->RestoreMode());
}

}  // namespace
