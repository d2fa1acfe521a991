#include "sound/streambuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "platform/audio.h"

namespace kiwi {

using platform::audio::CAudioBuffer;

CDirectMusicBuffer::CDirectMusicBuffer(const SBufferContext& context) : m_context(context) {
  if (!m_stopEvent.Create())
    DebugPrint(SJIS("CDirectMusicBuffer::\n停止イベントの生成に失敗しました\n"));
  if (!m_pauseEvent.Create())
    DebugPrint(SJIS("CDirectMusicBuffer::\nポーズイベントの生成に失敗しました\n"));
  if (!m_seekEvent.Create())
    DebugPrint(SJIS("CDirectMusicBuffer::\nシークイベントの生成に失敗しました\n"));
}

CDirectMusicBuffer::~CDirectMusicBuffer() {
  Stop();
  Unload();
}

uint32_t CDirectMusicBuffer::StartBytes() const {
  if (m_format.IsNull() || m_data.IsNull())
    return 0;
  const uint64_t bytes = static_cast<uint64_t>(std::max(m_loopStart, 0)) * GetBlockAlign(m_format.Get());
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, m_data->GetSize()));
}

uint32_t CDirectMusicBuffer::EndBytes() const {
  if (m_format.IsNull() || m_data.IsNull())
    return 0;
  // A loop end past the data ends where the data does.
  const uint64_t bytes = static_cast<uint64_t>(std::max(m_loopEnd, 0)) * GetBlockAlign(m_format.Get());
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, m_data->GetSize()));
}

bool CDirectMusicBuffer::Load(ISoundData* data, IWaveFormat* format) {
  Unload();
  if (!data || !format)
    return false;
  const int32_t channels = format->GetChannels();
  const int32_t bits = format->GetBitsPerSample();
  const int32_t rate = format->GetSamplesPerSec();
  if (!IsPlayableFormat(format))
    return false;
  const auto align = static_cast<uint32_t>(channels * bits / 8);
  m_bufferBytes = align * static_cast<uint32_t>(rate);
  m_fill.assign((m_bufferBytes + 1) / 2, 0);
  if (m_context.mixer) {
    auto buffer = m_context.mixer->CreateBuffer({channels, rate, bits}, m_bufferBytes);
    if (!buffer) {
      ReportDeviceLost(*m_context.deviceLostShown);
      return false;
    }
    thread::CCriticalLock lock(m_bufferLock);
    m_buffer = std::move(buffer);
  }
  m_data.Reset(data);
  m_format.Reset(format);
  m_lengthMs = static_cast<int32_t>(BytesToMillisecondsByFrames(format, data->GetSize()));
  SetLoop(0, static_cast<int32_t>(data->GetSize() / align));
  return true;
}

bool CDirectMusicBuffer::Unload() {
  Stop();
  m_position = 0;
  m_lengthMs = 0;
  m_data.Release();
  m_format.Release();
  {
    thread::CCriticalLock lock(m_bufferLock);
    m_buffer.reset();
  }
  SetLoopCount(0);
  m_endedByItself = false;
  return true;
}

bool CDirectMusicBuffer::Play() {
  {
    thread::CCriticalLock lock(m_bufferLock);
    if (m_context.mixer && !m_buffer)
      return false;
  }
  // Stop and the new thread's start are one step for every other caller.
  thread::CCriticalLock lock(m_stopLock);
  Stop();
  m_stopEvent.Reset();
  m_pauseEvent.Reset();
  m_seekEvent.Reset();
  m_paused = false;
  // After the last pass the data stands at the loop end: start again.
  if (m_endedByItself.exchange(false) && m_data.IsNotNull())
    m_data->Seek(0);
  // The stream starts where the data stands, and so does its position from
  // the moment Play returns: the thread moves it only at its first step,
  // after both halves are filled, and until then a caller would read where
  // an earlier play stood.
  if (m_data.IsNotNull()) {
    const int32_t start = m_data->GetPosition();
    thread::CCriticalLock positionLock(m_positionLock);
    m_position = std::max(start, 0);
    m_seekWaits = false;  // a seek asked for while stopped is dropped
  }
  return StartThread();
}

bool CDirectMusicBuffer::StartThread() {
  thread::CCriticalLock lock(m_stopLock);
  return m_thread.Start([this] { Run(); });
}

bool CDirectMusicBuffer::Stop() {
  thread::CCriticalLock lock(m_stopLock);
  if (m_thread.IsRunning()) {
    m_stopEvent.Set();
    m_thread.Join();
    m_paused = false;
    m_stopEvent.Reset();
    m_pauseEvent.Reset();
    m_seekEvent.Reset();
    if (m_data.IsNotNull())
      m_data->Seek(0);
    m_endedByItself = false;
    // The position goes back with the data.
    thread::CCriticalLock positionLock(m_positionLock);
    m_position = 0;
    m_seekWaits = false;
  }
  m_thread.Join();
  return true;
}

bool CDirectMusicBuffer::SetVolume(float volume) {
  thread::CCriticalLock lock(m_bufferLock);
  if (m_context.mixer && !m_buffer)
    return false;
  m_volume = volume;
  if (!m_context.mixer)
    return true;
  return m_buffer->SetVolume(VolumeToMillibels(volume));
}

int32_t CDirectMusicBuffer::GetPosition() {
  if (!m_thread.IsRunning() || m_format.IsNull())
    return 0;
  thread::CCriticalLock lock(m_positionLock);
  return static_cast<int32_t>(BytesToMillisecondsByFrames(m_format.Get(), static_cast<uint32_t>(m_position)));
}

int32_t CDirectMusicBuffer::GetLength() { return m_thread.IsRunning() ? m_lengthMs : 0; }

bool CDirectMusicBuffer::SetLoopCount(int32_t count) {
  thread::CCriticalLock lock(m_fillLock);
  m_loopCount = count;
  return true;
}

int32_t CDirectMusicBuffer::GetLoopCount() {
  thread::CCriticalLock lock(m_fillLock);
  return m_loopCount;
}

bool CDirectMusicBuffer::SetLoop(int32_t start, int32_t end) {
  m_loopStart = start;
  m_loopEnd = end;
  return true;
}

bool CDirectMusicBuffer::Pause() {
  if (m_paused.load() || !m_thread.IsRunning())
    return false;
  m_paused = true;
  m_pauseEvent.Set();
  return true;
}

bool CDirectMusicBuffer::Resume() {
  if (!m_paused.load() || !m_thread.IsRunning())
    return false;
  m_paused = false;
  m_pauseEvent.Set();
  return true;
}

bool CDirectMusicBuffer::SetPosition(int32_t ms) {
  if (m_format.IsNull())
    return false;
  const uint32_t bytes = MillisecondsToBytes(m_format.Get(), static_cast<uint32_t>(std::max(ms, 0)));
  if (bytes >= EndBytes())
    return false;
  // The target waits beside the position, which the thread keeps moving.
  thread::CCriticalLock lock(m_positionLock);
  m_position = static_cast<int32_t>(bytes);
  m_seekTarget = m_position;
  m_seekWaits = true;
  m_seekEvent.Set();
  return true;
}

// ---- the stream thread -------------------------------------------------------------

void CDirectMusicBuffer::Run() {
  if (!StartStream())
    return;
  EStep step;
  do {
    step = Step();
    ++m_steps;
  } while (step == EStep::kGoOn);
  if (step == EStep::kEnded)
    m_endedByItself = true;
  thread::CCriticalLock lock(m_bufferLock);
  if (m_buffer)
    m_buffer->Stop();
}

bool CDirectMusicBuffer::StartStream() {
  {
    thread::CCriticalLock lock(m_bufferLock);
    if (m_data.IsNull() || (m_context.mixer && !m_buffer))
      return false;
  }
  m_nextHalf = 0;
  m_positionOffset = 0;
  m_pendingOffset = 0;
  m_passesDone = 0;
  m_countBase = 0;
  m_taken = 0;
  m_played = 0;
  m_fillCursor = 0;
  m_fillTaken = 0;
  m_endWritten = false;
  m_passEnds.clear();
  const uint32_t start = StartBytes();
  const uint32_t end = EndBytes();
  if (start >= end) {
    DebugPrint(SJIS("ループ位置エラー ") + std::to_string(start) + SJIS(" ～ ") + std::to_string(end) + "\n");
    return false;
  }
  if (m_data->GetPosition() == -1)
    return false;
  {
    thread::CCriticalLock lock(m_fillLock);
    if (!FillHalf(0))
      return false;
  }
  if (m_context.mixer) {
    thread::CCriticalLock lock(m_bufferLock);
    if (!m_buffer->SetCurrentPosition(0))
      return false;
    m_countBase = m_buffer->GetPlayCounts().taken;
    if (!m_buffer->Play(true))
      return false;
  } else {
    m_silentBase = Now();
    m_silentPauseStart = 0;
    m_silentPaused = 0;
  }
  m_nextHalf = 1;
  {
    thread::CCriticalLock lock(m_fillLock);
    if (!FillHalf(1))
      return false;
  }
  m_nextHalf = 0;
  return true;
}

CDirectMusicBuffer::EStep CDirectMusicBuffer::Step() {
  if (m_stopEvent.TryWait())
    return EStep::kStopped;
  if (m_pauseEvent.TryWait()) {
    if (!ChangePause())
      return EStep::kGoOn;
  } else if (m_seekEvent.TryWait()) {
    if (!SeekWhilePlaying())
      return EStep::kGoOn;
  } else if (m_stopEvent.Wait(1)) {
    return EStep::kStopped;
  }
  if (m_paused.load()) {
    m_silentPaused = Now() - m_silentPauseStart;
    return EStep::kGoOn;
  }

  uint32_t cursor = 0;
  if (m_context.mixer) {
    CAudioBuffer::SPlayCounts counts;
    {
      thread::CCriticalLock lock(m_bufferLock);
      counts = m_buffer->GetPlayCounts();
    }
    const uint64_t align = GetBlockAlign(m_format.Get());
    cursor = counts.cursor;
    m_taken = (counts.taken - std::min(counts.taken, m_countBase)) * align;
    m_played = (counts.heard - std::min(counts.heard, m_countBase)) * align;
  } else {
    const auto elapsed = static_cast<uint32_t>(std::max(Now() - m_silentPaused - m_silentBase, 0));
    cursor = (elapsed % 1000u) * (m_bufferBytes / 1000u);
    m_taken = static_cast<uint64_t>(elapsed) * (m_bufferBytes / 1000u);
    m_played = m_taken;
  }
  bool lastPassTaken = false;
  {
    // Pass ends the mixer has taken can no longer be sought back over.
    thread::CCriticalLock lock(m_fillLock);
    while (!m_passEnds.empty() && m_passEnds.front() <= m_taken)
      m_passEnds.pop_front();
    lastPassTaken = m_endWritten && m_passEnds.empty();
  }
  const uint32_t half = m_bufferBytes / 2;

  if (cursor < half && m_pendingOffset != 0) {
    m_positionOffset = m_pendingOffset;
    m_pendingOffset = 0;
  }
  // While a seek waits the position is its target: this round began before
  // it and reads where the stream played before it.
  thread::CCriticalLock positionLock(m_positionLock);
  const bool seekWaits = m_seekWaits;
  if (!seekWaits && static_cast<int64_t>(cursor) + m_positionOffset >= 0) {
    m_position = static_cast<int32_t>(cursor) + m_positionOffset;
    // Past the loop end the position goes round to the loop start, unless
    // the end passed is the last pass's: the silence written after it plays
    // until everything written has been heard (a converter hears the last
    // samples a little after it took them), and the position stands at the
    // end meanwhile.
    if (m_position > static_cast<int32_t>(EndBytes())) {
      if (lastPassTaken)
        m_position = static_cast<int32_t>(EndBytes());
      else
        m_position += static_cast<int32_t>(StartBytes()) - static_cast<int32_t>(EndBytes());
    }
  }
  positionLock.Unlock();
  // A counted stream ends once everything written has been played, unless
  // a seek waits to play it on.
  if (m_endWritten && m_played >= m_endPlayed && !seekWaits)
    return EStep::kEnded;

  const bool due = (m_nextHalf == 0 && cursor >= half) || (m_nextHalf == 1 && cursor < half);
  if (due) {
    const int32_t p = m_data->GetPosition();
    if (p == -1)
      return EStep::kEnded;
    thread::CCriticalLock lock(m_fillLock);
    m_fillCursor = cursor;
    m_fillTaken = m_taken;
    if (!FillHalf(m_nextHalf))
      return EStep::kEnded;
    if (m_nextHalf == 1) {
      m_nextHalf = 0;
    } else {
      m_nextHalf = 1;
      m_pendingOffset = p;
    }
  }
  return EStep::kGoOn;
}

bool CDirectMusicBuffer::FillHalf(int half) {
  const uint32_t offset = half == 0 ? 0 : m_bufferBytes / 2;
  const uint32_t bytes = (m_bufferBytes + static_cast<uint32_t>(half)) / 2;
  m_fillStart = offset;
  // The half is read into the stream's own block, with no lock of the
  // mixer's held, then copied into the ring at once.  Without a device the
  // data is read all the same, so passes and ends keep their time.
  if (!ReadLooped(m_fill.data(), bytes, offset))
    return false;
  if (!m_context.mixer)
    return true;
  thread::CCriticalLock lock(m_bufferLock);
  return m_buffer->Write(offset, m_fill.data(), bytes);
}

uint64_t CDirectMusicBuffer::TakenAt(uint32_t offset) const {
  // Counted from where the fill starts: a fill never covers the whole ring,
  // so an offset at the end of what it wrote is told from its start, even
  // when the cursor stands right there.
  auto distance = [this](uint32_t from, uint32_t to) { return to >= from ? to - from : to + m_bufferBytes - from; };
  return m_fillTaken + distance(m_fillCursor, m_fillStart) + distance(m_fillStart, offset);
}

void CDirectMusicBuffer::RecordEnd(uint32_t offset) {
  if (m_endWritten)
    return;
  m_endWritten = true;
  m_endPlayed = TakenAt(offset);
}

void CDirectMusicBuffer::TakeBackPassesAfter(uint64_t taken) {
  while (!m_passEnds.empty() && m_passEnds.back() > taken) {
    m_passEnds.pop_back();
    if (m_passesDone > 0)
      --m_passesDone;
  }
}

bool CDirectMusicBuffer::ReadLooped(uint8_t* out, uint32_t bytes, uint32_t offset) {
  const int32_t at = m_data->GetPosition();
  if (at == -1)
    return false;
  auto pos = static_cast<uint32_t>(at);
  const uint32_t start = StartBytes();
  const uint32_t end = EndBytes();
  uint32_t filled = 0;
  while (filled < bytes) {
    const int32_t count = m_loopCount.load();
    if (count > 0 && m_passesDone >= count) {
      RecordEnd(offset + filled);
      // Silence: 8-bit samples are unsigned.
      std::memset(out + filled, m_format->GetBitsPerSample() == 8 ? 0x80 : 0, bytes - filled);
      return true;
    }
    const uint32_t chunk = pos < end ? std::min(end - pos, bytes - filled) : 0;
    uint32_t got = 0;
    while (got < chunk) {
      uint32_t delivered = 0;
      if (!m_data->Read(out + filled + got, chunk - got, &delivered) || delivered == 0)
        return false;
      got += delivered;
    }
    pos += chunk;
    filled += chunk;
    if (pos >= end) {
      if (count > 0) {
        m_passEnds.push_back(TakenAt(offset + filled));
        if (++m_passesDone >= count)
          continue;
      }
      if (!m_data->Seek(start))
        return false;
      pos = start;
    }
  }
  return true;
}

bool CDirectMusicBuffer::ChangePause() {
  thread::CCriticalLock lock(m_bufferLock);
  if (m_context.mixer && !m_buffer)
    return false;
  if (m_paused.load()) {
    if (m_buffer)
      m_buffer->Stop();
    m_silentPauseStart = Now();
  } else {
    if (m_buffer)
      m_buffer->Play(true);
    m_silentBase += m_silentPaused;
    m_silentPaused = 0;
  }
  return true;
}

bool CDirectMusicBuffer::SeekWhilePlaying() {
  thread::CCriticalLock positionLock(m_positionLock);
  const int32_t target = m_seekTarget;
  m_position = target;
  m_seekWaits = false;
  if (target < 0 || static_cast<uint32_t>(target) >= EndBytes())
    return true;
  if (!m_data->Seek(static_cast<uint32_t>(target)))
    return false;
  if (!m_context.mixer) {
    // The next fill goes on from the target, inside the pass heard now.
    thread::CCriticalLock fillLock(m_fillLock);
    TakeBackPassesAfter(m_taken);
    m_endWritten = false;
    return true;
  }
  CAudioBuffer::SPlayCounts counts;
  {
    thread::CCriticalLock lock(m_bufferLock);
    counts = m_buffer->GetPlayCounts();
  }
  const uint32_t write = counts.cursor;
  const uint64_t taken = (counts.taken - std::min(counts.taken, m_countBase)) * GetBlockAlign(m_format.Get());
  const uint32_t half = m_bufferBytes / 2;
  uint32_t regionEnd = m_bufferBytes;
  if (write < half) {
    m_nextHalf = 1;
    regionEnd = half;
  } else {
    m_nextHalf = 0;
  }
  m_pendingOffset = 0;
  m_positionOffset = target - static_cast<int32_t>(write);
  if (regionEnd <= write)
    return true;
  thread::CCriticalLock fillLock(m_fillLock);
  // The passes as they stand, for a rewrite that comes too late (below).
  const std::deque<uint64_t> passEnds = m_passEnds;
  const int32_t passesDone = m_passesDone;
  const bool endWritten = m_endWritten;
  const uint64_t endPlayed = m_endPlayed;
  m_fillCursor = write;
  m_fillTaken = taken;
  m_fillStart = write;
  m_endWritten = false;
  // What lies beyond the write cursor is written again from the target, in
  // the pass heard now: the passes that ended there are not done yet.
  TakeBackPassesAfter(taken);
  // The mixer plays on while the data is read: the new sound is read into
  // the stream's own block and then copied into the ring at once, less what
  // the mixer has taken meanwhile, which keeps the sound from before the
  // seek.  So the mixer hears the old sound up to a cut and the new one from
  // there, never a half-written piece.
  const uint32_t bytes = regionEnd - write;
  if (!ReadLooped(m_fill.data(), bytes, write))
    return true;  // the next refill meets the read error and ends the stream
  {
    thread::CCriticalLock lock(m_bufferLock);
    if (m_buffer->WriteFromCursor(write, counts.taken, m_fill.data(), bytes))
      return true;
  }
  // The mixer has gone past the whole region and plays the other half: the
  // seek is taken again at the next round, from where the mixer stands then,
  // and nothing of this read is kept.
  m_passEnds = passEnds;
  m_passesDone = passesDone;
  m_endWritten = endWritten;
  m_endPlayed = endPlayed;
  m_seekWaits = true;
  m_seekEvent.Set();
  return false;
}

}  // namespace kiwi
