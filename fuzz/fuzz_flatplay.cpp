// Fuzzes flat playback over whatever the ".flat" reader accepts: nested
// timelines (also ones that show themselves), jumps and stops, image
// sequences, atlases and particle emitters, stepped by a clock and by
// seeks that the input's last bytes choose.  Nothing may crash, hang or
// grow without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/imagedecoder.h"
#include "parts/core/partssound.h"
#include "parts/core/sprite.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"
#include "parts/surface/drawstate.h"

namespace {

// Sounds that play nothing: the target has no sound engine.
class CSilentSounds final : public partsengine::IPartsSoundOutput {
public:
  bool PlayNamedSound(int32_t, const std::string&, const std::string&) override { return true; }
  bool PlayFromMemory(int32_t, const void*, int32_t, int32_t) override { return true; }
  void SetupSet(int32_t, int32_t, bool) override {}
  bool ReleaseChannels(int32_t) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10) || size < 4)
    return 0;
  static decodecg::CDecodeCG* decoder =
      new decodecg::CDecodeCG{common::CInterfacePtr<ISurfaceFactory>(&fuzzimage::Factory())};  // lives for the run
  static CSilentSounds* sounds = [] {
    auto* s = new CSilentSounds;
    partsengine::SetPartsSoundOutputForTest(s);
    return s;
  }();
  (void)sounds;
  // The last four bytes steer the playback; the rest is the file.
  const uint8_t* steer = data + size - 4;
  auto flat = std::make_shared<partsengine::CFlatData>();
  if (!flat->Load(data, static_cast<int64_t>(size - 4), decoder))
    return 0;
  // A tick makes up to 2^20 steps of every layer (the unit tests cover that
  // cap); keep each input's time short.
  if (flat->FrameRate > 1000)
    return 0;
  // Up to 65536 particles a frame, each along a curve measured at 1024
  // points, are the emitter's own bounds; the fuzzer keeps emitters small.
  for (const auto& [name, emitter] : flat->Emitters)
    if (emitter->ParticleCount > 256 || emitter->Lifetime > 256)
      return 0;
  partsengine::CFlatNamePairs pairs;
  partsengine::CFlatPlayback playback(&pairs);
  playback.SetData(flat);
  // Every step updates every layer object: keep the tree small here.
  if (playback.GetLayerObjectCount() > 512)
    return 0;
  partsengine::SPartsDrawState state;
  const int32_t seekTo = static_cast<int32_t>(steer[0]) * 3 - 40;
  for (int32_t tick = 0; tick < 12; ++tick) {
    playback.Advance(16 + steer[1] * (tick % 3));
    state.shown = (steer[2] >> (tick % 8)) & 1;
    playback.ApplyDrawState(state);
    playback.Tick();
    playback.Draw();
    if (tick == 4)
      playback.Seek(seekTo);
    if (tick == 8)
      playback.Seek(playback.GetDisplayedFrame() / 2);
    if (tick == 6 && (steer[3] & 1))
      playback.SetPaused(true);
    if (tick == 7)
      playback.SetPaused(false);
  }
  partsengine::EngineSpriteList sprites;
  playback.CollectSprites(sprites);
  volatile bool hit = playback.HitTest(1, 1, (steer[3] & 2) != 0);
  (void)hit;
  playback.LoadFastForward();
  playback.Restart();
  playback.Tick();
  return 0;
}
