// Message boxes over SDL, and the recording stand-in for tests.
#include "platform/dialogs.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The installed implementation and default owner are read and swapped from any thread.
// g_dialogsOpened only grows, while g_dialogsOpen rises and falls with each CDialogScope.
std::atomic<IDialogs*> g_installed{nullptr};
std::atomic<void*> g_owner{nullptr};
std::atomic<unsigned> g_dialogsOpened{0};
std::atomic<int> g_dialogsOpen{0};

// The offscreen and dummy SDL drivers draw to no screen a person could see.
bool IsHeadlessDriver(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// An empty value counts as unset.
bool IsDialogVariableSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool HasDisplay() {
  // The environment is checked first, so a headless request holds even before SDL video starts;
  // once video runs, the driver SDL actually chose is asked as well.
  if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) {
    return false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    return false;
  }
  return IsDialogVariableSet("DISPLAY") || IsDialogVariableSet("WAYLAND_DISPLAY");
}

// ---------------------------------------------------------------------------
// CSDLDialogs

int CSDLDialogs::ShowMessageBox(const SMessageBox& box) {
  // A box without buttons could never be answered, so it fails before the display is checked.
  if (box.buttons.empty()) {
    return kMessageBoxFailed;
  }
  if (!HasDisplay()) {
    return kMessageBoxNoDisplay;
  }
  std::vector<SDL_MessageBoxButtonData> buttons;
  buttons.reserve(box.buttons.size());
  for (const SMessageBoxButton& button : box.buttons) {
    SDL_MessageBoxButtonData data{};
    if (button.returnKey) {
      data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    }
    if (button.escapeKey) {
      data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    data.buttonid = button.id;
    // This borrows the label's buffer, which stays valid because box is not changed until
    // SDL_ShowMessageBox returns.
    data.text = button.label.c_str();
    buttons.push_back(data);
  }
  // SDL has no "topmost" request: a box stays above the window it belongs
  // to, which is what keeps it in front of the game.
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = static_cast<SDL_Window*>(box.owner);
  data.title = box.caption.c_str();
  data.message = box.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  // pressed starts at -1, so if SDL reports no button the loops below fall through to the Esc or
  // first button.
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    return kMessageBoxFailed;
  }
  // Closing the box without a button counts as Esc; a box without an Esc
  // button can only answer with its one way out, the first button.
  for (const SMessageBoxButton& button : box.buttons) {
    // An id that matches a button is returned as is. For example, with OK (1, Enter) and Cancel
    // (2, Esc), closing the box gives 2; with OK alone, it gives 1.
    if (button.id == pressed) {
      return pressed;
    }
  }
  for (const SMessageBoxButton& button : box.buttons) {
    if (button.escapeKey) {
      return button.id;
    }
  }
  return box.buttons.front().id;
}

// ---------------------------------------------------------------------------
// CRecordingDialogs

int CRecordingDialogs::ShowMessageBox(const SMessageBox& box) {
  // Every box is recorded, even one answered with the default, so Shown() lists all calls in
  // order.
  std::lock_guard<std::mutex> guard(m_lock);
  m_shown.push_back(box);
  if (m_answers.empty()) {
    return m_defaultAnswer;
  }
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void CRecordingDialogs::QueueAnswer(int answer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_answers.push_back(answer);
}

void CRecordingDialogs::SetDefaultAnswer(int answer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_defaultAnswer = answer;
}

// A copy is returned under the lock, so the caller can read it while other threads keep showing
// boxes.
std::vector<SMessageBox> CRecordingDialogs::Shown() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shown;
}

// ---------------------------------------------------------------------------

void SetDialogOwner(void* nativeWindow) { g_owner.store(nativeWindow); }

void* DialogOwner() { return g_owner.load(); }

// box is taken by value, so the owner can be filled in without touching the caller's copy.
int ShowMessageBox(SMessageBox box) {
  if (box.owner == nullptr)
    box.owner = DialogOwner();
  // The scope counts the box as open for exactly the length of the modal call, whichever
  // implementation is current.
  CDialogScope scope;
  return Dialogs().ShowMessageBox(box);
}

unsigned DialogsOpened() { return g_dialogsOpened.load(); }

int DialogsOpen() { return g_dialogsOpen.load(); }

CDialogScope::CDialogScope() {
  g_dialogsOpened.fetch_add(1);
  g_dialogsOpen.fetch_add(1);
}

// Only the open count falls; the opened count keeps its total.
CDialogScope::~CDialogScope() { g_dialogsOpen.fetch_sub(1); }

IDialogs& Dialogs() {
  // The real implementation is built on first use and lives for the process, so a reference to it
  // stays valid across installs.
  static CSDLDialogs real;
  IDialogs* installed = g_installed.load();
  return installed != nullptr ? *installed : real;
}

// exchange hands back the previous pointer atomically, so nested installs undo in reverse order.
IDialogs* SetDialogs(IDialogs* dialogs) { return g_installed.exchange(dialogs); }

}  // namespace platform
