/*
 * Draws a CLogList into a pixel window with two clamped scroll positions and handles its key,
 * wheel, resize and close events. Connect lends the list and the setting. Create makes the window,
 * font and image, sets scroll ranges from the list's count and longest length, and paints; Refresh
 * repeats the ranges and the paint after the list changes. Destroy stores the window's place in
 * the folder when one is set, and SaveAs writes the lines through a save dialog and reports the
 * result.
 */
#include "devtools/logwindow/logviewerwindow.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "devtools/logwindow/loglist.h"
#include "devtools/logwindow/windowpos.h"
#include "platform/dialogs.h"
#include "platform/filedialogs.h"
#include "platform/pixelwindow.h"

namespace crayfish {

namespace {

std::string ToUTF8(const std::string& sjis) {
  std::string utf8;
  common::SJISToUTF8(utf8, sjis);
  return utf8;
}

// Large sizes saturate at INT_MAX, so a range maximum derived from them cannot wrap negative.
int ClampToInt(size_t value) { return value > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(value); }

}  // namespace

// ===========================================================================
// Scroll state

void CWindowScroll::SetRange(int minimum, int maximum) {
  // Negative bounds rise to 0 and the maximum never falls below the minimum; the current position
  // is then clamped again against the new range.
  m_minimum = std::max(minimum, 0);
  m_maximum = std::max(maximum, m_minimum);
  SetPosition(m_position);
}

void CWindowScroll::SetPage(int page) {
  m_page = std::max(page, 0);
  SetPosition(m_position);
}

// The standard rule: with a page, the last position shows the last page.
void CWindowScroll::SetPosition(int position) {
  // 64-bit arithmetic keeps the maximum minus the page from overflowing. With a range of 0 to 99
  // and a page of 20, last is 80, so any position lands between 0 and 80.
  const int64_t last = std::max<int64_t>(m_minimum, static_cast<int64_t>(m_maximum) - std::max(m_page - 1, 0));
  m_position = static_cast<int>(std::clamp<int64_t>(position, m_minimum, last));
}

void CWindowScroll::MoveBy(int delta) {
  const int64_t wanted = static_cast<int64_t>(m_position) + delta;
  // The move is clamped below the maximum first, then again by SetPosition: from 75 in a range of
  // 0 to 99 with a page of 20, a move of 10 wants 85 and ends at 80.
  const int64_t high = std::max<int64_t>(m_minimum, static_cast<int64_t>(m_maximum) - 1);
  SetPosition(static_cast<int>(std::clamp<int64_t>(wanted, m_minimum, high)));
}

// ===========================================================================
// The window

CLogViewerWindow::CLogViewerWindow() = default;

CLogViewerWindow::~CLogViewerWindow() { Destroy(); }

void CLogViewerWindow::Connect(const CLogList* lines, CCrayfishSetting* setting) {
  m_lines = lines;
  m_setting = setting;
}

bool CLogViewerWindow::Create(const std::string& caption, const std::string& folder) {
  // An open window keeps its caption and folder; new ones wait for the next creation.
  if (IsOpen())
    return true;
  m_caption = caption;
  m_folder = folder;
  SWindowPos place;
  // The place is read only when there is a folder, and a failed read falls back to the default
  // place.
  if (!m_folder.empty() && !LoadWindowPos(m_folder, place))
    place = SWindowPos{};
  platform::SPixelWindowCreate create;
  create.title = ToUTF8(m_caption);
  create.x = place.left;
  create.y = place.top;
  create.width = place.width;
  create.height = place.height;
  m_window = platform::CreatePixelWindow(create, [this](const platform::SEvent& event) { OnEvent(event); });
  // Without a font, the window made just before is dropped and creation fails.
  if (!m_view.CreateFont()) {
    DebugPrintLine("the log window has no font");
    m_window.reset();
    return false;
  }
  // Ranges come first, then OnSize builds the image that Paint needs and the pages that bound the
  // end position.
  OnCreate();
  int width = 0, height = 0;
  m_window->GetClientSize(width, height);
  OnSize(width, height);
  if (m_setting && m_setting->autoScroll)
    ScrollToEnd();
  Paint();
  return true;
}

void CLogViewerWindow::Destroy() {
  if (!IsOpen())
    return;
  // The place is read from the window, so saving it must come before the window is reset.
  if (!m_folder.empty())
    SaveWindowPos();
  m_view.ReleaseFont();
  m_view.ReleaseImage();
  m_window.reset();
}

void CLogViewerWindow::OnCreate() {
  SetRanges();
  m_autoScrollChecked = m_setting && m_setting->autoScroll;
}

void CLogViewerWindow::SetRanges() {
  const size_t longest = m_lines ? m_lines->GetLongestLength() : 0;
  const size_t count = m_lines ? m_lines->GetCount() : 0;
  // A longest length of 0 gives -1, which SetRange raises to 0; the single empty line gives a
  // vertical maximum of 0.
  m_horizontal.SetRange(0, ClampToInt(longest) - 1);
  m_vertical.SetRange(0, ClampToInt(count) - 1);
}

void CLogViewerWindow::OnSize(int width, int height) {
  m_view.CreateImage(width, height);
  m_horizontal.SetPage(width / CTextView::kByteWidth);
  m_vertical.SetPage(height / CTextView::kLineHeight);
}

void CLogViewerWindow::ScrollToEnd() {
  // Needs at least two lines; SetPosition then pulls the maximum back to the start of the last
  // page.
  if (m_vertical.GetMaximum() >= 1)
    m_vertical.SetPosition(m_vertical.GetMaximum());
}

void CLogViewerWindow::Refresh() {
  if (!IsOpen())
    return;
  SetRanges();
  if (m_setting && m_setting->autoScroll)
    ScrollToEnd();
  Paint();
}

void CLogViewerWindow::Paint() {
  if (!IsOpen() || !m_view.HasImage())
    return;
  // One extra row covers a line that is cut off at the bottom edge.
  const int rows = m_view.GetHeight() / CTextView::kLineHeight + 1;
  m_view.Render(m_lines, m_vertical.GetPosition(), m_horizontal.GetPosition(), rows);
  m_window->CopyPixels(m_view.GetPixels(), m_view.GetWidth(), m_view.GetHeight(), m_view.GetPitch());
}

void CLogViewerWindow::Scroll(CWindowScroll& bar, int delta) {
  bar.MoveBy(delta);
  Paint();
}

void CLogViewerWindow::OnEvent(const platform::SEvent& event) {
  if (!IsOpen())
    return;
  switch (event.kind) {
    case platform::EEventKind::CloseRequest:
      OnCommand(kCommandClose);
      break;
    case platform::EEventKind::Resize:
      OnSize(event.width, event.height);
      Paint();
      break;
    case platform::EEventKind::Expose:
      Paint();
      break;
    case platform::EEventKind::KeyDown:
      OnKeyDown(event);
      break;
    case platform::EEventKind::MouseWheel:
      // Integer division scrolls three lines for each whole 120 of delta, against its sign: a
      // delta of 120 moves up 3 lines, and a delta whose size is under 120 moves nothing.
      Scroll(m_vertical, event.wheelDelta / 120 * -3);
      break;
    default:
      break;
  }
}

void CLogViewerWindow::OnKeyDown(const platform::SEvent& event) {
  namespace vk = platform::vk;
  // kA plus the distance from 'A' to 'S' is the S key: Ctrl with it saves, Ctrl with A toggles
  // auto-scroll, and Alt with kF1 + 3 closes.
  if (event.control && event.virtualKey == vk::kA + ('S' - 'A')) {
    OnCommand(kCommandSaveAs);
    return;
  }
  if (event.control && event.virtualKey == vk::kA) {
    OnCommand(kCommandAutoScroll);
    return;
  }
  if (event.alt && event.virtualKey == vk::kF1 + 3) {
    OnCommand(kCommandClose);
    return;
  }
  switch (event.virtualKey) {
    case vk::kPrior:
      // The page keys move by a whole page; MoveBy and SetPosition keep the result in range.
      Scroll(m_vertical, -m_vertical.GetPage());
      break;
    case vk::kNext:
      Scroll(m_vertical, m_vertical.GetPage());
      break;
    case vk::kUp:
      Scroll(m_vertical, -1);
      break;
    case vk::kDown:
      Scroll(m_vertical, 1);
      break;
    case vk::kLeft:
      Scroll(m_horizontal, -1);
      break;
    case vk::kRight:
      Scroll(m_horizontal, 1);
      break;
    default:
      break;
  }
}

void CLogViewerWindow::OnCommand(int command) {
  switch (command) {
    case kCommandSaveAs:
      SaveAs();
      break;
    case kCommandClose:
      // The close request only destroys the window; the lines and the setting stay with their
      // owner.
      Destroy();
      break;
    case kCommandAutoScroll:
      ToggleAutoScroll();
      break;
    default:
      break;
  }
}

// The flag follows the check state, which flips; the place stays.
void CLogViewerWindow::ToggleAutoScroll() {
  m_autoScrollChecked = !m_autoScrollChecked;
  if (m_setting)
    m_setting->autoScroll = m_autoScrollChecked;
}

void CLogViewerWindow::SaveWindowPos() {
  SWindowPos place;
  m_window->GetPosition(place.left, place.top);
  m_window->GetClientSize(place.width, place.height);
  if (!crayfish::SaveWindowPos(m_folder, place))
    DebugPrintLine("the log window's place could not be saved");
}

// ===========================================================================
// Saving the lines

void CLogViewerWindow::SaveAs() {
  if (m_lines == nullptr)
    return;
  // The suggested name is built from local time in Shift-JIS and converted to UTF-8 for the
  // dialog.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string name = common::FormatString(SJIS("Log%04d年%02d月%02d日%02d時%02d分.txt"), local.tm_year + 1900,
                                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  platform::SFileDialogRequest request;
  request.kind = platform::SFileDialogRequest::kSave;
  request.confirmOverwrite = true;
  request.filters = {{"ﾃｷｽﾄﾌｧｲﾙ (*.txt)", "*.txt"}, {"すべてのﾌｧｲﾙ (*.*)", "*.*"}};
  std::string folder;
  if (!m_folder.empty() && filesystem::ToNativePath(m_folder, folder))
    request.initialPath = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  request.initialPath += ToUTF8(name);
  platform::SFileDialogResult chosen;
  if (!platform::RunFileDialog(request, chosen))
    return;
  std::string path;
  // A path that cannot be converted back counts as a failed save; either way, the chosen path is
  // shown converted to Shift-JIS.
  const bool saved = filesystem::FromNativePath(chosen.path, path) && m_lines->SaveText(path);
  std::string shown;
  common::UTF8ToSJIS(shown, chosen.path);
  ShowResult(common::FormatString(saved ? SJIS("【 %s 】\n保存しました") : SJIS("【 %s 】\n保存に失敗しました"),
                                  shown.c_str()));
}

// A message box of the window, captioned with its caption; in console mode
// and where nobody could answer a box, a line of the debug output.
void CLogViewerWindow::ShowResult(const std::string& text) {
  if (!globals::ConsoleMode().load()) {
    platform::SMessageBox box;
    box.caption = ToUTF8(m_caption);
    box.text = ToUTF8(text);
    box.buttons = {{1, "OK", true, true}};
    box.owner = m_window ? m_window->GetNativeWindow() : nullptr;
    // Falls through to the debug output when the box could not be displayed.
    if (platform::ShowMessageBox(box) != platform::kMessageBoxNoDisplay)
      return;
  }
  DebugPrintLine(m_caption + ": " + text);
}

}  // namespace crayfish
