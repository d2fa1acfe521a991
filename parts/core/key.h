// The key reader of a parts or a layer, and the double-click detector.
//
// CKey reads the 80 keys of its table each update and sorts them into four
// lists: keys that went down, keys that came up, keys held, and key presses.
// A key presses once when it goes down, again once the repeat timer has run
// for more than 500 ms, and then every time more than 80 ms have passed.  All
// held keys share the one timer, and a key going down restarts it at 500 ms.
// The owner adds each update's elapsed time before calling Update.
//
// CPartsDoubleClickWorker counts the milliseconds since the first click of
// a possible pair; a second click at 500 ms or less raises MouseDoubleClick.
//
// Main thread only.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace partsengine {

class CEventSubject;

// Adds elapsed milliseconds to a time counter; an overflow gives `onOverflow`.
int32_t AddElapsedTime(int32_t counter, int32_t elapsed, int32_t onOverflow);

class CKey {
public:
  static constexpr size_t kKeyCount = 80;
  static constexpr int32_t kRepeatInterval = 80;
  static constexpr int32_t kFirstRepeatDelay = 500;

  CKey();
  CKey(const CKey&) = default;
  CKey& operator=(const CKey&) = default;
  virtual ~CKey() = default;

  // Virtual keys in table order into each list (appended).
  void Update(std::vector<int32_t>& triggered, std::vector<int32_t>& released, std::vector<int32_t>& held,
              std::vector<int32_t>& pressed);
  // Every key held at the last update, as released, without reading any;
  // afterwards no key counts as held.
  void ReleaseAll(std::vector<int32_t>& released);
  // Forgets the held states (no key is reported).
  void ClearStates() { m_previous.fill(0); }

  void AddElapsed(int32_t elapsed) { m_elapsed = AddElapsedTime(m_elapsed, elapsed, INT32_MAX); }
  int32_t GetElapsed() const { return m_elapsed; }
  int32_t GetThreshold() const { return m_threshold; }
  static const std::array<int32_t, kKeyCount>& Table();

private:
  std::array<uint8_t, kKeyCount> m_previous{};
  int32_t m_elapsed = 0;
  int32_t m_threshold = 0;
};

class CPartsDoubleClickWorker {
public:
  static constexpr int32_t kNothingPending = 501;

  // Raises on the subject, which must outlive the worker.
  explicit CPartsDoubleClickWorker(CEventSubject* subject) : m_subject(subject) {}
  CPartsDoubleClickWorker(const CPartsDoubleClickWorker&) = delete;
  CPartsDoubleClickWorker& operator=(const CPartsDoubleClickWorker&) = delete;
  virtual ~CPartsDoubleClickWorker() = default;

  // A click at view position (x, y): the second of a pair raises
  // MouseDoubleClick(x, y, 1) and ends the pair; otherwise it starts one.
  void OnClick(int32_t x, int32_t y);
  void AddElapsed(int32_t elapsed) { m_counter = AddElapsedTime(m_counter, elapsed, kNothingPending); }
  void Reset() { m_counter = kNothingPending; }
  int32_t GetCounter() const { return m_counter; }

private:
  int32_t m_counter = kNothingPending;
  CEventSubject* m_subject;
};

}  // namespace partsengine
