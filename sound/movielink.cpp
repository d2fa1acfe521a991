#include "sound/movielink.h"

#include <limits>

#include "movie/moviesound.h"
#include "sound/sounddata.h"
#include "sound/soundengine.h"

namespace kiwi {
namespace {

// Every call goes to the manager of the moment; without one it fails.  A
// call acts only while the numbered channel still holds the load it names
// (its serial); the manager's calls all run on the main thread, so the
// channel found is the one the call then reaches.
class CMovieSoundChannels final : public apeg::IMovieSoundChannels {
public:
  bool HasSoundManager() override { return GetSoundManager() != nullptr; }
  bool CanLoadSound(const uint8_t* data, uint32_t size) override {
    if (!GetSoundManager() || !data || size == 0 || size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
      return false;
    auto format = NewWaveFormat();
    const common::CInterfacePtr<ISoundData> sound = CreateSoundDataFromMemory(data, size, format.Get());
    return sound.IsNotNull() && IsPlayableFormat(format.Get());
  }
  uint64_t LoadChannelFromMemory(int32_t channel, const uint8_t* data, uint32_t size, int32_t group) override {
    CSoundManager* manager = GetSoundManager();
    if (!manager || size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
      return 0;
    if (!manager->LoadChannelFromMemory(channel, data, static_cast<int32_t>(size), group))
      return 0;
    return manager->GetChannelLoadSerial(channel);
  }
  bool SetChannelLoopCount(int32_t channel, uint64_t load, int32_t count) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager && manager->SetChannelLoopCount(channel, count);
  }
  bool PlayChannel(int32_t channel, uint64_t load) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager && manager->PlayChannel(channel);
  }
  bool StopChannel(int32_t channel, uint64_t load) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager && manager->StopChannel(channel);
  }
  bool SetChannelPosition(int32_t channel, uint64_t load, int32_t milliseconds) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager && manager->SetChannelPosition(channel, milliseconds);
  }
  int32_t GetChannelPosition(int32_t channel, uint64_t load) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager ? manager->GetChannelPosition(channel) : 0;
  }
  int32_t GetChannelLength(int32_t channel, uint64_t load) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager ? manager->GetChannelDataLength(channel) : 0;
  }
  bool IsPlaying(int32_t channel, uint64_t load) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager && manager->IsPlaying(channel);
  }
  bool RemoveChannel(int32_t channel, uint64_t load) override {
    CSoundManager* manager = Loaded(channel, load);
    return manager && manager->RemoveChannel(channel);
  }

private:
  // The manager while the channel holds the load; null otherwise.
  static CSoundManager* Loaded(int32_t channel, uint64_t load) {
    CSoundManager* manager = GetSoundManager();
    if (!manager || load == 0 || manager->GetChannelLoadSerial(channel) != load)
      return nullptr;
    return manager;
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
