#include "sound/wholebuffer.h"

#include <algorithm>
#include <vector>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "platform/audio.h"

namespace kiwi {

using platform::audio::CAudioBuffer;

CDirectSoundBuffer::CDirectSoundBuffer(const SBufferContext& context) : m_context(context) {
  if (!m_notifyEvent.Create())
    DebugPrint(SJIS("CDirectSoundBuffer::\n通知イベントの生成に失敗しました\n"));
  if (!m_stopEvent.Create())
    DebugPrint(SJIS("CDirectSoundBuffer::\n停止イベントの生成に失敗しました\n"));
}

CDirectSoundBuffer::~CDirectSoundBuffer() {
  Stop();
  Unload();
}

bool CDirectSoundBuffer::Load(ISoundData* data, IWaveFormat* format) {
  Unload();
  if (!data || !format || data->GetSize() == 0)
    return false;
  m_format.Reset(format);
  const int32_t channels = format->GetChannels();
  const int32_t bits = format->GetBitsPerSample();
  const int32_t rate = format->GetSamplesPerSec();
  if (!IsPlayableFormat(format))
    return false;
  const uint32_t byteLength = data->GetSize();
  const uint32_t align = static_cast<uint32_t>(channels * bits / 8);
  // Only whole frames play; a sound too long for memory is refused.
  const uint32_t bytes = byteLength - byteLength % align;
  if (bytes == 0 || bytes > kMaxWholeSoundBytes)
    return false;
  m_byteLength = byteLength;
  m_lengthMs = static_cast<int32_t>(BytesToMilliseconds(format, byteLength));

  if (m_context.mixer) {
    auto buffer = m_context.mixer->CreateBuffer({channels, rate, bits}, bytes);
    if (!buffer) {
      m_pendingError = SJIS("サウンドバッファの生成に失敗しました\n");
      ReportDeviceLost(*m_context.deviceLostShown);
      return false;
    }
    buffer->SetStopNotification([event = &m_notifyEvent] { event->Set(); });
    thread::CCriticalLock lock(m_lock);
    m_buffer = std::move(buffer);
  }
  common::CInterfacePtr<ISoundData> held(data);
  m_fill = std::async(std::launch::async, [this, held, bytes] { return Fill(held, bytes); }).share();
  m_loopCount = 1;
  return true;
}

namespace {

// Reads exactly `bytes` into `out`; false on a failed or short read.
bool ReadAll(ISoundData* data, uint8_t* out, uint32_t bytes) {
  uint32_t got = 0;
  while (got < bytes) {
    uint32_t delivered = 0;
    if (!data->Read(out + got, bytes - got, &delivered) || delivered == 0 || delivered > bytes - got)
      return false;
    got += delivered;
  }
  return true;
}

}  // namespace

bool CDirectSoundBuffer::Fill(common::CInterfacePtr<ISoundData> data, uint32_t bytes) {
  CAudioBuffer::SRegion region;
  {
    thread::CCriticalLock lock(m_lock);
    if (m_buffer && !m_buffer->Lock(0, bytes, 0, region)) {
      m_pendingError = SJIS("サウンドバッファのロックに失敗しました\n");
      ReportDeviceLost(*m_context.deviceLostShown);
      return false;
    }
  }
  if (!region.first) {
    // Without a device the sound is read all the same (a short read fails
    // the play), a piece at a time.
    std::vector<uint8_t> piece(std::min<uint32_t>(bytes, 64u << 10));
    for (uint32_t done = 0; done < bytes;) {
      const uint32_t n = std::min<uint32_t>(bytes - done, static_cast<uint32_t>(piece.size()));
      if (!ReadAll(data.Get(), piece.data(), n))
        return false;
      done += n;
    }
    return true;
  }
  // The sound is decoded straight into the buffer, which stays until Unload
  // has waited for this task.
  const bool read = ReadAll(data.Get(), region.first, region.firstBytes) &&
                    (!region.second || ReadAll(data.Get(), region.second, region.secondBytes));
  thread::CCriticalLock lock(m_lock);
  return m_buffer->Unlock(region) && read;
}

void CDirectSoundBuffer::WaitForFill() {
  if (m_fill.valid())
    m_fill.wait();
}

bool CDirectSoundBuffer::Unload() {
  Stop();
  WaitForFill();
  m_fill = {};
  {
    thread::CCriticalLock lock(m_lock);
    m_buffer.reset();
  }
  m_format.Release();
  m_lengthMs = 0;
  m_byteLength = 0;
  m_startTime = -1;
  return true;
}

bool CDirectSoundBuffer::Play() {
  {
    thread::CCriticalLock lock(m_lock);
    if (!m_pendingError.empty()) {
      DebugPrint(m_pendingError);
      m_pendingError.clear();
    }
    if (m_context.mixer && !m_buffer) {
      DebugPrint(SJIS("CDirectSoundBuffer::Play()\nサウンドバッファが読み込まれていない状態で再生されました\n"));
      return false;
    }
  }
  // Without a device a buffer that was never loaded has nothing to play.
  if (!m_fill.valid())
    return false;
  thread::CCriticalLock lock(m_stopLock);
  if (m_thread.IsRunning())
    return true;
  return StartThread();
}

bool CDirectSoundBuffer::StartThread() {
  thread::CCriticalLock lock(m_stopLock);
  m_stopEvent.Reset();
  m_notifyEvent.Reset();
  if (!m_thread.Start([this] { Run(); })) {
    DebugPrint(SJIS("再生スレッドの作成に失敗しました"));
    return false;
  }
  return true;
}

void CDirectSoundBuffer::Run() {
  if (!m_fill.valid() || !m_fill.get())
    return;
  const int32_t passes = m_loopCount.load();
  // A negative count plays once, as 1 does.
  const int32_t planned = std::max(passes, 1);
  uint32_t startCursor = 0;
  bool device = false;
  {
    thread::CCriticalLock lock(m_lock);
    device = m_buffer != nullptr;
    if (m_buffer) {
      m_buffer->Stop();
      if (passes != 0)
        m_buffer->GetCurrentPosition(&startCursor, nullptr);
    }
    m_notifyEvent.Reset();
    m_startTime = m_context.Now();
    // The device plays every pass in one play, so passes follow each other
    // without a gap; its one notification is the end of the last.
    m_positionPasses = device && passes != 0 ? planned : 1;
    if (m_buffer)
      m_buffer->PlayPasses(passes == 0 ? 0 : static_cast<uint32_t>(planned));
  }
  if (passes == 0) {
    while (!m_stopEvent.Wait(1)) {}
  } else if (device) {
    // Should the end not be notified, the play ends a little after its time.
    const uint64_t startMs = BytesToMilliseconds(m_format.Get(), startCursor);
    const uint64_t guardMs =
        static_cast<uint64_t>(planned) * static_cast<uint64_t>(std::max(m_lengthMs.load(), 0)) + 100;
    for (;;) {
      if (m_stopEvent.TryWait() || m_notifyEvent.Wait(1))
        break;
      const auto elapsed = static_cast<uint32_t>(m_context.Now() - m_startTime.load());
      if (elapsed + startMs >= guardMs)
        break;
    }
  } else {
    // Without a device each pass ends by the clock.
    int32_t done = 0;
    for (;;) {
      if (m_stopEvent.TryWait())
        break;
      if (m_startTime.load() != -1 && GetPosition() >= GetLength()) {
        if (++done >= planned)
          break;
        m_startTime = m_context.Now();
      }
      m_stopEvent.Wait(1);
    }
  }
  thread::CCriticalLock lock(m_lock);
  if (m_buffer) {
    m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
  }
}

bool CDirectSoundBuffer::Stop() {
  thread::CCriticalLock lock(m_stopLock);
  if (m_thread.IsRunning())
    m_stopEvent.Set();
  m_thread.Join();
  m_stopEvent.Reset();
  return true;
}

int32_t CDirectSoundBuffer::GetPosition() {
  const int32_t start = m_startTime.load();
  if (!m_thread.IsRunning() || start == -1)
    return 0;
  int32_t position = m_context.Now() - start;
  // In a counted play on the device: the position in the pass playing.
  const int32_t length = m_lengthMs.load();
  const int32_t passes = m_positionPasses.load();
  if (passes > 1 && length > 0 && position >= length)
    position -= std::min(position / length, passes - 1) * length;
  return position;
}

bool CDirectSoundBuffer::SetPosition(int32_t ms) {
  if (!m_context.mixer)
    return true;
  thread::CCriticalLock lock(m_lock);
  if (!m_buffer || m_format.IsNull())
    return false;
  return m_buffer->SetCurrentPosition(MillisecondsToBytes(m_format.Get(), static_cast<uint32_t>(ms)));
}

bool CDirectSoundBuffer::SetVolume(float volume) {
  {
    thread::CCriticalLock lock(m_lock);
    if (m_buffer)
      m_buffer->SetVolume(VolumeToMillibels(volume));
  }
  m_volume = volume;
  return true;
}

}  // namespace kiwi
