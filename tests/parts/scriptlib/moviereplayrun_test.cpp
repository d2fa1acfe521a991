// A movie parts played again: tazrerun in console mode runs a program that
// resets a movie of B pictures to one of their times, to its last picture
// and to its end, and plays it from the start after each (and once more
// right after a play has finished), stepping frames and reading the screen
// back through "SystemService" CaptureScreen.  Each play shows the pictures
// of the times it passes, not the picture the reset left.  A movie with a
// sound track, on the sound's clock, and the same movie on the timer, is
// stopped mid-play and played again from its start, played from its start
// while it plays, and resumed from where a reset stopped it.
//
// The screen is read once for each picture's time span a play passes
// through (a read costs more than a frame), so that a loaded machine still
// reads it within each span.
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
#include "tests/support/programrun.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Eight flat pictures 500 ms apart, in decoding order I(0) P(1000) B(500)
// P(2000) B(1500) P(3000) B(2500) P(3500); the movie lasts 4000 ms.
constexpr int kReplayPictureCount = 8;
constexpr int kReplayStep = 500;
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
using movierun::FramesUntilMovieTime;
using movierun::ReadScreen;
using movierun::ShowMovieTime;

// Globals of the programs: the captured pixels, the movie time read last
// and the picture span last read.
const std::string kGlobals = "global array<int> pixels\nglobal int time\nglobal int span\n";
constexpr int kTimeGlobal = 1;
constexpr int kSpanGlobal = 2;

// A loop that steps two frames at a time until the movie has finished (or,
// with `until` ≥ 0, until its time reaches `until`); whenever the time has
// entered the span of another picture (`step` ms each) it reads the screen
// and shows it, then the time.  After the loop, "end".
std::string ReadEachSpan(const std::string& label, int step, int until = -1) {
  const std::string time = "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime");
  const std::string done = until >= 0
                               ? PushGlobal(kTimeGlobal) + "  Push " + std::to_string(until) + "\n  IntGreaterEqual\n"
                               : "  Push 100\n  Push 1\n" + Call("IsPartsMovieFinished");
  return "  Push -1\n" + StoreGlobal(kSpanGlobal) + label + ":\n" + Frames(2) + time + StoreGlobal(kTimeGlobal) +
         PushGlobal(kTimeGlobal) + "  Push " + std::to_string(step) + "\n  IntDivides\n" + PushGlobal(kSpanGlobal) +
         "  IntEqual\n  JumpIfNotZero " + label + "Read\n" + PushGlobal(kTimeGlobal) + "  Push " +
         std::to_string(step) + "\n  IntDivides\n" + StoreGlobal(kSpanGlobal) + ReadScreen() + ShowMovieTime() + label +
         "Read:\n" + done + "  JumpIfZero " + label + "\n  NewString \"end\"\n" + Show();
}

// Resets the movie to the time and shows the answer and the screen two
// frames later.
std::string ReplayReset(int time) {
  return "  Push 100\n  Push " + std::to_string(time) + "\n  Push 1\n" + Call("ResetPartsMovieToTime") + ShowBool() +
         Frames(2) + ReadScreen();
}
// Plays from 0 and shows the answer; then pairs of (screen, movie time read
// after it), one for each picture's span, until the movie has finished,
// "end", and the screen once more.
std::string ReplayPlay(const std::string& label) {
  return "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() + ReadEachSpan(label, kReplayStep) +
         Frames(2) + ReadScreen();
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
  for (; at + 1 < shown.size() && shown[at] != "end"; at += 2) {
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
  EXPECT_EQ(ReplayPictureOf(shown[at + 1]), last) << "the last picture stays at the end";
  at += 2;
  EXPECT_GE(earlier.size(), 2u) << "the play showed " << earlier.size() << " pictures before the last one";
}

TEST(PartsEngineMovieReplayRun, AMovieResetToItsEndPlaysAgainFromTheStart) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("moviereplay");
  const apegwriter::Bytes movie = ReplayMovie();
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kGlobals;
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

// ---------------------------------------------------------------------------
// Played again from where it is told, with a sound track and without

// Six I pictures 400 ms apart; the movie lasts 2400 ms.
constexpr int kAgainPictureCount = 6;
constexpr int kAgainStep = 400;
constexpr int kAgainLength = kAgainPictureCount * kAgainStep;
uint8_t AgainLuma(int picture) { return uint8_t(40 + 30 * picture); }
int AgainPictureOf(const std::string& shown) { return movierun::PictureOf(shown, kAgainPictureCount, AgainLuma); }

apegwriter::Bytes AgainMovie(bool sound) {
  const movierun::SRampSound track{kAgainLength};
  return movierun::FlatMovie(kAgainPictureCount, kAgainStep, AgainLuma, 1, sound ? &track : nullptr);
}

// Reads the screen and shows it and the movie time once the movie time has
// reached `ms`.
std::string ReadAtMovieTime(const std::string& label, int ms) {
  return FramesUntilMovieTime(label, ms) + ReadScreen() + ShowMovieTime();
}

// Plays from `time` and shows the answer and the movie time right after it.
std::string PlayFrom(int time) {
  return "  Push 100\n  Push " + std::to_string(time) + "\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() +
         ShowMovieTime();
}

// A play from 0 of a movie that stood at 1700 ms: the time right after the
// play, and the screen at 500 and at 900 ms of movie time shows the
// pictures due then, not the one of where the movie stood.
void ExpectPlayedAgainFromTheStart(const std::vector<std::string>& shown, size_t& at, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LE(at + 6, shown.size());
  EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie";
  const int started = std::stoi(shown[at++]);
  EXPECT_LT(started, kAgainStep) << "the movie time right after the play from 0";
  for (int wanted : {500, 900}) {
    const int picture = AgainPictureOf(shown[at]);
    const int time = std::stoi(shown[at + 1]);
    at += 2;
    ASSERT_GE(time, wanted);
    ASSERT_GE(picture, 0) << "at " << time << " ms the screen shows " << shown[at - 2];
    EXPECT_LE(picture * kAgainStep, time)
        << "at " << time << " ms the screen shows the picture of " << picture * kAgainStep << " ms";
  }
}

// Stopped mid-play by a reset and played again from 0; played from 0 while
// it plays; reset mid-play and resumed from the reset's time.  On the
// sound's clock (a WAV in the movie, played through SDL's disk driver) and
// on the timer (the same movie without it).
TEST(PartsEngineMovieReplayRun, AMoviePlaysAgainFromWhereItIsToldOnBothClocks) {
  TAZRE_REQUIRE_GL();
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "sound" : "timer");
    CConsoleGame game(sound ? "movieagainsound" : "movieagaintimer");
    movierun::PutFullVolumeSettings(game);
    const apegwriter::Bytes movie = AgainMovie(sound);
    game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
    const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                     builtinlibsource::SystemServiceCaptureLibrary() +
                                     "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kGlobals;
    const std::string body =
        "  Push 100\n  NewString \"movie.apg\"\n  Push 5\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 1\n" +
        Call("CreatePartsMovie") + ShowBool() + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") +
        // The first frame drawn and the first capture are the slow ones.
        Frames(1) + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" +
        // Stopped at 1700 by a reset while it plays, then played from 0.
        PlayFrom(0) + FramesUntilMovieTime("ToStop", 1700) + "  Push 100\n  Push 1700\n  Push 1\n" +
        Call("ResetPartsMovieToTime") + ShowBool() + Frames(2) + ReadScreen() + PlayFrom(0) +
        ReadAtMovieTime("AfterStop500", 500) + ReadAtMovieTime("AfterStop900", 900) +
        // Played from 0 while it plays at 1700.
        FramesUntilMovieTime("ToReplay", 1700) + PlayFrom(0) + ReadAtMovieTime("AfterReplay500", 500) +
        ReadAtMovieTime("AfterReplay900", 900) +
        // Reset at 1250 while it plays, then played from there: the screen
        // every 100 ms of movie time until 2300 (the picture of 1200 is due
        // from 1250 to 1600, while the reset shows the one of 1600).
        FramesUntilMovieTime("ToResume", 1250) + "  Push 100\n  Push 1250\n  Push 1\n" + Call("ResetPartsMovieToTime") +
        ShowBool() + Frames(2) + ReadScreen() + PlayFrom(1250) + ReadEachSpan("Resumed", kAgainStep / 4, 2300);
    const std::string recording = game.Home().HostPath() + "/mix.raw";
    const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body),
                                     sound ? "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording : std::string());
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string>& shown = run.shown;
    size_t at = 0;
    ASSERT_GE(shown.size(), 16u) << run.output;
    EXPECT_EQ(shown[at++], "true") << "CreatePartsMovie";
    EXPECT_EQ(shown[at++], "true") << "the first PlayPartsMovie";
    ++at;  // the time right after it
    EXPECT_EQ(shown[at++], "true") << "ResetPartsMovieToTime 1700";
    EXPECT_EQ(AgainPictureOf(shown[at++]), 5) << "the reset to 1700 shows the picture of 2000";
    ExpectPlayedAgainFromTheStart(shown, at, "played from 0 after a reset");
    ExpectPlayedAgainFromTheStart(shown, at, "played from 0 while it plays");

    // The resume: the reset's picture (1600), then never an earlier one,
    // each picture but the reset's one in or after its time.
    ASSERT_LE(at + 4, shown.size()) << run.output;
    EXPECT_EQ(shown[at++], "true") << "ResetPartsMovieToTime 1250";
    EXPECT_EQ(AgainPictureOf(shown[at++]), 4) << "the reset to 1250 shows the picture of 1600";
    EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie from 1250";
    const int resumedAt = std::stoi(shown[at++]);
    EXPECT_GE(resumedAt, 1250) << "the movie time right after the play from 1250";
    EXPECT_LT(resumedAt, 1600) << "the movie time right after the play from 1250";
    int previous = 4;
    std::string reads;  // "time:picture" of every read, for the messages
    for (size_t i = at; i + 1 < shown.size() && shown[i] != "end"; i += 2)
      reads += shown[i + 1] + ":" + std::to_string(AgainPictureOf(shown[i])) + " ";
    for (; at + 1 < shown.size() && shown[at] != "end"; at += 2) {
      const int picture = AgainPictureOf(shown[at]);
      const int time = std::stoi(shown[at + 1]);
      ASSERT_GE(picture, 0) << "at " << time << " ms the screen shows " << shown[at];
      EXPECT_GE(picture, previous) << "at " << time << " ms: back to an earlier picture; reads " << reads;
      if (picture != 4)
        EXPECT_LE(picture * kAgainStep, time) << "a picture before its time; reads " << reads;
      previous = picture;
    }
    ASSERT_LT(at, shown.size()) << run.output;
    EXPECT_EQ(shown[at++], "end");
    EXPECT_EQ(at, shown.size()) << run.output;
  }
}

}  // namespace
