// The platform window, SDL event translation and the user-message socket.
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/events.h"
#include "tests/support/tempfolder.h"

namespace {

using platform::EEventKind;
using platform::SEvent;

// Each test gets a 640 by 360 window from CreatePlatformWindow, and SetUp empties its queue, so a
// test sees only the events it pushes itself.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SWindowCreate create;
    create.title = "start";
    create.width = 640;
    create.height = 360;
    m_window = platform::CreatePlatformWindow(create);
    // Drop what creating the window queued (expose, size, focus).
    SEvent ignored;
    while (m_window->PollEvent(ignored)) {}
  }

  // Puts a raw SDL key event into SDL's own queue, so it reaches the test only through the
  // window's translation, as a real key would.
  static void PushKey(uint32_t type, SDL_Scancode scancode, uint16_t mod = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    // The state must agree with the type: pressed for a key down, released for anything else.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::unique_ptr<platform::IWindow> m_window;
};

// The user closing the window, as the system reports it.
void PushSystemClose() {
  // Value-initialised, so every field the test does not set is zero; the window reports this event
  // as EEventKind::CloseRequest.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
}

// IsHeadless is false here because there is a native window, yet IsHeadlessWindow still reports
// true for it; code that needs to know whether anything is visible should ask IsHeadlessWindow.
TEST_F(WindowTest, OffscreenDriverGivesARealWindowThatCountsAsHeadless) {
  EXPECT_FALSE(m_window->IsHeadless());
  EXPECT_NE(m_window->GetNativeWindow(), nullptr);
  EXPECT_TRUE(platform::IsHeadlessWindow(*m_window));
  int width = 0, height = 0;
  m_window->GetClientSize(width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
}

TEST_F(WindowTest, TitleIsSetAsUTF8) {
  // The title holds non-ASCII UTF-8 bytes, and GetTitle must hand back the same bytes.
  ASSERT_TRUE(m_window->SetTitle("ゲーム ― テスト"));
  EXPECT_EQ(m_window->GetTitle(), "ゲーム ― テスト");
}

TEST_F(WindowTest, KeyEventsCarryVirtualKeysAndModifiers) {
  // Left Alt is held with Return, so the translated event must carry alt and no shift.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F11);
  SEvent event;
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::KeyDown);
  EXPECT_EQ(event.virtualKey, platform::vk::kReturn);
  EXPECT_TRUE(event.alt);
  EXPECT_FALSE(event.shift);
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::KeyUp);
  // F11 is ten past F1 because the function keys are numbered in a row: 0x70 plus 10 gives 0x7A,
  // one below F12's 0x7B in the table below.
  EXPECT_EQ(event.virtualKey, platform::vk::kF1 + 10);
  EXPECT_FALSE(m_window->PollEvent(event));
}

// The window reads SDL's queue in cycles closed by an end marker; a key pushed after two events
// were taken, while that marker is still queued, must come out of the next poll.
TEST_F(WindowTest, EventsBehindAnUnfinishedPollCycleAreSeen) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_B);
  SEvent event;
  ASSERT_TRUE(m_window->PollEvent(event));
  ASSERT_TRUE(m_window->PollEvent(event));  // the cycle's end marker stays queued
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_C);
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.virtualKey, 'C');
  EXPECT_FALSE(m_window->PollEvent(event));
}

// EJECT maps to 0, so PollEvent passes over it and returns the following key instead of reporting
// an empty queue.
TEST_F(WindowTest, KeysTheEngineDoesNotKnowAreSkipped) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_EJECT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  SEvent event;
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.virtualKey, 'A');
}

// Letters and digits map to their ASCII codes, F1 to F24 run on from 0x70 (F24 is 0x70 plus 23,
// 0x87), keypad digits take 0x60 to 0x69, both shifts share 0x10, keypad Enter shares Return's
// 0x0D, and a key with no mapping gives 0.
TEST(VirtualKeyTest, ScancodesMapToVirtualKeys) {
  const struct {
    SDL_Scancode scancode;
    int virtualKey;
  } cases[] = {
      {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_0, '0'},          {SDL_SCANCODE_1, '1'},
      {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_F1, 0x70},
      {SDL_SCANCODE_F12, 0x7B},       {SDL_SCANCODE_F13, 0x7C},
      {SDL_SCANCODE_F24, 0x87},       {SDL_SCANCODE_KP_0, 0x60},
      {SDL_SCANCODE_KP_9, 0x69},      {SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDL_SCANCODE_LSHIFT, 0x10},    {SDL_SCANCODE_RSHIFT, 0x10},
      {SDL_SCANCODE_RCTRL, 0x11},     {SDL_SCANCODE_LALT, 0x12},
      {SDL_SCANCODE_ESCAPE, 0x1B},    {SDL_SCANCODE_SPACE, 0x20},
      {SDL_SCANCODE_LEFT, 0x25},      {SDL_SCANCODE_DOWN, 0x28},
      {SDL_SCANCODE_DELETE, 0x2E},    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
      {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_APPLICATION, 0x5D},
      {SDL_SCANCODE_EJECT, 0},
  };
  // The scancode's name goes with any failure, to show which row broke.
  for (const auto& c : cases)
    EXPECT_EQ(platform::VirtualKeyFromScancode(c.scancode), c.virtualKey) << SDL_GetScancodeName(c.scancode);
}

// One wheel notch counts as 120: y = 2 gives 240, and the flipped direction negates y = 1 to -120.
TEST_F(WindowTest, MouseEventsAndWheelNotches) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 12;
  down.button.y = 34;
  SDL_PushEvent(&down);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  SDL_PushEvent(&wheel);
  SDL_Event flipped{};
  flipped.type = SDL_MOUSEWHEEL;
  flipped.wheel.y = 1;
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&flipped);

  SEvent event;
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::MouseDown);
  EXPECT_EQ(event.virtualKey, platform::vk::kRButton);
  EXPECT_EQ(event.x, 12);
  EXPECT_EQ(event.y, 34);
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::MouseWheel);
  EXPECT_EQ(event.wheelDelta, 240);
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.wheelDelta, -120);
}

// The begin and complete events produce nothing by themselves; the two paths arrive together in
// one DropFile text, joined by a zero byte.
TEST_F(WindowTest, FilesOfOneDropArriveAsOneEvent) {
  SDL_Event begin{};
  begin.type = SDL_DROPBEGIN;
  SDL_PushEvent(&begin);
  for (const char* name : {"/tmp/a.txt", "/tmp/b b.txt"}) {
    SDL_Event file{};
    file.type = SDL_DROPFILE;
    file.drop.file = SDL_strdup(name);
    SDL_PushEvent(&file);
  }
  SDL_Event complete{};
  complete.type = SDL_DROPCOMPLETE;
  SDL_PushEvent(&complete);

  SEvent event;
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::DropFile);
  // The length must be given because the literal holds a zero byte: 10 bytes of the first path,
  // the separator, and 12 of the second make 23.
  EXPECT_EQ(event.text, std::string("/tmp/a.txt\0/tmp/b b.txt", 23));
  EXPECT_FALSE(m_window->PollEvent(event));
}

// Although the close was queued first, an event pushed on the window comes out ahead of anything
// still in SDL's queue.
TEST_F(WindowTest, CloseRequestAndPushedEventsComeFirst) {
  PushSystemClose();
  SEvent pushed;
  pushed.kind = EEventKind::Expose;
  m_window->PushEvent(pushed);

  SEvent event;
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::Expose);
  ASSERT_TRUE(m_window->PollEvent(event));
  EXPECT_EQ(event.kind, EEventKind::CloseRequest);
}

// Order of sources: the window's pushed events, then the injected queue that every window shares,
// then SDL's events; reading an injected event also takes it out of that queue, leaving the count
// at 0.
TEST_F(WindowTest, PushedThenInjectedThenSystemEvents) {
  PushSystemClose();
  SEvent injected;
  injected.kind = EEventKind::KeyDown;
  injected.virtualKey = platform::vk::kA;
  platform::InjectEvent(injected);
  SEvent pushed;
  pushed.kind = EEventKind::Expose;
  m_window->PushEvent(pushed);

  SEvent event;
  const EEventKind expected[] = {EEventKind::Expose, EEventKind::KeyDown, EEventKind::CloseRequest};
  for (EEventKind kind : expected) {
    ASSERT_TRUE(m_window->PollEvent(event));
    EXPECT_EQ(event.kind, kind);
  }
  EXPECT_EQ(platform::InjectedEventCount(), 0u);

  // Injected events reach a headless window too, and can be dropped unread.
  platform::CNullWindow headless{platform::SWindowCreate{}};
  platform::InjectEvent(injected);
  ASSERT_TRUE(headless.PollEvent(event));
  EXPECT_EQ(event.virtualKey, platform::vk::kA);
  // ClearInjectedEvents drops an event that no poll has read yet, so the next poll finds nothing.
  platform::InjectEvent(injected);
  platform::ClearInjectedEvents();
  EXPECT_FALSE(headless.PollEvent(event));
}

// With no display behind it, CNullWindow still keeps its shown flag and cursor position, starts
// hidden, and hands back pushed events first in, first out.
TEST(NullWindowTest, KeepsStateAndQueuesEventsInOrder) {
  platform::SWindowCreate create;
  create.width = 320;
  create.height = 200;
  platform::CNullWindow window(create);
  EXPECT_TRUE(platform::IsHeadlessWindow(window));
  EXPECT_FALSE(window.IsShown());
  window.Show();
  EXPECT_TRUE(window.IsShown());
  window.SetCursorPos(5, 6);
  int x = 0, y = 0;
  ASSERT_TRUE(window.GetCursorPos(x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);

  SEvent first, second, out;
  first.kind = EEventKind::KeyDown;
  second.kind = EEventKind::KeyUp;
  window.PushEvent(first);
  window.PushEvent(second);
  ASSERT_TRUE(window.PollEvent(out));
  EXPECT_EQ(out.kind, EEventKind::KeyDown);
  ASSERT_TRUE(window.PollEvent(out));
  EXPECT_EQ(out.kind, EEventKind::KeyUp);
  EXPECT_FALSE(window.PollEvent(out));
}

// ---------------------------------------------------------------------------
// User-message socket

class UserMessageSocketTest : public ::testing::Test {
protected:
  // Only the parent folder exists at this point; Open creates "channel" itself, except in the test
  // that makes the folder beforehand to check which modes Open refuses.
  void SetUp() override {
    ASSERT_FALSE(m_temp.HostPath().empty());
    m_root = m_temp.HostPath();
    m_folder = m_root + "/channel";
  }

  testsupport::CTempFolder m_temp;

  std::string m_root;
  std::string m_folder;
};

// Open creates the folder with mode 0700; the numbers travel unchanged, lParam keeping its sign,
// and the text is cut at its first zero byte.
TEST_F(UserMessageSocketTest, DeliversAMessageFromTheSameUserInAPrivateFolder) {
  platform::CUserMessageSocket socket;
  ASSERT_TRUE(socket.Open(m_folder, "usermessage"));
  struct stat info {};
  ASSERT_EQ(stat(m_folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  platform::SUserMessage sent;
  sent.message = 0x8A01;
  sent.wParam = 7;
  sent.lParam = -3;
  sent.text = std::string("abc\0def", 7);
  ASSERT_TRUE(platform::SendUserMessage(socket.Path(), sent));
  platform::SUserMessage got;
  ASSERT_TRUE(socket.Receive(got));
  EXPECT_EQ(got.message, 0x8A01u);
  EXPECT_EQ(got.wParam, 7u);
  EXPECT_EQ(got.lParam, -3);
  EXPECT_EQ(got.text, "abc");  // used up to its first zero byte
  // With nothing pending, Receive returns false instead of waiting.
  EXPECT_FALSE(socket.Receive(got));
}

TEST_F(UserMessageSocketTest, RefusesAPeerOfAnotherUser) {
  platform::CUserMessageSocket socket;
  ASSERT_TRUE(socket.Open(m_folder, "usermessage"));
  // The sender runs in this process, so its user is getuid(); accepting only the next user id
  // makes the message refused and counted rather than delivered.
  socket.SetAcceptedUser(static_cast<uint32_t>(getuid()) + 1);
  platform::SUserMessage sent;
  sent.message = 0x8A00;
  ASSERT_TRUE(platform::SendUserMessage(socket.Path(), sent));
  platform::SUserMessage got;
  EXPECT_FALSE(socket.Receive(got));
  EXPECT_EQ(socket.RefusedCount(), 1);
}

TEST_F(UserMessageSocketTest, DropsMessagesOutsideTheRangeAndOversizedText) {
  platform::CUserMessageSocket socket;
  ASSERT_TRUE(socket.Open(m_folder, "usermessage"));
  platform::SUserMessage outside;
  // Code 0x8A04 is sent without error but never received, while 0x8A03 below is accepted, so
  // 0x8A03 is the highest code let through.
  outside.message = 0x8A04;
  ASSERT_TRUE(platform::SendUserMessage(socket.Path(), outside));
  platform::SUserMessage oversized;
  oversized.message = 0x8A01;
  oversized.text.assign(platform::kUserMessageMaxText + 1, 'x');
  // Text one byte over the limit is refused by the sender itself, so nothing goes out.
  EXPECT_FALSE(platform::SendUserMessage(socket.Path(), oversized));
  platform::SUserMessage got;
  EXPECT_FALSE(socket.Receive(got));

  platform::SUserMessage largest;
  largest.message = 0x8A03;
  largest.text.assign(platform::kUserMessageMaxText, 'y');
  ASSERT_TRUE(platform::SendUserMessage(socket.Path(), largest));
  ASSERT_TRUE(socket.Receive(got));
  EXPECT_EQ(got.text.size(), platform::kUserMessageMaxText);
}

// Open refuses an existing folder that others can enter and a symbolic link to a private folder,
// yet the same socket object opens once it is given the folder itself with mode 0700.
TEST_F(UserMessageSocketTest, RefusesAFolderOthersCanEnter) {
  ASSERT_EQ(mkdir(m_folder.c_str(), 0755), 0);
  platform::CUserMessageSocket socket;
  EXPECT_FALSE(socket.Open(m_folder, "usermessage"));
  const std::string link = m_root + "/link";
  ASSERT_EQ(chmod(m_folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink(m_folder.c_str(), link.c_str()), 0);
  EXPECT_FALSE(socket.Open(link, "usermessage"));
  EXPECT_TRUE(socket.Open(m_folder, "usermessage"));
}

}  // namespace

namespace {

TEST(HeadlessFallbackTest, WithoutAnyVideoTheNullWindowStandsIn) {
  // An unknown driver can only take effect if SDL video has not yet been started in this process,
  // so the test cannot run otherwise.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    GTEST_SKIP() << "video already started in this process";
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // The value is copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old != nullptr ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  platform::SWindowCreate create;
  create.title = "headless";
  std::unique_ptr<platform::IWindow> window = platform::CreatePlatformWindow(create);
  if (old != nullptr)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  // The variable is restored before any assertion, so a failing ASSERT cannot leave the unknown
  // driver set for the tests that follow.
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsHeadless());
  EXPECT_EQ(window->GetTitle(), "headless");
  // Falling back to the headless window leaves SDL video unstarted, and the title given at
  // creation is still kept.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
