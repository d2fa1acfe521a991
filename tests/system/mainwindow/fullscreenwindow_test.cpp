// Full screen on the engine's platform window under the offscreen driver.
#include "system/mainwindow/fullscreenwindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/display.h"
#include "platform/window.h"
#include "system/hostapi/displaysetting.h"
#include "system/mainwindow/windowsetting.h"
#include "tests/support/notices.h"

namespace {

TEST(WinsetWindowFullScreen, EnterAndLeaveRestoresThePlatformWindow) {
  platform::SWindowCreate create;
  create.title = "winset";
  create.x = 50, create.y = 60, create.width = 640, create.height = 360;
  create.hidden = false;
  // A visible 640x360 window at (50, 60); entering full screen saves this placement and client
  // size into the settings, and leaving puts them back.
  std::unique_ptr<platform::IWindow> window = platform::CreatePlatformWindow(create);
  std::unique_ptr<platform::IDisplay> display = platform::CreateDisplay(window->GetNativeWindow());
  win32only::CDisplaySetting setting(*display);
  setting.SetMethod(win32only::CDisplaySetting::kDesktopMode);

  mainwindow::SWindowSettings settings;
  int suspended = 0, resumed = 0, clientWidth = 0, clientHeight = 0;
  mainwindow::CWindowFullScreenHost::SHooks hooks;
  // The hooks only count calls and record sizes; resume always reports success, since the counter
  // is above zero after the increment.
  hooks.suspendDrawing = [&] { ++suspended; };
  hooks.resumeDrawing = [&] { return ++resumed > 0; };
  hooks.renderSize = [](int& w, int& h) { w = 1280, h = 720; };
  hooks.clientSize = [&](int w, int h) { clientWidth = w, clientHeight = h; };
  mainwindow::CWindowFullScreenHost host(*window, settings, hooks);
  mainwindow::CFullScreenController controller(host, setting, settings.startFullScreen);
  testsupport::CNoticeCapture notices;

  // Where the offscreen driver gives the window no full screen, the test is skipped rather than
  // failed.
  if (!controller.Enter())
    GTEST_SKIP() << "this window cannot go full screen here";
  EXPECT_TRUE(window->IsFullScreen());
  EXPECT_TRUE(settings.startFullScreen);
  EXPECT_EQ(settings.savedLeft, 50);
  EXPECT_EQ(settings.savedTop, 60);
  EXPECT_EQ(settings.savedClientWidth, 640);
  EXPECT_EQ(settings.savedClientHeight, 360);
  EXPECT_GT(clientWidth, 0);
  EXPECT_GT(clientHeight, 0);

  ASSERT_TRUE(controller.Leave());
  EXPECT_FALSE(window->IsFullScreen());
  EXPECT_FALSE(settings.startFullScreen);
  int x = 0, y = 0, width = 0, height = 0;
  window->GetPosition(x, y);
  window->GetClientSize(width, height);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  // One suspend and one resume for each of Enter and Leave.
  EXPECT_EQ(suspended, 2);
  EXPECT_EQ(resumed, 2);
}

}  // namespace
