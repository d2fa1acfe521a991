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
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "movie/apegplayer.h"
#include "platform/gfx/device.h"
#include "system/mainsystem/boot.h"
#include "tests/parts/scriptlib/movierunsupport.h"
#include "tests/support/apegwriter.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/decodergate.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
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

// Sets environment variables for the run and puts the old values back.
class CRunEnvironment {
public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~CRunEnvironment() {
    for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

struct SInProcessRun {
  int status = -1;
  std::string output;
};

// Runs the game's program in this process in console mode, in the game's
// folder, with standard output collected apart and every presented picture
// handed to `watch`.
SInProcessRun RunInProcess(const testsupport::CConsoleGame& game, const std::string& source, CFirstFrameWatch& watch) {
  SInProcessRun run;
  if (!game.Folder().WriteProgram("code.ain", source, &run.output))
    return run;
  CRunEnvironment environment;
  environment.Set("DISPLAY", nullptr);
  environment.Set("WAYLAND_DISPLAY", nullptr);
  environment.Set("SDL_VIDEODRIVER", "offscreen");
  environment.Set("SDL_AUDIODRIVER", "dummy");
  environment.Set("MESA_GL_VERSION_OVERRIDE", "3.3");
  environment.Set("MESA_GLSL_VERSION_OVERRIDE", "330");
  environment.Set("LIBGL_ALWAYS_SOFTWARE", "1");
  const std::filesystem::path folder = std::filesystem::current_path();
  const std::string outputPath = game.Home().HostPath() + "/output.txt";
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (savedOutput < 0 || output < 0)
    return run;
  dup2(output, STDOUT_FILENO);
  close(output);
  std::filesystem::current_path(game.Folder().HostPath());
  platform::gfx::SetPresentedFrameObserver(
      [&watch](const platform::gfx::SPresentedFrame& frame) { watch.OnPicture(frame); });
  run.status = mainsystem::Boot(0, "-C=1", 1);
  platform::gfx::SetPresentedFrameObserver(nullptr);
  std::filesystem::current_path(folder);
  std::fflush(stdout);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  std::ifstream in(outputPath, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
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
  const SInProcessRun run = RunInProcess(game, MainProgram(declarations, body), watch);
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
