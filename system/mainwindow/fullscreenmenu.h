// Timing of the menu bar that slides in at the top of the screen in full
// screen: the cursor resting on the top row for 300 ms asks for the bar, the
// bar slides down over 150 ms, and a cursor more than a pixel below the bar
// closes it.  Times come from the engine clock (platform/clock.h).
#pragma once

#include <cstdint>

namespace mainwindow {

class CFullScreenMenuTiming {
public:
  static constexpr uint64_t kHoverMilliseconds = 300;
  static constexpr uint64_t kSlideMilliseconds = 150;

  // A cursor reading while the window is full screen and in front.  True
  // when the bar should be shown (asked again on later readings while the
  // cursor stays; showing does nothing while a bar is open).
  bool OnCursorRow(int row);
  // The window left full screen or the foreground: the hover starts over.
  void Reset() { m_atTop = false; }

  // The bar was created: the slide starts now.
  void StartSlide();
  // The bar's top row now: (height × elapsed ÷ 150) − height while sliding,
  // then 0.
  int SlideTop(int height) const;
  bool IsSlideDone() const;

  // The cursor row is more than one pixel below the bar's bottom edge.
  static bool ShouldClose(int cursorRow, int barBottom) { return cursorRow > barBottom + 1; }

private:
  bool m_atTop = false;
  uint64_t m_atTopSince = 0;
  uint64_t m_slideStart = 0;
};

}  // namespace mainwindow
