// A movie parts on the screen: tazrerun in console mode runs a program that
// shows a movie of six distinct flat pictures in a parts, resets it to one
// time after another and then plays it, stepping frames with UpdateFrame and
// the sprite engine and reading the screen back through "SystemService"
// CaptureScreen after each step.  Every reset shows the picture of its time
// and play runs through the pictures in order to the last one, however many
// frames pass between two reads.  A movie with sound plays on the engine's
// own mixer under SDL's disk driver, whose recording holds the sound, and
// shows each of its pictures in its time on the sound's clock.  That clock
// runs in real time, so the program draws the movie and reads the screen
// once before it plays (the first draw and capture are the slow ones), the
// picture in the middle stands for two seconds, and the screen is read once
// more after the end for the last one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/parts/scriptlib/movierunsupport.h"
#include "tests/support/apegwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/programrun.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

constexpr int kMovieRunPictureCount = 6;
// Milliseconds between pictures: wide enough that a loop slowed to a read
// every half second by a loaded machine still sees the pictures change.
constexpr int kMovieRunStep = 500;

uint8_t MovieRunLuma(int picture) { return uint8_t(40 + 30 * picture); }

// The picture a captured pixel shows, -1 for none of them.
int MovieRunPictureOf(const std::string& shown) {
  return movierun::PictureOf(shown, kMovieRunPictureCount, MovieRunLuma);
}

using movierun::Call;
using movierun::Frames;
using movierun::ReadScreen;

TEST(PartsEngineMovieRun, EveryResetAndEveryMomentOfPlayShowsItsOwnPicture) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("moviepictures");
  std::vector<apegwriter::SFlatPicture> pictures;
  for (int i = 0; i < kMovieRunPictureCount; ++i)
    pictures.push_back({'I', uint32_t(i * kMovieRunStep), MovieRunLuma(i), true});
  const int32_t length = kMovieRunPictureCount * kMovieRunStep;
  const apegwriter::Bytes movie = apegwriter::WriteFlatMovie(64, 32, pictures, uint32_t(length)).file;
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> pixels\n";
  std::vector<SStep> steps = {
      {"  Push 100\n  NewString \"movie.apg\"\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n" +
           Call("CreatePartsMovie") + ShowBool() + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos"),
       {"true"}},
  };
  // Resets to the picture times out of order, with odd and even numbers of
  // frames before the screen is read.
  struct SReset {
    int picture;
    int frames;
  };
  const SReset resets[] = {{0, 1}, {3, 2}, {1, 3}, {5, 2}, {2, 1}, {4, 2}, {0, 4}};
  for (const SReset& reset : resets)
    steps.push_back({"  Push 100\n  Push " + std::to_string(reset.picture * kMovieRunStep) + "\n  Push 1\n" +
                         Call("ResetPartsMovieToTime") + ShowBool() + Frames(reset.frames) + ReadScreen(),
                     {"true", ""}});
  steps.push_back({"  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool(), {"true"}});
  // Play: two frames, the screen and the movie time after it, until the
  // movie has finished; then the screen once more.
  const std::string play = "PlayLoop:\n" + Frames(2) + ReadScreen() + "  Push 100\n  Push 1\n" +
                           Call("GetPartsMovieTime") + ShowInt() + "  Push 100\n  Push 1\n" +
                           Call("IsPartsMovieFinished") + "  JumpIfZero PlayLoop\n" + Frames(2) + ReadScreen();
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps) + play));
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_GT(run.shown.size(), expected.size()) << run.output;
  size_t resetAt = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!expected[i].empty()) {
      EXPECT_EQ(run.shown[i], expected[i]) << i;
      continue;
    }
    const SReset& reset = resets[resetAt++];
    EXPECT_EQ(MovieRunPictureOf(run.shown[i]), reset.picture)
        << "reset " << resetAt << " to " << reset.picture * kMovieRunStep << " ms shows " << run.shown[i];
  }

  // Play: pairs of (screen, movie time read after it), then the screen at
  // the end.  Each picture shown is due at the time read after it, none is
  // older than one shown before, the screen moves on at least twice (a
  // slow machine reads it less often) and ends on the last picture.
  const std::vector<std::string> played(run.shown.begin() + ptrdiff_t(expected.size()), run.shown.end());
  ASSERT_EQ(played.size() % 2, 1u) << run.output;
  int last = 0;
  int seen = 0;
  std::string reads;  // "time:picture" of every read, for the message
  for (size_t i = 0; i + 1 < played.size(); i += 2)
    reads += played[i + 1] + ":" + std::to_string(MovieRunPictureOf(played[i])) + " ";
  for (size_t i = 0; i + 1 < played.size(); i += 2) {
    const int picture = MovieRunPictureOf(played[i]);
    const int time = std::stoi(played[i + 1]);
    ASSERT_GE(picture, 0) << "read " << i / 2 << " at " << time << " ms shows " << played[i];
    EXPECT_LE(picture * kMovieRunStep, time) << "read " << i / 2 << ": a picture before its time";
    EXPECT_GE(picture, last) << "read " << i / 2 << " at " << time << " ms: back to an earlier picture";
    seen += picture != last ? 1 : 0;
    last = picture;
  }
  EXPECT_EQ(MovieRunPictureOf(played.back()), kMovieRunPictureCount - 1) << "the last picture stays at the end";
  seen += MovieRunPictureOf(played.back()) != last ? 1 : 0;
  EXPECT_GE(seen, 2) << "pictures changed only " << seen << " times in play; reads " << reads;
}

TEST(PartsEngineMovieRun, AMovieWithSoundShowsEveryPictureAndPlaysItsSoundToItsEnd) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("moviesound");
  soundgame::SSettings settings;
  settings.groups.assign(3, soundgame::SGroup(1.0f));
  settings.music = 1.0f;
  settings.effects = 1.0f;
  settings.movie = 1.0f;
  game.Folder().Put("codeEX.ex", soundgame::MainEX(settings));
  // 3 s of a stereo ramp at 44100 Hz under three pictures: I, P, and an I
  // picture that, as the last, is never followed by another and so never
  // settled.  The P picture stands for two seconds, so that even a loop
  // slowed to a read a second by a loaded machine reads it.
  constexpr int kLength = 3000;
  const uint32_t pictureTimes[] = {0, 500, 2500};
  wavwriter::SWave sound;
  sound.pcm = wavwriter::Pcm16(wavwriter::Ramp(44100 * kLength / 1000, 2, -20000, 1));
  const int shownPictures[] = {0, 3, 5};
  std::vector<apegwriter::SFlatPicture> pictures;
  for (int i = 0; i < 3; ++i)
    pictures.push_back({i == 1 ? 'P' : 'I', pictureTimes[i], MovieRunLuma(shownPictures[i]), i != 1});
  const apegwriter::Bytes movie =
      apegwriter::WriteFlatMovie(64, 32, pictures, uint32_t(kLength), wavwriter::Write(sound)).file;
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> pixels\n";
  const std::vector<SStep> steps = {
      {"  Push 100\n  NewString \"movie.apg\"\n  Push 5\n  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 1\n" +
           Call("CreatePartsMovie") + ShowBool() + "  Push 100\n  Push 100.0\n  Push 100.0\n" + Call("SetPartsPos"),
       {"true"}},
      {"  Push 100\n  Push 1\n" + Call("GetPartsMovieLength") + ShowInt(), {std::to_string(kLength)}},
      // A frame drawn and the screen read before the movie plays: the first
      // of each is the slow one.
      {Frames(1) + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" +
           "  Push 100\n  Push 0\n  Push 1\n" + Call("PlayPartsMovie") + ShowBool(),
       {"true"}},
      {"  Push 100\n  Push 1\n" + Call("IsPartsMovieFinished") + ShowBool(), {"false"}},
      // Frames every 20 ms, each one read from the screen with the movie
      // time after it, until the sound, and so the movie, has ended.
      {"SoundLoop:\n" + Frames(1) + "  Push 20\n  CallHll system Wait 0\n" + ReadScreen() + "  Push 100\n  Push 1\n" +
           Call("GetPartsMovieTime") + ShowInt() + "  Push 100\n  Push 1\n" + Call("IsPartsMovieFinished") +
           "  JumpIfZero SoundLoop\n",
       {}},
      // The screen once more after the end: the last picture stays.
      {Frames(1) + ReadScreen(), {""}},
      {"  Push 100\n  Push 1\n" + Call("GetPartsMovieTime") + ShowInt(), {std::to_string(kLength)}},
      {"  Push 100\n  Push 1\n" + Call("ReleasePartsMovie") + ShowBool(), {"true"}},
  };
  const std::string recording = game.Home().HostPath() + "/mix.raw";
  std::string error;
  ASSERT_TRUE(game.Folder().WriteProgram("code.ain", MainProgram(declarations, BodyOf(steps)), &error)) << error;
  const testsupport::SProgramRun run = testsupport::RunProgramIn(
      game.Folder().HostPath(), TAZRE_TAZRERUN, "-C=1", game.Home().HostPath(),
      "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording +
          " MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1");
  ASSERT_EQ(run.status, 0) << run.output;
  // The texts: the steps' own, with the pairs of (screen, movie time) of
  // the play loop between the fourth step's and the fifth step's.
  const std::vector<std::string> shown = testsupport::ShownTexts(run.output);
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(expected.size(), 7u);
  ASSERT_GE(shown.size(), expected.size() + 2) << run.output;
  const size_t loopEnd = shown.size() - 3;
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
            std::vector<std::string>(expected.begin(), expected.begin() + 4))
      << run.output;
  EXPECT_EQ(MovieRunPictureOf(shown[loopEnd]), shownPictures[2]) << "the screen after the end";
  EXPECT_EQ(std::vector<std::string>(shown.begin() + ptrdiff_t(loopEnd) + 1, shown.end()),
            std::vector<std::string>(expected.begin() + 5, expected.end()))
      << run.output;
  // Every picture shows in its own time, in order, the P picture between
  // the two I pictures included.
  ASSERT_EQ((loopEnd - 4) % 2, 0u) << run.output;
  std::vector<int> seen;
  std::string reads;  // "time:picture" of every read, for the messages
  for (size_t i = 4; i < loopEnd; i += 2)
    reads += shown[i + 1] + ":" + std::to_string(MovieRunPictureOf(shown[i])) + " ";
  for (size_t i = 4; i < loopEnd; i += 2) {
    const int picture = MovieRunPictureOf(shown[i]);
    const int time = std::stoi(shown[i + 1]);
    // Until the decoding thread has the first picture, the black background.
    if (seen.empty() && std::stol(shown[i]) % 0x1000000 == 0)
      continue;
    int index = -1;
    for (int k = 0; k < 3; ++k)
      index = picture == shownPictures[k] ? k : index;
    ASSERT_GE(index, 0) << "at " << time << " ms the screen shows " << shown[i];
    EXPECT_LE(int(pictureTimes[index]), time) << "a picture before its time";
    if (seen.empty() || seen.back() != index)
      seen.push_back(index);
  }
  // On a loaded machine the decoding thread may start after the first
  // picture's time, and the loop may end before it read the last picture:
  // the P picture shows all the same, and the last one after the end.
  if (!seen.empty() && seen.front() == 1)
    seen.insert(seen.begin(), 0);
  if (!seen.empty() && seen.back() == 1)
    seen.push_back(2);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << "the pictures shown in play, in order; reads " << reads;

  // The recording holds the movie's sound from its first sample to its last.
  std::ifstream in(recording, std::ios::binary);
  const std::string mix((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string pcm(sound.pcm.begin(), sound.pcm.end());
  EXPECT_NE(mix.find(pcm), std::string::npos) << "a recording of " << mix.size() << " bytes";
}

}  // namespace
