// The sample game played end to end: the game folder the build wrote is
// copied into a temporary folder and tazrerun plays it headless, with SDL's
// disk audio driver recording what was mixed.  Nobody clicks, so every step
// goes on by itself; the game leaves a screenshot of each step.  The test
// checks what a player would see and hear: chosen points of each picture,
// the music, the click and the movie's sound in the recording, the loaded
// screen against the saved one, and a clean end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "tests/samples/samplechecks.h"
#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/programrun.h"

namespace {

using namespace samplechecks;

// A screenshot of the game, decoded (empty when it is not there or does not
// decode).
imagewriters::SPicture Decoded(const testsupport::CGameFolder& folder, const std::string& name) {
  imagewriters::SPicture picture;
  const std::vector<uint8_t> file = folder.Get(name);
  if (file.empty())
    return picture;
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  common::CInterfacePtr<ICGSurface> surface(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  if (!surface)
    return picture;
  picture.width = surface->GetWidth();
  picture.height = surface->GetHeight();
  picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = surface->GetPixelAddress(x, y);
      uint8_t* q = picture.At(x, y);
      q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
    }
  return picture;
}

// ---- the run ----------------------------------------------------------------------------

struct SPlayed {
  testsupport::SProgramRun run;
  int64_t milliseconds = 0;
  std::vector<int> left;
};

class SampleGame : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_game = new testsupport::CGameFolder();
    s_home = new testsupport::CGameFolder();
    CopySampleGame(*s_game, "sample");
    if (HasFatalFailure())
      return;
    const std::string recording = s_home->HostPath() + "/mix.raw";
    s_played = new SPlayed;
    const auto started = std::chrono::steady_clock::now();
    s_played->run = testsupport::RunProgramIn(
        s_game->HostPath(), TAZRE_TAZRERUN, "-C=1", s_home->HostPath(),
        "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording +
            " MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1");
    s_played->milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    s_played->left = LeftChannel(ReadAll(recording));
  }
  static void TearDownTestSuite() {
    delete s_played;
    delete s_home;
    delete s_game;
    s_played = nullptr;
    s_home = s_game = nullptr;
  }
  void SetUp() override { TAZRE_REQUIRE_GL(); }

  // A screenshot, kept as a PNG when TAZRE_SAMPLE_SHOTS asks for it.
  static imagewriters::SPicture Shot(const std::string& name) {
    imagewriters::SPicture shot = Decoded(*s_game, name);
    Keep(shot, name.substr(0, name.rfind('.')));
    return shot;
  }

  static testsupport::CGameFolder* s_game;
  static testsupport::CGameFolder* s_home;
  static SPlayed* s_played;
};
testsupport::CGameFolder* SampleGame::s_game = nullptr;
testsupport::CGameFolder* SampleGame::s_home = nullptr;
SPlayed* SampleGame::s_played = nullptr;

TEST_F(SampleGame, PlaysToItsEndWithoutAnyNoticeButItsScreenshots) {
  const std::string& output = s_played->run.output;
  EXPECT_EQ(s_played->run.status, 0) << output;
  EXPECT_TRUE(testsupport::ShownTexts(output).empty()) << output;
  // Nobody clicked: the game pressed the start button itself.
  EXPECT_EQ(
      ScreenshotsIn(output),
      (std::vector<std::string>{"shot_title.bmp", "shot_title_hover.bmp", "shot_title_press.bmp", "shot_typing.bmp",
                                "shot_scene.bmp", "shot_stage.bmp", "shot_saved.bmp", "shot_changed.bmp",
                                "shot_loaded.bmp", "shot_movie.bmp", "shot_movie_late.bmp", "shot_end.bmp"}));
  // About twenty seconds; the bound holds on a busy machine with two cores.
  EXPECT_LT(s_played->milliseconds, kRunBoundMilliseconds);
}

TEST_F(SampleGame, TheTitleShowsItsPicturesTextAndButtonFaces) {
  const imagewriters::SPicture title = Shot("shot_title.bmp");
  ASSERT_TRUE(FullScreen(title));
  ExpectPoints(title, "shot_title.bmp", TitlePoints(kFaceNormal));
  // "Tazre" in its yellow, "Sample" in its blue, through the font tags.
  EXPECT_GT(Count(title, 290, 140, 570, 260, Near({255, 224, 128}, 40)), 1500);
  EXPECT_GT(Count(title, 580, 170, 830, 260, Near({160, 220, 255}, 40)), 800);
  // The buttons' labels.
  EXPECT_GT(Count(title, 530, 430, 640, 470, Near({255, 255, 255}, 60)), 80);

  // Nobody clicked: the game pressed the start button itself, showing its
  // face under the cursor first.
  const imagewriters::SPicture hover = Shot("shot_title_hover.bmp");
  ASSERT_TRUE(FullScreen(hover));
  ExpectPoints(hover, "shot_title_hover.bmp", TitlePoints(kFaceHover));

  const imagewriters::SPicture pressed = Shot("shot_title_press.bmp");
  ASSERT_TRUE(FullScreen(pressed));
  ExpectPoints(pressed, "shot_title_press.bmp", TitlePoints(kFacePressed));

  // The title again at the end.
  const imagewriters::SPicture end = Shot("shot_end.bmp");
  ASSERT_TRUE(FullScreen(end));
  ExpectPoints(end, "shot_end.bmp", TitlePoints(kFaceNormal));
}

TEST_F(SampleGame, TheSceneShowsTheWindowsTwoLinesTheAnimationThePictureAndTheCounters) {
  const imagewriters::SPicture scene = Shot("shot_scene.bmp");
  ASSERT_TRUE(FullScreen(scene));
  ExpectPoints(scene, "shot_scene.bmp", ScenePoints());
  // The numeral counted to 100: three digits in their yellow.
  EXPECT_GT(Count(scene, 480, 56, 556, 96, Near({255, 240, 120}, 20)), 300);
  // Both lines written in white.
  EXPECT_GT(FirstLineWhite(scene), 400) << "the first line";
  EXPECT_GT(SecondLineWhite(scene), 400) << "the second line";
  // A moment after the text was set, the window had written only the start
  // of the first line.
  const imagewriters::SPicture typing = Shot("shot_typing.bmp");
  ASSERT_TRUE(FullScreen(typing));
  const auto white = Near({255, 255, 255}, 60);
  EXPECT_GT(Count(typing, 128, 546, 400, 582, white), 50) << "the first line's start";
  EXPECT_LT(Count(typing, 900, 546, 1150, 582, white), 10) << "the first line's end";
  EXPECT_LT(SecondLineWhite(typing), 10) << "the second line";
  // The gauge was counting then: filled at its start, not yet at its end.
  ExpectPoints(typing, "shot_typing.bmp", {{"the counting gauge's start", 70, 76, {240, 160, 0}}});
  EXPECT_GT(Distance(At(typing, 455, 76), {240, 160, 0}), 100) << "the gauge was full from the start";
  // The animation's square, near where its last frame leaves it.
  EXPECT_GT(Count(scene, 540, 20, 700, 160, Near({255, 200, 60}, 30)), 300);
}

TEST_F(SampleGame, TheThreeDStepShowsTheModelBetweenPartsBelowAndAbove) {
  const imagewriters::SPicture stage = Shot("shot_stage.bmp");
  ASSERT_TRUE(FullScreen(stage));
  ExpectPoints(stage, "shot_stage.bmp", StagePoints());
  EXPECT_GT(StageCaptionWhite(stage), 400);
  EXPECT_GT(ModelPixels(stage), 40000);
}

TEST_F(SampleGame, TheLoadedScreenIsTheSavedOne) {
  const imagewriters::SPicture saved = Shot("shot_saved.bmp");
  const imagewriters::SPicture changed = Shot("shot_changed.bmp");
  const imagewriters::SPicture loaded = Shot("shot_loaded.bmp");
  ASSERT_TRUE(FullScreen(saved));
  ASSERT_TRUE(FullScreen(changed));
  ASSERT_TRUE(FullScreen(loaded));
  // The change showed: another background, no caption.
  EXPECT_GT(Distance(At(changed, 100, 200), At(saved, 100, 200)), 60);
  EXPECT_GT(StageCaptionWhite(saved), 400);
  EXPECT_LT(StageCaptionWhite(changed), 50);
  // The loaded screen: pixel for pixel the saved one, the 3D layer's model
  // included.
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      differing += Distance(At(saved, x, y), At(loaded, x, y)) > 6 ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

// Each screenshot of the movie shows one of its pictures in the middle of
// black: the bar where that picture has it and the picture's colour around
// it, over the whole movie.  Which pictures they catch depends on how fast
// the frames came, but 600 ms lie between the two: the later one shows the
// bar further right and a colour further on from blue towards orange, and
// hardly a pixel of the movie as the first one shows it.
TEST_F(SampleGame, TheMoviePlays) {
  const imagewriters::SPicture movie = Shot("shot_movie.bmp");
  const imagewriters::SPicture late = Shot("shot_movie_late.bmp");
  const int first = MoviePicture(movie);
  const int later = MoviePicture(late);
  ASSERT_GE(first, 0) << "shot_movie.bmp shows no picture of the movie";
  ASSERT_GE(later, 0) << "shot_movie_late.bmp shows no picture of the movie";
  for (const auto& [shot, shown] : {std::pair{&movie, first}, {&late, later}}) {
    const Rgb colour = samplemovie::Background(shown);
    EXPECT_GT(Count(*shot, kMovieLeft, kMovieTop, kMovieLeft + kMovieWidth, kMovieTop + kMovieHeight, Near(colour, 15)),
              (kMovieWidth - samplemovie::kBarWidth) * kMovieHeight * 9 / 10)
        << "picture " << shown << " in its colour " << Text(colour);
  }
  EXPECT_LT(first, samplemovie::kPictures - 1) << "the first screenshot came after the movie's end";
  EXPECT_GE(later, first + 5) << "the movie did not go on";
  EXPECT_GT(Distance(samplemovie::Background(later), samplemovie::Background(first)), 40);
  int differing = 0;
  for (int y = kMovieTop; y < kMovieTop + kMovieHeight; ++y)
    for (int x = kMovieLeft; x < kMovieLeft + kMovieWidth; ++x)
      differing += Distance(At(movie, x, y), At(late, x, y)) > 30 ? 1 : 0;
  EXPECT_GT(differing, kMovieWidth * kMovieHeight * 9 / 10) << "the later screenshot looks like the first";
}

TEST_F(SampleGame, TheRecordingHoldsTheMusicTheClickAndTheMoviesSound) {
  const std::vector<int>& left = s_played->left;
  ASSERT_GT(left.size(), size_t(kRate) * 8) << "the recording is shorter than the game";
  // The music's two notes.
  const int a = FirstStretchOf(left, 440.0, 1000);
  const int e = FirstStretchOf(left, 660.0, 1000);
  EXPECT_GE(a, 0) << "no 440 Hz note";
  EXPECT_GE(e, 0) << "no 660 Hz note";
  // The click: far louder than the music, in the title, after both notes
  // were heard.
  const long loud = FirstLoud(left);
  ASSERT_GE(loud, 0) << "no click";
  const int clickMs = int(loud * 1000 / kRate);
  EXPECT_GT(clickMs, a);
  EXPECT_GT(clickMs, e);
  // The movie's low tone, after the click.
  const int movie = FirstStretchOf(left, 220.0, 1000);
  EXPECT_GT(movie, clickMs) << "no movie sound after the click";
}

}  // namespace
