// The "KiwiSoundEngine" library end to end: tazrerun starts a game folder
// with codeSound.afa (sounds and a "timemap_" table) and main EX data with
// the group table; an assembled program loads and plays sounds, reads
// lengths, positions, groups and group volumes and shows them with "system"
// ErrorBox in console mode.  SDL's disk driver records the mix, which must
// hold the streamed sound's samples as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;

const std::string kLibrary = builtinlibsource::KiwiSoundEngineLibrary() + "global int volume\nglobal string name\n";

std::string Call(const std::string& function, const std::string& arguments = "") {
  return arguments + "  CallHll KiwiSoundEngine " + function + " 0\n";
}
std::string Int(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string Text(const std::string& text) { return "  NewString \"" + text + "\"\n"; }
// Waits in steps of 20 ms while the query answers true.
std::string WhilePlaying(const std::string& label, const std::string& query) {
  return label + ":\n  Push 20\n  CallHll system Wait 0\n" + query + "  JumpIfZero " + label + "Done\n  Jump " + label +
         "\n" + label + "Done:\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(KiwiSoundEngineRun, PlaysAndReportsSoundsOfTheGamesArchive) {
  CConsoleGame game("kiwisound");
  soundgame::SSettings settings;
  settings.groups = {soundgame::SGroup(1.0f), soundgame::SGroup(1.0f), soundgame::SGroup(1.0f),
                     soundgame::SGroup(0.4f)};
  settings.music = 1.0f;
  settings.effects = 1.0f;
  const auto ex = soundgame::MainEX(settings);
  game.Folder().Put("codeEX.ex", ex);
  wavwriter::SWave effect;
  effect.pcm = wavwriter::Pcm16(std::vector<int16_t>(441 * 2, 500));  // 10 ms
  wavwriter::SWave music;
  music.pcm = wavwriter::Pcm16(wavwriter::Ramp(22050, 2, -20000, 3));  // 500 ms
  ASSERT_TRUE(soundgame::WriteSoundArchive(game.Folder().HostPath() + "/codeSound.afa",
                                           {{"se.wav", wavwriter::Write(effect), 2},
                                            {"bgm.wav", wavwriter::Write(music), 1}}));

  const std::vector<SStep> steps = {
      {Call("SetSetOptions", Int(1) + Int(0) + Int(1)) + ShowBool(), {"true"}},
      {Call("PlaySetSound", Int(1) + Text("se") + Text("")) + ShowBool(), {"true"}},
      {WhilePlaying("Effect", Call("IsSetPlaying", Int(1))), {}},
      {Call("GetSoundLength", Text("se")) + ShowInt(), {"10"}},
      {Call("GetSoundGroup", Text("bgm")) + ShowInt(), {"1"}},
      {Call("GetSoundGroup", Text("unknown")) + ShowInt(), {"2"}},
      {Call("LoadChannel", Int(5) + Text("bgm") + Text("") + Int(1)) + ShowBool(), {"true"}},
      {Call("SetChannelLoopCount", Int(5) + Int(1)) + ShowBool(), {"true"}},
      {Call("PlayChannel", Int(5)) + ShowBool(), {"true"}},
      {Call("GetChannelLength", Int(5)) + ShowInt(), {"500"}},
      {Call("GetChannelGroup", Int(5)) + ShowInt(), {"1"}},
      {WhilePlaying("Music", Call("IsChannelPlaying", Int(5))), {}},
      {Call("GetChannelPosition", Int(5)) + ShowInt(), {"0"}},
      {Call("GetGroupCount") + ShowInt(), {"4"}},
      {Call("GetGroupVolume", Int(3) + RefGlobal(0)) + ShowBool() + PushGlobal(0) + ShowInt(), {"true", "40"}},
      {Call("SetGroupVolume", Int(3) + Int(250)) + ShowBool(), {"true"}},
      {Call("GetGroupVolume", Int(3) + RefGlobal(0)) + "  Pop\n" + PushGlobal(0) + ShowInt(), {"100"}},
      {Call("GetGroupVolume", Int(4) + RefGlobal(0)) + ShowBool(), {"false"}},
      {Call("GetGroupName", Int(0) + PushGlobal(1)) + ShowBool() + ShowGlobalString(1), {"true", ""}},
      {Call("SetGroupName", Int(0) + Text("master")) + ShowBool(), {"true"}},
      {Call("GetGroupName", Int(0) + PushGlobal(1)) + "  Pop\n" + ShowGlobalString(1), {"master"}},
      {Call("MulDiv1000", Int(100000) + Int(100000)) + ShowInt(), {"10000000"}},
  };
  // Headless, with SDL's disk driver recording what was mixed.
  const std::string recording = game.Home().HostPath() + "/mix.raw";
  std::string error;
  ASSERT_TRUE(game.Folder().WriteProgram("code.ain", MainProgram(kLibrary, BodyOf(steps)), &error)) << error;
  const testsupport::SProgramRun run = testsupport::RunProgramIn(
      game.Folder().HostPath(), TAZRE_TAZRERUN, "-C=1", game.Home().HostPath(),
      "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording +
          " MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(testsupport::ShownTexts(run.output), ShownBy(steps)) << run.output;

  // The recording holds the effect and then the music, sample for sample.
  const std::string mix = ReadFile(recording);
  const std::string effectPcm(effect.pcm.begin(), effect.pcm.end());
  const std::string musicPcm(music.pcm.begin(), music.pcm.end());
  const size_t effectAt = mix.find(effectPcm);
  const size_t musicAt = mix.find(musicPcm);
  EXPECT_NE(effectAt, std::string::npos);
  EXPECT_NE(musicAt, std::string::npos);
  EXPECT_LT(effectAt, musicAt);
}

}  // namespace
