// Holds a movie player's decoding thread at will, through the player's
// test hook (called before each picture it decodes, with the file position
// it decodes from): the thread is held before a picture whose position lies
// in [from, to), from the moment the gate is armed until it is released.
// Made before the players it watches, so that it outlives their threads.
// A thread held past a minute (nothing released the gate: a test that
// armed it over a player it then destroyed would wait on its thread for
// ever) fails the test and goes on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace testsupport {

class CDecoderGate {
public:
  ~CDecoderGate() { Release(); }
  std::function<void(uint32_t)> Hook() {
    return [this](uint32_t position) {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (!m_armed || position < m_from || position >= m_to)
        return;
      m_held = true;
      m_changed.notify_all();
      if (!m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return !m_armed; }))
        ADD_FAILURE() << "a decoding thread was held at " << position << " for a minute: nothing released it";
    };
  }
  void Arm(uint32_t from, uint32_t to) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_from = from;
    m_to = to;
    m_armed = true;
    m_held = false;
  }
  // Whether the thread is held now (a bound on a hang).
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_held; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_changed.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_held = false;
  uint32_t m_from = 0;
  uint32_t m_to = 0;
};

}  // namespace testsupport
