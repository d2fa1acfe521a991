/*
 * Mixes secondary PCM buffers into one 44100 Hz stereo signed 16-bit stream. Each buffer enters
 * the mixer's list when CreateBuffer makes it and leaves it in its destructor. Every buffer
 * operation and every mix take the mixer's m_lock; stops are only counted under it and are
 * delivered afterwards by DeliverStops under m_notifyLock. A pull runs Mix, which calls MixBlock
 * for each block of up to kMixBlock frames, which calls MixDirect or MixConverted for each playing
 * buffer. These sum into a float accumulator on the 16-bit scale, which is then clamped and
 * rounded into the output, while the SDL callback, a real-time thread or a manual Pull drive Mix.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <samplerate.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/process.h"

namespace platform::audio {

bool SPcmFormat::IsPlayable() const {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && (rate == 22050 || rate == kMixRate);
}

float GainOfVolume(int32_t volume) {
  volume = std::clamp(volume, kMinVolume, kMaxVolume);
  // The floor would give 10^-5; it is made exactly 0 so MixDirect skips the silent buffer's
  // samples while still moving its cursor.
  if (volume == kMinVolume)
    return 0.0f;
  // Examples: -2000 gives 10^-1 = 0.1, -6000 gives 0.001, 0 gives 1.
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

namespace {

// m_converter is kept as void*; this recovers libsamplerate's state from it.
SRC_STATE* Converter(void* state) { return static_cast<SRC_STATE*>(state); }

// Adds n frames of PCM at `source` times `gain` to a stereo accumulator.
// Samples keep the scale of signed 16-bit PCM; 8-bit samples are unsigned.
void AddFrames(const SPcmFormat& format, const uint8_t* source, uint32_t n, float gain, float* acc) {
  // Stereo samples are added one to one, while a mono sample is added to both the left and the
  // right slot of its frame.
  if (format.bits == 16) {
    // The ring is stored as 16-bit words, so these reads are of int16 objects.
    const auto* s = reinterpret_cast<const int16_t*>(source);
    if (format.channels == 2) {
      for (uint32_t i = 0; i < n * 2; ++i)
        acc[i] += static_cast<float>(s[i]) * gain;
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        const float v = static_cast<float>(s[i]) * gain;
        acc[2 * i] += v;
        acc[2 * i + 1] += v;
      }
    }
    return;
  }
  // 8-bit samples centre on 128, and the factor 256 is folded into the gain once, e.g. a sample of
  // 200 becomes 72 * 256 = 18432 before the gain.
  const float g8 = gain * 256.0f;
  if (format.channels == 2) {
    for (uint32_t i = 0; i < n * 2; ++i)
      acc[i] += (static_cast<float>(source[i]) - 128.0f) * g8;
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      const float v = (static_cast<float>(source[i]) - 128.0f) * g8;
      acc[2 * i] += v;
      acc[2 * i + 1] += v;
    }
  }
}

// n frames of PCM as floats on the 16-bit scale, channels as they are.
void ToFloat(const SPcmFormat& format, const uint8_t* source, uint32_t n, float* out) {
  // A count of samples, not frames: 100 stereo frames are 200 floats.
  const uint32_t count = n * static_cast<uint32_t>(format.channels);
  if (format.bits == 16) {
    const auto* s = reinterpret_cast<const int16_t*>(source);
    for (uint32_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(s[i]);
  } else {
    for (uint32_t i = 0; i < count; ++i)
      out[i] = (static_cast<float>(source[i]) - 128.0f) * 256.0f;
  }
}

// The converter's output keeps the buffer's channel count, so mono output is widened to both sides
// here.
void AddConverted(int channels, const float* in, uint32_t n, float gain, float* acc) {
  if (channels == 2) {
    for (uint32_t i = 0; i < n * 2; ++i)
      acc[i] += in[i] * gain;
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      const float v = in[i] * gain;
      acc[2 * i] += v;
      acc[2 * i + 1] += v;
    }
  }
}

// The output CScopedAudioOutput installed; it is atomic so InstalledOutput may be read from any
// thread.
std::atomic<IAudioOutput*> g_installed{nullptr};

}  // namespace

// ---- buffers ------------------------------------------------------------------

CAudioBuffer::CAudioBuffer(std::shared_ptr<CAudioMixer> mixer, const SPcmFormat& format, uint32_t bytes)
    : m_mixer(std::move(mixer)), m_format(format) {
  // 16-bit words hold the ring, so 16-bit samples are read as what they are.
  m_words.assign((static_cast<size_t>(bytes) + 1) / 2, format.bits == 8 ? 0x8080 : 0);
  // A whole sound's samples stay for as long as it is loaded.
  GiveBackSparePages(m_words.data(), m_words.size() * sizeof(uint16_t));
  // m_size keeps the exact byte count; an odd count leaves one byte of word storage that the ring
  // never uses.
  m_size = bytes;
  // By IsPlayable only 22050 Hz gets here; a failed src_new leaves m_converter null, and
  // CreateBuffer then refuses the buffer.
  if (format.rate != kMixRate) {
    int error = 0;
    m_converter = src_new(SRC_SINC_FASTEST, format.channels, &error);
  }
}

CAudioBuffer::~CAudioBuffer() {
  {
    // The documented lock order; holding m_notifyLock also means a DeliverStops on another thread
    // has finished with this buffer before it leaves the list.
    std::lock_guard notifyLock(m_mixer->m_notifyLock);
    std::lock_guard lock(m_mixer->m_lock);
    auto& list = m_mixer->m_buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // The converter is freed only after the buffer left the list, so no mix can still be using it.
  if (m_converter)
    src_delete(Converter(m_converter));
}

uint8_t* CAudioBuffer::Bytes() { return reinterpret_cast<uint8_t*>(m_words.data()); }

bool CAudioBuffer::Lock(uint32_t offset, uint32_t bytes, uint32_t flags, SRegion& region) {
  std::lock_guard lock(m_mixer->m_lock);
  region = SRegion();
  // The entire-buffer flag overrides both offset and size; the write-cursor flag replaces only the
  // offset.
  if (flags & kLockEntireBuffer) {
    offset = 0;
    bytes = m_size;
  } else if (flags & kLockFromWriteCursor) {
    offset = m_cursor;
  }
  if (offset >= m_size || bytes == 0 || bytes > m_size)
    return false;
  region.first = Bytes() + offset;
  // Example: a ring of 1000 bytes, offset 800 and 300 bytes give 200 bytes from 800 and then 100
  // bytes from the ring's start.
  region.firstBytes = std::min(bytes, m_size - offset);
  if (region.firstBytes < bytes) {
    region.second = Bytes();
    region.secondBytes = bytes - region.firstBytes;
  }
  return true;
}

bool CAudioBuffer::Unlock(const SRegion& region) {
  const uint8_t* begin = Bytes();
  const uint8_t* end = begin + m_size;
  // Only checks that each non-empty region lies inside the ring; the data is already in place, so
  // nothing is copied and no lock is taken.
  auto inside = [&](const uint8_t* p, uint32_t n) { return n == 0 || (p >= begin && p + n <= end); };
  return inside(region.first, region.firstBytes) && inside(region.second, region.secondBytes);
}

bool CAudioBuffer::Write(uint32_t offset, const void* source, uint32_t bytes) {
  std::lock_guard lock(m_mixer->m_lock);
  return WriteLocked(offset, static_cast<const uint8_t*>(source), bytes);
}

bool CAudioBuffer::WriteFromCursor(uint32_t offset, uint64_t taken, const void* source, uint32_t bytes) {
  std::lock_guard lock(m_mixer->m_lock);
  // A taken count above the buffer's own can never have been read from it.
  if (offset >= m_size || bytes == 0 || bytes > m_size || m_taken < taken)
    return false;
  // Bytes the mixer took since the caller's snapshot, e.g. 16-bit stereo (4 bytes a frame) with
  // taken 1000 and now 1010 gives 40.
  const uint64_t skipped = (m_taken - taken) * static_cast<uint64_t>(m_format.BlockAlign());
  // With a ring of 4000, offset 3980 and 40 skipped, (3980 + 40) % 4000 = 20 must be the cursor; a
  // SetCurrentPosition since then breaks the match.
  if (skipped >= bytes || (offset + skipped) % m_size != m_cursor)
    return false;
  const auto skip = static_cast<uint32_t>(skipped);
  // The front of the copy the mixer already passed is dropped; the rest lands at the cursor.
  return WriteLocked(m_cursor, static_cast<const uint8_t*>(source) + skip, bytes - skip);
}

bool CAudioBuffer::WriteLocked(uint32_t offset, const uint8_t* source, uint32_t bytes) {
  if (offset >= m_size || bytes == 0 || bytes > m_size)
    return false;
  // The copy runs to the ring's end and continues from the start; when it fits, the second memcpy
  // copies zero bytes.
  const uint32_t first = std::min(bytes, m_size - offset);
  std::memcpy(Bytes() + offset, source, first);
  std::memcpy(Bytes(), source + first, bytes - first);
  return true;
}

bool CAudioBuffer::Play(bool looping) { return PlayPasses(looping ? 0 : 1); }

bool CAudioBuffer::PlayPasses(uint32_t passes) {
  std::lock_guard lock(m_mixer->m_lock);
  // Only a start from stopped resets the converter and the held counts, so Play on a playing
  // buffer changes looping or passes without restarting the sound.
  if (!m_playing) {
    m_converterPrimed = false;
    ForgetHeld();
  }
  m_playing = true;
  m_looping = passes == 0;
  // Passes 0 still stores 1 here; a looping play never reads it.
  m_passesLeft = std::max<uint32_t>(passes, 1);
  return true;
}

bool CAudioBuffer::EndOfPassLocked() {
  if (m_looping)
    return false;
  // Example: with 3 passes, the first two ring ends count down to 2 and 1, and the third returns
  // true.
  if (m_passesLeft > 1) {
    --m_passesLeft;
    return false;
  }
  return true;
}

bool CAudioBuffer::Stop() {
  std::unique_lock lock(m_mixer->m_lock);
  StopLocked();
  // DeliverStops lets go of m_lock first, so the notification runs on this thread without the mix
  // lock.
  m_mixer->DeliverStops(lock);
  return true;
}

void CAudioBuffer::StopLocked() {
  // Stopping a stopped buffer does nothing, so it raises no second notification.
  if (!m_playing)
    return;
  m_playing = false;
  // The per-buffer flag marks which buffer to notify; the mixer-wide count lets DeliverStops
  // return at once when none is due.
  m_stopDue.store(true);
  m_mixer->m_stopsDue.fetch_add(1);
}

bool CAudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard lock(m_mixer->m_lock);
  // Both report m_cursor, because the mixer takes frames exactly as it plays them.
  if (play)
    *play = m_cursor;
  if (write)
    *write = m_cursor;
  return true;
}

bool CAudioBuffer::SetCurrentPosition(uint32_t offset) {
  std::lock_guard lock(m_mixer->m_lock);
  if (offset >= m_size)
    return false;
  const uint32_t align = static_cast<uint32_t>(m_format.BlockAlign());
  // Rounded down to a frame, e.g. 4-byte frames and offset 1003 give 1000.
  m_cursor = offset - offset % align;
  // The converter is reset at the next mix so input from before the move is not blended in.
  m_converterPrimed = false;
  ForgetHeld();
  return true;
}

void CAudioBuffer::ForgetHeld() {
  m_draining = false;
  // Makes heard equal to taken again, e.g. 1000 frames taken at 22050 Hz give 2000 made frames.
  m_madeFrames = m_taken * kMixRate / static_cast<uint64_t>(m_format.rate);
}

CAudioBuffer::SPlayCounts CAudioBuffer::GetPlayCounts() {
  std::lock_guard lock(m_mixer->m_lock);
  SPlayCounts counts;
  counts.cursor = m_cursor;
  counts.taken = m_taken;
  // Made frames are brought back to the buffer's rate and capped at taken, e.g. 1990 made gives
  // 995 heard of 1000 taken.
  counts.heard =
      m_converter ? std::min(m_taken, m_madeFrames * static_cast<uint64_t>(m_format.rate) / kMixRate) : m_taken;
  return counts;
}

bool CAudioBuffer::SetVolume(int32_t volume) {
  std::lock_guard lock(m_mixer->m_lock);
  m_volume = std::clamp(volume, kMinVolume, kMaxVolume);
  m_gain = GainOfVolume(m_volume);
  return true;
}

int32_t CAudioBuffer::GetVolume() {
  std::lock_guard lock(m_mixer->m_lock);
  return m_volume;
}

uint32_t CAudioBuffer::GetStatus() {
  std::lock_guard lock(m_mixer->m_lock);
  // Looping is reported only while the buffer plays.
  return (m_playing ? kStatusPlaying : 0) | (m_playing && m_looping ? kStatusLooping : 0);
}

void CAudioBuffer::SetStopNotification(std::function<void()> notify) {
  // Set under m_notifyLock, so it cannot change while DeliverStops is calling it.
  std::lock_guard lock(m_mixer->m_notifyLock);
  m_notify = std::move(notify);
}

// ---- mixer ----------------------------------------------------------------------

std::shared_ptr<CAudioMixer> CAudioMixer::Create() { return std::shared_ptr<CAudioMixer>(new CAudioMixer()); }

CAudioMixer::CAudioMixer() {
  // A block's converter takes at most half a block of 22050 Hz input and a
  // few frames of slack (MixConverted), in up to two channels.
  m_accumulator.resize(static_cast<size_t>(kMixBlock) * kMixChannels);
  m_converterInput.resize((static_cast<size_t>(kMixBlock) / 2 + 16) * 2);
  // Holds up to a full stereo block, the most output_frames ever asks for.
  m_converterOutput.resize(static_cast<size_t>(kMixBlock) * 2);
  // Lets the first 16 buffers join the list in place, without growing it.
  m_buffers.reserve(16);
}

CAudioMixer::~CAudioMixer() = default;

size_t CAudioMixer::ScratchBytes() {
  std::lock_guard lock(m_lock);
  // Capacities, not sizes: all the storage kept for the mix.
  return (m_accumulator.capacity() + m_converterInput.capacity() + m_converterOutput.capacity()) * sizeof(float);
}

void CAudioMixer::DeliverStops(std::unique_lock<std::mutex>& mix) {
  // The mix lock is released before the notification lock is taken, which keeps the documented
  // lock order.
  mix.unlock();
  // The usual case with no stop due returns without the notification lock.
  if (m_stopsDue.load() == 0)
    return;
  std::lock_guard notifyLock(m_notifyLock);
  // Each buffer's flag is cleared by exchange, so each notification is delivered once; the list
  // only changes under both locks, so it can be walked under this one.
  m_stopsDue.store(0);
  for (CAudioBuffer* buffer : m_buffers) {
    if (buffer->m_stopDue.exchange(false) && buffer->m_notify)
      buffer->m_notify();
  }
}

std::unique_ptr<CAudioBuffer> CAudioMixer::CreateBuffer(const SPcmFormat& format, uint32_t bytes) {
  if (!format.IsPlayable() || bytes == 0 || bytes % static_cast<uint32_t>(format.BlockAlign()) != 0)
    return nullptr;
  std::unique_ptr<CAudioBuffer> buffer(new CAudioBuffer(shared_from_this(), format, bytes));
  // src_new failed for a buffer that needs rate conversion.
  if (format.rate != kMixRate && !buffer->m_converter)
    return nullptr;
  // The list's storage grows outside the locks; under them it only takes a
  // copy of the pointers and the swap.
  std::vector<CAudioBuffer*> grown;
  // Retries until the pointer fits: in place while the list has room, or by swapping in `grown`,
  // which holds a copy plus the new pointer once it is large enough.
  for (;;) {
    {
      std::lock_guard notifyLock(m_notifyLock);
      std::lock_guard lock(m_lock);
      if (m_buffers.size() < m_buffers.capacity()) {
        m_buffers.push_back(buffer.get());
        return buffer;
      }
      if (grown.capacity() > m_buffers.size()) {
        grown.assign(m_buffers.begin(), m_buffers.end());
        grown.push_back(buffer.get());
        m_buffers.swap(grown);
        break;
      }
      // Doubles the size plus 16, e.g. a list of 16 gives room for 48, and the loop then tries
      // again.
      grown.reserve(m_buffers.size() * 2 + 16);
    }
  }
  return buffer;  // the old storage goes with `grown`, outside the locks
}

uint64_t CAudioMixer::FramesMixed() {
  std::lock_guard lock(m_lock);
  return m_framesMixed;
}

int CAudioMixer::PlayingCount() {
  std::lock_guard lock(m_lock);
  return static_cast<int>(
      std::count_if(m_buffers.begin(), m_buffers.end(), [](const CAudioBuffer* buffer) { return buffer->m_playing; }));
}

void CAudioMixer::Mix(int16_t* out, uint32_t frames) {
  std::unique_lock lock(m_lock);
  while (frames > 0) {
    // Blocks of at most kMixBlock frames fit the accumulator the constructor sized.
    const uint32_t n = std::min(frames, kMixBlock);
    MixBlock(out, n);
    out += static_cast<size_t>(n) * kMixChannels;
    frames -= n;
  }
  // Notifications come once, after every block of the pull.
  DeliverStops(lock);
}

void CAudioMixer::MixBlock(int16_t* out, uint32_t frames) {
  float* acc = m_accumulator.data();
  std::fill_n(acc, static_cast<size_t>(frames) * kMixChannels, 0.0f);
  for (size_t i = 0; i < m_buffers.size(); ++i) {
    CAudioBuffer& buffer = *m_buffers[i];
    if (!buffer.m_playing)
      continue;
    if (buffer.m_converter)
      MixConverted(buffer, acc, frames);
    else
      MixDirect(buffer, acc, frames);
  }
  const uint32_t count = frames * kMixChannels;
  for (uint32_t i = 0; i < count; ++i)
    out[i] = static_cast<int16_t>(std::lrintf(std::clamp(acc[i], -32768.0f, 32767.0f)));
  m_framesMixed += frames;
}

void CAudioMixer::MixDirect(CAudioBuffer& buffer, float* acc, uint32_t frames) {
  const uint32_t align = static_cast<uint32_t>(buffer.m_format.BlockAlign());
  const uint32_t total = buffer.m_size / align;
  uint32_t done = 0;
  while (done < frames && buffer.m_playing) {
    const uint32_t at = buffer.m_cursor / align;
    // Stops at the ring's end so AddFrames never reads past it, e.g. 1000 frames, the cursor at
    // 900 and 256 wanted give 100 and then 156 from the start.
    const uint32_t n = std::min(frames - done, total - at);
    if (buffer.m_gain > 0.0f)
      AddFrames(buffer.m_format, buffer.Bytes() + buffer.m_cursor, n, buffer.m_gain, acc + 2 * done);
    done += n;
    buffer.m_taken += n;
    buffer.m_cursor += n * align;
    // At the ring's end the cursor wraps, and the last pass of a play stops the buffer, so the
    // loop leaves the rest of the block silent.
    if (buffer.m_cursor >= total * align) {
      buffer.m_cursor = 0;
      if (buffer.EndOfPassLocked())
        buffer.StopLocked();
    }
  }
}

void CAudioMixer::MixConverted(CAudioBuffer& buffer, float* acc, uint32_t frames) {
  SRC_STATE* converter = Converter(buffer.m_converter);
  // After a start from stopped or a SetCurrentPosition, the converter's history is cleared before
  // new input arrives.
  if (!buffer.m_converterPrimed) {
    src_reset(converter);
    buffer.ForgetHeld();
    buffer.m_converterPrimed = true;
  }
  const int channels = buffer.m_format.channels;
  const uint32_t align = static_cast<uint32_t>(buffer.m_format.BlockAlign());
  const uint32_t total = buffer.m_size / align;
  // 2.0 for 22050 Hz buffers.
  const double ratio = static_cast<double>(kMixRate) / buffer.m_format.rate;
  uint32_t done = 0;
  while (done < frames && buffer.m_playing) {
    SRC_DATA data{};
    data.data_out = m_converterOutput.data();
    data.output_frames = frames - done;
    data.src_ratio = ratio;
    uint32_t n = 0;
    if (buffer.m_draining) {
      // A one-shot play gave the converter its last input: let out what it
      // holds, so the sound ends with its last sample.
      data.data_in = m_converterInput.data();
      data.end_of_input = 1;
    } else {
      const uint32_t at = buffer.m_cursor / align;
      // E.g. 4096 output frames left ask for 2048 + 16 = 2064 input frames, which is the size of
      // m_converterInput; the slack keeps the converter from running short.
      const uint32_t wanted = static_cast<uint32_t>((frames - done) / ratio) + 16;
      n = std::min(wanted, total - at);
      ToFloat(buffer.m_format, buffer.Bytes() + buffer.m_cursor, n, m_converterInput.data());
      data.data_in = m_converterInput.data();
      data.input_frames = n;
    }
    // On an error the rest of the block stays silent for this buffer.
    if (src_process(converter, &data) != 0)
      break;
    const auto used = static_cast<uint32_t>(data.input_frames_used);
    const auto made = static_cast<uint32_t>(data.output_frames_gen);
    AddConverted(channels, m_converterOutput.data(), made, buffer.m_gain, acc + 2 * done);
    done += made;
    buffer.m_madeFrames += made;
    if (buffer.m_draining) {
      // Once the converter gives nothing more while flushing, the sound is over.
      if (made == 0) {
        buffer.m_converterPrimed = false;
        buffer.StopLocked();
      }
      // Draining does not advance the cursor, which already wrapped to 0.
      continue;
    }
    // The cursor moves by the input frames the converter used, not by n; unused frames are given
    // again in the next round.
    buffer.m_taken += used;
    buffer.m_cursor += used * align;
    if (buffer.m_cursor >= total * align) {
      buffer.m_cursor = 0;
      // A looping play, and every pass of a counted play but its last, goes
      // on into the ring's start with the converter's state, so there is no
      // seam.
      if (buffer.EndOfPassLocked())
        buffer.m_draining = true;
    }
    // Leaves a round that made no progress rather than spinning.
    if (used == 0 && made == 0)
      break;
  }
}

// ---- devices ----------------------------------------------------------------------

std::vector<int16_t> CNullAudioOutput::Pull(uint32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * kMixChannels);
  m_mixer->Mix(out.data(), frames);
  return out;
}

namespace {

class CDeviceOutput final : public IAudioOutput {
public:
  CDeviceOutput() : m_mixer(CAudioMixer::Create()) {}
  ~CDeviceOutput() override {
    // m_device and m_subsystem are set only when each step succeeded, so a partial Open is undone
    // in reverse order.
    if (m_device)
      SDL_CloseAudioDevice(m_device);
    if (m_subsystem)
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      return false;
    m_subsystem = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = &CDeviceOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device plays.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0)
      return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    m_driver = driver ? driver : "";
    // Unpausing starts the callbacks.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

  std::shared_ptr<CAudioMixer> Mixer() override { return m_mixer; }
  const char* DriverName() override { return m_driver.c_str(); }

private:
  static void Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<CDeviceOutput*>(user);
    // The length is in bytes, e.g. 4096 bytes are 4096 / (2 * 2) = 1024 frames.
    const auto frames = static_cast<uint32_t>(length) / (kMixChannels * sizeof(int16_t));
    self->m_mixer->Mix(reinterpret_cast<int16_t*>(stream), frames);
  }

  std::shared_ptr<CAudioMixer> m_mixer;
  SDL_AudioDeviceID m_device = 0;
  bool m_subsystem = false;
  std::string m_driver;
};

class CRealTimeNullOutput final : public IAudioOutput {
public:
  CRealTimeNullOutput() : m_mixer(CAudioMixer::Create()) {
    // The thread starts at construction and mixes until destruction.
    m_thread = std::thread([this] { Run(); });
  }
  ~CRealTimeNullOutput() override {
    {
      std::lock_guard lock(m_lock);
      // Set under m_lock so the wait's predicate sees it; the join ends the thread before the
      // members it uses are destroyed.
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  std::shared_ptr<CAudioMixer> Mixer() override { return m_mixer; }
  const char* DriverName() override { return "null"; }

private:
  void Run() {
    std::vector<int16_t> scratch(static_cast<size_t>(4096) * kMixChannels);
    const uint64_t start = Clock().Nanoseconds();
    uint64_t mixed = 0;
    std::unique_lock lock(m_lock);
    // Wakes every 5 ms, or at once when stop is set.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_stop; })) {
      // Frames due since the start, e.g. 0.5 s elapsed gives 22050.
      const uint64_t due = (Clock().Nanoseconds() - start) * kMixRate / 1000000000ull;
      // After a long stall the lost time is skipped rather than mixed at once.
      if (due > mixed + kMixRate)
        mixed = due - kMixRate / 10;
      // After a skip mixed is due - 4410, e.g. due 100000 gives 95590, so at most a tenth of a
      // second is mixed at once, in chunks of up to 4096 frames.
      while (mixed < due) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(due - mixed, 4096));
        m_mixer->Mix(scratch.data(), n);
        mixed += n;
      }
    }
  }

  std::shared_ptr<CAudioMixer> m_mixer;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<IAudioOutput> OpenDeviceOutput() {
  auto output = std::make_unique<CDeviceOutput>();
  // A failed Open returns null, and the destructor closes whatever was opened.
  if (!output->Open())
    return nullptr;
  return output;
}

std::unique_ptr<IAudioOutput> OpenRealTimeNullOutput() { return std::make_unique<CRealTimeNullOutput>(); }

// Acquire pairs with the install's exchange and the release when a scope ends.
IAudioOutput* InstalledOutput() { return g_installed.load(std::memory_order_acquire); }

CScopedAudioOutput::CScopedAudioOutput(IAudioOutput& output)
    : m_previous(g_installed.exchange(&output, std::memory_order_acq_rel)) {}

// Restores the previous output, so nested scopes unwind in order.
CScopedAudioOutput::~CScopedAudioOutput() { g_installed.store(m_previous, std::memory_order_release); }

}  // namespace platform::audio
