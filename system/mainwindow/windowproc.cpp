// The main window's procedure: every message the pump takes (translated
// from a platform event, posted, or the timer's tick) goes to its handler.
#include "system/mainwindow/mainwindow.h"

#include <cstdint>

#include "platform/keymap.h"

namespace mainwindow {

using win32only::SMessage;
namespace wm = win32only;

namespace {

uint32_t LowWord(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
// Split a packed parameter into 16-bit halves; 0x00200100 gives a low word of 0x100 and a high
// word of 0x20.
uint32_t HighWord(uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }

}  // namespace

intptr_t CMainWindow::WindowProc(const SMessage& message) {
  switch (message.message) {
    case wm::WM_DESTROY:
      OnDestroy();
      return 0;
    case wm::WM_SIZE: {
      const int width = static_cast<int>(LowWord(static_cast<uintptr_t>(message.lParam)));
      const int height = static_cast<int>(HighWord(static_cast<uintptr_t>(message.lParam)));
      // A zero width or height is dropped, so OnSize only ever sees a non-empty client area.
      if (width > 0 && height > 0)
        OnSize(width, height);
      return 0;
    }
    case wm::WM_ACTIVATE:
      // A non-zero high word marks the window as minimized. Such an activation is passed on as
      // inactive and then handled as a minimize.
      OnActivate(LowWord(message.wParam) != wm::WA_INACTIVE && HighWord(message.wParam) == 0);
      if (HighWord(message.wParam) != 0)
        OnMinimize();
      return 0;
    case wm::WM_PAINT:
      OnPaint();
      return 0;
    case wm::WM_CLOSE:
      OnClose();
      return 0;
    case wm::WM_KEYDOWN:
      OnKeyDown(message.wParam);
      return 0;
    case wm::WM_MOUSEMOVE:
      // Skipped when either the cursor or the window does not exist.
      if (m_mouseCursor && m_window)
        m_mouseCursor->Tick(*m_window, m_activeState.active);
      return 0;
    case wm::WM_SYSKEYDOWN:
      // Alt+F4 asks to close, as the system menu would.
      if (message.wParam == static_cast<uintptr_t>(platform::vk::kF1 + 3) && (message.lParam & (1 << 29)) != 0)
        OnClose();
      return 0;
    case wm::WM_COMMAND:
      // A high word of 1 marks a command that came from an accelerator.
      OnCommand(LowWord(message.wParam), HighWord(message.wParam) == 1);
      return 0;
    case wm::WM_SYSCOMMAND:
      // The low four bits are masked off, so kResetPlacement is compared on its masked value too.
      switch (message.wParam & 0xFFF0) {
        case command::kResetPlacement & 0xFFF0:
          ResetPlacement();
          return 0;
        case kSysCommandMinimize:
          OnMinimize();
          return 0;
        case kSysCommandMaximize:
          OnMaximize();
          return 0;
        case kSysCommandRestore:
          OnRestore();
          return 0;
        // Every other system command is absorbed and returns 0.
        default:
          return 0;
      }
    case wm::WM_TIMER:
      OnTimer();
      return 0;
    case wm::WM_LBUTTONDOWN:
    case wm::WM_RBUTTONDOWN:
    case wm::WM_MBUTTONDOWN:
      OnButtonDown();
      return 0;
    case wm::WM_LBUTTONUP:
    case wm::WM_RBUTTONUP:
    case wm::WM_MBUTTONUP:
      OnButtonUp();
      return 0;
    case wm::WM_MOUSEWHEEL:
      // The high word is the signed wheel delta: 0xFF88 becomes -120 through int16_t.
      OnMouseWheel(static_cast<int16_t>(HighWord(message.wParam)));
      return 0;
    case wm::WM_DROPFILES:
      OnDropFiles(message.text);
      return 0;
    case wm::WM_CHAR:
      m_inputString.OnTextInput(message.text);
      return 0;
    case kCompositionMessage:
      m_inputString.OnTextEditing(message.text);
      return 0;
    case kFinalCloseMessage:
      OnFinalClose();
      return 0;
    default:
      // This is checked before the plug-in forward, so user messages never reach plug-ins.
      if (message.message >= kUserMessageFirst && message.message <= kUserMessageLast) {
        OnUserMessage(message);
        return 0;
      }
      // Private messages the window has no case for reach every plug-in.
      if (message.message > 1023)
        m_pluginHost.OnWindowMessage(GetHandle(), message.message, message.wParam, message.lParam);
      return 0;
  }
}

}  // namespace mainwindow
