// The sample game played end to end: the game folder the build wrote is
// copied into a temporary folder and tazrerun plays it headless, with SDL's
// disk audio driver recording what was mixed.  Nobody clicks, so every step
// goes on by itself; the game leaves a screenshot of each step.  The test
// checks what a player would see and hear: chosen points of each picture,
// the music, the click and the movie's sound in the recording, the loaded
// screen against the saved one, and a clean end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/programrun.h"

namespace {

using Rgb = std::array<int, 3>;

// The recording's format: the engine mixes 16-bit stereo at 44100 Hz.
constexpr int kRate = 44100;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A screenshot of the game, decoded.
class CShot {
public:
  CShot(const testsupport::CGameFolder& folder, const std::string& name) : m_name(name) {
    const std::vector<uint8_t> file = folder.Get(name);
    if (file.empty())
      return;
    surfacefactory::CSurfaceFactory factory;
    decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
    m_surface = common::CInterfacePtr<ICGSurface>(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  }
  bool Valid() const { return m_surface && m_surface->GetWidth() == 1280 && m_surface->GetHeight() == 720; }
  const std::string& Name() const { return m_name; }
  Rgb At(int x, int y) const {
    const uint8_t* p = m_surface->GetPixelAddress(x, y);
    return {p[0], p[1], p[2]};
  }
  // Pixels of the rectangle the test accepts.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        count += test(At(x, y)) ? 1 : 0;
    return count;
  }
  // Writes the picture as a PNG of half its size into the folder that
  // TAZRE_SAMPLE_SHOTS names, when it is set (the README's pictures).
  void Keep() const {
    const char* folder = std::getenv("TAZRE_SAMPLE_SHOTS");
    if (folder == nullptr || *folder == '\0' || !Valid())
      return;
    imagewriters::SPicture picture{640, 360, imagewriters::Bytes(640 * 360 * 4)};
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) {
        uint8_t* q = picture.At(x, y);
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int d = 0; d < 4; ++d)
            sum += At(2 * x + d % 2, 2 * y + d / 2)[size_t(c)];
          q[c] = uint8_t(sum / 4);
        }
        q[3] = 255;
      }
    const imagewriters::Bytes png = imagewriters::WritePNG(picture, 2, 8);
    std::string stem = m_name.substr(0, m_name.rfind('.'));
    std::ofstream(std::string(folder) + "/" + stem + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }

private:
  std::string m_name;
  common::CInterfacePtr<ICGSurface> m_surface;
};

int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
std::string Text(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}
std::function<bool(const Rgb&)> Near(const Rgb& colour, int tolerance) {
  return [colour, tolerance](const Rgb& c) { return Distance(c, colour) <= tolerance; };
}

// A point of a picture and the colour it must show.
struct SPoint {
  const char* what;
  int x, y;
  Rgb colour;
  int tolerance = 12;
};
void ExpectPoints(const CShot& shot, const std::vector<SPoint>& points) {
  for (const SPoint& p : points)
    EXPECT_LE(Distance(shot.At(p.x, p.y), p.colour), p.tolerance)
        << shot.Name() << ": " << p.what << " at " << p.x << "," << p.y << " shows " << Text(shot.At(p.x, p.y))
        << ", not " << Text(p.colour);
}

// The edge of the start button's face: normal, under the cursor, pressed.
Rgb StartEdge(const Rgb& face) {
  if (Distance(face, {200, 120, 40}) < 20)
    return {255, 220, 120};
  if (Distance(face, {90, 120, 220}) < 20)
    return {255, 255, 255};
  return {230, 230, 240};
}

// The title's points; the start button's face is given.
std::vector<SPoint> TitlePoints(const Rgb& startFace) {
  return {{"the sky at the top", 20, 4, {40, 60, 150}},
          {"the sea at the bottom", 20, 715, {10, 10, 40}},
          {"the start button's face", 750, 470, startFace},
          {"the start button's edge", 501, 421, StartEdge(startFace)},
          {"the quit button's face", 750, 560, {60, 70, 120}}};
}

// ---- the recording ------------------------------------------------------------------

// The left channel of the recording as numbers.
std::vector<int> LeftChannel(const std::string& mix) {
  std::vector<int> left;
  for (size_t i = 0; i + 3 < mix.size(); i += 4)
    left.push_back(int16_t(uint16_t(uint8_t(mix[i])) | uint16_t(uint8_t(mix[i + 1])) << 8));
  return left;
}

// The share of a stretch's energy at the frequency (Goertzel), 0 to 1.
double ShareAt(const std::vector<int>& samples, size_t first, size_t count, double hertz) {
  const double w = 2.0 * M_PI * hertz / kRate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0, energy = 0;
  for (size_t i = first; i < first + count && i < samples.size(); ++i) {
    const double s = samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
    energy += double(samples[i]) * samples[i];
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return energy > 0 ? 2.0 * power / (double(count) * energy) : 0.0;
}

// Whether some stretch of 100 ms holds mostly the tone, at a level above
// `floor` (peak); the start of the first such stretch in ms, or -1.
int FirstStretchOf(const std::vector<int>& samples, double hertz, int floor) {
  const size_t stretch = kRate / 10;
  for (size_t first = 0; first + stretch <= samples.size(); first += stretch / 2) {
    int peak = 0;
    for (size_t i = first; i < first + stretch; ++i)
      peak = std::max(peak, std::abs(samples[i]));
    if (peak >= floor && ShareAt(samples, first, stretch, hertz) > 0.6)
      return int(first * 1000 / kRate);
  }
  return -1;
}

// ---- the run ----------------------------------------------------------------------------

struct SPlayed {
  testsupport::SProgramRun run;
  std::vector<int> left;
};

class SampleGame : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_game = new testsupport::CGameFolder();
    s_home = new testsupport::CGameFolder();
    std::error_code error;
    std::filesystem::copy(TAZRE_SAMPLE_GAME_DIR, s_game->HostPath(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    ASSERT_FALSE(error) << error.message();
    // A boot name of its own, so that a sample someone plays meanwhile does
    // not keep this run from starting.
    s_game->WriteStartIni("GameName = \"Tazre Sample\"\nCodeName = \"code.ain\"\nBootName = \"" +
                          testsupport::CGameFolder::UniqueBootName("sample") + "\"\n");
    const std::string recording = s_home->HostPath() + "/mix.raw";
    s_played = new SPlayed;
    s_played->run = testsupport::RunProgramIn(
        s_game->HostPath(), TAZRE_TAZRERUN, "-C=1", s_home->HostPath(),
        "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording +
            " MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1");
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

  static CShot Shot(const std::string& name) {
    CShot shot(*s_game, name);
    shot.Keep();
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
  // Every line is the disk driver's announcement or a saved screenshot.
  std::istringstream lines(output);
  std::string line;
  std::vector<std::string> shots;
  while (std::getline(lines, line)) {
    if (line.rfind("CRITICAL: ", 0) == 0 && line.find("disk") != std::string::npos)
      continue;
    if (line.rfind("CRITICAL:  Writing to file", 0) == 0)
      continue;
    const std::string saved = "スクリーンショットを保存しました【 ";
    if (line.rfind(saved, 0) == 0) {
      shots.push_back(line.substr(saved.size(), line.find(' ', saved.size()) - saved.size()));
      continue;
    }
    ADD_FAILURE() << "unexpected output: " << line;
  }
  EXPECT_EQ(shots, (std::vector<std::string>{"shot_title.bmp", "shot_title_hover.bmp", "shot_title_press.bmp", "shot_typing.bmp", "shot_scene.bmp",
                                             "shot_stage.bmp", "shot_saved.bmp", "shot_changed.bmp",
                                             "shot_loaded.bmp", "shot_movie.bmp", "shot_movie_late.bmp",
                                             "shot_end.bmp"}));
}

TEST_F(SampleGame, TheTitleShowsItsPicturesTextAndButtonFaces) {
  const CShot title = Shot("shot_title.bmp");
  ASSERT_TRUE(title.Valid());
  ExpectPoints(title, TitlePoints({60, 70, 120}));
  // "Tazre" in its yellow, "Sample" in its blue, through the font tags.
  EXPECT_GT(title.Count(290, 140, 570, 260, Near({255, 224, 128}, 40)), 1500);
  EXPECT_GT(title.Count(580, 170, 830, 260, Near({160, 220, 255}, 40)), 800);
  // The buttons' labels.
  EXPECT_GT(title.Count(530, 430, 640, 470, Near({255, 255, 255}, 60)), 80);

  // Nobody clicked: the game pressed the start button itself, showing its
  // face under the cursor first.
  const CShot hover = Shot("shot_title_hover.bmp");
  ASSERT_TRUE(hover.Valid());
  ExpectPoints(hover, TitlePoints({90, 120, 220}));

  const CShot pressed = Shot("shot_title_press.bmp");
  ASSERT_TRUE(pressed.Valid());
  ExpectPoints(pressed, TitlePoints({200, 120, 40}));

  // The title again at the end.
  const CShot end = Shot("shot_end.bmp");
  ASSERT_TRUE(end.Valid());
  ExpectPoints(end, TitlePoints({60, 70, 120}));
}

TEST_F(SampleGame, TheSceneShowsTheWindowsTwoLinesTheAnimationThePictureAndTheCounters) {
  const CShot scene = Shot("shot_scene.bmp");
  ASSERT_TRUE(scene.Valid());
  ExpectPoints(scene, {{"the drawing's sky", 900, 60, {150, 210, 250}, 3},
                       {"the drawing's sun", 1175, 90, {255, 210, 40}, 3},
                       {"the drawing's house", 980, 170, {200, 60, 50}, 3},
                       {"the drawing's field", 900, 260, {60, 150, 60}, 3},
                       {"the drawing's frame", 881, 41, {0, 0, 0}, 3},
                       {"the full gauge's end", 455, 76, {240, 160, 0}},
                       {"the gauge's frame", 61, 61, {255, 255, 255}},
                       {"the window's edge", 81, 511, {220, 220, 255}},
                       {"the window inside", 1180, 680, {16, 16, 48}, 40}});
  // The numeral counted to 100: three digits in their yellow.
  EXPECT_GT(scene.Count(480, 56, 556, 96, Near({255, 240, 120}, 20)), 300);
  // Both lines written in white.
  const auto white = Near({255, 255, 255}, 60);
  EXPECT_GT(scene.Count(128, 546, 1150, 582, white), 400) << "the first line";
  EXPECT_GT(scene.Count(128, 598, 1150, 634, white), 400) << "the second line";
  // A moment after the text was set, the window had written only the start
  // of the first line.
  const CShot typing = Shot("shot_typing.bmp");
  ASSERT_TRUE(typing.Valid());
  EXPECT_GT(typing.Count(128, 546, 400, 582, white), 50) << "the first line's start";
  EXPECT_LT(typing.Count(900, 546, 1150, 582, white), 10) << "the first line's end";
  EXPECT_LT(typing.Count(128, 598, 1150, 634, white), 10) << "the second line";
  // The gauge was counting then: filled at its start, not yet at its end.
  ExpectPoints(typing, {{"the counting gauge's start", 70, 76, {240, 160, 0}}});
  EXPECT_GT(Distance(typing.At(455, 76), {240, 160, 0}), 100) << "the gauge was full from the start";
  // The animation's square, near where its last frame leaves it.
  EXPECT_GT(scene.Count(540, 20, 700, 160, Near({255, 200, 60}, 30)), 300);
}

TEST_F(SampleGame, TheThreeDStepShowsTheModelBetweenPartsBelowAndAbove) {
  const CShot stage = Shot("shot_stage.bmp");
  ASSERT_TRUE(stage.Valid());
  ExpectPoints(stage, {{"the parts under the layer", 100, 200, {70, 70, 90}, 6},
                       {"the frame above the layer", 1200, 20, {20, 20, 20}, 6},
                       {"the frame's bottom", 640, 700, {20, 20, 20}, 6}});
  // The caption above in white.
  EXPECT_GT(stage.Count(40, 4, 660, 44, Near({255, 255, 255}, 60)), 400);
  // The model: a wide patch of neither the parts below nor the frame.
  const int model = stage.Count(320, 200, 960, 670, [](const Rgb& c) { return Distance(c, {70, 70, 90}) > 60; });
  EXPECT_GT(model, 40000);
}

TEST_F(SampleGame, TheLoadedScreenIsTheSavedOne) {
  const CShot saved = Shot("shot_saved.bmp");
  const CShot changed = Shot("shot_changed.bmp");
  const CShot loaded = Shot("shot_loaded.bmp");
  ASSERT_TRUE(saved.Valid());
  ASSERT_TRUE(changed.Valid());
  ASSERT_TRUE(loaded.Valid());
  // The change showed: another background, no caption.
  EXPECT_GT(Distance(changed.At(100, 200), saved.At(100, 200)), 60);
  const auto white = Near({255, 255, 255}, 60);
  EXPECT_GT(saved.Count(40, 4, 660, 44, white), 400);
  EXPECT_LT(changed.Count(40, 4, 660, 44, white), 50);
  // The loaded screen: pixel for pixel the saved one, the 3D layer's model
  // included.
  int differing = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      differing += Distance(saved.At(x, y), loaded.At(x, y)) > 6 ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

TEST_F(SampleGame, TheMovieShowsItsPictures) {
  const CShot movie = Shot("shot_movie.bmp");
  ASSERT_TRUE(movie.Valid());
  // The first picture: luma 200 shows as 214.
  ExpectPoints(movie, {{"the movie's first picture", 640, 360, {214, 214, 214}, 9},
                       {"the movie's corner", 481, 271, {214, 214, 214}, 9},
                       {"black beside the movie", 400, 360, {0, 0, 0}, 6}});
  const CShot late = Shot("shot_movie_late.bmp");
  ASSERT_TRUE(late.Valid());
  // The second picture (from 700 ms): luma 120 shows as 121.
  ExpectPoints(late, {{"the movie's second picture", 640, 360, {121, 121, 121}, 9}});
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
  int loud = -1;
  for (size_t i = 0; i < left.size(); ++i)
    if (std::abs(left[i]) > 12000) {
      loud = int(i * 1000 / kRate);
      break;
    }
  EXPECT_GE(loud, 0) << "no click";
  EXPECT_GT(loud, a);
  EXPECT_GT(loud, e);
  // The movie's low tone, after the click.
  const int movie = FirstStretchOf(left, 220.0, 1000);
  EXPECT_GT(movie, loud) << "no movie sound after the click";
}

}  // namespace
