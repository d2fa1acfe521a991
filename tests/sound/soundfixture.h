// A started sound engine for tests: a manual clock, the null device pulled
// by hand, a fake main system serving the timer, the window, the settings,
// the finalizer service and the main EX data, a game folder holding the
// sound archive and a save folder.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "base/globals/globals.h"
#include "exdata/exfile.h"
#include "interfaces/imainsystem.h"
#include "media/archive/afafactory.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "sound/soundengine.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/gamefolder.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"

namespace soundtest {

class CClockTimer final : public ITimer {
public:
  int GetTime() override { return static_cast<int>(platform::Clock().Milliseconds()); }
};

class CFinalizers final : public ISetCallback {
public:
  ~CFinalizers() override { Clear(); }
  void SetCallback(IInterface* object) override { objects.push_back(object); }
  void Clear() {
    for (IInterface* object : objects)
      object->Release();
    objects.clear();
  }
  std::vector<IInterface*> objects;
};

// Waits (in real time, up to a minute: a bound on a hang, not on speed) until
// the engine's threads have made the condition true; the manual clock does
// not move meanwhile.
inline bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::yield();
  }
  return true;
}

class CSoundEngineFixture {
public:
  CSoundEngineFixture() : m_system(testsupport::CFakeMainSystem::kWithSettings) {
    m_system.Serve<ITimer>(&m_timer);
    m_system.Serve<ISetCallback>(&finalizers);
    m_system.Serve(mainsystem::kMainWindowId, [this]() -> void* { return static_cast<IMainWindow*>(&m_window); });
    m_system.Serve(mainsystem::kMainEXReaderListId, [this]() -> void* { return m_reader.Get(); });
    mainsystem::SetMainSystem(&m_system);
    globals::GameFolder() = game.EnginePath();
    globals::SaveFolder() = save.EnginePath() + "\\";
    afafactory::CreateFactory();
    SetSettings({});
  }
  ~CSoundEngineFixture() {
    finalizers.Clear();
    kiwi::DestroyComponent();
    afafactory::DestroyFactory();
    mainsystem::SetMainSystem(nullptr);
    globals::GameFolder().clear();
    globals::SaveFolder().clear();
  }
  CSoundEngineFixture(const CSoundEngineFixture&) = delete;
  CSoundEngineFixture& operator=(const CSoundEngineFixture&) = delete;

  void SetSettings(const soundgame::SSettings& settings) {
    m_reader = exfile::CreateEXReaderList();
    auto ex = soundgame::MainEX(settings);
    auto reader = exfile::CreateBinaryEXReader(ex.data(), ex.size());
    m_reader->AddBack(reader.Get());
  }
  // Adds EX definitions behind the main EX data (after SetSettings).
  void AddDefinitions(IEXReader* reader) { m_reader->AddBack(reader); }
  void WriteArchive(const std::vector<soundgame::SSound>& sounds) {
    soundgame::WriteSoundArchive(game.HostPath() + "/codeSound.afa", sounds);
  }
  // A new engine component, started.
  bool Start() {
    kiwi::CreateComponent();
    return kiwi::StartSoundEngine();
  }
  kiwi::CKiwiSoundEngine& Engine() { return *kiwi::GetSoundEngine(); }
  kiwi::CSoundManager& Manager() { return *kiwi::GetSoundManager(); }
  kiwi::CSoundVolumeManager& Volumes() { return Engine().GetVolumeManager(); }
  int Playing() { return output.Mixer()->PlayingCount(); }

  // Moves the clock by `ms` and pulls as many frames (441 per 10 ms).
  std::vector<int16_t> Pull(uint32_t ms) {
    clock.Advance(ms);
    return output.Pull(ms * 441 / 10);
  }

  platform::CManualClock clock{100000};
  platform::CScopedClock clockScope{clock};
  platform::audio::CNullAudioOutput output;
  platform::audio::CScopedAudioOutput outputScope{output};
  testsupport::CGameFolder game;
  testsupport::CGameFolder save;
  CFinalizers finalizers;

private:
  CClockTimer m_timer;
  testsupport::CFakeMainWindow m_window;
  testsupport::CFakeMainSystem m_system;
  common::CInterfacePtr<IEXReaderList> m_reader;
};

// A WAV image of a 16-bit stereo ramp (or other PCM).
inline wavwriter::Bytes RampWave(uint32_t frames, uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16) {
  wavwriter::SWave wave;
  wave.channels = channels;
  wave.rate = rate;
  wave.bits = bits;
  if (bits == 16) {
    wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(frames, channels, -12000, 37));
  } else {
    for (uint32_t i = 0; i < frames * channels; ++i)
      wave.pcm.push_back(static_cast<uint8_t>(20 + (i * 3) % 216));
  }
  return wavwriter::Write(wave);
}

}  // namespace soundtest
