// The clock of a movie parts with a sound track, polled to the movie's
// natural end: tazrerun in console mode plays a movie whose 22050 Hz sound
// (2600 ms) is longer than its six pictures (2400 ms), from its start, from
// its middle while it plays, from where a reset stopped it, and from times
// near its end, after a reset and after the play before ended.  Between
// frames the program reads GetPartsMovieTime every 2 ms or so and shows
// every read below the one before it while IsPartsMovieFinished is false;
// once the time before a frame has reached the last picture, it reads the
// screen back through "SystemService" CaptureScreen after that frame.  No
// read goes back, and the last picture stays on screen from its time on and
// after the end.
#include <gtest/gtest.h>

#include <cstdint>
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
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Six I pictures 400 ms apart (2400 ms), under 2600 ms of sound.
constexpr int kClockPictureCount = 6;
constexpr int kClockStep = 400;
constexpr int kClockLength = kClockPictureCount * kClockStep;
constexpr int kClockSoundLength = 2600;
constexpr int kClockLastPicture = kClockPictureCount - 1;
// The times of the short plays at the end; the even hundreds resume a reset.
constexpr int kClockLateStarts[] = {1900, 2000, 2100, 2200, 2150, 2400};
uint8_t ClockLuma(int picture) { return uint8_t(40 + 30 * picture); }
int ClockPictureOf(const std::string& shown) { return movierun::PictureOf(shown, kClockPictureCount, ClockLuma); }

apegwriter::Bytes ClockMovie() {
  const movierun::SRampSound track{kClockSoundLength, 22050};
  return movierun::FlatMovie(kClockPictureCount, kClockStep, ClockLuma, 1, &track);
}

using movierun::Call;
using movierun::Frames;
using movierun::ReadScreen;
using movierun::ShowMovieTime;

// Globals: the captured pixels, the latest time read, the time just read
// and the time read before the frame last stepped.
const std::string kClockGlobals = "global array<int> pixels\nglobal int last\nglobal int now\nglobal int before\n";
constexpr int kClockLastGlobal = 1;
constexpr int kClockNowGlobal = 2;
constexpr int kClockBeforeGlobal = 3;

// Plays from `time`, shows the answer, then steps frames until the movie has
// finished.  Around each frame: four reads of the time 2 ms apart, each one
// below the read before it shown as "back", the read before and itself (a
// read after which the movie has finished is not compared: its time is the
// movie's length); after a frame stepped at or after the last picture's
// time, the screen and that time.  After the end: "end", the screen and the
// time.
std::string PlayToTheEnd(const std::string& label, int time) {
  const std::string readTime = "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime");
  std::string poll;
  for (int k = 0; k < 4; ++k) {
    const std::string kept = label + "Kept" + std::to_string(k);
    poll += readTime + StoreGlobal(kClockNowGlobal) + "  Push 100\n  Push 1\n" + Call("IsPartsMovieFinished") +
            "  JumpIfNotZero " + label + "End\n" + PushGlobal(kClockNowGlobal) + PushGlobal(kClockLastGlobal) +
            "  IntLess\n  JumpIfZero " + kept + "\n  NewString \"back\"\n" + Show() + PushGlobal(kClockLastGlobal) +
            ShowInt() + PushGlobal(kClockNowGlobal) + ShowInt() + kept + ":\n" + PushGlobal(kClockNowGlobal) +
            StoreGlobal(kClockLastGlobal) + "  Push 2\n  CallHll system Wait 0\n";
  }
  return "  Push 100\n  Push " + std::to_string(time) + "\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() +
         readTime + StoreGlobal(kClockLastGlobal) + label + ":\n" + PushGlobal(kClockLastGlobal) +
         StoreGlobal(kClockBeforeGlobal) + Frames(1) + poll + PushGlobal(kClockBeforeGlobal) + "  Push " +
         std::to_string(kClockLastPicture * kClockStep) + "\n  IntGreaterEqual\n  JumpIfZero " + label + "\n" +
         ReadScreen() + PushGlobal(kClockBeforeGlobal) + ShowInt() + "  Jump " + label + "\n" + label + "End:\n" +
         "  NewString \"end\"\n" + Show() + Frames(1) + ReadScreen() + ShowMovieTime();
}

// One play read back: no read went back, the screen after every frame
// stepped at or after the last picture's time shows it, and so does the
// screen after the end, when the time is the movie's length.
void ExpectClockGoesForward(const std::vector<std::string>& shown, size_t& at, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie";
  int lastScreens = 0;
  while (at < shown.size() && shown[at] != "end") {
    if (shown[at] == "back") {
      ASSERT_LT(at + 2, shown.size());
      ADD_FAILURE() << "the movie time went back from " << shown[at + 1] << " to " << shown[at + 2] << " ms";
      at += 3;
      continue;
    }
    ASSERT_LT(at + 1, shown.size());
    EXPECT_EQ(ClockPictureOf(shown[at]), kClockLastPicture)
        << "a frame stepped at " << shown[at + 1] << " ms shows " << shown[at];
    ++lastScreens;
    at += 2;
  }
  ASSERT_LT(at + 2, shown.size()) << "no end";
  EXPECT_EQ(ClockPictureOf(shown[at + 1]), kClockLastPicture) << "the screen after the end";
  EXPECT_EQ(shown[at + 2], std::to_string(kClockLength)) << "the time after the end";
  at += 3;
  EXPECT_GE(lastScreens, 1) << "no frame read after the last picture's time";
}

TEST(PartsEngineMovieClockRun, AMoviesSoundClockGoesForwardToItsEnd) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("movieclock");
  movierun::PutFullVolumeSettings(game);
  const apegwriter::Bytes movie = ClockMovie();
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kClockGlobals;
  std::string body =
      "  Push 100\n  NewString \"movie.apg\"\n  Push 5\n  Push 1\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n" +
      Call("CreatePartsMovie") + ShowBool() + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") +
      // The first frame drawn and the first capture are the slow ones.
      Frames(1) + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" +
      // From the start; from the middle while it plays (its first play
      // stepped to 600 ms); from where a reset stopped it.
      PlayToTheEnd("FromStart", 0) + "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() +
      movierun::FramesUntilMovieTime("ToMiddle", 600) + PlayToTheEnd("FromMiddle", 1200) +
      "  Push 100\n  Push 1300\n  Push 1\n" + Call("ResetPartsMovieToTime") + ShowBool() + Frames(2) +
      PlayToTheEnd("Resumed", 1300);
  // Short plays near the end, from where a reset stopped it and from where
  // the play before ended.
  for (int time : kClockLateStarts) {
    const std::string label = "Late" + std::to_string(time);
    if (time % 200 == 0)
      body += "  Push 100\n  Push " + std::to_string(time) + "\n  Push 1\n" + Call("ResetPartsMovieToTime") +
              ShowBool() + Frames(1);
    body += PlayToTheEnd(label, time);
  }
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body));
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string>& shown = run.shown;
  size_t at = 0;
  ASSERT_GE(shown.size(), 4u) << run.output;
  EXPECT_EQ(shown[at++], "true") << "CreatePartsMovie";
  ExpectClockGoesForward(shown, at, "played from the start");
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie before the play from the middle";
  ExpectClockGoesForward(shown, at, "played from the middle while it plays");
  ASSERT_LT(at, shown.size());
  EXPECT_EQ(shown[at++], "true") << "ResetPartsMovieToTime";
  ExpectClockGoesForward(shown, at, "resumed from a reset");
  for (int time : kClockLateStarts) {
    if (time % 200 == 0) {
      ASSERT_LT(at, shown.size());
      EXPECT_EQ(shown[at++], "true") << "ResetPartsMovieToTime " << time;
    }
    ExpectClockGoesForward(shown, at, "played from " + std::to_string(time));
  }
  EXPECT_EQ(at, shown.size()) << run.output;
}

}  // namespace
