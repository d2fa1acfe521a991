// Parts-data loads while a movie with a sound track plays, end to end:
// tazrerun in console mode runs a program that makes and plays a movie
// parts on sound channel 0 (through SDL's disk driver) before each of three
// loads: a whole record with a word added and the record of one movie parts
// on the same channel that reads whole but has bytes after its end (both
// refused), and a whole record that loads.  After each load the program
// reads whether the movie has finished, whether its channel exists
// ("KiwiSoundEngine" ExistsChannel), its time as it moves on, and the
// screen ("SystemService" CaptureScreen): the live movie plays on after the
// refused loads, and the loaded movie plays on from its saved time, and
// plays again from its start when told.
//
// Times are polled in the program: a loaded machine only makes the loops
// longer.  The movie lasts far longer than the program needs.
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
#include "tests/support/llpartsblockwriter.h"
#include "tests/support/partsdatawriter.h"
#include "tests/support/programrun.h"
#include "tests/support/spriteblockwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using movierun::Call;
using movierun::Frames;
using movierun::ReadScreen;
using movierun::ShowMovieTime;

// Twenty I pictures 2000 ms apart; the movie and its sound last 40 s.
constexpr int kLoadPictureCount = 20;
constexpr int kLoadStep = 2000;
constexpr int kLoadLength = kLoadPictureCount * kLoadStep;
uint8_t LoadRunLuma(int picture) { return uint8_t(40 + 10 * picture); }
int LoadRunPictureOf(const std::string& shown) { return movierun::PictureOf(shown, kLoadPictureCount, LoadRunLuma); }

apegwriter::Bytes LoadRunMovie() {
  // Mono at the lower rate the sound engine plays keeps 40 s of sound
  // small.
  const movierun::SRampSound track{kLoadLength, 22050, 1};
  return movierun::FlatMovie(kLoadPictureCount, kLoadStep, LoadRunLuma, 1, &track);
}

// The record of one parts showing the movie on channel 0 in its normal
// state, as a one-parts load takes it, with four bytes after its end: it
// reads whole and is refused there.
std::vector<int32_t> LoadRunMovieRecord() {
  const int32_t area[4] = {0, 0, 0, 0};
  const int32_t black[3] = {0, 0, 0};
  const llpartsblockwriter::SSlot cg{17, spriteblockwriter::WriteCGSpriteBlock("", 0, area, 45)};
  partsdatawriter::SParts parts;
  parts.viewBlock = llpartsblockwriter::WriteLLPartsBlock(
      45, 1, {cg, {28, spriteblockwriter::WriteMovieBlock(1, "movie.apg", 0, 1, black, 1000)}, cg, cg});
  partsdatawriter::Bytes record = partsdatawriter::WritePartsRecord(parts, 45);
  record.insert(record.end(), {1, 2, 3, 4});
  return partsdatawriter::Pack(record, false);
}

// Globals: 0 the captured pixels, 1 the whole record, 2 the one-parts
// record, 3 the movie time read last, 4 a loop counter.
const std::string kLoadRunGlobals =
    "global array<int> pixels\nglobal array<int> words\nglobal array<int> tree\nglobal int time\nglobal int counter\n";
constexpr int kWordsGlobal = 1;
constexpr int kTreeGlobal = 2;
constexpr int kTimeGlobal = 3;
constexpr int kCounterGlobal = 4;

std::string LoadRunMovieTime() { return "  Push 100\n  Push 1\n" + Call("GetPartsMovieTime"); }

std::string LoadRunPushBack(int global, int value) {
  return PushGlobal(global) + "  Push " + std::to_string(value) + "\n  CallHll Array PushBack 1\n";
}

// Frames (at most 1000, each waiting 10 ms more) until the movie time is at
// least `ms`.
std::string LoadRunFramesUntil(const std::string& label, int ms) {
  const std::string counter = "  PushGlobalPage\n  Push " + std::to_string(kCounterGlobal) + "\n";
  return counter + "  Push 0\n  Assign 1\n  Pop\n" + label + ":\n" + Frames(1) +
         "  Push 10\n  CallHll system Wait 0\n" + counter + "  VariableInc\n" + counter +
         "  Ref 1\n  Push 1000\n  IntGreaterEqual\n  JumpIfNotZero " + label + "Done\n" + LoadRunMovieTime() +
         "  Push " + std::to_string(ms) + "\n  IntGreaterEqual\n  JumpIfZero " + label + "\n" + label + "Done:\n";
}

// The movie made anew on channel 0 and played until its time is at least
// 500: the answers of ReleasePartsMovie, CreatePartsMovie and
// PlayPartsMovie, then the time (the first frame drawn and the first
// capture, the slow ones, come before the play).
std::string LoadRunStart(const std::string& label) {
  return "  Push 100\n  Push 1\n" + Call("ReleasePartsMovie") + ShowBool() +
         "  Push 100\n  NewString \"movie.apg\"\n  Push 0\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 1\n" +
         Call("CreatePartsMovie") + ShowBool() + Frames(1) + PushGlobal(0) +
         "  CallHll SystemService CaptureScreen 0\n  Pop\n  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") +
         ShowBool() + LoadRunFramesUntil(label, 500) + LoadRunMovieTime() + ShowInt();
}

// The answers LoadRunStart showed, from `at`.
void ExpectLoadRunStarted(const std::vector<std::string>& shown, size_t& at, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LE(at + 4, shown.size());
  EXPECT_EQ(shown[at++], "true") << "ReleasePartsMovie";
  EXPECT_EQ(shown[at++], "true") << "CreatePartsMovie";
  EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie";
  EXPECT_GE(std::stoi(shown[at++]), 500) << "the movie time before the load";
}

// After a load: whether the movie has finished, whether channel 0 exists,
// the movie time; then frames (at most 400, each waiting 10 ms more) until
// the time has moved 100 ms past it, and that time; then the screen and the
// time after it.
std::string LoadRunAfterLoad(const std::string& label) {
  const std::string counter = "  PushGlobalPage\n  Push " + std::to_string(kCounterGlobal) + "\n";
  return "  Push 100\n  Push 1\n" + Call("IsPartsMovieFinished") + ShowBool() +
         "  Push 0\n  CallHll KiwiSoundEngine ExistsChannel 0\n" + ShowBool() + LoadRunMovieTime() +
         StoreGlobal(kTimeGlobal) + PushGlobal(kTimeGlobal) + ShowInt() + counter + "  Push 0\n  Assign 1\n  Pop\n" +
         label + ":\n" + Frames(1) + "  Push 10\n  CallHll system Wait 0\n" + counter + "  VariableInc\n" + counter +
         "  Ref 1\n  Push 400\n  IntGreaterEqual\n  JumpIfNotZero " + label + "Done\n" + LoadRunMovieTime() +
         PushGlobal(kTimeGlobal) + "  IntMinus\n  Push 100\n  IntGreater\n  JumpIfZero " + label + "\n" + label +
         "Done:\n" + ShowMovieTime() + ReadScreen() + ShowMovieTime();
}

// What AfterLoad showed, from `at`: the movie plays on, its channel there,
// its time moving on from where it stood (at least `from`), and the screen
// showing a picture due by then that is not the last one (or, before the
// first picture, the black background).
void ExpectLoadRunPlaysOn(const std::vector<std::string>& shown, size_t& at, int from, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LE(at + 6, shown.size());
  EXPECT_EQ(shown[at++], "false") << "IsPartsMovieFinished";
  EXPECT_EQ(shown[at++], "true") << "ExistsChannel 0";
  const int stood = std::stoi(shown[at++]);
  const int moved = std::stoi(shown[at++]);
  const std::string screen = shown[at++];
  const int after = std::stoi(shown[at++]);
  // A position set and read back may lose a millisecond to the rate.
  EXPECT_GE(stood, from - 5) << "the time right after the load";
  EXPECT_LT(stood, kLoadLength / 2);
  EXPECT_GT(moved, stood + 100) << "the time moves on";
  EXPECT_LT(moved, kLoadLength / 2);
  // A player opened by the load may not have decoded its first picture
  // yet on a busy machine: the movie's black background shows until then.
  const uint32_t pixel = uint32_t(std::stol(screen));
  if ((pixel & 0xFF) <= 3 && ((pixel >> 8) & 0xFF) <= 3 && ((pixel >> 16) & 0xFF) <= 3)
    return;
  const int picture = LoadRunPictureOf(screen);
  ASSERT_GE(picture, 0) << "the screen shows " << screen;
  EXPECT_LE(picture * kLoadStep, after) << "the screen shows a picture before its time";
  EXPECT_LT(picture, kLoadPictureCount - 1) << "the screen shows the movie's end";
}

TEST(PartsDataLoadMovieRun, LoadsRefusedOrNotLeaveTheMovieWithSoundPlaying) {
  TAZRE_REQUIRE_GL();
  testsupport::CConsoleGame game("partsdataloadmovie");
  movierun::PutFullVolumeSettings(game);
  const apegwriter::Bytes movie = LoadRunMovie();
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));

  std::string tree;
  for (int32_t word : LoadRunMovieRecord())
    tree += LoadRunPushBack(kTreeGlobal, word);
  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() + builtinlibsource::ArrayLibrary() +
                                   movierun::KiwiChannelLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + kLoadRunGlobals;
  // Each load meets the movie made anew and playing, so that each shows
  // what it does to a playing movie by itself.
  const std::string body =
      "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos") + LoadRunStart("First") +
      // The whole record, uncompressed, with a word added: refused.
      PushGlobal(kWordsGlobal) + "  Push 0\n" + Call("SavePartsData") + ShowBool() + LoadRunPushBack(kWordsGlobal, 7) +
      PushGlobal(kWordsGlobal) + Call("LoadPartsData") + ShowBool() + LoadRunAfterLoad("AfterWhole") +
      // One movie parts' record with bytes after its end: refused.
      LoadRunStart("Second") + tree + "  Push 100\n" + PushGlobal(kTreeGlobal) + Call("LoadPartsTreeData") +
      ShowBool() + LoadRunAfterLoad("AfterTree") +
      // The whole record, compressed: loads, and the loaded movie plays on
      // from the time it was saved at (the time read before the save).
      LoadRunStart("Third") + LoadRunMovieTime() + ShowInt() + PushGlobal(kWordsGlobal) + "  Push 1\n" +
      Call("SavePartsData") + ShowBool() + PushGlobal(kWordsGlobal) + Call("LoadPartsData") + ShowBool() +
      LoadRunAfterLoad("AfterLoad") +
      // And plays again from its start.
      "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool() + LoadRunAfterLoad("AfterPlay");
  const std::string recording = game.Home().HostPath() + "/mix.raw";
  const testsupport::SConsoleRun run =
      game.Run(TAZRE_TAZRERUN, MainProgram(declarations, body), "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording);
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string>& shown = run.shown;
  size_t at = 0;
  ExpectLoadRunStarted(shown, at, "before the whole record and a word");
  ASSERT_LE(at + 2, shown.size()) << run.output;
  EXPECT_EQ(shown[at++], "true") << "SavePartsData uncompressed";
  EXPECT_EQ(shown[at++], "false") << "LoadPartsData of the record and a word";
  ExpectLoadRunPlaysOn(shown, at, 500, "after the refused whole load");
  ExpectLoadRunStarted(shown, at, "before the one-parts record and bytes");
  ASSERT_LT(at, shown.size()) << run.output;
  EXPECT_EQ(shown[at++], "false") << "LoadPartsTreeData of the record and bytes";
  ExpectLoadRunPlaysOn(shown, at, 500, "after the refused one-parts load");
  ExpectLoadRunStarted(shown, at, "before the load");
  ASSERT_LE(at + 3, shown.size()) << run.output;
  const int saved = std::stoi(shown[at++]);
  EXPECT_EQ(shown[at++], "true") << "SavePartsData compressed";
  EXPECT_EQ(shown[at++], "true") << "LoadPartsData";
  ExpectLoadRunPlaysOn(shown, at, saved, "after the load");
  ASSERT_LT(at, shown.size()) << run.output;
  EXPECT_EQ(shown[at++], "true") << "PlayPartsMovie after the load";
  ExpectLoadRunPlaysOn(shown, at, 0, "played again from its start");
  EXPECT_EQ(at, shown.size()) << run.output;
}

}  // namespace
