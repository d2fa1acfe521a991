// The script's log window: a plain platform window (platform/pixelwindow.h)
// showing the viewer's lines, scrolled by keys and the wheel, following new
// lines while auto-scroll is on, and saving the lines as a text file.
//
// The window has no menu bar and no scroll bars.  Its commands are one
// table reached by keys and by the window's own close:
//   41001 save as      Ctrl+S
//   41002 close        Alt+F4, the window's close button
//   41003 auto-scroll  Ctrl+A (a check state; the flag follows it)
// Scrolling keeps the state scroll bars would: a range from the line count
// (vertical) and the longest line (horizontal), a page from the client size
// (16 pixels a line, 8 a column), and a position within the standard rule
// (at most maximum - page + 1).  Page Up and Page Down move a page, the
// arrows a line or a column, a wheel notch three lines.
//
// Its place is kept in "LogViewerWindowPos.sav" of the folder the script
// set (windowpos.h): read when the window is made, written when it is
// destroyed, only while a folder is set.
#pragma once

#include <memory>
#include <string>

#include "devtools/logwindow/textview.h"
#include "platform/events.h"

namespace platform {
class IPixelWindow;
}

namespace crayfish {

class CLogList;

class CCrayfishSetting {
public:
  virtual ~CCrayfishSetting() = default;
  bool autoScroll = true;
};

// One scroll bar's state: range, page and position.
class CWindowScroll {
public:
  virtual ~CWindowScroll() = default;
  // A range below 0 .. 0 becomes 0 .. 0.
  void SetRange(int minimum, int maximum);
  void SetPage(int page);
  // Keeps the position between the minimum and maximum - page + 1.
  void SetPosition(int position);
  // Moves by `delta`, first held within minimum .. maximum - 1.
  void MoveBy(int delta);
  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  int GetPage() const { return m_page; }
  int GetPosition() const { return m_position; }

private:
  int m_minimum = 0;
  int m_maximum = 0;
  int m_page = 0;
  int m_position = 0;
};

class CWindowHScroll final : public CWindowScroll {};
class CWindowVScroll final : public CWindowScroll {};

class CLogViewerWindow {
public:
  static constexpr int kCommandSaveAs = 41001;
  static constexpr int kCommandClose = 41002;
  static constexpr int kCommandAutoScroll = 41003;
  static constexpr int kDefaultLeft = 0;
  static constexpr int kDefaultTop = 0;
  static constexpr int kDefaultWidth = 640;
  static constexpr int kDefaultHeight = 480;

  CLogViewerWindow();
  virtual ~CLogViewerWindow();
  CLogViewerWindow(const CLogViewerWindow&) = delete;
  CLogViewerWindow& operator=(const CLogViewerWindow&) = delete;

  // The viewer's lines and setting, shown from the next creation on.
  void Connect(const CLogList* lines, CCrayfishSetting* setting);

  // Makes the window with the caption as its title and the folder for its
  // place and the save dialog (both kept as they are now).  True when it
  // is open afterwards, also when it already was; false when the window or
  // its font cannot be made.
  bool Create(const std::string& caption, const std::string& folder);
  // Saves the place (when a folder is set) and closes the window; this
  // object stays for the next Create.
  void Destroy();
  bool IsOpen() const { return m_window != nullptr; }

  // After the lines changed: new ranges, the end shown while auto-scroll is
  // on, and the window drawn again.
  void Refresh();

  // The window's events and commands (its window procedure).
  void OnEvent(const platform::SEvent& event);
  void OnCommand(int command);

  // What the window shows.
  int GetFirstLine() const { return m_vertical.GetPosition(); }
  int GetFirstColumn() const { return m_horizontal.GetPosition(); }
  const CWindowScroll& GetVerticalScroll() const { return m_vertical; }
  const CWindowScroll& GetHorizontalScroll() const { return m_horizontal; }
  bool IsAutoScrollChecked() const { return m_autoScrollChecked; }
  const std::string& GetCaption() const { return m_caption; }
  const std::string& GetFolder() const { return m_folder; }
  platform::IPixelWindow* GetPlatformWindow() const { return m_window.get(); }

private:
  void OnCreate();
  void OnSize(int width, int height);
  void OnKeyDown(const platform::SEvent& event);
  void Scroll(CWindowScroll& bar, int delta);
  void SetRanges();
  void ScrollToEnd();
  void ToggleAutoScroll();
  void Paint();
  void SaveAs();
  void SaveWindowPos();
  void ShowResult(const std::string& text);

  const CLogList* m_lines = nullptr;
  CCrayfishSetting* m_setting = nullptr;
  std::string m_caption;
  std::string m_folder;
  std::unique_ptr<platform::IPixelWindow> m_window;
  CWindowHScroll m_horizontal;
  CWindowVScroll m_vertical;
  CTextView m_view;
  bool m_autoScrollChecked = false;
};

}  // namespace crayfish
