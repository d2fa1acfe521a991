// A movie driven at random, end to end: tazrerun in console mode runs a
// program of several hundred plays (PlayPartsMovie, at times anywhere in
// the movie and past its end), rewinds (CreatePartsMovie of its own file)
// and resets (ResetPartsMovieToTime), picked from one seed, each followed by
// a few frames, on a movie of 300 pictures 40 ms apart with a seek point
// every 10 and a sound track exactly as long as its pictures (through SDL's
// disk driver).  At the last frame after each step the program reads the
// screen ("SystemService" CaptureScreen) between two reads of the movie
// time.
//
// Each read shows the picture due at a time between its two reads (while
// paused, the reset's picture; after a play that resumes a reset, the
// reset's picture until a later one is due), or the picture the read
// before it showed (after a rewind, the movie's colour), kept while the one
// due is decoded: never any other.  A quarter of the steps read again 20
// frames of 16 ms later, when only the picture due may show: a picture kept
// for longer is a frozen screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/parts/scriptlib/movierunsupport.h"
#include "tests/support/apegwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/programrun.h"

namespace {

using namespace testsupport::consoleprogram;
using movierun::Call;
using movierun::Frames;
using movierun::ReadScreen;
using movierun::ShowMovieTime;

constexpr int kRandomCount = 300;
constexpr int kRandomStep = 40;
constexpr int kRandomLength = kRandomCount * kRandomStep;
constexpr int kRandomSteps = 300;
// The lumas repeat every 25 pictures (one second), 8 apart: a read tells a
// picture modulo 25.
constexpr int kRandomLumas = 25;
uint8_t RandomLuma(int picture) { return uint8_t(24 + 8 * (picture % kRandomLumas)); }
// A step's first read comes one to three frames after it; a quarter of the
// steps read again this many frames of a game's 16 ms later, when the
// picture due must be on screen (a busy machine may take a few frames to
// decode a group of pictures, never this many).
constexpr int kLongFrames = 20;

// Global 0 holds the captured pixels, global 1 the movie time before the
// last frame.
const std::string kRandomGlobals = "global array<int> pixels\nglobal int before\n";
constexpr int kRandomBeforeGlobal = 1;

enum class EStep { kPlay, kRewind, kReset };
struct SRandomStep {
  EStep kind;
  int time;
  int frames;
  bool readsLater;  // reads again kLongFrames later
};

std::vector<SRandomStep> RandomSteps() {
  std::mt19937 random(151);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<SRandomStep> steps;
  int resetTime = -1;
  for (int i = 0; i < kRandomSteps; ++i) {
    const int kind = pick(0, 9);
    SRandomStep step{EStep::kPlay, pick(0, kRandomLength + 400), pick(1, 3), pick(0, 3) == 0};
    if (kind == 0) {
      step.kind = EStep::kRewind;
    } else if (kind < 3) {
      step.kind = EStep::kReset;
      resetTime = step.time;
    } else if (kind == 3 && resetTime >= 0) {
      step.time = resetTime;  // a play that resumes where a reset stopped
    } else if (kind == 4) {
      step.time = kRandomLength - pick(0, 60);  // within the last picture's span
    }
    steps.push_back(step);
  }
  return steps;
}

std::string StepCode(const SRandomStep& step) {
  switch (step.kind) {
    case EStep::kPlay:
      return "  Push 100\n  Push " + std::to_string(step.time) + "\n  Push 1\n" + Call("PlayPartsMovie") + "  Pop\n";
    case EStep::kRewind:
      return "  Push 100\n  NewString \"movie.apg\"\n  Push 5\n  Push 1\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n" +
             Call("CreatePartsMovie") + "  Pop\n";
    case EStep::kReset:
      return "  Push 100\n  Push " + std::to_string(step.time) + "\n  Push 1\n" + Call("ResetPartsMovieToTime") +
             "  Pop\n";
  }
  return "";
}

// The step's frames (each waiting 16 ms more with `waits`); before the
// last one the movie time is kept, after it the screen, that time and the
// time after the capture are shown.
std::string FramesAndRead(int frames, bool waits = false) {
  std::string code;
  for (int i = 0; i < frames - 1; ++i)
    code += Frames(1) + (waits ? "  Push 16\n  CallHll system Wait 0\n" : "");
  return code + "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + StoreGlobal(kRandomBeforeGlobal) + Frames(1) +
         ReadScreen() + PushGlobal(kRandomBeforeGlobal) + ShowInt() + ShowMovieTime();
}

int PictureAt(int time) { return std::clamp(time / kRandomStep, 0, kRandomCount - 1); }

TEST(PartsEngineMovieRandomRun, RandomPlaysRewindsAndResetsShowOnlyThePictureDue) {
  TAZRE_REQUIRE_GL();
  testsupport::CConsoleGame game("movierandom");
  movierun::PutFullVolumeSettings(game);
  const movierun::SRampSound track{kRandomLength, 22050, 1};
  const apegwriter::Bytes movie = movierun::FlatMovie(kRandomCount, kRandomStep, RandomLuma, 10, &track);
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));

  const std::vector<SRandomStep> steps = RandomSteps();
  std::string body =
      "  Push 100\n  NewString \"movie.apg\"\n  Push 5\n  Push 1\n  Push 0\n  Push 0\n  Push 255\n"
      "  Push 1\n" +
      Call("CreatePartsMovie") + ShowBool() + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") +
      Frames(1) + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n  Push 100\n  Push 0\n  Push 1\n" +
      Call("PlayPartsMovie") + ShowBool() + FramesAndRead(2);
  size_t reads = 1;
  for (const SRandomStep& step : steps) {
    body += StepCode(step) + FramesAndRead(step.frames) + (step.readsLater ? FramesAndRead(kLongFrames, true) : "");
    reads += step.readsLater ? 2 : 1;
  }
  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kRandomGlobals;
  const std::string recording = game.Home().HostPath() + "/mix.raw";
  const testsupport::SConsoleRun run =
      game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body), "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string>& shown = run.shown;
  ASSERT_EQ(shown.size(), 2 + 3 * reads) << run.output;
  EXPECT_EQ(shown[0], "true") << "CreatePartsMovie";
  EXPECT_EQ(shown[1], "true") << "PlayPartsMovie";

  // What the screen may show: the state after each step.
  bool paused = false;
  int resetTime = 0;
  int resetPicture = -1;
  int floor = -1;  // the reset's picture a resumed play keeps to
  int previous = -1;
  std::string history;
  size_t at = 2;
  // Checks the next read; `late`: the picture due must show.
  auto check = [&](bool late) {
    const int picture = movierun::PictureOf(shown[at], kRandomLumas, RandomLuma);
    const int before = std::stoi(shown[at + 1]);
    const int after = std::stoi(shown[at + 2]);
    at += 3;
    history += " [" + std::to_string(before) + "-" + std::to_string(after) + ": " + std::to_string(picture) + "]";
    if (history.size() > 1500)
      history.erase(0, history.size() - 1500);
    // The pictures due between the two times.
    std::vector<int> due;
    if (paused) {
      due.push_back(resetPicture);
    } else {
      for (int p = PictureAt(std::max(before, 0)); p <= PictureAt(std::max(after, 0)); ++p)
        due.push_back(floor >= 0 && p <= floor ? floor : p);
      if (floor >= 0 && PictureAt(std::max(after, 0)) > floor)
        floor = -1;
    }
    const bool isDue = std::any_of(due.begin(), due.end(), [&](int p) { return p % kRandomLumas == picture; });
    const bool kept = !isDue && !late && picture == previous;
    EXPECT_TRUE(isDue || kept) << (late ? "the picture due is not on screen 20 frames after the step;"
                                        : "a picture neither due nor kept from the read before;")
                               << history;
    previous = picture;
    return isDue || kept;
  };
  if (!check(false))
    return;
  for (const SRandomStep& step : steps) {
    if (step.kind == EStep::kReset) {
      paused = true;
      resetTime = step.time;
      resetPicture = std::min((step.time + kRandomStep - 1) / kRandomStep, kRandomCount - 1);
      floor = -1;
      history += " reset " + std::to_string(step.time);
    } else if (step.kind == EStep::kPlay) {
      const bool resumes = paused && resetTime <= step.time && step.time <= resetPicture * kRandomStep;
      floor = resumes ? resetPicture : -1;
      paused = false;
      history += " play " + std::to_string(step.time);
    } else {
      // The rewind fills the movie with its colour until a picture comes.
      history += " rewind";
      if (!paused)
        floor = -1;
      previous = -1;
    }
    if (!check(false))
      return;
    if (step.readsLater && !check(true))
      return;
  }
}

}  // namespace
