// Timing of the full-screen menu bar.
#include "system/mainwindow/fullscreenmenu.h"

#include "platform/clock.h"

namespace mainwindow {

// The first top-row reading starts the hover clock and answers false. Later readings on row 0
// answer true from 300 ms on; for example, after a first reading at 1000 ms, a reading at 1299
// answers false and one at 1300 answers true. Any other row restarts the hover.
bool CFullScreenMenuTiming::OnCursorRow(int row) {
  const uint64_t now = platform::Clock().Milliseconds();
  if (row != 0) {
    m_atTop = false;
    return false;
  }
  if (!m_atTop) {
    m_atTop = true;
    m_atTopSince = now;
    return false;
  }
  return now - m_atTopSince >= kHoverMilliseconds;
}

void CFullScreenMenuTiming::StartSlide() { m_slideStart = platform::Clock().Milliseconds(); }

int CFullScreenMenuTiming::SlideTop(int height) const {
  const uint64_t elapsed = platform::Clock().Milliseconds() - m_slideStart;
  // Example with height 40: at 75 ms the top is 40×75÷150−40 = −20, half hidden; from 150 ms on,
  // and for a height of 0 or less, it is 0.
  if (elapsed >= kSlideMilliseconds || height <= 0)
    return 0;
  return static_cast<int>(static_cast<int64_t>(height) * static_cast<int64_t>(elapsed) /
                          static_cast<int64_t>(kSlideMilliseconds)) -
         height;
}

bool CFullScreenMenuTiming::IsSlideDone() const {
  return platform::Clock().Milliseconds() - m_slideStart >= kSlideMilliseconds;
}

}  // namespace mainwindow
