/*
 * Scans a fixed table of 80 virtual key codes each update, with one repeat timer shared by every
 * key. Also keeps the counter behind double-click detection. Both timers advance through
 * AddElapsedTime, which stops at a chosen value instead of wrapping.
 */
#include "parts/core/key.h"

#include <climits>

#include "parts/core/eventsubject.h"
#include "parts/core/inputsource.h"

namespace partsengine {

int32_t AddElapsedTime(int32_t counter, int32_t elapsed, int32_t onOverflow) {
  int32_t sum = 0;
  // The compiler builtin reports signed overflow without undefined behaviour: INT32_MAX - 10 plus
  // 20 gives onOverflow, not a negative sum.
  if (__builtin_add_overflow(counter, elapsed, &sum))
    return onOverflow;
  return sum;
}

// ===========================================================================
// CKey
// ===========================================================================

const std::array<int32_t, CKey::kKeyCount>& CKey::Table() {
  // Built once on the first call; the ranges add up to exactly 80 codes, filling kKeyCount.
  static const std::array<int32_t, kKeyCount> table = [] {
    std::array<int32_t, kKeyCount> codes{};
    size_t n = 0;
    auto add = [&](int32_t first, int32_t last) {
      for (int32_t code = first; code <= last; ++code)
        codes[n++] = code;
    };
    add(1, 2);      // left and right button
    add(4, 4);      // middle button
    add(8, 9);      // Backspace, Tab
    add(13, 13);    // Enter
    add(16, 17);    // Shift, Ctrl
    add(27, 27);    // Esc
    add(32, 40);    // Space, Page Up, Page Down, End, Home, arrows
    add(45, 46);    // Insert, Delete
    add(48, 57);    // digits
    add(65, 90);    // letters
    add(96, 107);   // numeric pad 0-9, multiply, add
    add(109, 111);  // numeric pad subtract, decimal, divide
    add(112, 120);  // F1 to F9
    return codes;
  }();
  return table;
}

CKey::CKey() = default;

void CKey::Update(std::vector<int32_t>& triggered, std::vector<int32_t>& released, std::vector<int32_t>& held,
                  std::vector<int32_t>& pressed) {
  bool repeatDue = false;
  // The test is strictly greater: with threshold 500, an elapsed of 500 still waits and 516
  // repeats, and the overshoot is dropped when elapsed returns to 0.
  if (m_threshold < m_elapsed) {
    m_elapsed = 0;
    m_threshold = kRepeatInterval;
    repeatDue = true;
  }
  // The lists are appended to, so this scan's entries are told apart by the sizes before it.
  const size_t triggeredBefore = triggered.size();
  const size_t heldBefore = held.size();
  const std::array<int32_t, kKeyCount>& table = Table();
  const CInputKeyReader keys;
  for (size_t i = 0; i < kKeyCount; ++i) {
    const int32_t key = table[i];
    const bool down = keys.IsDown(key);
    const bool was = m_previous[i] != 0;
    if (down && !was)
      triggered.push_back(key);
    else if (!down && was)
      released.push_back(key);
    m_previous[i] = down ? 1 : 0;
    if (down) {
      held.push_back(key);
      if (repeatDue || !was)
        pressed.push_back(key);
    }
  }
  // When no key is held, or a key newly went down, the wait restarts at 500 ms; while keys only
  // stay held, the threshold stays 80 after the first repeat.
  if (held.size() == heldBefore || triggered.size() != triggeredBefore) {
    m_elapsed = 0;
    m_threshold = kFirstRepeatDelay;
  }
}

void CKey::ReleaseAll(std::vector<int32_t>& released) {
  const std::array<int32_t, kKeyCount>& table = Table();
  for (size_t i = 0; i < kKeyCount; ++i) {
    if (m_previous[i])
      released.push_back(table[i]);
  }
  m_previous.fill(0);
}

// ===========================================================================
// CPartsDoubleClickWorker
// ===========================================================================

void CPartsDoubleClickWorker::OnClick(int32_t x, int32_t y) {
  // A counter of 0 to 500 means a first click is pending. A click, AddElapsed(300), then a click
  // raises the event, while AddElapsed(600) makes the second click start a new pair. Setting 501
  // keeps a third click from pairing.
  if (m_counter >= 0 && m_counter <= 500) {
    m_counter = kNothingPending;
    if (m_subject) {
      SMouseDoubleClickEventArgs args(x, y);
      m_subject->Notify(args);
    }
    return;
  }
  m_counter = 0;
}

}  // namespace partsengine
