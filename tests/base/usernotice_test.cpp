/*
 * Checks the user-notice functions and the script-error and open-web dialogs against a recording
 * dialog backend and a debug-output capture, so no window appears and every box, button and line
 * can be inspected. The fixture saves console mode, the stdout flag and the game title in SetUp.
 * TearDown restores them and clears the clipboard hook, and each test sets console mode itself. In
 * console mode notices are expected as marker-framed debug lines and no box. Otherwise a box is
 * recorded and its queued answer decides the return value, and a no-display answer falls back to
 * the console-style log.
 */
#include "base/usernotice/usernotice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/dialogs.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

namespace {

using Lines = std::vector<std::string>;

// Every test runs with a recording message box (it never shows a window)
// and restores the process-wide values it changes.
class UserNoticeTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_console = globals::ConsoleMode().load();
    m_stdout = globals::DebugToStdout().load();
    m_title = globals::GameTitle();
    globals::DebugToStdout() = true;  // keeps the headless path off stderr
    // Each CaptureStdout needs one matching GetCapturedStdout, which TearDown calls and discards,
    // so the two must stay paired.
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    testing::internal::GetCapturedStdout();
    globals::ConsoleMode() = m_console;
    globals::DebugToStdout() = m_stdout;
    globals::GameTitle() = m_title;
    // A test that installs RecordClipboard would otherwise leave the hook pointing at it for the
    // tests after it.
    usernotice::SetClipboardTextHook(nullptr);
  }

  platform::CRecordingDialogs m_dialogs;
  // Declared after m_dialogs, so it is built after the recorder it installs and destroyed before
  // it.
  platform::CScopedDialogs m_scopedDialogs{m_dialogs};

private:
  bool m_console = false;
  bool m_stdout = false;
  std::string m_title;
};

// The same text is used both as the argument and as the expected line, so the comparisons below
// match byte for byte.
const std::string& Text() { return SJIS("AFAファイルのオープンに失敗しました。"); }

TEST_F(UserNoticeTest, ConsoleModeWritesMarkerLines) {
  globals::ConsoleMode() = true;
  struct SCase {
    const char* name;
    std::function<void()> call;
    Lines expected;
  };
  // Every call writes its text between a start and an end marker line. Error returns false and
  // ErrorOkCancel returns true in console mode; ErrorOkCancel also writes one extra marker line
  // before its end marker.
  const SCase cases[] = {
      {"Error",
       [] { EXPECT_FALSE(usernotice::Error(Text())); },
       {SJIS(".============== usernotice::Error 出力開始"), Text(),
        SJIS(".============== usernotice::Error 出力終了")}},
      {"ErrorOkCancel",
       [] { EXPECT_TRUE(usernotice::ErrorOkCancel(Text())); },
       {SJIS(".============== usernotice::ErrorOkCancel 出力開始"), Text(),
        SJIS(".============== 強制的にIDOKを返します"), SJIS(".============== usernotice::ErrorOkCancel 出力終了")}},
      {"ShowMessage",
       [] { usernotice::ShowMessage(Text()); },
       {SJIS(".============== usernotice::ShowMessage 出力開始"), Text(),
        SJIS(".============== usernotice::ShowMessage 出力終了")}},
  };
  for (const SCase& c : cases) {
    CDebugOutputCapture capture;
    c.call();
    EXPECT_EQ(capture.Lines(), c.expected) << c.name;
    // Texts counts separate writes and Lines counts lines, so equal sizes mean each line went out
    // as its own DebugPrintLine call.
    EXPECT_EQ(capture.Texts().size(), c.expected.size()) << c.name << ": one DebugPrintLine per line";
  }
  // None of the three calls recorded a box in console mode.
  EXPECT_TRUE(m_dialogs.Shown().empty());
}

TEST_F(UserNoticeTest, TextIsWrittenAsGiven) {
  globals::ConsoleMode() = true;
  CDebugOutputCapture capture;
  // A format-like text must come out verbatim, not expanded.
  usernotice::Error("100%d%s");
  usernotice::Error("ends\n");
  // The string holds 8 bytes with an embedded NUL, and only the part before the NUL is expected in
  // the output.
  usernotice::Error(std::string("cut\0away", 8));
  const Lines lines = capture.Lines();
  // The first and third calls write 3 lines each, and the text ending in a line feed writes 4, so
  // 3 + 4 + 3 = 10; the texts sit at indices 1, 4 and 8.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "100%d%s");
  EXPECT_EQ(lines[4], "ends");
  EXPECT_EQ(lines[5], "");  // the text's own line feed leaves an empty line
  EXPECT_EQ(lines[8], "cut");
}

TEST_F(UserNoticeTest, MessageBoxCaptionTextAndButtons) {
  globals::ConsoleMode() = false;
  globals::GameTitle() = SJIS("テストゲーム");
  // One answer is queued per box, and answer 1 is the OK button's id.
  m_dialogs.QueueAnswer(1);
  m_dialogs.QueueAnswer(1);
  m_dialogs.QueueAnswer(1);
  CDebugOutputCapture capture;

  EXPECT_FALSE(usernotice::Error(Text()));
  EXPECT_TRUE(usernotice::ErrorOkCancel("%d"));
  usernotice::ShowMessage("msg");

  const std::vector<platform::SMessageBox> shown = m_dialogs.Shown();
  ASSERT_EQ(shown.size(), 3u);
  // The inputs went through SJIS, but the recorded caption and text are compared with the plain
  // literals, so the box receives them converted back.
  EXPECT_EQ(shown[0].caption, "テストゲーム");
  EXPECT_EQ(shown[0].text, "AFAファイルのオープンに失敗しました。");
  // The Error and ErrorOkCancel boxes are topmost; the ShowMessage box (shown[2]) is not.
  EXPECT_TRUE(shown[0].topmost);
  ASSERT_EQ(shown[0].buttons.size(), 1u);
  EXPECT_EQ(shown[0].buttons[0].id, 1);

  EXPECT_EQ(shown[1].text, "%d");
  EXPECT_TRUE(shown[1].topmost);
  ASSERT_EQ(shown[1].buttons.size(), 2u);
  EXPECT_EQ(shown[1].buttons[0].id, 1);
  // The OK button (id 1) takes Return and the cancel button (id 2) takes Escape.
  EXPECT_TRUE(shown[1].buttons[0].returnKey);
  EXPECT_EQ(shown[1].buttons[1].id, 2);
  EXPECT_TRUE(shown[1].buttons[1].escapeKey);

  EXPECT_FALSE(shown[2].topmost);
  // Nothing reaches debug output when real boxes are shown.
  EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(UserNoticeTest, EmptyCaptionBeforeTheTitleIsKnown) {
  globals::ConsoleMode() = false;
  globals::GameTitle().clear();
  m_dialogs.QueueAnswer(1);
  usernotice::ShowMessage("x");
  ASSERT_EQ(m_dialogs.Shown().size(), 1u);
  // An empty title gives an empty caption, with no substitute text.
  EXPECT_EQ(m_dialogs.Shown()[0].caption, "");
}

TEST_F(UserNoticeTest, ErrorOkCancelAnswers) {
  globals::ConsoleMode() = false;
  const struct {
    int boxAnswer;
    bool expected;
  } cases[] = {{1, true}, {2, false}, {platform::kMessageBoxFailed, false}, {platform::kMessageBoxNoDisplay, true}};
  for (const auto& c : cases) {
    m_dialogs.QueueAnswer(c.boxAnswer);
    EXPECT_EQ(usernotice::ErrorOkCancel("q"), c.expected) << c.boxAnswer;
  }
}

// Nobody can answer a box without a display: the notice is logged as in
// console mode and the call returns at once.
TEST_F(UserNoticeTest, NoDisplayLogsInsteadOfBlocking) {
  globals::ConsoleMode() = false;
  // The recorder answers no-display, which sends Error down the console-style logging path.
  m_dialogs.SetDefaultAnswer(platform::kMessageBoxNoDisplay);
  CDebugOutputCapture capture;
  EXPECT_FALSE(usernotice::Error("e"));
  EXPECT_EQ(capture.Lines(), (Lines{SJIS(".============== usernotice::Error 出力開始"), "e",
                                    SJIS(".============== usernotice::Error 出力終了")}));
}

// With the offscreen video driver, HasDisplay is false and the SDL backend returns the no-display
// code instead of opening a box. The previous variable value is copied into a string before setenv
// and then restored, or unset if there was none.
TEST(PlatformDialogs, OffscreenDriverHasNoDisplay) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::CSDLDialogs dialogs;
  platform::SMessageBox box;
  box.text = "never shown";
  box.buttons = {{1, "OK", true, true}};
  EXPECT_FALSE(platform::HasDisplay());
  EXPECT_EQ(dialogs.ShowMessageBox(box), platform::kMessageBoxNoDisplay);
  if (previous != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

// ---------------------------------------------------------------------------
// The script error dialog

std::string g_clipboard;
// Clipboard hook for the dialog tests: stores the text in g_clipboard and reports success.
bool RecordClipboard(const std::string& text) {
  g_clipboard = text;
  return true;
}

TEST(ConvertToCrLf, EveryLineFeedGetsOneCarriageReturn) {
  // Each line feed gains one carriage return, even one already preceded by '\r', which therefore
  // doubles. Empty text and text without feeds pass through unchanged.
  EXPECT_EQ(usernotice::ConvertToCrLf("a\nb"), "a\r\nb");
  EXPECT_EQ(usernotice::ConvertToCrLf("\n\n"), "\r\n\r\n");
  EXPECT_EQ(usernotice::ConvertToCrLf("a\r\nb"), "a\r\r\nb");
  EXPECT_EQ(usernotice::ConvertToCrLf(""), "");
  EXPECT_EQ(usernotice::ConvertToCrLf("none"), "none");
}

TEST_F(UserNoticeTest, ErrorDialogInConsoleModeWritesTheReportAndContinues) {
  globals::ConsoleMode() = true;
  usernotice::CVMErrorDialog dialog;
  dialog.SetMessage("a\nb");
  // Open writes the report (message lines, a blank line, the call-stack heading, the frames, a
  // blank line) between markers and returns kContinue.
  dialog.SetContinueAllowed(false);  // not consulted in console mode
  std::vector<std::string> stack = {"main", "sub(3)"};
  CDebugOutputCapture capture;

  EXPECT_EQ(dialog.Open(std::move(stack)), usernotice::CVMErrorDialog::kContinue);

  // The test expects Open to have taken the vector's contents.
  EXPECT_TRUE(stack.empty());
  EXPECT_FALSE(dialog.IsSkipRequested());
  // GetResult is expected to read 0 after a console-mode Open.
  EXPECT_EQ(dialog.GetResult(), 0);
  // Three writes for nine lines: the whole report goes out as one multi-line text between the two
  // marker writes.
  EXPECT_EQ(capture.Texts().size(), 3u);
  EXPECT_EQ(capture.Lines(),
            (Lines{SJIS(".============== CVMErrorDialog::Open 出力開始"), "a", "b", "", SJIS("関数呼び出しスタック:"),
                   "main", "sub(3)", "", SJIS(".============== CVMErrorDialog::Open 出力終了")}));
  EXPECT_TRUE(m_dialogs.Shown().empty());
}

TEST_F(UserNoticeTest, ErrorDialogAnswers) {
  globals::ConsoleMode() = false;
  // Button 1 continues, and 1004 continues and also requests skipping. Button 2 stops with 0, a
  // failed box gives -1, and no display continues as in console mode.
  const struct {
    const char* name;
    int boxAnswer;
    int expected;
    bool skip;
  } cases[] = {
      {"continue", 1, 1, false},
      {"continue and skip", 1004, 1, true},
      {"stop", 2, 0, false},
      {"box failed", platform::kMessageBoxFailed, -1, false},
      {"no display", platform::kMessageBoxNoDisplay, 1, false},
  };
  for (const auto& c : cases) {
    // A fresh dialog per case keeps a skip request from carrying over.
    usernotice::CVMErrorDialog dialog;
    dialog.SetMessage("err");
    m_dialogs.QueueAnswer(c.boxAnswer);
    EXPECT_EQ(dialog.Open({"f"}), c.expected) << c.name;
    EXPECT_EQ(dialog.IsSkipRequested(), c.skip) << c.name;
  }
}

TEST_F(UserNoticeTest, ErrorDialogShowsReportAndOffersOnlyAllowedChoices) {
  globals::ConsoleMode() = false;
  usernotice::CVMErrorDialog dialog;
  dialog.SetMessage(SJIS("配列の範囲外"));
  dialog.SetContinueAllowed(false);
  m_dialogs.QueueAnswer(1);  // a continue that is not offered stops
  EXPECT_EQ(dialog.Open({"main"}), usernotice::CVMErrorDialog::kStop);
  EXPECT_FALSE(dialog.IsSkipRequested());

  const std::vector<platform::SMessageBox> shown = m_dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // The box text is the message, a blank line, the heading line and one line per frame, each
  // ending in a line feed.
  EXPECT_EQ(shown[0].text, "配列の範囲外\n\n関数呼び出しスタック:\nmain\n");
  ASSERT_EQ(shown[0].buttons.size(), 1u);  // no clipboard hook, no continue
  // The only button is stop (id 2), bound to both Return and Escape.
  EXPECT_EQ(shown[0].buttons[0].id, 2);
  EXPECT_TRUE(shown[0].buttons[0].returnKey);
  EXPECT_TRUE(shown[0].buttons[0].escapeKey);
}

TEST_F(UserNoticeTest, ErrorDialogCopiesTheReportAndStaysOpen) {
  globals::ConsoleMode() = false;
  usernotice::SetClipboardTextHook(&RecordClipboard);
  g_clipboard.clear();
  usernotice::CVMErrorDialog dialog;
  dialog.SetMessage("a\nb");
  // Button 1003 copies the report and shows the box again, so the second queued answer, 1004,
  // decides the result.
  m_dialogs.QueueAnswer(1003);
  m_dialogs.QueueAnswer(1004);
  EXPECT_EQ(dialog.Open({"f1", "f2"}), 1);
  EXPECT_TRUE(dialog.IsSkipRequested());
  // Two boxes were recorded: the one before the copy and the reopened one.
  EXPECT_EQ(m_dialogs.Shown().size(), 2u);
  // The clipboard receives the same report as the box text, with bare line feeds.
  EXPECT_EQ(g_clipboard, "a\nb\n\n" + SJIS("関数呼び出しスタック:\n") + "f1\nf2\n");
  // With the hook installed and continue allowed by default, the first box offers four buttons.
  EXPECT_EQ(m_dialogs.Shown()[0].buttons.size(), 4u);

  usernotice::CVMErrorDialog empty;
  // A dialog that never received a stack yields only the heading line.
  EXPECT_EQ(empty.BuildCallStackText(), SJIS("関数呼び出しスタック:\n"));
}

// ---------------------------------------------------------------------------
// The open-web dialog

class CFakeLauncher final : public platform::IProcessLauncher {
public:
  // Records each argument list instead of starting a process, and reports success.
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launched;
};

TEST_F(UserNoticeTest, OpenWebOpensOnlyAfterOkAndOnlyWebAddresses) {
  globals::ConsoleMode() = false;
  CFakeLauncher launcher;
  // Launch requests go to the fake while this object is in scope.
  platform::CScopedProcessLauncher scopedLauncher(launcher);

  usernotice::COpenWebDlg dialog;
  dialog.SetCaption(SJIS("確認"));
  dialog.SetAddress("https://example.com/");
  dialog.SetMessage(SJIS("ブラウザで開きますか？"));
  m_dialogs.QueueAnswer(1);
  // True only after OK was chosen and the address was launched; GetResult is 1 after OK and 0
  // after cancel.
  EXPECT_TRUE(dialog.RunAndOpen());
  EXPECT_EQ(dialog.GetResult(), 1);
  ASSERT_EQ(m_dialogs.Shown().size(), 1u);
  EXPECT_EQ(m_dialogs.Shown()[0].caption, "確認");
  // The box text is the address, a blank line, then the message.
  EXPECT_EQ(m_dialogs.Shown()[0].text, "https://example.com/\n\nブラウザで開きますか？");

  m_dialogs.QueueAnswer(2);
  EXPECT_FALSE(dialog.RunAndOpen());
  EXPECT_EQ(dialog.GetResult(), 0);

  // A file: address is not launched even after OK.
  dialog.SetAddress("file:///etc/passwd");
  m_dialogs.QueueAnswer(1);
  EXPECT_FALSE(dialog.RunAndOpen());

  // Over the three runs, exactly one launch happened, passing xdg-open and the https address.
  EXPECT_EQ(launcher.launched, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/"}}));
}

TEST_F(UserNoticeTest, OpenWebCopiesTheAddressAndAnswersCancelUnattended) {
  globals::ConsoleMode() = false;
  usernotice::SetClipboardTextHook(&RecordClipboard);
  g_clipboard.clear();
  usernotice::COpenWebDlg dialog;
  dialog.SetAddress("https://example.com/x");
  // 2002 copies the address and reopens the box; the following failed answer then ends in kCancel.
  m_dialogs.QueueAnswer(2002);
  m_dialogs.QueueAnswer(platform::kMessageBoxFailed);  // closing the box
  EXPECT_EQ(dialog.Run(), usernotice::COpenWebDlg::kCancel);
  EXPECT_EQ(g_clipboard, "https://example.com/x");

  CFakeLauncher launcher;
  platform::CScopedProcessLauncher scopedLauncher(launcher);
  globals::ConsoleMode() = true;
  CDebugOutputCapture capture;
  // In console mode RunAndOpen writes a three-part notice and returns false, and with no display
  // it also returns false.
  EXPECT_FALSE(dialog.RunAndOpen());
  EXPECT_EQ(capture.Texts().size(), 3u);
  globals::ConsoleMode() = false;
  m_dialogs.SetDefaultAnswer(platform::kMessageBoxNoDisplay);
  EXPECT_FALSE(dialog.RunAndOpen());
  // Neither the console-mode run nor the no-display run launched anything.
  EXPECT_TRUE(launcher.launched.empty());
}

}  // namespace
