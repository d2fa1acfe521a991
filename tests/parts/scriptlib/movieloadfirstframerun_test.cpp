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

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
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

  // Called as the gate is armed, and once the first picture after the load
  // has been kept (empty: nothing).
  std::function<void()> onArm;
  std::function<void()> onFirst;

  void OnPicture(const platform::gfx::SPresentedFrame& frame) {
    ++presented;
    if (frame.width <= kAsideX || frame.height <= kAsideY)
      return;
    const SRgb probe = At(frame, kProbeX, kProbeY);
    if (IsBlack(probe) && !IsBlack(At(frame, kAsideX, kAsideY))) {
      if (!m_armed) {
        m_gate.Arm(0, UINT32_MAX);
        if (onArm)
          onArm();
      }
      m_armed = true;
      return;
    }
    if (!m_armed)
      return;
    firstAfterLoad.push_back(probe);
    m_armed = false;
    m_gate.Release();
    if (onFirst)
      onFirst();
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

// Gives `hook` to the players made from now on, and takes it from those
// given it before: a player held by a gate when the load that replaces it
// destroys it would hold the load.
void HookPlayersMadeFromNowOn(std::function<void(uint32_t)> hook) {
  static std::atomic<int> generation{0};
  const int mine = ++generation;
  apeg::CApegPlayer::SetNewPlayersHookForTest([hook = std::move(hook), mine](uint32_t position) {
    if (generation.load() == mine)
      hook(position);
  });
}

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
  // point every 6th; silent, on the main system's timer.  I pictures all.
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
  // Only the players each load makes are held.
  watch.onArm = [&gate] { HookPlayersMadeFromNowOn(gate.Hook()); };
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

// A movie of a game's build saved far from its seek point, and a hidden one:
// 1280 x 720, 120 flat pictures 40 ms apart coded I P B B P B B ... in
// groups of 15, a seek point every 60 pictures; picture i has luma
// 40 + 8 (i mod 20).  The scene's shown movie plays from 46 pictures past
// its seek point (picture 106), the hidden one from 38 past (picture 98;
// the same pictures behind a thumbnail of 4 MiB, so that its chunks lie
// apart).  From the load on both decoding threads are held: the shown
// one's until the first frame after the load waits for its picture, the
// hidden one's until that frame has been presented.  That frame shows the
// shown movie's picture due at its time, decoded from the group's I picture
// (not from the seek point, whose 30 pictures would fill the queue before
// the one due); no frame waits for the hidden movie.
TEST(PartsEngineMovieLoadFirstFrame, AMovieSavedFarFromItsSeekPointShowsItsPictureAndAHiddenOneHoldsNoFrame) {
  TAZRE_REQUIRE_GL();
  constexpr int kCount = 120, kPictureStep = 40, kPast = 46, kHiddenPast = 38;
  constexpr uint32_t kThumbnailBytes = 4u << 20;
  auto luma = [](int picture) { return uint8_t(40 + 8 * (picture % 20)); };
  testsupport::CConsoleGame game("movieloadfarfromseekpoint");
  std::vector<apegwriter::SFlatPicture> pictures;
  for (int b = 0; b < kCount; b += 15) {
    pictures.push_back({'I', uint32_t(b * kPictureStep), luma(b), b % 60 == 0});
    for (int p = 3; p <= 15; p += 3) {
      const int at = b + std::min(p, 14);
      pictures.push_back({'P', uint32_t(at * kPictureStep), luma(at)});
      for (int q = at - (p > 12 ? 1 : 2); q < at; ++q)
        pictures.push_back({'B', uint32_t(q * kPictureStep), luma(q)});
    }
  }
  const apegwriter::Bytes shownMovie =
      apegwriter::WriteFlatMovie(1280, 720, pictures, uint32_t(kCount * kPictureStep)).file;
  ASSERT_LT(shownMovie.size(), kThumbnailBytes);
  apegwriter::CApegFileWriter hidden(1280, 720);
  hidden.Length(uint32_t(kCount * kPictureStep)).Thumbnail(apegwriter::Bytes(kThumbnailBytes, 0));
  {
    apegwriter::CFlatPictureEncoder encoder(1280, 720);
    for (const apegwriter::SFlatPicture& picture : pictures)
      hidden.Picture(picture.kind, encoder.Encode(picture.kind, picture.time, picture.luma), picture.seekPoint);
  }
  const apegwriter::Bytes hiddenMovie = hidden.Build();
  game.Folder().WriteFile("shown.apg", std::string(shownMovie.begin(), shownMovie.end()));
  game.Folder().WriteFile("hidden.apg", std::string(hiddenMovie.begin(), hiddenMovie.end()));
  const int savedTime = (60 + kPast) * kPictureStep + 10;
  const int hiddenTime = (60 + kHiddenPast) * kPictureStep + 10;

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> saved\n";
  auto create = [](int parts, const char* file) {
    return "  Push " + std::to_string(parts) + "\n  NewString \"" + file +
           "\"\n  Push 0\n  Push 0\n  Push 255\n  Push 0\n  Push 0\n  Push 1\n" + Call("CreatePartsMovie") + ShowBool();
  };
  auto play = [](int parts, int time) {
    return "  Push " + std::to_string(parts) + "\n  Push " + std::to_string(time) + "\n  Push 1\n" +
           Call("PlayPartsMovie") + ShowBool();
  };
  const std::string body = create(100, "shown.apg") + MovieAt(100.0f) + create(101, "hidden.apg") +
                           "  Push 101\n  Push 0\n" + Call("SetPartsShow") + PresentedFrame() + play(100, savedTime) +
                           play(101, hiddenTime) + PushGlobal(0) + "  Push 1\n" + Call("SavePartsData") + ShowBool() +
                           // The live movie paused and moved aside, then the load.
                           "  Push 100\n  Push 0\n  Push 1\n" + Call("ResetPartsMovieToTime") + ShowBool() +
                           MovieAt(400.0f) + PresentedFrame() + PushGlobal(0) + Call("LoadPartsData") + ShowBool() +
                           PresentedFrame() + "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + ShowInt() +
                           PresentedFrame();

  // The gates hold the shown movie's thread (its chunks lie before the
  // hidden movie's thumbnail ends) and the hidden one's.
  testsupport::CDecoderGate shownGate, hiddenGate;
  const std::function<void(uint32_t)> shownHook = shownGate.Hook(), hiddenHook = hiddenGate.Hook();
  std::atomic<int> waits{0};
  CFirstFrameWatch watch(shownGate);
  // Only the players the load makes are held: the ones it replaces (the
  // hidden one still decoding, on a busy machine) go with it.
  watch.onArm = [&] {
    hiddenGate.Arm(kThumbnailBytes, UINT32_MAX);
    waits = 0;
    HookPlayersMadeFromNowOn(
        [&](uint32_t position) { (position >= kThumbnailBytes ? hiddenHook : shownHook)(position); });
  };
  watch.onFirst = [&] { hiddenGate.Release(); };
  apeg::CApegPlayer::SetWaitHookForTest([&] {
    ++waits;
    shownGate.Release();
  });
  const testsupport::SInProcessBoot run = RunInProcess(game, MainProgram(declarations, body), watch);
  apeg::CApegPlayer::SetWaitHookForTest(nullptr);
  apeg::CApegPlayer::SetNewPlayersHookForTest(nullptr);
  hiddenGate.Release();
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> shown = testsupport::ShownTexts(run.output);
  ASSERT_EQ(shown.size(), 8u) << run.output;
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(shown[i], "true") << "call " << i;
  ASSERT_EQ(watch.firstAfterLoad.size(), 1u) << "presented " << watch.presented << " pictures\n" << run.output;
  EXPECT_EQ(waits.load(), 1) << "the first frame waited for the shown movie alone";
  // The picture due at the saved time, or a later one the clock reached.
  const int after = std::stoi(shown[7]);
  const SRgb probe = watch.firstAfterLoad[0];
  int picture = -1;
  for (int candidate = savedTime / kPictureStep; candidate <= after / kPictureStep && picture < 0; ++candidate) {
    const int grey = movierun::GreyOf(luma(candidate));
    if (std::abs(probe.r - grey) <= 3 && std::abs(probe.g - grey) <= 3 && std::abs(probe.b - grey) <= 3)
      picture = candidate;
  }
  EXPECT_GE(picture, 60 + kPast) << "the first frame after the load shows (" << probe.r << ", " << probe.g << ", "
                                 << probe.b << "), movie time " << after << " ms after it";
}

}  // namespace
