// The two notices that need more than a message box: the script error dialog
// (error text, call stack, stop or continue, skip this error from now on) and
// the confirmation before a web address is opened.
//
// Both are stack objects: fill, run once, read the answer.  They are shown
// through the platform message box with buttons for each choice; in console
// mode, and where no display exists, they write their report to the debug
// output instead and answer without asking (see each class).
#pragma once

#include <string>
#include <vector>

namespace usernotice {

// Puts a Shift-JIS text on the clipboard; false when nothing was copied.
// The main system sets it once a clipboard service exists; until then the
// copy buttons are not offered.
using ClipboardTextHook = bool (*)(const std::string& text);
ClipboardTextHook SetClipboardTextHook(ClipboardTextHook hook);

// A copy of the text with a carriage return inserted before every line feed
// (also before one that already has one).
std::string ConvertToCrLf(const std::string& text);

// ---------------------------------------------------------------------------
// The error dialog of the running script program.
// How many script error reports the process has written (any answer).
int ScriptErrorReportCount();

class CVMErrorDialog {
public:
  // Answers of Open.
  static constexpr int kStop = 0;
  static constexpr int kContinue = 1;
  static constexpr int kFailed = -1;

  CVMErrorDialog() = default;
  virtual ~CVMErrorDialog() = default;

  // The error text (Shift-JIS); set before Open.
  void SetMessage(const std::string& message) { m_message = message; }
  const std::string& GetMessage() const { return m_message; }
  // Cleared for errors after which the program cannot go on: continuing is
  // then not offered.
  void SetContinueAllowed(bool allowed) { m_continueAllowed = allowed; }
  bool IsContinueAllowed() const { return m_continueAllowed; }

  // Takes the call-stack lines (the caller's vector is left empty) and asks
  // the user.  Returns kContinue, kStop (also Esc), or kFailed when the dialog
  // could not be shown; the answer is kept as the dialog result.
  // Console mode: writes the report between marker lines and returns
  // kContinue without asking (result and skip flag untouched).  Without a
  // display the same report is written and the answer is also kContinue.
  int Open(std::vector<std::string>&& callStack);

  // True when the user continued with "skip this error from now on".
  bool IsSkipRequested() const { return m_skip; }
  // The answer of the last Open that showed the dialog; 0 before.
  int GetResult() const { return m_result; }
  const std::vector<std::string>& GetCallStack() const { return m_callStack; }

  // "関数呼び出しスタック:\n" and every call-stack line followed by "\n".
  std::string BuildCallStackText() const;
  // The message, "\n\n" and the call-stack text, with plain line feeds.
  std::string BuildReportText() const;
  // Puts the report on the clipboard; a failure is silently ignored.
  void CopyToClipboard() const;

private:
  std::string m_message;
  std::vector<std::string> m_callStack;
  bool m_continueAllowed = true;
  bool m_skip = false;
  int m_result = 0;
};

// ---------------------------------------------------------------------------
// Confirmation before a web address is opened in the browser.
class COpenWebDlg {
public:
  static constexpr int kOk = 1;
  static constexpr int kCancel = 0;

  virtual ~COpenWebDlg() = default;

  void SetCaption(const std::string& caption) { m_caption = caption; }
  void SetAddress(const std::string& address) { m_address = address; }
  void SetMessage(const std::string& message) { m_message = message; }
  const std::string& GetAddress() const { return m_address; }

  // Asks; kOk or kCancel (also Esc, closing the box, or a box that could not
  // be shown), kept as the dialog result.  Console mode and no display: the
  // question is written to the debug output and answered kCancel, so that an
  // unattended run never opens a browser.
  int Run();
  int GetResult() const { return m_result; }

  // Run, and on kOk hand the address to the browser (http and https only).
  // True when the browser was started.
  bool RunAndOpen();

  void CopyAddressToClipboard() const;

private:
  std::string m_caption;
  std::string m_address;
  std::string m_message;
  int m_result = 0;
};

}  // namespace usernotice
