// What the movie console programs share: a movie of flat grey pictures told
// apart by their luma, frames the program steps itself, and the screen read
// back at one pixel inside the movie.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/apegwriter.h"
#include "tests/support/gamefolder.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"

namespace movierun {

constexpr int kViewWidth = 1280;
// Inside the 64 x 32 picture placed at (100, 100).
constexpr int kProbe = (100 + 16) * kViewWidth + 100 + 32;

// A flat picture of luma v shows as grey (v - 16) x 255 / 219.
inline int GreyOf(uint8_t luma) { return int((luma - 16) * 255.0 / 219.0 + 0.5); }

// The picture a captured pixel shows among `count` pictures whose lumas
// `luma` gives, -1 for none of them.
template <typename Luma>
int PictureOf(const std::string& shown, int count, Luma luma) {
  const uint32_t word = uint32_t(std::stol(shown));
  const int channels[3] = {int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF)};
  for (int picture = 0; picture < count; ++picture) {
    bool same = true;
    for (int channel : channels)
      same = same && std::abs(channel - GreyOf(luma(picture))) <= 3;
    if (same)
      return picture;
  }
  return -1;
}

// A movie's sound track: a 16-bit ramp of the length at the rate.
struct SRampSound {
  int milliseconds = 0;
  uint32_t rate = 44100;
  uint16_t channels = 2;
};

// A 64 x 32 movie of `count` flat pictures `step` ms apart that lasts
// count x step ms: an I picture (a seek point) every `intraEvery` pictures,
// P pictures between, the lumas `luma` gives; with `sound`, its track in
// the movie's sound chunk.
template <typename Luma>
apegwriter::Bytes FlatMovie(int count, int step, Luma luma, int intraEvery, const SRampSound* sound = nullptr) {
  std::vector<apegwriter::SFlatPicture> pictures;
  for (int i = 0; i < count; ++i) {
    const bool intra = i % intraEvery == 0;
    pictures.push_back({intra ? 'I' : 'P', uint32_t(i * step), luma(i), intra});
  }
  apegwriter::Bytes track;
  if (sound) {
    wavwriter::SWave wave;
    wave.channels = sound->channels;
    wave.rate = sound->rate;
    wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(uint32_t(uint64_t(sound->rate) * uint32_t(sound->milliseconds) / 1000),
                                                sound->channels, -20000, 1));
    track = wavwriter::Write(wave);
  }
  return apegwriter::WriteFlatMovie(64, 32, pictures, uint32_t(count * step), track).file;
}

// The game's EX data: three sound groups, every volume full, so that a
// movie's sound plays as loud as it was written.
inline void PutFullVolumeSettings(testsupport::CConsoleGame& game) {
  soundgame::SSettings settings;
  settings.groups.assign(3, soundgame::SGroup(1.0f));
  settings.music = settings.effects = settings.movie = 1.0f;
  game.Folder().Put("codeEX.ex", soundgame::MainEX(settings));
}

// The "KiwiSoundEngine" library's functions up to IsChannelPlaying.
inline std::string KiwiChannelLibrary() {
  return "\nlibrary KiwiSoundEngine\n  function SetPlayInBackground void bool\n"
         "  function FindFreeSetNumber int int int\n  function ExistsSet bool int\n"
         "  function SetSetOptions bool int int bool\n  function PlaySetSound bool int string string\n"
         "  function ReleaseSet bool int\n  function IsSetPlaying bool int\n"
         "  function FindFreeChannelNumber int int int\n  function ExistsChannel bool int\n"
         "  function LoadChannel bool int string string bool\n  function RemoveChannel bool int\n"
         "  function PlayChannel bool int\n  function StopChannel bool int\n  function IsChannelPlaying bool int\nend\n";
}

inline std::string Call(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }

// `count` frames of 16 ms: the parts and the sprite engine stepped.
inline std::string Frames(int count) {
  std::string code;
  for (int i = 0; i < count; ++i)
    code += "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + Call("UpdateFrame") +
            "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";
  return code;
}

// Captures the screen into global 0 and shows the pixel at the probe.
inline std::string ReadScreen() {
  using namespace testsupport::consoleprogram;
  return PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" + PushGlobal(0) + "  Push " +
         std::to_string(kProbe) + "\n  Ref 1\n" + ShowInt();
}

// Frames of about 26 ms (16 of them waited) until the movie time is at
// least `ms`; `label` names the loop.
inline std::string FramesUntilMovieTime(const std::string& label, int ms) {
  return label + ":\n" + Frames(1) + "  Push 10\n  CallHll system Wait 0\n  Push 100\n  Push 1\n" +
         Call("GetPartsMovieTime") + "  Push " + std::to_string(ms) + "\n  IntGreaterEqual\n  JumpIfZero " + label +
         "\n";
}

// Shows the movie time.
inline std::string ShowMovieTime() {
  return "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + testsupport::consoleprogram::ShowInt();
}

// Frames as FramesUntilMovieTime, each after the movie time is kept in
// global `beforeGlobal`; once the time has reached `ms`, shows the screen,
// the time before the last frame and the time after the capture.  The
// picture on screen was chosen by that frame, at a time between the two.
inline std::string ReadAtMovieTimeBetween(const std::string& label, int ms, int beforeGlobal) {
  using namespace testsupport::consoleprogram;
  return label + ":\n  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + StoreGlobal(beforeGlobal) + Frames(1) +
         "  Push 10\n  CallHll system Wait 0\n  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + "  Push " +
         std::to_string(ms) + "\n  IntGreaterEqual\n  JumpIfZero " + label + "\n" + ReadScreen() +
         PushGlobal(beforeGlobal) + ShowInt() + ShowMovieTime();
}

}  // namespace movierun
