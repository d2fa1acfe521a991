// What a player sees at the first frame after a load of a scene whose
// 1280 x 720 movie was saved finished, and of one whose movie was saved
// playing: the engine's main system runs a console program in this process
// (as tazrerun runs it, on SDL's offscreen video driver), and every picture
// put into its window by UpdateScreen is read back from the window's
// framebuffer as it is presented.
//
// The program saves the scene twice (the movie stood finished, then played
// from 834 ms), then for each save moves the live movie aside, presents
// that frame, loads the save and presents the next frame.  The loaded
// movie's decoding thread is held from the load on: until the first frame
// after the load waits for the movie's picture, or, when no frame waits,
// until that frame has been presented.  That frame must show the picture the
// saved movie stood at: a finished movie its last picture, a playing one the
// picture due at its time (or the one before it), never its background
// colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "movie/apegplayer.h"
#include "platform/gfx/device.h"
#include "tests/parts/scriptlib/movierunsupport.h"
#include "tests/support/apegwriter.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/decodergate.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/inprocessboot.h"
#include "tests/support/programrun.h"

namespace {

using namespace testsupport::consoleprogram;
using movierun::Call;

constexpr int kPictureCount = 12;
constexpr int kStep = 100;
constexpr int kLength = kPictureCount * kStep;
constexpr int kSeekEvery = 6;
constexpr int kSavedTime = 834;
uint8_t LumaOf(int picture) { return uint8_t(40 + 12 * picture); }

// The movie stands at (100, 100), and at (400, 100) while it is moved
// aside; each place is read inside it.
constexpr int kProbeX = 132, kProbeY = 116;
constexpr int kAsideX = 432, kAsideY = 116;

struct SRgb {
  int r = 0, g = 0, b = 0;
};
bool IsBlack(const SRgb& c) { return c.r + c.g + c.b < 30; }
// The picture a pixel shows, -1 for none of the movie's.
int PictureOf(const SRgb& c) {
  for (int picture = 0; picture < kPictureCount; ++picture) {
    const int grey = movierun::GreyOf(LumaOf(picture));
    if (std::abs(c.r - grey) <= 3 && std::abs(c.g - grey) <= 3 && std::abs(c.b - grey) <= 3)
      return picture;
  }
  return -1;
}
std::string Describe(const SRgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + "), picture " +
         std::to_string(PictureOf(c));
}

// Watches the presented pictures: a picture of the movie moved aside arms
// the gate (the load comes next); the first picture after such pictures is
// the first one after the load, whose probe is kept, and releases the gate.
class CFirstFrameWatch {
public:
  explicit CFirstFrameWatch(testsupport::CDecoderGate& gate) : m_gate(gate) {}

  void OnPicture(const platform::gfx::SPresentedFrame& frame) {
    ++presented;
    if (frame.width <= kAsideX || frame.height <= kAsideY)
      return;
    const SRgb probe = At(frame, kProbeX, kProbeY);
    if (IsBlack(probe) && !IsBlack(At(frame, kAsideX, kAsideY))) {
      if (!m_armed)
        m_gate.Arm(0, UINT32_MAX);
      m_armed = true;
      return;
    }
    if (!m_armed)
      return;
    firstAfterLoad.push_back(probe);
    m_armed = false;
    m_gate.Release();
  }

  int presented = 0;
  std::vector<SRgb> firstAfterLoad;

private:
  static SRgb At(const platform::gfx::SPresentedFrame& frame, int x, int y) {
    const uint8_t* p = frame.pixels + (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
  }

  testsupport::CDecoderGate& m_gate;
  bool m_armed = false;
};

// Runs the game's program in this process in console mode, in the game's
// folder, with standard output collected apart and every presented picture
// handed to `watch`.
testsupport::SInProcessBoot RunInProcess(const testsupport::CConsoleGame& game, const std::string& source,
                                         CFirstFrameWatch& watch) {
  testsupport::SInProcessBoot run;
  if (!game.Folder().WriteProgram("code.ain", source, &run.output))
    return run;
  const testsupport::RunEnvironment environment = {
      {"DISPLAY", std::nullopt},      {"WAYLAND_DISPLAY", std::nullopt},   {"SDL_VIDEODRIVER", "offscreen"},
      {"SDL_AUDIODRIVER", "dummy"},   {"MESA_GL_VERSION_OVERRIDE", "3.3"}, {"MESA_GLSL_VERSION_OVERRIDE", "330"},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
  };
  return testsupport::BootInProcess(game.Folder().HostPath(), game.Home().HostPath() + "/output.txt", environment,
                                    [&watch](const platform::gfx::SPresentedFrame& frame) { watch.OnPicture(frame); });
}

// A frame as a game runs it: the parts' update, the sprite engine's frame
// step and the picture presented in the window.
std::string PresentedFrame() { return movierun::Frames(1) + "  CallHll SystemService UpdateScreen 0\n  Pop\n"; }
std::string MovieAt(float x) {
  return "  Push 100\n  Push " + std::to_string(x) + "\n  Push 100.0\n" + Call("SetPartsPos");
}

TEST(PartsEngineMovieLoadFirstFrame, TheFirstPresentedFrameShowsTheSavedPictureNotTheBackground) {
  TAZRE_REQUIRE_GL();
  testsupport::CConsoleGame game("movieloadfirstframe");
  // A 1280 x 720 movie of flat pictures told apart by their luma, a seek
  // point every 6th; silent, on the main system's timer.  I pictures all
  // (flat P pictures take seconds to encode at this size).
  std::vector<apegwriter::SFlatPicture> pictures;
  for (int i = 0; i < kPictureCount; ++i)
    pictures.push_back({'I', uint32_t(i * kStep), LumaOf(i), i % kSeekEvery == 0});
  const apegwriter::Bytes movie = apegwriter::WriteFlatMovie(1280, 720, pictures, uint32_t(kLength)).file;
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));

  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
                                   "global array<int> finished\nglobal array<int> playing\n";
  // Created with a red background colour, at (100, 100).
  std::string body =
      "  Push 100\n  NewString \"movie.apg\"\n  Push 0\n  Push 0\n  Push 255\n  Push 0\n  Push 0\n"
      "  Push 1\n" +
      Call("CreatePartsMovie") + ShowBool() + MovieAt(100.0f) + PresentedFrame() +
      // Saved finished (played at its length), then saved playing.
      "  Push 100\n  Push " + std::to_string(kLength) + "\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() +
      PushGlobal(0) + "  Push 1\n" + Call("SavePartsData") + ShowBool() + "  Push 100\n  Push " +
      std::to_string(kSavedTime) + "\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() + PushGlobal(1) + "  Push 1\n" +
      Call("SavePartsData") + ShowBool();
  for (int save : {0, 1}) {
    // The live movie paused (its decoding thread ended) and moved aside.
    body += "  Push 100\n  Push 0\n  Push 1\n" + Call("ResetPartsMovieToTime") + ShowBool() + MovieAt(400.0f) +
            PresentedFrame() + PushGlobal(save) + Call("LoadPartsData") + ShowBool() + PresentedFrame() +
            "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + ShowInt() + PresentedFrame() + PresentedFrame();
  }

  testsupport::CDecoderGate gate;
  CFirstFrameWatch watch(gate);
  apeg::CApegPlayer::SetNewPlayersHookForTest(gate.Hook());
  apeg::CApegPlayer::SetWaitHookForTest([&gate] { gate.Release(); });
  const testsupport::SInProcessBoot run = RunInProcess(game, MainProgram(declarations, body), watch);
  apeg::CApegPlayer::SetWaitHookForTest(nullptr);
  apeg::CApegPlayer::SetNewPlayersHookForTest(nullptr);
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> shown = testsupport::ShownTexts(run.output);
  ASSERT_EQ(shown.size(), 1u + 4u + 2u * 3u) << run.output;
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(shown[i], "true") << "the set-up's call " << i;
  ASSERT_EQ(watch.firstAfterLoad.size(), 2u) << "presented " << watch.presented << " pictures\n" << run.output;
  {
    SCOPED_TRACE("saved finished");
    EXPECT_EQ(shown[5], "true") << "ResetPartsMovieToTime";
    EXPECT_EQ(shown[6], "true") << "LoadPartsData";
    EXPECT_EQ(std::stoi(shown[7]), kLength) << "GetPartsMovieTime";
    EXPECT_EQ(PictureOf(watch.firstAfterLoad[0]), kPictureCount - 1)
        << "the first frame after the load shows " << Describe(watch.firstAfterLoad[0]);
  }
  {
    SCOPED_TRACE("saved playing");
    EXPECT_EQ(shown[8], "true") << "ResetPartsMovieToTime";
    EXPECT_EQ(shown[9], "true") << "LoadPartsData";
    const int after = std::stoi(shown[10]);
    const int picture = PictureOf(watch.firstAfterLoad[1]);
    EXPECT_GE(picture * kStep, kSavedTime - kStep)
        << "the first frame after the load shows " << Describe(watch.firstAfterLoad[1]);
    EXPECT_LE(picture * kStep, after) << "the first frame after the load shows " << Describe(watch.firstAfterLoad[1]);
  }
}

}  // namespace
