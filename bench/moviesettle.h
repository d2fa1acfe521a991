// Waiting for a loaded movie's decoding to settle before a benchmark times
// what follows it.
#pragma once

#include <chrono>
#include <thread>

#include "movie/apegplayer.h"

namespace benchmovie {

// Waits until the player's decoding thread has filled its frame buffers or
// ended; false past the deadline (a bound on a hang, not on speed).
inline bool WaitUntilSettled(apeg::CApegPlayer& player, std::chrono::steady_clock::time_point deadline) {
  while (player.IsDecoding() && !player.IsQueueFull()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace benchmovie
