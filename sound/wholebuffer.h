// The whole-sound buffer: a whole decoded sound in one mixer buffer.
//
// Load starts a task that reads the sound and fills the mixer buffer; the
// first Play waits for it on the notification thread.  That thread plays the
// sound once per pass: a loop count of 0 loops until Stop, n > 0 plays n
// passes, restarting the buffer each time the mixer reports its end.  The
// play position counts from the last start on the timer; a guard ends the
// play 100 ms after the sound's length even when no end was reported.
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "base/thread.h"
#include "sound/soundbuffer.h"

namespace platform::audio {
class CAudioBuffer;
}

namespace kiwi {

class CDirectSoundBuffer final : public common::SuicideRefCounter<ISoundBuffer> {
public:
  explicit CDirectSoundBuffer(const SBufferContext& context);
  ~CDirectSoundBuffer() override;

  bool Load(ISoundData* data, IWaveFormat* format) override;
  bool Unload() override;
  bool Play() override;
  bool Stop() override;
  bool IsPlaying() override { return m_thread.IsRunning(); }
  bool SetVolume(float volume) override;
  float GetVolume() override { return m_volume.load(); }
  int32_t GetPosition() override;
  int32_t GetLength() override { return m_lengthMs.load(); }
  int32_t GetDataLength() override { return m_lengthMs.load(); }
  bool SetLoopCount(int32_t count) override {
    m_loopCount = count;
    return true;
  }
  int32_t GetLoopCount() override { return m_loopCount.load(); }
  bool SetLoop(int32_t, int32_t) override { return false; }
  bool Pause() override { return false; }
  bool Resume() override { return false; }
  bool IsPaused() override { return false; }
  bool SetPosition(int32_t ms) override;
  bool StartThread() override;
  bool IsThreadRunning() override { return m_thread.IsRunning(); }

private:
  void Run();
  bool Fill(common::CInterfacePtr<ISoundData> data, uint32_t bytes);
  void WaitForFill();

  SBufferContext m_context;
  std::atomic<float> m_volume{0.0f};
  std::unique_ptr<platform::audio::CAudioBuffer> m_buffer;  // under m_lock
  std::atomic<int32_t> m_loopCount{1};
  std::atomic<int32_t> m_startTime{-1};
  // Passes the play from m_startTime holds (1 when each pass restarts it).
  std::atomic<int32_t> m_positionPasses{1};
  std::atomic<int32_t> m_lengthMs{0};
  std::atomic<uint32_t> m_byteLength{0};
  std::shared_future<bool> m_fill;
  thread::CThread m_thread;
  thread::CEvent m_stopEvent;
  thread::CEvent m_notifyEvent;
  thread::CCriticalSection m_lock;
  // Around Stop and the start of the thread: a fade that stops at its end
  // calls Stop on the fade thread while the game may Stop or Play.
  thread::CCriticalSection m_stopLock;
  std::string m_pendingError;
  common::CInterfacePtr<IWaveFormat> m_format;
};

}  // namespace kiwi
