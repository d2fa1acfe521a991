/*
 * Converts 0-to-1 volumes to hundredths of a decibel, shows the device messages, and builds the
 * buffer factory. The factory uses an installed output it does not own, else opens and owns a
 * device output, else a real-time null output. Each buffer it makes gets the factory's one
 * context: the same mixer, timer and device-lost flag.
 */
#include "sound/soundbuffer.h"

#include <cmath>

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "platform/audio.h"
#include "sound/streambuffer.h"
#include "sound/wholebuffer.h"

namespace kiwi {

// Without a timer the time is always 0.
int32_t SBufferContext::Now() const { return timer ? timer->GetTime() : 0; }

int32_t VolumeToMillibels(float volume) {
  // The negated test also sends NaN to silence.
  if (!(volume > 0.0f))
    return -10000;
  if (volume >= 1.0f)
    return 0;
  const double millibels = 2000.0 * std::log10(static_cast<double>(volume)) - 0.5;
  return millibels <= -10000.0 ? -10000 : static_cast<int32_t>(millibels);
}

// exchange returns the earlier value, so only the first caller to flip the flag shows the message.
void ReportDeviceLost(std::atomic<bool>& shown) {
  if (shown.exchange(true))
    return;
  usernotice::Error(SJIS("DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していない可能性があります\n"));
}

namespace {

// The factory over the process's device: the installed test device, else
// the SDL device, else (reported once) the null device in real time.
class CDirectSound final : public common::SuicideRefCounter<ISoundBufferFactory> {
public:
  explicit CDirectSound(ITimer* timer) {
    m_context.timer = timer;
    // An installed output is used without being owned; m_output stays null then.
    platform::audio::IAudioOutput* output = platform::audio::InstalledOutput();
    if (!output) {
      m_output = platform::audio::OpenDeviceOutput();
      if (!m_output) {
        if (!m_initErrorShown) {
          m_initErrorShown = true;
          usernotice::Error(
              SJIS("DirectSoundの初期化に失敗しました\nDirectXがインストールされていないか、\nサウンドカードが正しく動作し"
                   "ていない可能性があります\n"));
        }
        m_output = platform::audio::OpenRealTimeNullOutput();
      }
      output = m_output.get();
    }
    m_context.mixer = output->Mixer();
  }

  // The factory drops its share of the mixer before destroying the output it may own.
  ~CDirectSound() override {
    m_context.mixer.reset();
    m_output.reset();
  }

  ISoundBuffer* CreateBuffer(bool streaming) override {
    if (streaming)
      return new CDirectMusicBuffer(m_context);
    return new CDirectSoundBuffer(m_context);
  }

private:
  SBufferContext m_context;
  bool m_initErrorShown = false;
  std::unique_ptr<platform::audio::IAudioOutput> m_output;
};

}  // namespace

// The main window is only required to exist; the factory never uses it.
common::CInterfacePtr<ISoundBufferFactory> CreateSoundBufferFactory(IMainSystem* mainSystem) {
  if (!mainSystem)
    return {};
  auto* timer = common::Query<ITimer>(mainSystem);
  auto* window = mainSystem->QueryInterface(&mainsystem::kMainWindowId);
  if (!timer || !window)
    return {};
  return common::AdoptInterface<ISoundBufferFactory>(new CDirectSound(timer));
}

}  // namespace kiwi
