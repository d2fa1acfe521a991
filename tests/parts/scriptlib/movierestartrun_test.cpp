// A movie parts sent back while it plays, with more pictures queued than the
// player's 30 frame buffers: tazrerun in console mode plays a movie of 100
// pictures 50 ms apart to 2000 ms, plays it from 0 while it plays, plays it
// on to 2000 ms again, creates the parts again with its own file (which
// rewinds it) and plays it from 0.  The screen is read back through
// "SystemService" CaptureScreen at 300 and 800 ms of movie time after each
// play from 0, on the sound's clock (a WAV in the movie) and on the timer.
//
// Each read shows the movie time before the frame it reads and the time
// after the capture: the picture on screen was chosen at a time between the
// two, so it is one of the pictures due in that span, not merely one that
// is not later than due.  A screen that keeps the fill colour, or the
// picture of where the movie stood, fails.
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

// 100 pictures 50 ms apart, an I picture every 10 with P pictures between;
// the movie lasts 5000 ms.  The lumas repeat every 25 pictures, 8 apart, so
// that the screen tells them apart: a read tells a picture modulo 25.
constexpr int kRestartPictureCount = 100;
constexpr int kRestartStep = 50;
constexpr int kRestartLength = kRestartPictureCount * kRestartStep;
constexpr int kRestartLumas = 25;
uint8_t RestartLuma(int picture) { return uint8_t(24 + 8 * (picture % kRestartLumas)); }

apegwriter::Bytes RestartMovie(bool sound) {
  const movierun::SRampSound track{kRestartLength};
  return movierun::FlatMovie(kRestartPictureCount, kRestartStep, RestartLuma, 10, sound ? &track : nullptr);
}

using movierun::Call;
using movierun::Frames;

// Global 0 holds the captured pixels, global 1 the movie time before the
// frame last stepped.
const std::string kRestartGlobals = "global array<int> pixels\nglobal int before\n";
constexpr int kRestartBeforeGlobal = 1;

// Plays from 0 and shows the answer.
std::string RestartPlayFrom0() { return "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool(); }

// CreatePartsMovie of the movie, fill colour blue; shows the answer.
std::string RestartCreateMovie(bool sound) {
  return "  Push 100\n  NewString \"movie.apg\"\n  Push " + std::string(sound ? "5" : "1") +
         "\n  Push 1\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n" + Call("CreatePartsMovie") + ShowBool();
}

// The picture index on screen modulo 25, -1 for none of them (the fill).
int RestartPictureOf(const std::string& shown) { return movierun::PictureOf(shown, kRestartLumas, RestartLuma); }

// One read: the screen chosen between two movie times.
struct SRestartRead {
  int picture;  // modulo 25, -1 for none
  int before;
  int after;
};

SRestartRead TakeRestartRead(const std::vector<std::string>& shown, size_t& at) {
  SRestartRead read{RestartPictureOf(shown.at(at)), std::stoi(shown.at(at + 1)), std::stoi(shown.at(at + 2))};
  at += 3;
  return read;
}

// The read shows one of the pictures due between its two times.
void ExpectRestartDue(const SRestartRead& read, int wanted, const std::string& what) {
  EXPECT_GE(read.after, wanted) << what;
  const int first = std::min(read.before / kRestartStep, kRestartPictureCount - 1);
  const int last = std::min(read.after / kRestartStep, kRestartPictureCount - 1);
  bool due = false;
  for (int picture = first; picture <= last; ++picture)
    due = due || picture % kRestartLumas == read.picture;
  EXPECT_TRUE(due) << what << ": the screen shows picture " << read.picture << " (modulo " << kRestartLumas
                   << ") chosen between " << read.before << " and " << read.after << " ms, where pictures " << first
                   << " to " << last << " are due";
}

TEST(PartsEngineMovieRestartRun, AMovieLongerThanItsQueueSentBackShowsThePicturesOfItsNewTime) {
  TAZRE_REQUIRE_GL();
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "sound" : "timer");
    CConsoleGame game(sound ? "movierestartsound" : "movierestarttimer");
    movierun::PutFullVolumeSettings(game);
    const apegwriter::Bytes movie = RestartMovie(sound);
    game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
    const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                     builtinlibsource::SystemServiceCaptureLibrary() +
                                     "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kRestartGlobals;
    auto readAt = [](const std::string& label, int ms) {
      return movierun::ReadAtMovieTimeBetween(label, ms, kRestartBeforeGlobal);
    };
    const std::string body =
        RestartCreateMovie(sound) + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") +
        // The first frame drawn and the first capture are the slow ones.
        Frames(1) + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" +
        // Played to 2000 ms: the queue holds the pictures after it.
        RestartPlayFrom0() + readAt("First2000", 2000) +
        // Played from 0 while it plays.
        RestartPlayFrom0() + readAt("Again300", 300) + readAt("Again800", 800) + readAt("Again2000", 2000) +
        // Created again with its own file, which rewinds it, then played.
        RestartCreateMovie(sound) + RestartPlayFrom0() + readAt("Rewound300", 300) + readAt("Rewound800", 800);
    const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body));
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string>& shown = run.shown;
    ASSERT_EQ(shown.size(), 5u + 6u * 3u) << run.output;
    size_t at = 0;
    EXPECT_EQ(shown[at++], "true") << "CreatePartsMovie";
    EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie";
    ExpectRestartDue(TakeRestartRead(shown, at), 2000, "played to 2000 ms");
    EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie while it plays";
    ExpectRestartDue(TakeRestartRead(shown, at), 300, "played from 0 while it plays, at 300 ms");
    ExpectRestartDue(TakeRestartRead(shown, at), 800, "played from 0 while it plays, at 800 ms");
    ExpectRestartDue(TakeRestartRead(shown, at), 2000, "played on to 2000 ms");
    EXPECT_EQ(shown[at++], "true") << "CreatePartsMovie of its own file";
    EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie after it";
    ExpectRestartDue(TakeRestartRead(shown, at), 300, "created again and played from 0, at 300 ms");
    ExpectRestartDue(TakeRestartRead(shown, at), 800, "created again and played from 0, at 800 ms");
    EXPECT_EQ(at, shown.size());
  }
}

}  // namespace
