// What the sample game's tests look at: pictures of the game (screenshots it
// saved, or what its window showed) with the points and colours a player
// would see, and the recording of its sound.
#pragma once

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
#include <vector>

#include "samples/sampleclick.h"
#include "samples/samplemovie.h"
#include "tests/support/gamefolder.h"
#include "tests/support/imagewriters.h"

namespace samplechecks {

using Rgb = std::array<int, 3>;

// The game's screen.
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;
// The recording's format: the engine mixes 16-bit stereo at 44100 Hz.
inline constexpr int kRate = 44100;

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bound on a whole run of the game (about twenty seconds): it holds on a
// busy machine with two cores under the sanitizers, where a console program
// was seen to take over five minutes.
inline constexpr int64_t kRunBoundMilliseconds = 480000;

// The built sample game copied into a fresh folder, with a boot name of its
// own, so that a sample someone plays meanwhile does not keep the run from
// starting.
inline void CopySampleGame(testsupport::CGameFolder& game, const std::string& bootStem) {
  std::error_code error;
  std::filesystem::copy(TAZRE_SAMPLE_GAME_DIR, game.HostPath(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
  ASSERT_FALSE(error) << error.message();
  game.WriteStartIni("GameName = \"Tazre Sample\"\nCodeName = \"code.ain\"\nBootName = \"" +
                     testsupport::CGameFolder::UniqueBootName(bootStem) + "\"\n");
}

// The screenshots the game's output names, in order.  Every other line must
// be SDL's disk audio driver's announcement.
inline std::vector<std::string> ScreenshotsIn(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  std::vector<std::string> shots;
  const std::string saved = "スクリーンショットを保存しました【 ";
  while (std::getline(lines, line)) {
    if (line.rfind("CRITICAL: ", 0) == 0 && line.find("disk") != std::string::npos)
      continue;
    if (line.rfind("CRITICAL:  Writing to file", 0) == 0)
      continue;
    if (line.rfind(saved, 0) == 0) {
      shots.push_back(line.substr(saved.size(), line.find(' ', saved.size()) - saved.size()));
      continue;
    }
    ADD_FAILURE() << "unexpected output: " << line;
  }
  return shots;
}

// ---- pictures ------------------------------------------------------------------------

inline bool FullScreen(const imagewriters::SPicture& picture) {
  return picture.width == kWidth && picture.height == kHeight && picture.rgba.size() == size_t(kWidth) * kHeight * 4;
}
inline Rgb At(const imagewriters::SPicture& picture, int x, int y) {
  const uint8_t* p = picture.At(x, y);
  return {p[0], p[1], p[2]};
}
inline int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
inline std::string Text(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}
inline std::function<bool(const Rgb&)> Near(const Rgb& colour, int tolerance) {
  return [colour, tolerance](const Rgb& c) { return Distance(c, colour) <= tolerance; };
}
// Pixels of the rectangle the test accepts.
inline int Count(const imagewriters::SPicture& picture, int x0, int y0, int x1, int y1,
                 const std::function<bool(const Rgb&)>& test) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      count += test(At(picture, x, y)) ? 1 : 0;
  return count;
}

// A point of a picture and the colour it must show.
struct SPoint {
  const char* what;
  int x, y;
  Rgb colour;
  int tolerance = 12;
};
inline bool Shows(const imagewriters::SPicture& picture, const std::vector<SPoint>& points) {
  return std::all_of(points.begin(), points.end(),
                     [&](const SPoint& p) { return Distance(At(picture, p.x, p.y), p.colour) <= p.tolerance; });
}
inline void ExpectPoints(const imagewriters::SPicture& picture, const std::string& name,
                         const std::vector<SPoint>& points) {
  for (const SPoint& p : points)
    EXPECT_LE(Distance(At(picture, p.x, p.y), p.colour), p.tolerance)
        << name << ": " << p.what << " at " << p.x << "," << p.y << " shows " << Text(At(picture, p.x, p.y))
        << ", not " << Text(p.colour);
}

// The start button's face: normal, under the cursor, pressed; and the edge
// each face has.
inline constexpr Rgb kFaceNormal{60, 70, 120};
inline constexpr Rgb kFaceHover{90, 120, 220};
inline constexpr Rgb kFacePressed{200, 120, 40};
inline Rgb StartEdge(const Rgb& face) {
  if (Distance(face, kFacePressed) < 20)
    return {255, 220, 120};
  if (Distance(face, kFaceHover) < 20)
    return {255, 255, 255};
  return {230, 230, 240};
}

// The title's points; the start button's face is given.
inline std::vector<SPoint> TitlePoints(const Rgb& startFace) {
  return {{"the sky at the top", 20, 4, {40, 60, 150}},
          {"the sea at the bottom", 20, 715, {10, 10, 40}},
          {"the start button's face", 750, 470, startFace},
          {"the start button's edge", 501, 421, StartEdge(startFace)},
          {"the quit button's face", 750, 560, kFaceNormal}};
}

// The scene's points, the counters full.
inline std::vector<SPoint> ScenePoints() {
  return {{"the drawing's sky", 900, 60, {150, 210, 250}, 3},
          {"the drawing's sun", 1175, 90, {255, 210, 40}, 3},
          {"the drawing's house", 980, 170, {200, 60, 50}, 3},
          {"the drawing's field", 900, 260, {60, 150, 60}, 3},
          {"the drawing's frame", 881, 41, {0, 0, 0}, 3},
          {"the full gauge's end", 455, 76, {240, 160, 0}},
          {"the gauge's frame", 61, 61, {255, 255, 255}},
          {"the window's edge", 81, 511, {220, 220, 255}},
          {"the window inside", 1180, 680, {16, 16, 48}, 40}};
}

// The message window's two lines in white.
inline int FirstLineWhite(const imagewriters::SPicture& picture) {
  return Count(picture, 128, 546, 1150, 582, Near({255, 255, 255}, 60));
}
inline int SecondLineWhite(const imagewriters::SPicture& picture) {
  return Count(picture, 128, 598, 1150, 634, Near({255, 255, 255}, 60));
}

// The 3D step's points: the parts under the layer, the frame above.
inline constexpr Rgb kStageUnder{70, 70, 90};
inline std::vector<SPoint> StagePoints() {
  return {{"the parts under the layer", 100, 200, kStageUnder, 6},
          {"the frame above the layer", 1200, 20, {20, 20, 20}, 6},
          {"the frame's bottom", 640, 700, {20, 20, 20}, 6}};
}
// The caption above the layer, in white.
inline int StageCaptionWhite(const imagewriters::SPicture& picture) {
  return Count(picture, 40, 4, 660, 44, Near({255, 255, 255}, 60));
}
// The model: pixels of neither the parts below nor the frame.
inline int ModelPixels(const imagewriters::SPicture& picture) {
  return Count(picture, 320, 200, 960, 670, [](const Rgb& c) { return Distance(c, kStageUnder) > 60; });
}

// The movie (samples/samplemovie.h), drawn one to one in the middle of the
// screen.
inline constexpr int kMovieWidth = samplemovie::kWidth;
inline constexpr int kMovieHeight = samplemovie::kHeight;
inline constexpr int kMovieLeft = (kWidth - kMovieWidth) / 2;
inline constexpr int kMovieTop = (kHeight - kMovieHeight) / 2;

// Which of the movie's pictures a picture of the screen shows in the middle
// of black: the one whose bar lies where a white bar crosses the movie's
// middle row, when the colour beside the bar is that picture's too; -1 when
// it shows none.
inline int MoviePicture(const imagewriters::SPicture& picture) {
  if (!FullScreen(picture))
    return -1;
  const int row = kMovieTop + kMovieHeight / 2;
  const int black[4][2] = {{kMovieLeft - 10, row},
                           {kMovieLeft + kMovieWidth + 10, row},
                           {kMovieLeft + kMovieWidth / 2, kMovieTop - 10},
                           {kMovieLeft + kMovieWidth / 2, kMovieTop + kMovieHeight + 10}};
  for (const auto& [x, y] : black)
    if (Distance(At(picture, x, y), {0, 0, 0}) > 6)
      return -1;
  int first = -1;
  int last = -1;
  for (int x = 0; x < kMovieWidth; ++x) {
    if (Distance(At(picture, kMovieLeft + x, row), {255, 255, 255}) > 30)
      continue;
    first = first < 0 ? x : first;
    last = x;
  }
  if (first < 0 || std::abs(last - first + 1 - samplemovie::kBarWidth) > 2)
    return -1;
  int shown = 0;
  for (int i = 1; i < samplemovie::kPictures; ++i)
    if (std::abs(samplemovie::BarX(i) - first) < std::abs(samplemovie::BarX(shown) - first))
      shown = i;
  if (std::abs(samplemovie::BarX(shown) - first) > 2)
    return -1;
  for (const int x : {first - 8, last + 8})
    if (x >= 0 && x < kMovieWidth && Distance(At(picture, kMovieLeft + x, row), samplemovie::Background(shown)) > 15)
      return -1;
  return shown;
}

// Writes the picture as a PNG of half its size into the folder that
// TAZRE_SAMPLE_SHOTS names, when it is set (the README's pictures).
inline void Keep(const imagewriters::SPicture& picture, const std::string& stem) {
  const char* folder = std::getenv("TAZRE_SAMPLE_SHOTS");
  if (folder == nullptr || *folder == '\0' || !FullScreen(picture))
    return;
  imagewriters::SPicture half{kWidth / 2, kHeight / 2, imagewriters::Bytes(size_t(kWidth / 2) * (kHeight / 2) * 4)};
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      uint8_t* q = half.At(x, y);
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int d = 0; d < 4; ++d)
          sum += picture.At(2 * x + d % 2, 2 * y + d / 2)[c];
        q[c] = uint8_t(sum / 4);
      }
      q[3] = 255;
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(half, 2, 8);
  std::ofstream(std::string(folder) + "/" + stem + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// ---- the recording ------------------------------------------------------------------

// The left channel of a recording as numbers.
inline std::vector<int> LeftChannel(const std::string& mix) {
  std::vector<int> left;
  for (size_t i = 0; i + 3 < mix.size(); i += 4)
    left.push_back(int16_t(uint16_t(uint8_t(mix[i])) | uint16_t(uint8_t(mix[i + 1])) << 8));
  return left;
}

// The share of a stretch's energy at the frequency (Goertzel), 0 to 1.
inline double ShareAt(const std::vector<int>& samples, size_t first, size_t count, double hertz) {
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
inline int FirstStretchOf(const std::vector<int>& samples, double hertz, int floor) {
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

// The click: far louder than the music.  The first sample from `from` on
// that loud, or -1.
inline constexpr int kClickLevel = 12000;
inline long FirstLoud(const std::vector<int>& samples, size_t from = 0) {
  for (size_t i = from; i < samples.size(); ++i)
    if (std::abs(samples[i]) > kClickLevel)
      return long(i);
  return -1;
}

// The click's length in sample frames as samplewrite writes it, and one
// period of its square wave.
inline constexpr int kClickFrames = sampleclick::kFrames;
inline constexpr int kClickPeriod = 2 * sampleclick::kHalfPeriod;
// The length of the click heard from `from` on, in sample frames: from the
// first edge of its square wave (a jump between two samples far greater than
// the music makes) through the last edge that follows the one before it
// within a half period, and the half period after that; 0 when no click
// comes.  The edges tell the click from the music where its level alone
// cannot: mixed, its halves lie near the click level, the music's peaks
// lift some above it and sink others below.
inline int ClickLength(const std::vector<int>& samples, size_t from) {
  const auto edge = [&samples](size_t i) {
    return i > 0 && i < samples.size() && std::abs(samples[i] - samples[i - 1]) > kClickLevel;
  };
  size_t first = std::max<size_t>(from, 1);
  while (first < samples.size() && !edge(first))
    ++first;
  if (first >= samples.size())
    return 0;
  size_t last = first;
  for (size_t i = first + 1; i < samples.size() && i <= last + size_t(sampleclick::kHalfPeriod) + 2; ++i)
    if (edge(i))
      last = i;
  return int(last - first) + sampleclick::kHalfPeriod;
}

}  // namespace samplechecks
