// A movie parts played again after a reset to its end: tazrerun in console
// mode runs a program that resets a movie of B pictures to one of their
// times, to its last picture and to its end, and plays it from the start
// after each (and once more right after a play has finished), stepping
// frames and reading the screen back through "SystemService" CaptureScreen.
// Each play shows the pictures of the times it passes, not the picture the
// reset left.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/parts/scriptlib/movierunsupport.h"
#include "tests/support/apegwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Eight flat pictures 400 ms apart, in decoding order I(0) P(800) B(400)
// P(1600) B(1200) P(2400) B(2000) P(2800); the movie lasts 3200 ms.
constexpr int kReplayPictureCount = 8;
constexpr int kReplayStep = 400;
constexpr int kReplayLength = kReplayPictureCount * kReplayStep;
uint8_t ReplayLuma(int picture) { return uint8_t(40 + 25 * picture); }

apegwriter::Bytes ReplayMovie() {
  std::vector<apegwriter::SFlatPicture> pictures = {{'I', 0, ReplayLuma(0), true}};
  for (int p = 2; p < kReplayPictureCount; p += 2) {
    pictures.push_back({'P', uint32_t(p * kReplayStep), ReplayLuma(p)});
    pictures.push_back({'B', uint32_t((p - 1) * kReplayStep), ReplayLuma(p - 1)});
  }
  pictures.push_back({'P', uint32_t((kReplayPictureCount - 1) * kReplayStep), ReplayLuma(kReplayPictureCount - 1)});
  return apegwriter::WriteFlatMovie(64, 32, pictures, uint32_t(kReplayLength)).file;
}

// The picture a captured pixel shows, -1 for none of them.
int ReplayPictureOf(const std::string& shown) { return movierun::PictureOf(shown, kReplayPictureCount, ReplayLuma); }

using movierun::Call;
using movierun::Frames;
using movierun::ReadScreen;

// Resets the movie to the time and shows the answer and the screen two
// frames later.
std::string ReplayReset(int time) {
  return "  Push 100\n  Push " + std::to_string(time) + "\n  Push 1\n" + Call("ResetPartsMovieToTime") + ShowBool() +
         Frames(2) + ReadScreen();
}
// Plays from 0 and shows the answer; then pairs of (screen, movie time read
// after it) every two frames until the movie has finished, the screen once
// more, and "end".
std::string ReplayPlay(const std::string& label) {
  return "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() + label + ":\n" + Frames(2) +
         ReadScreen() + "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + ShowInt() + "  Push 100\n  Push 1\n" +
         Call("IsPartsMovieFinished") + "  JumpIfZero " + label + "\n" + Frames(2) + ReadScreen() +
         "  NewString \"end\"\n" + Show();
}

// One play read back: each picture shown is due at the time read after it
// and none is older than one shown before, once the play has shown a
// picture other than the one the reset left (the screen keeps that until
// the decoding thread has its first picture); the play shows earlier
// pictures before it ends on the last one.
void ExpectPlayShowsItsTimes(const std::vector<std::string>& shown, size_t& at, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie";
  const int last = kReplayPictureCount - 1;
  int previous = -1;
  std::set<int> earlier;
  for (; at + 1 < shown.size() && shown[at + 1] != "end"; at += 2) {
    const int picture = ReplayPictureOf(shown[at]);
    const int time = std::stoi(shown[at + 1]);
    ASSERT_GE(picture, 0) << "at " << time << " ms the screen shows " << shown[at];
    if (previous < 0 && picture == last)
      continue;  // still the reset's picture
    EXPECT_LE(picture * kReplayStep, time) << "a picture before its time";
    EXPECT_GE(picture, previous) << "at " << time << " ms: back to an earlier picture";
    previous = picture;
    if (picture != last)
      earlier.insert(picture);
  }
  ASSERT_LT(at + 1, shown.size());
  EXPECT_EQ(ReplayPictureOf(shown[at]), last) << "the last picture stays at the end";
  at += 2;
  EXPECT_GE(earlier.size(), 2u) << "the play showed " << earlier.size() << " pictures before the last one";
}

TEST(PartsEngineMovieReplayRun, AMovieResetToItsEndPlaysAgainFromTheStart) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("moviereplay");
  const apegwriter::Bytes movie = ReplayMovie();
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> pixels\n";
  const std::string body =
      "  Push 100\n  NewString \"movie.apg\"\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n" +
      Call("CreatePartsMovie") + ShowBool() + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") +
      Frames(1) +
      // A B picture's time shows the next I or P picture in decoding order.
      ReplayReset(1 * kReplayStep) + ReplayReset(5 * kReplayStep) +
      // The last picture's time, then play; play again once that has ended;
      // the movie's end, then play.
      ReplayReset((kReplayPictureCount - 1) * kReplayStep) + ReplayPlay("AfterLastPicture") + ReplayPlay("AfterPlay") +
      ReplayReset(kReplayLength) + ReplayPlay("AfterEnd");
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body));
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string>& shown = run.shown;
  size_t at = 0;
  ASSERT_GE(shown.size(), 7u) << run.output;
  EXPECT_EQ(shown[at++], "true") << "CreatePartsMovie";
  struct SReset {
    int time;
    int picture;  // shown while paused
  };
  auto expectReset = [&](const SReset& reset) {
    ASSERT_LT(at + 1, shown.size());
    EXPECT_EQ(shown[at++], "true") << "ResetPartsMovieToTime " << reset.time;
    EXPECT_EQ(ReplayPictureOf(shown[at++]), reset.picture) << "reset to " << reset.time << " ms";
  };
  expectReset({1 * kReplayStep, 2});
  expectReset({5 * kReplayStep, 6});
  expectReset({(kReplayPictureCount - 1) * kReplayStep, kReplayPictureCount - 1});
  ExpectPlayShowsItsTimes(shown, at, "play after a reset to the last picture");
  ExpectPlayShowsItsTimes(shown, at, "play after a play");
  expectReset({kReplayLength, kReplayPictureCount - 1});
  ExpectPlayShowsItsTimes(shown, at, "play after a reset to the end");
  EXPECT_EQ(at, shown.size()) << run.output;
}

}  // namespace
