#include "sound/movielink.h"

#include <limits>

#include "movie/moviesound.h"
#include "sound/soundengine.h"

namespace kiwi {
namespace {

// Every call goes to the manager of the moment; without one it fails.
class CMovieSoundChannels final : public apeg::IMovieSoundChannels {
public:
  bool HasSoundManager() override { return GetSoundManager() != nullptr; }
  bool LoadChannelFromMemory(int32_t channel, const uint8_t* data, uint32_t size, int32_t group) override {
    CSoundManager* manager = GetSoundManager();
    if (!manager || size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
      return false;
    return manager->LoadChannelFromMemory(channel, data, static_cast<int32_t>(size), group);
  }
  bool SetChannelLoopCount(int32_t channel, int32_t count) override {
    CSoundManager* manager = GetSoundManager();
    return manager && manager->SetChannelLoopCount(channel, count);
  }
  bool PlayChannel(int32_t channel) override {
    CSoundManager* manager = GetSoundManager();
    return manager && manager->PlayChannel(channel);
  }
  bool StopChannel(int32_t channel) override {
    CSoundManager* manager = GetSoundManager();
    return manager && manager->StopChannel(channel);
  }
  bool SetChannelPosition(int32_t channel, int32_t milliseconds) override {
    CSoundManager* manager = GetSoundManager();
    return manager && manager->SetChannelPosition(channel, milliseconds);
  }
  int32_t GetChannelPosition(int32_t channel) override {
    CSoundManager* manager = GetSoundManager();
    return manager ? manager->GetChannelPosition(channel) : 0;
  }
  bool IsPlaying(int32_t channel) override {
    CSoundManager* manager = GetSoundManager();
    return manager && manager->IsPlaying(channel);
  }
  bool RemoveChannel(int32_t channel) override {
    CSoundManager* manager = GetSoundManager();
    return manager && manager->RemoveChannel(channel);
  }
};

CMovieSoundChannels g_channels;

}  // namespace

void LinkMovieSound(bool link) {
  if (link) {
    apeg::SetMovieSoundChannels(&g_channels);
  } else if (apeg::GetMovieSoundChannels() == &g_channels) {
    apeg::SetMovieSoundChannels(nullptr);
  }
}

}  // namespace kiwi
