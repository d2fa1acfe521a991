// The script error dialog and the open-web confirmation, as platform message
// boxes with one button per choice.
#include "base/usernotice/dialogs.h"

#include <atomic>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/noticebox.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

namespace usernotice {

namespace {

// Atomic, so SetClipboardTextHook may swap the hook from any thread while a dialog reads it. Null
// means no copy buttons are added.
std::atomic<ClipboardTextHook> g_clipboard{nullptr};

// Loads the hook once, so the null test and the call use the same pointer. The result is false
// when no hook is installed.
bool CopyText(const std::string& text) {
  ClipboardTextHook hook = g_clipboard.load();
  return hook != nullptr && hook(text);
}

// Button ids: the dialog's control numbers, which its callers compare against.
constexpr int kButtonContinue = 1;
constexpr int kButtonStop = 2;
constexpr int kButtonCopyReport = 1003;
constexpr int kButtonContinueAndSkip = 1004;
constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 2;
constexpr int kButtonCopyAddress = 2002;

}  // namespace

// Returns the previous hook, so a caller can put it back later.
ClipboardTextHook SetClipboardTextHook(ClipboardTextHook hook) { return g_clipboard.exchange(hook); }

std::string ConvertToCrLf(const std::string& text) {
  std::string result;
  // One extra byte per eight is only an estimate; text with more line feeds simply makes the
  // string grow.
  result.reserve(text.size() + text.size() / 8);
  for (const char ch : text) {
    if (ch == '\n') {
      result += '\r';
    }
    result += ch;
  }
  return result;
}

// ---------------------------------------------------------------------------
// CVMErrorDialog

std::string CVMErrorDialog::BuildCallStackText() const {
  std::string text = SJIS("関数呼び出しスタック:\n");
  for (const std::string& line : m_callStack) {
    text += line;
    text += '\n';
  }
  return text;
}

std::string CVMErrorDialog::BuildReportText() const { return m_message + "\n\n" + BuildCallStackText(); }

void CVMErrorDialog::CopyToClipboard() const { CopyText(BuildReportText()); }

namespace {
std::atomic<int> g_scriptErrorReports{0};
}  // namespace

int ScriptErrorReportCount() { return g_scriptErrorReports.load(); }

int CVMErrorDialog::Open(std::vector<std::string>&& callStack) {
  // Counted before the console-mode check, so console and headless reports count as well.
  g_scriptErrorReports.fetch_add(1);
  m_callStack = std::move(callStack);
  // A moved-from vector is valid but unspecified, so the clear is what guarantees the caller's
  // vector is left empty.
  callStack.clear();
  // Reset so that a skip chosen in an earlier Open does not survive into an answer that does not
  // set it.
  m_skip = false;

  const auto writeReport = [this]() {
    DebugPrintLine(SJIS(".============== CVMErrorDialog::Open 出力開始"));
    DebugPrintLine(BuildReportText());
    DebugPrintLine(SJIS(".============== CVMErrorDialog::Open 出力終了"));
  };
  if (globals::ConsoleMode().load()) {
    writeReport();
    return kContinue;
  }

  platform::SMessageBox box;
  box.caption = "Qeb43VMｴﾗｰ";
  box.text = detail::ToUTF8(BuildReportText());
  box.topmost = true;
  // The copy button exists only if a hook is installed when the box is built.
  if (g_clipboard.load() != nullptr) {
    box.buttons.push_back({kButtonCopyReport, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ", false, false});
  }
  if (m_continueAllowed) {
    box.buttons.push_back({kButtonContinue, "続行", false, false});
    box.buttons.push_back({kButtonContinueAndSkip, "続行（次回以降このｴﾗｰはｽｷｯﾌﾟする）", false, false});
  }
  // Stop is the default: Enter and Esc both choose it.
  box.buttons.push_back({kButtonStop, "停止", true, true});

  // Only the copy button loops back, showing the same unchanged box again. Every other answer
  // returns.
  for (;;) {
    const int answer = platform::ShowMessageBox(box);
    switch (answer) {
      // Returns kContinue without storing it, so GetResult keeps the answer of the last dialog
      // that was actually shown.
      case platform::kMessageBoxNoDisplay:
        writeReport();  // the debug output reaches the console
        return kContinue;
      case platform::kMessageBoxFailed:
        m_result = kFailed;
        return m_result;
      case kButtonCopyReport:
        CopyToClipboard();  // the dialog stays open
        continue;
      case kButtonContinue:
      case kButtonContinueAndSkip:
        // These ids are added only when continuing is allowed. If one comes back anyway, the
        // fall-through treats it as stop.
        if (m_continueAllowed) {
          m_skip = answer == kButtonContinueAndSkip;
          m_result = kContinue;
          return m_result;
        }
        [[fallthrough]];
      // Covers the stop button, Esc and any id not handled above.
      default:
        m_result = kStop;
        return m_result;
    }
  }
}

// ---------------------------------------------------------------------------
// COpenWebDlg

void COpenWebDlg::CopyAddressToClipboard() const { CopyText(m_address); }

int COpenWebDlg::Run() {
  const auto writeQuestion = [this]() {
    DebugPrintLine(SJIS(".============== COpenWebDlg 出力開始"));
    DebugPrintLine(m_message + "\n" + m_address);
    DebugPrintLine(SJIS(".============== COpenWebDlg 出力終了"));
  };
  if (globals::ConsoleMode().load()) {
    writeQuestion();
    m_result = kCancel;
    return m_result;
  }

  platform::SMessageBox box;
  box.caption = detail::ToUTF8(m_caption);
  box.text = detail::ToUTF8(m_address + "\n\n" + m_message);
  if (g_clipboard.load() != nullptr) {
    box.buttons.push_back({kButtonCopyAddress, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ", false, false});
  }
  box.buttons.push_back({kButtonOk, "O  K", true, false});
  box.buttons.push_back({kButtonCancel, "ｷｬﾝｾﾙ", false, true});

  // As in Open, only the copy button shows the box again.
  for (;;) {
    const int answer = platform::ShowMessageBox(box);
    if (answer == kButtonCopyAddress) {
      CopyAddressToClipboard();
      continue;
    }
    if (answer == platform::kMessageBoxNoDisplay) {
      writeQuestion();
    }
    // Every answer except OK maps to kCancel, including a box that failed or could not be
    // displayed.
    m_result = answer == kButtonOk ? kOk : kCancel;
    return m_result;
  }
}

bool COpenWebDlg::RunAndOpen() {
  // Any answer other than kOk returns false without calling the browser.
  if (Run() != kOk) {
    return false;
  }
  return platform::OpenURL(detail::ToUTF8(m_address));
}

}  // namespace usernotice
