// Message boxes.  The real implementation shows an SDL message box; where no
// display exists it shows nothing and says so, so that a caller can log the
// notice instead of blocking.  Tests install a recording implementation.
// All texts here are UTF-8.
//
// Every box belongs to a window: the one it names, else the game's main
// window (SetDialogOwner), so that a box never opens behind a full-screen
// game.  The process also counts the dialogs it shows, so the main window
// can tell its own dialogs from another program taking the focus.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct SMessageBoxButton {
  int id = 0;
  std::string label;
  bool returnKey = false;  // chosen by Enter
  bool escapeKey = false;  // chosen by Esc (and by closing the box)
};

struct SMessageBox {
  std::string caption;
  std::string text;
  std::vector<SMessageBoxButton> buttons;  // left to right as shown
  bool topmost = false;                    // keep above other windows and take the foreground
  void* owner = nullptr;                   // the native window it belongs to (null: none)
};

// Answers of ShowMessageBox besides a button id.
inline constexpr int kMessageBoxFailed = -1;     // the box could not be created
inline constexpr int kMessageBoxNoDisplay = -2;  // nobody could see or answer it

class IDialogs {
public:
  virtual ~IDialogs() = default;
  // Shows the box modally on the calling thread; returns the id of the
  // button pressed, or kMessageBoxFailed / kMessageBoxNoDisplay.
  virtual int ShowMessageBox(const SMessageBox& box) = 0;
};

// SDL message boxes; kMessageBoxNoDisplay under the offscreen or dummy video
// driver and when neither DISPLAY nor WAYLAND_DISPLAY is set.
class CSDLDialogs final : public IDialogs {
public:
  int ShowMessageBox(const SMessageBox& box) override;
};

// Records every box and answers from a queue (then with the default answer).
class CRecordingDialogs final : public IDialogs {
public:
  int ShowMessageBox(const SMessageBox& box) override;

  void QueueAnswer(int answer);
  void SetDefaultAnswer(int answer);
  std::vector<SMessageBox> Shown() const;

private:
  mutable std::mutex m_lock;
  std::vector<SMessageBox> m_shown;
  std::deque<int> m_answers;
  int m_defaultAnswer = kMessageBoxNoDisplay;
};

// True when a message box could be seen by somebody.
bool HasDisplay();

// The window boxes belong to when they name none: the main window's native
// window while it exists (null clears).
void SetDialogOwner(void* nativeWindow);
void* DialogOwner();

// Shows the box through the current implementation, owned by DialogOwner()
// when it names no owner, and counted as one of this process's dialogs.
int ShowMessageBox(SMessageBox box);

// This process's own dialogs (message boxes, file dialogs): how many were
// opened so far, and how many are open now.  Opened by the dialog code
// through a CDialogScope.
unsigned DialogsOpened();
int DialogsOpen();

class CDialogScope {
public:
  CDialogScope();
  ~CDialogScope();
  CDialogScope(const CDialogScope&) = delete;
  CDialogScope& operator=(const CDialogScope&) = delete;
};

// The current implementation (CSDLDialogs unless one was installed).
IDialogs& Dialogs();
// Installs an implementation (null restores the real one); returns the
// previous one.  The caller keeps ownership.
IDialogs* SetDialogs(IDialogs* dialogs);

class CScopedDialogs {
public:
  explicit CScopedDialogs(IDialogs& dialogs) : m_previous(SetDialogs(&dialogs)) {}
  ~CScopedDialogs() { SetDialogs(m_previous); }
  CScopedDialogs(const CScopedDialogs&) = delete;
  CScopedDialogs& operator=(const CScopedDialogs&) = delete;

private:
  IDialogs* m_previous;
};

}  // namespace platform
