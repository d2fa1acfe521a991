// Pixel windows: pixels copied in and read back, and their events taken off
// SDL's one queue by the main window's poll and handed to their handlers.
#include "platform/pixelwindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window.h"

namespace {

using platform::EEventKind;
using platform::SEvent;

std::unique_ptr<platform::IPixelWindow> MakePixelWindow(std::vector<SEvent>& received) {
  platform::SPixelWindowCreate create;
  create.title = "ログ";
  create.x = 20;
  create.y = 30;
  create.width = 64;
  create.height = 48;
  return platform::CreatePixelWindow(create, [&received](const SEvent& event) { received.push_back(event); });
}

TEST(PixelWindow, PixelsAreCopiedClippedAndReadBack) {
  std::vector<SEvent> received;
  const auto window = MakePixelWindow(received);
  ASSERT_FALSE(window->IsHeadless());  // the offscreen driver gives a real window
  EXPECT_EQ(window->GetTitle(), "ログ");
  int width = 0, height = 0;
  window->GetClientSize(width, height);
  ASSERT_EQ(width, 64);
  ASSERT_EQ(height, 48);

  // A wider image with a padded pitch: its left 64 columns and top 48 rows show.
  const int imageWidth = 80, imageHeight = 60, pitchPixels = 84;
  std::vector<uint32_t> image(static_cast<size_t>(pitchPixels) * imageHeight, 0xDEADBEEF);
  for (int y = 0; y < imageHeight; ++y)
    for (int x = 0; x < imageWidth; ++x)
      image[static_cast<size_t>(y * pitchPixels + x)] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
  ASSERT_TRUE(window->CopyPixels(image.data(), imageWidth, imageHeight, pitchPixels * 4));
  std::vector<uint32_t> shown;
  ASSERT_TRUE(window->ReadPixels(shown, width, height));
  ASSERT_EQ(shown.size(), 64u * 48u);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(shown[static_cast<size_t>(y * 64 + x)] & 0xFFFFFFu, static_cast<uint32_t>(y << 8 | x)) << x << "," << y;
  EXPECT_FALSE(window->CopyPixels(image.data(), imageWidth, imageHeight, 4));  // pitch below the width
  EXPECT_FALSE(window->CopyPixels(nullptr, 1, 1, 4));
}

TEST(PixelWindow, TheMainWindowsPollHandsItsEventsOver) {
  platform::SWindowCreate create;
  create.width = 320;
  create.height = 200;
  const auto main = platform::CreatePlatformWindow(create);
  std::vector<SEvent> received;
  auto window = MakePixelWindow(received);
  SEvent event;
  while (main->PollEvent(event)) {
  }
  received.clear();
  const uint32_t pixelId = SDL_GetWindowID(static_cast<SDL_Window*>(window->GetNativeWindow()));
  const uint32_t mainId = SDL_GetWindowID(static_cast<SDL_Window*>(main->GetNativeWindow()));

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = pixelId;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = pixelId;
  wheel.wheel.y = -1;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = mainId;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  // A composition too long for the plain editing event (its text is the
  // receiver's to free).
  const std::string composition(40, 'x');
  SDL_Event composing{};
  composing.type = SDL_TEXTEDITING_EXT;
  composing.editExt.windowID = pixelId;
  composing.editExt.text = SDL_strdup(composition.c_str());
  ASSERT_EQ(SDL_PushEvent(&wheel), 1);
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  ASSERT_EQ(SDL_PushEvent(&composing), 1);
  ASSERT_EQ(SDL_PushEvent(&close), 1);

  ASSERT_TRUE(main->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::KeyDown);  // only the main window's own
  EXPECT_FALSE(main->PollEvent(event));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].kind, EEventKind::MouseWheel);
  EXPECT_EQ(received[0].wheelDelta, -120);
  EXPECT_EQ(received[1].kind, EEventKind::TextEditing);
  EXPECT_EQ(received[1].text, composition);
  EXPECT_EQ(received[2].kind, EEventKind::CloseRequest);

  // A handler may destroy its own window; its later events reach the main
  // window as any other window's would.
  bool closed = false;
  platform::SPixelWindowCreate second;
  std::unique_ptr<platform::IPixelWindow> self;
  self = platform::CreatePixelWindow(second, [&](const SEvent& e) {
    if (e.kind == EEventKind::CloseRequest) {
      self.reset();
      closed = true;
    }
  });
  while (main->PollEvent(event)) {
  }
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(self->GetNativeWindow()));
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  EXPECT_FALSE(main->PollEvent(event));
  EXPECT_TRUE(closed);
  EXPECT_EQ(self, nullptr);
}

}  // namespace
