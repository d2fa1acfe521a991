// The streaming buffer: music, long sounds and movie sound.  The sound data
// stays open and streams through a mixer buffer of one second that its own
// thread refills half by half while the other half plays.  Loop points are
// sample frames inside the sound: the first pass plays from where the data
// stands to the loop end, every later pass from the loop start to the loop
// end.  A loop count of 0 loops for ever; n > 0 plays n passes and ends once
// the last byte written has been played.  Stop rewinds to the start, and a
// play reports the place it starts from at once.  Pause keeps the place; a
// seek while playing refills from the write cursor, and the passes whose
// ends were written beyond it are taken back, so the seek lands in the pass
// that is playing and a stream whose last pass was already written plays
// on.
//
// The thread reads the sound into a block of its own, holding no lock the
// mixer takes, and copies each block into the ring in one step under the
// mixer's lock: the mix never waits on a read or a decoder, and never takes
// bytes being written.
//
// Lock order: position, then fill, then buffer.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "base/thread.h"
#include "sound/soundbuffer.h"

namespace platform::audio {
class CAudioBuffer;
}

namespace kiwi {

class CDirectMusicBuffer final : public common::SuicideRefCounter<ISoundBuffer> {
public:
  explicit CDirectMusicBuffer(const SBufferContext& context);
  ~CDirectMusicBuffer() override;

  bool Load(ISoundData* data, IWaveFormat* format) override;
  bool Unload() override;
  bool Play() override;
  bool Stop() override;
  bool IsPlaying() override { return !m_paused.load() && m_thread.IsRunning(); }
  bool SetVolume(float volume) override;
  float GetVolume() override { return m_volume.load(); }
  int32_t GetPosition() override;
  int32_t GetLength() override;
  int32_t GetDataLength() override { return m_lengthMs; }
  bool SetLoopCount(int32_t count) override;
  int32_t GetLoopCount() override;
  bool SetLoop(int32_t start, int32_t end) override;
  bool Pause() override;
  bool Resume() override;
  bool IsPaused() override { return m_paused.load(); }
  bool SetPosition(int32_t ms) override;
  bool StartThread() override;
  bool IsThreadRunning() override { return m_thread.IsRunning(); }

  // Rounds of the stream thread so far (tests wait on it).
  uint64_t Steps() const { return m_steps.load(); }

private:
  void Run();
  bool StartStream();
  enum class EStep { kGoOn, kStopped, kEnded };
  EStep Step();
  bool FillHalf(int half);
  // Fills `bytes` at ring offset `offset` through `out` from the data,
  // looping and counting passes.
  bool ReadLooped(uint8_t* out, uint32_t bytes, uint32_t offset);
  void RecordEnd(uint32_t offset);
  // The count of bytes taken from the ring at which the byte written at ring
  // offset `offset` by the fill under way is taken.
  uint64_t TakenAt(uint32_t offset) const;
  // Forgets the passes whose ends were written but not yet taken by the
  // mixer (before a refill from the write cursor); under the fill lock.
  void TakeBackPassesAfter(uint64_t taken);
  bool ChangePause();
  bool SeekWhilePlaying();
  uint32_t StartBytes() const;
  uint32_t EndBytes() const;
  int32_t Now() const { return m_context.Now(); }

  SBufferContext m_context;
  std::atomic<float> m_volume{0.0f};
  uint32_t m_bufferBytes = 1;
  std::unique_ptr<platform::audio::CAudioBuffer> m_buffer;  // under m_bufferLock
  common::CInterfacePtr<ISoundData> m_data;
  std::atomic<int32_t> m_loopCount{0};
  int32_t m_passesDone = 0;
  int32_t m_loopStart = 0;
  int32_t m_loopEnd = 0;
  int32_t m_position = 0;    // under m_positionLock
  int32_t m_seekTarget = 0;  // under m_positionLock
  // A seek asked for and not yet taken by the thread; under m_positionLock.
  bool m_seekWaits = false;
  int32_t m_silentBase = 0;
  int32_t m_silentPauseStart = 0;
  int32_t m_silentPaused = 0;
  common::CInterfacePtr<IWaveFormat> m_format;
  int m_nextHalf = 0;
  int32_t m_positionOffset = 0;
  int32_t m_pendingOffset = 0;
  std::atomic<bool> m_paused{false};
  int32_t m_lengthMs = 0;
  // Bytes taken from the ring and bytes heard since the stream started (from
  // the mixer's counts, which never lap the ring, or from the timer), the
  // cursor and the bytes taken when the fill under way began, and, once the
  // last pass is written, the count of bytes heard at which it ends.
  uint64_t m_countBase = 0;
  uint64_t m_taken = 0;
  uint64_t m_played = 0;
  uint32_t m_fillCursor = 0;
  uint64_t m_fillTaken = 0;
  uint32_t m_fillStart = 0;  // the ring offset the fill under way starts at
  // What a fill reads before it goes into the ring: the larger half.
  std::vector<uint8_t> m_fill;
  bool m_endWritten = false;
  // Of a counted stream, the bytes taken at which each pass written and not
  // yet taken ends, oldest first (under the fill lock).
  std::deque<uint64_t> m_passEnds;
  uint64_t m_endPlayed = 0;
  std::atomic<bool> m_endedByItself{false};
  std::atomic<uint64_t> m_steps{0};
  thread::CThread m_thread;
  thread::CEvent m_stopEvent;
  thread::CEvent m_pauseEvent;
  thread::CEvent m_seekEvent;
  thread::CCriticalSection m_bufferLock;
  thread::CCriticalSection m_positionLock;
  thread::CCriticalSection m_fillLock;
  thread::CCriticalSection m_stopLock;
};

}  // namespace kiwi
