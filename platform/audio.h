// Sound output: one mixer of our own and the devices that pull it.
//
// The mixer works at 44100 Hz, stereo, signed 16-bit.  It mixes secondary
// buffers that behave like the sound buffers games are written against: a
// byte ring in the buffer's own PCM format (1 or 2 channels, 8-bit unsigned
// or 16-bit signed, 22050 or 44100 Hz) with a play cursor and a write
// cursor, a volume in hundredths of a decibel from -10000 to 0 (gain =
// 10^(mB/2000)), Lock handing out up to two regions across the ring's end,
// play that loops or plays once from the cursor, Stop that keeps the cursor,
// and a notification when a playing buffer stops (at its end or by Stop).
// 22050 Hz buffers are brought to 44100 Hz through libsamplerate; the play
// cursor counts the input frames the converter has used, so it stays exact.
//
// A device pulls blocks from the mixer:
//   - the SDL device (OpenDeviceOutput), opened in every run with the driver
//     SDL_AUDIODRIVER names ("dummy" in CI; "disk" with SDL_DISKAUDIOFILE
//     records exactly what was mixed);
//   - the null device, pulled by hand by unit tests (CNullAudioOutput)
//     against the process clock, or by a thread of its own in real time
//     (OpenRealTimeNullOutput) when no device opens.
// Tests install a null device for the process with CScopedAudioOutput; the
// engine then takes it instead of opening one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::audio {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr int32_t kMinVolume = -10000;  // hundredths of a decibel: silence
constexpr int32_t kMaxVolume = 0;

struct SPcmFormat {
  int channels = 2;
  int rate = kMixRate;
  int bits = 16;
  int BlockAlign() const { return channels * bits / 8; }
  // 1 or 2 channels, 8 or 16 bits, 22050 or 44100 Hz.
  bool IsPlayable() const;
};

// The gain of a volume in hundredths of a decibel (clamped to -10000..0).
float GainOfVolume(int32_t volume);

class CAudioMixer;

// One secondary buffer.  Every operation is safe from any thread.  The stop
// notification runs on the thread that stopped the buffer (the mixing thread
// at its end), after the mixer's lock is let go, so the mix never waits on
// it; it should be short (setting an event is the intended use).
class CAudioBuffer {
public:
  ~CAudioBuffer();
  CAudioBuffer(const CAudioBuffer&) = delete;
  CAudioBuffer& operator=(const CAudioBuffer&) = delete;

  struct SRegion {
    uint8_t* first = nullptr;
    uint32_t firstBytes = 0;
    uint8_t* second = nullptr;
    uint32_t secondBytes = 0;
  };
  static constexpr uint32_t kLockFromWriteCursor = 1;
  static constexpr uint32_t kLockEntireBuffer = 2;
  // Up to two regions covering `bytes` from `offset` (or from the write
  // cursor); false when the offset is outside the ring or bytes is 0 or
  // larger than the ring.  The caller writes the regions, then Unlocks.
  // Nothing keeps the mixer out of the regions meanwhile: they suit bytes it
  // cannot reach (a stopped buffer, a half it does not play); bytes it may
  // play go through Write.
  bool Lock(uint32_t offset, uint32_t bytes, uint32_t flags, SRegion& region);
  bool Unlock(const SRegion& region);
  // Copies `bytes` bytes of `source` into the ring from `offset`, going on at
  // the ring's start past its end, in one step under the mixer's lock: a mix
  // takes either none of them or all.  False (nothing written) when the
  // offset is outside the ring or bytes is 0 or larger than the ring.
  bool Write(uint32_t offset, const void* source, uint32_t bytes);
  // Write for bytes meant to be played from the play cursor as it stood at
  // `offset` when the taken count (GetPlayCounts) was `taken`: what the mixer
  // has taken since keeps the bytes it played, and the rest of the copy goes
  // where it was meant for, so the sound plays on as if the whole copy had
  // been written then.  False, with nothing written, when the mixer has
  // taken the place of the whole copy or the cursor was moved since.
  bool WriteFromCursor(uint32_t offset, uint64_t taken, const void* source, uint32_t bytes);

  bool Play(bool looping);
  // Plays the ring `passes` times from the cursor without a seam between
  // passes, then stops as a one-shot play does (0: loops until stopped).
  // The stop notification comes once, at the end of the last pass.
  bool PlayPasses(uint32_t passes);
  bool Stop();
  // Byte offsets in the ring; the write cursor is the first byte not yet
  // taken by the mixer.
  bool GetCurrentPosition(uint32_t* play, uint32_t* write);
  // Moves the play cursor (rounded down to a whole frame); false outside
  // the ring.
  bool SetCurrentPosition(uint32_t offset);
  bool SetVolume(int32_t volume);
  int32_t GetVolume();
  static constexpr uint32_t kStatusPlaying = 1;
  static constexpr uint32_t kStatusLooping = 4;
  uint32_t GetStatus();
  // Called when a playing buffer stops; empty: none.
  void SetStopNotification(std::function<void()> notify);

  // Frames of the buffer's own rate taken from the ring since the buffer was
  // made, and those of them that have reached the output.  Both only grow, so
  // unlike the cursor they cannot lap the ring; a 22050 Hz buffer's converter
  // holds a few frames taken but not yet heard.
  struct SPlayCounts {
    uint32_t cursor = 0;
    uint64_t taken = 0;
    uint64_t heard = 0;
  };
  SPlayCounts GetPlayCounts();

  const SPcmFormat& Format() const { return m_format; }
  uint32_t Size() const { return m_size; }

private:
  friend class CAudioMixer;
  CAudioBuffer(std::shared_ptr<CAudioMixer> mixer, const SPcmFormat& format, uint32_t bytes);
  // Stops under the mixer's lock; a playing buffer's notification is then
  // due, delivered by CAudioMixer::DeliverStops.
  void StopLocked();
  // At the ring's end under the mixer's lock: whether the play ends there
  // (counts a pass of a counted play otherwise).
  bool EndOfPassLocked();
  // Write's copy, under the mixer's lock.
  bool WriteLocked(uint32_t offset, const uint8_t* source, uint32_t bytes);
  uint8_t* Bytes();

  std::shared_ptr<CAudioMixer> m_mixer;
  SPcmFormat m_format;
  std::vector<int16_t> m_words;  // the ring, m_size bytes
  uint32_t m_size = 0;
  uint32_t m_cursor = 0;
  bool m_playing = false;
  bool m_looping = false;
  uint32_t m_passesLeft = 1;  // of a play that is not looping, this one too
  int32_t m_volume = kMaxVolume;
  float m_gain = 1.0f;
  std::function<void()> m_notify;  // under the mixer's notification lock
  std::atomic<bool> m_stopDue{false};
  // The rate converter of a 22050 Hz buffer (libsamplerate's state), whether
  // it holds input of the current play, and whether a one-shot play has given
  // it all its input and is letting out what it holds before it stops.
  void* m_converter = nullptr;
  bool m_converterPrimed = false;
  bool m_draining = false;
  uint64_t m_taken = 0;
  uint64_t m_madeFrames = 0;  // output frames, at the mix rate
  // Starts the counts of what was heard again from what was taken (when the
  // converter drops what it holds).
  void ForgetHeld();
};

class CAudioMixer : public std::enable_shared_from_this<CAudioMixer> {
public:
  static std::shared_ptr<CAudioMixer> Create();
  ~CAudioMixer();
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  // A new stopped buffer of zeros (silence in the format); null for a format
  // that cannot play, a size of 0 or one that is not a whole number of
  // frames.
  std::unique_ptr<CAudioBuffer> CreateBuffer(const SPcmFormat& format, uint32_t bytes);

  // Mixes the next `frames` frames of every playing buffer into `out`
  // (interleaved left, right), advancing their cursors.
  void Mix(int16_t* out, uint32_t frames);

  // Frames mixed since the mixer was made.
  uint64_t FramesMixed();
  // Buffers that play now.
  int PlayingCount();
  // Bytes of the mix's scratch (accumulator and converter blocks), all
  // reserved when the mixer is made: no pull, of any size, grows them.
  size_t ScratchBytes();

  // The mix works through blocks of at most this many frames.
  static constexpr uint32_t kMixBlock = 4096;

private:
  friend class CAudioBuffer;
  CAudioMixer();
  // Delivers the stop notifications that became due under `mix`, after
  // letting go of it, under the notification lock (a buffer being destroyed
  // waits for its own notification to finish).
  void DeliverStops(std::unique_lock<std::mutex>& mix);
  void MixBlock(int16_t* out, uint32_t frames);
  // Adds one buffer's next frames to the accumulator; false when it stopped.
  void MixBuffer(CAudioBuffer& buffer, float* accumulator, uint32_t frames);
  void MixDirect(CAudioBuffer& buffer, float* accumulator, uint32_t frames);
  void MixConverted(CAudioBuffer& buffer, float* accumulator, uint32_t frames);

  // Lock order: m_notifyLock, then m_lock, so a notification may call the
  // buffer; nothing takes the notification lock under m_lock.  The buffer
  // list changes under both; its storage grows outside them (CreateBuffer),
  // so the mix never waits on an allocation.
  std::mutex m_lock;
  std::mutex m_notifyLock;
  std::atomic<int> m_stopsDue{0};
  std::vector<CAudioBuffer*> m_buffers;
  std::vector<float> m_accumulator;
  std::vector<float> m_converterInput;
  std::vector<float> m_converterOutput;
  uint64_t m_framesMixed = 0;
};

// A device: what pulls a mixer.
class IAudioOutput {
public:
  virtual ~IAudioOutput() = default;
  virtual std::shared_ptr<CAudioMixer> Mixer() = 0;
  // The driver's name ("null" for the null device).
  virtual const char* DriverName() = 0;
};

// The null device pulled by hand.
class CNullAudioOutput final : public IAudioOutput {
public:
  CNullAudioOutput() : m_mixer(CAudioMixer::Create()) {}
  std::shared_ptr<CAudioMixer> Mixer() override { return m_mixer; }
  const char* DriverName() override { return "null"; }
  // Mixes `frames` frames and returns them (interleaved stereo).
  std::vector<int16_t> Pull(uint32_t frames);

private:
  std::shared_ptr<CAudioMixer> m_mixer;
};

// The SDL device with the driver SDL_AUDIODRIVER names (or SDL's own
// choice); null when none opens.
std::unique_ptr<IAudioOutput> OpenDeviceOutput();
// The null device on a thread of its own that mixes as the process clock
// moves, about every 5 ms.
std::unique_ptr<IAudioOutput> OpenRealTimeNullOutput();

// The device tests installed for the process, or null.
IAudioOutput* InstalledOutput();
// Installs a device for one scope (the caller keeps ownership).
class CScopedAudioOutput {
public:
  explicit CScopedAudioOutput(IAudioOutput& output);
  ~CScopedAudioOutput();
  CScopedAudioOutput(const CScopedAudioOutput&) = delete;
  CScopedAudioOutput& operator=(const CScopedAudioOutput&) = delete;

private:
  IAudioOutput* m_previous;
};

}  // namespace platform::audio
