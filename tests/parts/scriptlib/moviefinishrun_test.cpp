// A movie at its end, end to end: tazrerun in console mode plays a movie of
// 48 pictures 50 ms apart (more than the player's 30 frame buffers) with a
// sound track exactly as long as its pictures, and once more with one
// 400 ms shorter, through SDL's disk driver.  The program plays it to its
// end, saves the parts data and loads it back (the whole scene, then the
// movie parts alone), plays it again, and skips to its end while it plays
// (PlayPartsMovie of its length; with the short track also of a time
// between the track's end and the pictures' end).  After each load and
// each play it shows whether the movie has finished, its time, whether its
// sound channel plays ("KiwiSoundEngine" IsChannelPlaying) and the screen
// ("SystemService" CaptureScreen).
//
// A movie saved finished loads finished at once, silent, its time its
// length, and the first frame after the load shows its last picture; a skip
// to the end ends it at once the same way, the screen showing the picture
// the movie stood at until the last one is decoded.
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
using movierun::Call;
using movierun::Frames;
using movierun::ReadScreen;
using movierun::ShowMovieTime;

constexpr int kFinishPictureCount = 48;
constexpr int kFinishStep = 50;
constexpr int kFinishLength = kFinishPictureCount * kFinishStep;
constexpr int kFinishChannel = 5;
uint8_t FinishLuma(int picture) { return uint8_t(24 + 4 * picture); }
int FinishPictureOf(const std::string& shown) { return movierun::PictureOf(shown, kFinishPictureCount, FinishLuma); }

// Globals: 0 the captured pixels, 1 the whole record, 2 the parts' record,
// 3 a loop counter.
const std::string kFinishGlobals =
    "global array<int> pixels\nglobal array<int> words\nglobal array<int> tree\nglobal int counter\n";
constexpr int kFinishWordsGlobal = 1;
constexpr int kFinishTreeGlobal = 2;
constexpr int kFinishCounterGlobal = 3;

// Frames (at most 1000, each waiting 10 ms more) until `condition` (code
// that leaves a bool) holds.
std::string FinishFramesUntil(const std::string& label, const std::string& condition) {
  const std::string counter = "  PushGlobalPage\n  Push " + std::to_string(kFinishCounterGlobal) + "\n";
  return counter + "  Push 0\n  Assign 1\n  Pop\n" + label + ":\n" + Frames(1) +
         "  Push 10\n  CallHll system Wait 0\n" + counter + "  VariableInc\n" + counter +
         "  Ref 1\n  Push 1000\n  IntGreaterEqual\n  JumpIfNotZero " + label + "Done\n" + condition + "  JumpIfZero " +
         label + "\n" + label + "Done:\n";
}

std::string Finished() { return "  Push 100\n  Push 1\n" + Call("IsPartsMovieFinished"); }
std::string MovieTime() { return "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime"); }
std::string TimeAtLeast(int ms) { return MovieTime() + "  Push " + std::to_string(ms) + "\n  IntGreaterEqual\n"; }

// Shows: finished, the time, whether the channel plays.
std::string ShowState() {
  return Finished() + ShowBool() + ShowMovieTime() + "  Push " + std::to_string(kFinishChannel) +
         "\n  CallHll KiwiSoundEngine IsChannelPlaying 0\n" + ShowBool();
}

// After a load or a skip: the state at once, the screen at the next frame,
// and the state and the screen after 5, 20 and 60 more frames of 26 ms.
std::string ShowStateAndScreens() {
  std::string code = ShowState() + Frames(1) + ReadScreen();
  for (int frames : {5, 20, 60}) {
    for (int i = 0; i < frames; ++i)
      code += Frames(1) + "  Push 10\n  CallHll system Wait 0\n";
    code += ShowState() + ReadScreen();
  }
  return code;
}

struct SFinishState {
  std::string finished;
  int time;
  std::string playing;
};

class CFinishReads {
public:
  explicit CFinishReads(const std::vector<std::string>& shown) : m_shown(shown) {}
  bool Left(size_t count) const { return m_at + count <= m_shown.size(); }
  const std::string& Next() { return m_shown.at(m_at++); }
  SFinishState State() {
    SFinishState state;
    state.finished = Next();
    state.time = std::stoi(Next());
    state.playing = Next();
    return state;
  }
  int Picture() { return FinishPictureOf(Next()); }
  bool AtEnd() const { return m_at == m_shown.size(); }

private:
  const std::vector<std::string>& m_shown;
  size_t m_at = 0;
};

// A movie at its end: finished, its time its length, its sound silent.
void ExpectAtItsEnd(const SFinishState& state, const std::string& what) {
  EXPECT_EQ(state.finished, "true") << what << ": IsPartsMovieFinished";
  EXPECT_EQ(state.time, kFinishLength) << what << ": GetPartsMovieTime";
  EXPECT_EQ(state.playing, "false") << what << ": IsChannelPlaying";
}

// What ShowStateAndScreens showed: at its end throughout; the screen on the
// last picture (the picture `kept` may show until the last one is decoded,
// never another, and the last one by the end).
void ExpectStaysAtItsEnd(CFinishReads& reads, const std::string& what, int kept) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(reads.Left(3 + 1 + 3 * 4));
  ExpectAtItsEnd(reads.State(), "at once");
  int picture = reads.Picture();
  const int last = kFinishPictureCount - 1;
  EXPECT_TRUE(picture == last || picture == kept) << "the first frame shows picture " << picture;
  for (int read = 0; read < 3; ++read) {
    ExpectAtItsEnd(reads.State(), "later");
    const int now = reads.Picture();
    if (picture == last || read == 2)
      EXPECT_EQ(now, last) << "read " << read << " shows picture " << now;
    else
      EXPECT_TRUE(now == last || now == kept) << "read " << read << " shows picture " << now;
    picture = now;
  }
}

// Plays from 0 and reads until the time has reached 300: the movie plays,
// with its sound, and shows a picture due by then, not its last.
std::string PlayFrom0(const std::string& label) {
  return "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() +
         FinishFramesUntil(label, TimeAtLeast(300)) + ShowState() + ReadScreen() + ShowMovieTime();
}

// The picture on screen, -1 after a failure.
int ExpectPlaysFrom0(CFinishReads& reads, const std::string& what) {
  SCOPED_TRACE(what);
  if (!reads.Left(1 + 3 + 2)) {
    ADD_FAILURE() << "the run ended early";
    return -1;
  }
  EXPECT_EQ(reads.Next(), "true") << "PlayPartsMovie";
  const SFinishState state = reads.State();
  EXPECT_EQ(state.finished, "false");
  EXPECT_GE(state.time, 300);
  EXPECT_LT(state.time, kFinishLength / 2);
  EXPECT_EQ(state.playing, "true");
  const int picture = reads.Picture();
  const int after = std::stoi(reads.Next());
  // A picture due by then (a busy machine may show one a little older),
  // not the last one the movie stood on.
  EXPECT_GE(picture, 0);
  EXPECT_LE(picture * kFinishStep, after) << "the screen shows picture " << picture;
  EXPECT_LT(picture, kFinishPictureCount - 1) << "the screen shows picture " << picture;
  return picture;
}

// Plays `to` (a time at or past the track's end) while the movie plays.
std::string SkipTo(const std::string& to) {
  return "  Push 100\n" + to + "  Push 1\n" + Call("PlayPartsMovie") + ShowBool() + ShowStateAndScreens();
}

TEST(PartsEngineMovieFinishRun, AMovieAtItsEndStaysThereThroughSavesAndSkips) {
  TAZRE_REQUIRE_GL();
  for (int track : {kFinishLength, kFinishLength - 400}) {
    SCOPED_TRACE("a sound track of " + std::to_string(track) + " ms");
    testsupport::CConsoleGame game("moviefinish" + std::to_string(track));
    movierun::PutFullVolumeSettings(game);
    const movierun::SRampSound sound{track, 22050, 1};
    const apegwriter::Bytes movie = movierun::FlatMovie(kFinishPictureCount, kFinishStep, FinishLuma, 10, &sound);
    game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
    const bool shortTrack = track < kFinishLength;

    const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                     builtinlibsource::SystemServiceCaptureLibrary() +
                                     builtinlibsource::ArrayLibrary() + movierun::KiwiChannelLibrary() +
                                     "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kFinishGlobals;
    std::string body = "  Push 100\n  NewString \"movie.apg\"\n  Push " + std::to_string(kFinishChannel) +
                       "\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 1\n" + Call("CreatePartsMovie") + ShowBool() +
                       "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") +
                       // The first frame drawn and the first capture are the slow ones.
                       Frames(1) + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" +
                       // Played to its end.
                       "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() +
                       FinishFramesUntil("ToEnd", Finished()) + Frames(2) + ShowState() + ReadScreen() +
                       // Saved finished; the whole scene loaded back.
                       PushGlobal(kFinishWordsGlobal) + "  Push 1\n" + Call("SavePartsData") + ShowBool() +
                       PushGlobal(kFinishWordsGlobal) + Call("LoadPartsData") + ShowBool() + ShowStateAndScreens() +
                       // The movie parts alone.
                       "  Push 100\n" + PushGlobal(kFinishTreeGlobal) + Call("SavePartsTreeData") + ShowBool() +
                       "  Push 100\n" + PushGlobal(kFinishTreeGlobal) + Call("LoadPartsTreeData") + ShowBool() +
                       ShowStateAndScreens() +
                       // Played again; then skipped to its length while it plays.
                       PlayFrom0("Again") + SkipTo("  Push 100\n  Push 1\n" + Call("GetPartsMovieLength"));
    if (shortTrack)
      body += PlayFrom0("AgainShort") + SkipTo("  Push " + std::to_string(kFinishLength - 200) + "\n");
    // And plays again after the skip.
    body += PlayFrom0("AfterSkip");

    const std::string recording = game.Home().HostPath() + "/mix.raw";
    const testsupport::SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body),
                                                  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording);
    ASSERT_EQ(run.status, 0) << run.output;

    CFinishReads reads(run.shown);
    ASSERT_TRUE(reads.Left(2 + 3 + 1)) << run.output;
    EXPECT_EQ(reads.Next(), "true") << "CreatePartsMovie";
    EXPECT_EQ(reads.Next(), "true") << "PlayPartsMovie";
    ExpectAtItsEnd(reads.State(), "played to its end");
    EXPECT_EQ(reads.Picture(), kFinishPictureCount - 1) << "played to its end, the last picture";

    ASSERT_TRUE(reads.Left(2)) << run.output;
    EXPECT_EQ(reads.Next(), "true") << "SavePartsData";
    EXPECT_EQ(reads.Next(), "true") << "LoadPartsData of the movie saved finished";
    // A loaded movie shows its last picture at the first frame.
    const int last = kFinishPictureCount - 1;
    ExpectStaysAtItsEnd(reads, "loaded whole", last);
    ASSERT_TRUE(reads.Left(2)) << run.output;
    EXPECT_EQ(reads.Next(), "true") << "SavePartsTreeData";
    EXPECT_EQ(reads.Next(), "true") << "LoadPartsTreeData of the movie saved finished";
    ExpectStaysAtItsEnd(reads, "its parts loaded", last);

    // The skips: the picture on screen before may stay until the last one
    // is decoded.
    int kept = ExpectPlaysFrom0(reads, "played again after the loads");
    ASSERT_TRUE(reads.Left(1)) << run.output;
    EXPECT_EQ(reads.Next(), "true") << "PlayPartsMovie of its length";
    ExpectStaysAtItsEnd(reads, "skipped to its length", kept);
    if (shortTrack) {
      kept = ExpectPlaysFrom0(reads, "played again after the skip");
      ASSERT_TRUE(reads.Left(1)) << run.output;
      EXPECT_EQ(reads.Next(), "true") << "PlayPartsMovie between the track's end and the pictures' end";
      ExpectStaysAtItsEnd(reads, "skipped past the track's end", kept);
    }
    ExpectPlaysFrom0(reads, "played again after the skip");
    EXPECT_TRUE(reads.AtEnd()) << run.output;
  }
}

}  // namespace
