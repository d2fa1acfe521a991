// Screenshots within one frame: tazrerun in console mode runs a program that
// shows four CG parts, updates and steps the frame, saves the screen twice
// through "SystemService" SaveScreenBitmap (the whole view, then a
// rectangle) and captures it through CaptureScreen; both files and the
// capture show the CGs where the program put them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;
using ShotRgb = std::array<int, 3>;

constexpr int kShotViewWidth = 1280;

std::string ShotCall(const std::string& library, const std::string& function) {
  return "  CallHll " + library + " " + function + " 0\n";
}
std::string PushShotInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string PushShotText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }

// The 32 x 32 CG: every pixel tells where it came from.
ShotRgb ShotPattern(int x, int y) { return {x * 8, y * 8, 100}; }

// A 24-bit bottom-up BMP read back: its size and the pixel at (x, y) as
// red, green, blue; empty when the header is not the one written.
struct SShotBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  bool Read(const std::vector<uint8_t>& file) {
    auto u32 = [&file](size_t at) {
      return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
             uint32_t(file[at + 3]) << 24;
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || u32(10) != 54 || file[28] != 24)
      return false;
    width = int(u32(18));
    height = int(u32(22));
    bytes = file;
    return width > 0 && height > 0 && file.size() >= 54 + size_t(Stride()) * size_t(height);
  }
  int Stride() const { return (width * 3 + 3) & ~3; }
  ShotRgb At(int x, int y) const {
    const uint8_t* p = bytes.data() + 54 + size_t(height - 1 - y) * size_t(Stride()) + size_t(x) * 3;
    return {p[2], p[1], p[0]};
  }
};

TEST(PartsEngineScreenshotRun, TwoSavesAndACaptureInOneFrameShowTheSamePicture) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("screenshots");
  imagewriters::SPicture pattern{32, 32, imagewriters::Bytes(32 * 32 * 4)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const ShotRgb c = ShotPattern(x, y);
      uint8_t* p = pattern.At(x, y);
      p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]), p[3] = 255;
    }
  ASSERT_TRUE(afawriter::CAFAWriter(3)
                  .Add("pattern", imagewriters::WriteQNT(pattern, true, true))
                  .WriteFile(game.Folder().At("codeCG.afa")));

  // The four parts' top left corners.
  const std::array<std::array<int, 2>, 4> places = {{{20, 20}, {100, 20}, {20, 100}, {100, 100}}};
  std::string show;
  for (size_t i = 0; i < places.size(); ++i) {
    const int parts = 100 + int(i);
    show += PushShotInt(parts) + PushShotText("pattern") + PushShotInt(1) + ShotCall("PartsEngine", "SetPartsCG") +
            ShowBool() + PushShotInt(parts) + "  Push " + std::to_string(places[i][0]) + ".0\n  Push " +
            std::to_string(places[i][1]) + ".0\n" + ShotCall("PartsEngine", "SetPartsPos");
  }
  // Where the capture is read: a corner and a middle of each parts, and a
  // point between them.
  std::vector<std::array<int, 2>> probes;
  for (const auto& place : places)
    for (const auto& [dx, dy] : {std::array<int, 2>{0, 0}, {5, 7}, {31, 31}})
      probes.push_back({place[0] + dx, place[1] + dy});
  std::string reads;
  std::vector<std::string> readsShown;
  for (const auto& probe : probes) {
    reads += PushGlobal(0) + PushShotInt(probe[1] * kShotViewWidth + probe[0]) + "  Ref 1\n" + ShowInt();
    readsShown.push_back("");
  }
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceScreenshotLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> pixels\n";
  const std::vector<SStep> steps = {
      {show, {"true", "true", "true", "true"}},
      {"  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + ShotCall("PartsEngine", "UpdateFrame") +
           ShotCall("ChipmunkSpriteEngine", "FrameStep") + ShowInt(),
       {"1"}},
      {ShotCall("SystemService", "GetViewWidth") + ShowInt() + ShotCall("SystemService", "GetViewHeight") + ShowInt(),
       {std::to_string(kShotViewWidth), ""}},
      {PushShotText("whole.bmp") + PushShotInt(0) + PushShotInt(0) + PushShotInt(kShotViewWidth) + PushShotInt(4096) +
           ShotCall("SystemService", "SaveScreenBitmap") + ShowBool(),
       {"true"}},
      {PushShotText("part.bmp") + PushShotInt(90) + PushShotInt(90) + PushShotInt(60) + PushShotInt(50) +
           ShotCall("SystemService", "SaveScreenBitmap") + ShowBool(),
       {"true"}},
      {PushGlobal(0) + ShotCall("SystemService", "CaptureScreen") + ShowBool(), {"true"}},
      {reads, readsShown},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  const size_t heightAt = 6, firstRead = expected.size() - probes.size();
  for (size_t i = 0; i < firstRead; ++i)
    if (i != heightAt)
      EXPECT_EQ(run.shown[i], expected[i]) << i;
  const int viewHeight = std::stoi(run.shown[heightAt]);
  ASSERT_GT(viewHeight, 140);

  // The capture.
  for (size_t i = 0; i < probes.size(); ++i) {
    const uint32_t word = uint32_t(std::stoll(run.shown[firstRead + i]));
    const ShotRgb got = {int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF)};
    const ShotRgb want = ShotPattern(probes[i][0] - places[i / 3][0], probes[i][1] - places[i / 3][1]);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 2) << "capture at " << probes[i][0] << ", " << probes[i][1];
  }

  // The whole view, cut to the view's height, and the rectangle: both show
  // the CGs, the second file as well as the first.
  SShotBitmap whole, part;
  ASSERT_TRUE(whole.Read(game.Folder().Get("whole.bmp"))) << run.output;
  ASSERT_TRUE(part.Read(game.Folder().Get("part.bmp"))) << run.output;
  EXPECT_EQ(whole.width, kShotViewWidth);
  EXPECT_EQ(whole.height, viewHeight);
  EXPECT_EQ(part.width, 60);
  EXPECT_EQ(part.height, 50);
  for (const auto& probe : probes) {
    const size_t parts = size_t(&probe - probes.data()) / 3;
    const ShotRgb want = ShotPattern(probe[0] - places[parts][0], probe[1] - places[parts][1]);
    const ShotRgb inWhole = whole.At(probe[0], probe[1]);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(inWhole[size_t(c)], want[size_t(c)], 2) << "whole at " << probe[0] << ", " << probe[1];
    if (probe[0] < 90 || probe[1] < 90 || probe[0] >= 150 || probe[1] >= 140)
      continue;
    const ShotRgb inPart = part.At(probe[0] - 90, probe[1] - 90);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(inPart[size_t(c)], want[size_t(c)], 2) << "rectangle at " << probe[0] << ", " << probe[1];
  }
  // Between the parts both files show the same background.
  EXPECT_EQ(whole.At(95, 95), part.At(5, 5));
}

}  // namespace
