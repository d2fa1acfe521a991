// The link from the movie player to the sound engine's channels.
#include "movie/moviesound.h"

#include <atomic>

namespace apeg {

namespace {
std::atomic<IMovieSoundChannels*> g_channels{nullptr};
}  // namespace

IMovieSoundChannels* GetMovieSoundChannels() { return g_channels.load(std::memory_order_acquire); }

IMovieSoundChannels* SetMovieSoundChannels(IMovieSoundChannels* channels) {
  return g_channels.exchange(channels, std::memory_order_acq_rel);
}

}  // namespace apeg
