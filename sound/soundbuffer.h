// Sound buffers: what a channel plays through, and the factory that makes
// them over the mixer (platform/audio.h).
//
// Two kinds: the whole-sound buffer (CDirectSoundBuffer, wholebuffer.h)
// holds a whole decoded sound filled by a background task and is watched by
// a notification thread; the streaming buffer (CDirectMusicBuffer,
// streambuffer.h) streams through one second of sound refilled by its own
// thread.  Volumes are 0 to 1; the mixer takes hundredths of a decibel.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "sound/sounddata.h"

class IMainSystem;
class ITimer;

namespace platform::audio {
class CAudioMixer;
class IAudioOutput;
}  // namespace platform::audio

namespace kiwi {

class ISoundBuffer : public IInterface {
public:
  virtual bool Load(ISoundData* data, IWaveFormat* format) = 0;
  virtual bool Unload() = 0;
  // Starts (a whole-sound buffer that plays keeps playing).
  virtual bool Play() = 0;
  // Stops; the next Play starts from the beginning.
  virtual bool Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool SetVolume(float volume) = 0;
  // The last value given to SetVolume (0 for a new buffer).
  virtual float GetVolume() = 0;
  // Play position and length in milliseconds.
  virtual int32_t GetPosition() = 0;
  virtual int32_t GetLength() = 0;
  // The loaded sound's length in milliseconds, playing or not (0 when
  // nothing is loaded): where a play position can no longer be set.
  virtual int32_t GetDataLength() = 0;
  // 0 plays for ever, n > 0 plays n passes.
  virtual bool SetLoopCount(int32_t count) = 0;
  virtual int32_t GetLoopCount() = 0;
  // Loop points in sample frames (streaming only).
  virtual bool SetLoop(int32_t start, int32_t end) = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool IsPaused() = 0;
  virtual bool SetPosition(int32_t ms) = 0;
  virtual bool StartThread() = 0;
  virtual bool IsThreadRunning() = 0;

protected:
  ~ISoundBuffer() = default;
};

class ISoundBufferFactory : public IInterface {
public:
  // A new buffer with one reference, or null.
  virtual ISoundBuffer* CreateBuffer(bool streaming) = 0;

protected:
  ~ISoundBufferFactory() = default;
};

// What every buffer of one factory shares: the mixer (null: no device, the
// buffers play silently on the timer), the timer and the flag that shows the
// device-lost message once.
struct SBufferContext {
  std::shared_ptr<platform::audio::CAudioMixer> mixer;
  ITimer* timer = nullptr;
  std::shared_ptr<std::atomic<bool>> deviceLostShown = std::make_shared<std::atomic<bool>>(false);
  int32_t Now() const;
};

// Hundredths of a decibel: -10000 at or below 0, 0 at or above 1, otherwise
// the integer part of 2000 × log10(volume) - 0.5.
int32_t VolumeToMillibels(float volume);

// The factory over the process's sound device.  Needs the main system's
// timer and main window; null without either.  A device that cannot open is
// reported once and replaced by the null device, so sound keeps its timing.
common::CInterfacePtr<ISoundBufferFactory> CreateSoundBufferFactory(IMainSystem* mainSystem);

// Shows the device-lost message once per factory.
void ReportDeviceLost(std::atomic<bool>& shown);

// A whole sound in memory is at most this many bytes; longer sounds stream.
constexpr uint32_t kMaxWholeSoundBytes = 256u << 20;

}  // namespace kiwi
