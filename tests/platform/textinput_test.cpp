// Text typed through SDL's text events reaches the entered text in
// Shift-JIS, through the platform window and the window's text composer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "base/sjis.h"
#include "platform/events.h"
#include "platform/textinput.h"
#include "platform/window.h"
#include "system/mainwindow/textinput.h"

namespace {

using platform::EEventKind;
using platform::SEvent;

class InputTextInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SWindowCreate create;
    create.width = 320;
    create.height = 240;
    m_window = platform::CreatePlatformWindow(create);
    SEvent ignored;
    while (m_window->PollEvent(ignored)) {}
  }

  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void PushEditing(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, utf8, sizeof event.edit.text - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // What the window does with the text events it takes.
  void Pump() {
    SEvent event;
    while (m_window->PollEvent(event)) {
      if (event.kind == EEventKind::TextInput)
        m_input.OnTextInput(event.text);
      else if (event.kind == EEventKind::TextEditing)
        m_input.OnTextEditing(event.text);
    }
  }

  std::unique_ptr<platform::IWindow> m_window;
  platform::CRecordingTextInput m_ime;
  mainwindow::CInputString m_input{&m_ime};
};

TEST_F(InputTextInputTest, TypedTextArrivesInShiftJISOnlyWhileEnabled) {
  PushText("lost");
  Pump();
  EXPECT_STREQ(m_input.GetText(), "");

  m_input.Enable();
  PushText("A");
  PushText("日本");
  PushText("ｶﾅ");  // half-width kana are one byte each
  Pump();
  EXPECT_EQ(std::string(m_input.GetText()), "A" + SJIS("日本") + "\xB6\xC5");

  m_input.Disable();
  PushText("x");
  Pump();
  m_input.Enable();  // starts over with an empty text
  EXPECT_STREQ(m_input.GetText(), "");
}

TEST_F(InputTextInputTest, ControlAndUnconvertibleCharactersAreDropped) {
  m_input.Enable();
  PushText(
      "a\x08"
      "b\r\x1B\x7F"
      "c");
  PushText(
      "\xF0\x9F\x98\x80"
      "d");              // an emoji has no Shift-JIS form
  PushText("\xE3\x81");  // a cut sequence
  Pump();
  EXPECT_STREQ(m_input.GetText(), "abcd");
}

TEST_F(InputTextInputTest, CompositionEventsSetTheComposingFlag) {
  EXPECT_FALSE(m_input.IsComposing());
  PushEditing("にほん");
  Pump();
  EXPECT_TRUE(m_input.IsComposing());
  PushEditing("");
  Pump();
  EXPECT_FALSE(m_input.IsComposing());

  PushEditing("か");
  Pump();
  m_input.OpenIME();
  EXPECT_TRUE(m_input.IsIMEOpen());
  m_input.CloseIME();  // drops the composition
  EXPECT_FALSE(m_input.IsComposing());
  EXPECT_FALSE(m_input.IsIMEOpen());
  EXPECT_EQ(m_ime.cancels, 1);
  EXPECT_EQ(m_ime.stops, 1) << "nothing collects: text input goes off";

  // Typed characters still arrive with the input method closed.
  m_input.Enable();
  PushText("a");
  Pump();
  EXPECT_STREQ(m_input.GetText(), "a");
  EXPECT_FALSE(m_input.UpdateCandidates());
  EXPECT_TRUE(m_input.Candidates().empty());
}

// Forty kana (120 bytes of UTF-8) are far more than SDL's plain text events
// hold: the window asks SDL for its extended text, takes a long composition
// from the extended editing event (whose text it frees) and long committed
// text from several text events.
TEST_F(InputTextInputTest, LongCompositionsAndLongCommittedTextArriveWhole) {
  EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, SDL_FALSE));
  std::string kana;
  for (int i = 0; i < 4; ++i)
    kana += "あいうえおかきくけこ";
  ASSERT_EQ(kana.size(), 120u);
  // As SDL sends it.
  SDL_Event event{};
  event.type = SDL_TEXTEDITING_EXT;
  event.editExt.text = SDL_strdup(kana.c_str());
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  Pump();
  const auto sjis = [](const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(common::UTF8ToSJIS(out, utf8));
    return out;
  };
  EXPECT_EQ(std::string(m_input.GetComposition()), sjis(kana));

  // As a test puts it on the queue.
  PushEditing("");
  Pump();
  ASSERT_FALSE(m_input.IsComposing());
  SEvent composed;
  composed.kind = EEventKind::TextEditing;
  composed.text = kana + "さ";
  ASSERT_TRUE(platform::PushSystemEvent(composed));
  Pump();
  EXPECT_EQ(std::string(m_input.GetComposition()), sjis(kana + "さ"));
  m_input.Enable();
  SEvent committed;
  committed.kind = EEventKind::TextInput;
  committed.text = "a" + kana;  // the pieces end on whole characters
  ASSERT_TRUE(platform::PushSystemEvent(committed));
  Pump();
  EXPECT_EQ(std::string(m_input.GetText()), sjis("a" + kana));
}

// Text input (and with it the input method) is on only while typed text is
// collected or the input method is asked open, so the game's letter keys
// arrive as keys everywhere else; the composition is kept for drawing.
TEST_F(InputTextInputTest, TextInputIsOnOnlyWhileCollectingOrOpen) {
  m_ime.active = true;  // the system starts it with its video
  m_input.SyncTextInput();
  EXPECT_FALSE(m_ime.active);
  m_input.Enable();
  EXPECT_TRUE(m_ime.active);
  m_input.CloseIME();  // still collecting: plain characters keep coming
  EXPECT_TRUE(m_ime.active);
  m_input.OpenIME();
  m_input.Disable();  // the input method is still asked open
  EXPECT_TRUE(m_ime.active);
  PushEditing("にほん");
  Pump();
  EXPECT_EQ(std::string(m_input.GetComposition()), SJIS("にほん"));
  m_input.CloseIME();
  EXPECT_FALSE(m_ime.active);
  EXPECT_FALSE(m_input.IsComposing());
  EXPECT_STREQ(m_input.GetComposition(), "");
  m_input.Enable();
  EXPECT_TRUE(m_ime.active);
  m_input.Disable();
  EXPECT_FALSE(m_ime.active);
}

TEST_F(InputTextInputTest, SystemTextInputSwitchesOnTheWindowsInputMethod) {
  platform::ITextInput& system = platform::SystemTextInput();
  system.Start();
  EXPECT_TRUE(system.IsActive());
  system.SetCompositionArea(10, 20, 16, 16);
  system.CancelComposition();
  EXPECT_TRUE(system.IsActive());
  system.Stop();
  EXPECT_FALSE(system.IsActive());
  system.Start();
}

// The composition area follows the view transform; an unchanged request
// makes no new call, and a scale change re-applies both requests.
TEST(InputCompositionTest, PositionAndFontFollowTheViewTransform) {
  platform::CRecordingTextInput ime;
  mainwindow::CInputString input(&ime);

  input.SetCompositionPos(100, 50);
  ASSERT_EQ(ime.areas.size(), 1u);
  EXPECT_EQ(ime.areas[0].x, 100);
  EXPECT_EQ(ime.areas[0].y, 50);

  input.SetFont(24, "font", 400);
  ASSERT_EQ(ime.areas.size(), 2u);
  EXPECT_EQ(ime.areas[1].height, 24);
  input.SetFont(24, "font", 400);
  input.SetCompositionPos(100, 50);
  EXPECT_EQ(ime.areas.size(), 2u);

  input.SetViewTransform(8, 4, 1.5f, 0.5f);
  ASSERT_EQ(ime.areas.size(), 3u);
  EXPECT_EQ(ime.areas[2].x, 158);  // 100 * 1.5 + 8
  EXPECT_EQ(ime.areas[2].y, 29);   // 50 * 0.5 + 4
  EXPECT_EQ(ime.areas[2].height, 36);
  EXPECT_EQ(input.AppliedFontHeight(), 36);

  input.SetViewTransform(8, 4, 1.5f, 0.5f);  // the timer's unchanged call
  EXPECT_EQ(ime.areas.size(), 3u);

  input.SetViewTransform(0, 0, 0.333f, 0.333f);  // products are truncated
  EXPECT_EQ(ime.areas.back().x, 33);
  EXPECT_EQ(ime.areas.back().height, 7);
}

}  // namespace
