// The "PartsEngine" sprite kinds end to end: tazrerun in console mode runs a
// program that shows a CG, a text, a numeral and three gauges on parts of
// their own, updates the frame, steps the sprite engine and reads the screen
// back through "SystemService" CaptureScreen; the pixels it shows through
// "system" ErrorBox are those of the CGs where the program put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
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
using SpriteRunRgb = std::array<int, 3>;

// Width of the captured screen in pixels. Each probe's element in the capture array is y *
// kSpriteRunViewWidth + x, GetViewWidth is expected to report this value, and the thumbnail is
// saved at this width.
constexpr int kSpriteRunViewWidth = 1280;

// Each helper returns one complete program line ending in a newline, so a step body is built by
// concatenating helper calls.
std::string SpriteRunCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string PushSpriteRunInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string PushSpriteRunText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }
// Pushes the parts number, then x and y as float literals by appending ".0". For example, (100,
// 20, 20) gives "Push 100", "Push 20.0", "Push 20.0" before SetPartsPos.
std::string PlaceSpriteRunParts(int parts, int x, int y) {
  return PushSpriteRunInt(parts) + "  Push " + std::to_string(x) + ".0\n  Push " + std::to_string(y) + ".0\n" +
         SpriteRunCall("SetPartsPos");
}

// Builds an RGBA picture from a colour function, with alpha always 255. Channels are cast to
// uint8_t, and every colour function below stays within 0 to 255 for its picture size: the pattern
// peaks at 31 * 8 = 248, and the bar at 39 * 6 = 234 and 19 * 12 = 228.
imagewriters::SPicture SpriteRunPicture(int width, int height, const std::function<SpriteRunRgb(int, int)>& pixel) {
  imagewriters::SPicture picture{width, height, imagewriters::Bytes(size_t(width) * size_t(height) * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const SpriteRunRgb c = pixel(x, y);
      uint8_t* p = picture.At(x, y);
      p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]), p[3] = 255;
    }
  return picture;
}

// The CGs: "pattern" 32 x 32, "bar" 40 x 20 for the gauges, "digit0" to
// "digit9" 8 x 12 each in one colour per digit.
SpriteRunRgb SpriteRunPatternColour(int x, int y) { return {x * 8, y * 8, 100}; }
// Bar colours vary by both x and y, so a probe can tell which half of a gauge is showing.
SpriteRunRgb SpriteRunBarColour(int x, int y) { return {x * 6, y * 12, 50}; }
// Each digit gets a distinct colour. Digit 4 is {120, 200, 64} and digit 2 is {80, 200, 62}.
SpriteRunRgb SpriteRunDigitColour(int digit) { return {digit * 20 + 40, 200, 60 + digit}; }

// The channels of a captured pixel, in the order of the surface's bytes.
SpriteRunRgb SpriteRunChannels(int32_t word) {
  // The word is read as unsigned so that shifting a negative int does not sign-extend. The lowest
  // byte becomes the first channel, matching p[0] in SpriteRunPicture.
  const uint32_t w = uint32_t(word);
  return {int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)};
}

// One screen position to check: the parts position plus an offset inside its CG, paired with the
// CG colour at that offset.
struct SSpriteRunProbe {
  const char* what;
  int x, y;
  SpriteRunRgb expected;
  // When true, the check is that the pixel differs from `expected`, not that it matches.
  bool hidden;  // the CG pixel `expected` is cut away there
};

TEST(PartsEngineSpriteRun, AProgramShowsTheSpriteKindsAndReadsThemBack) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("spritekinds");
  afawriter::CAFAWriter archive(3);
  archive.Add("pattern", imagewriters::WriteQNT(SpriteRunPicture(32, 32, SpriteRunPatternColour), true, true));
  archive.Add("bar", imagewriters::WriteQNT(SpriteRunPicture(40, 20, SpriteRunBarColour), true, true));
  // Would be loaded if a loop CG name were used as written.
  archive.Add("frame%s", imagewriters::WriteQNT(SpriteRunPicture(32, 32, SpriteRunPatternColour), true, true));
  for (int d = 0; d < 10; ++d)
    archive.Add(
        "digit" + std::to_string(d),
        imagewriters::WriteQNT(SpriteRunPicture(8, 12, [d](int, int) { return SpriteRunDigitColour(d); }), true, true));
  // The CG archive is written as codeCG.afa into the game folder before the program runs.
  ASSERT_TRUE(archive.WriteFile(game.Folder().At("codeCG.afa")));

  // The numeral 42 is placed at (200, 20), so digit 4 covers x 200 to 207 and digit 2 starts at x
  // 208. Each gauge's probes expect half of the 40 x 20 bar to show: the left half normally, the
  // right half when reversed, and the bottom half for the vertical gauge.
  const SSpriteRunProbe probes[] = {
      {"CG", 20 + 5, 20 + 7, SpriteRunPatternColour(5, 7), false},
      {"CG", 20 + 30, 20 + 2, SpriteRunPatternColour(30, 2), false},
      {"numeral 4", 200 + 3, 20 + 5, SpriteRunDigitColour(4), false},
      {"numeral 2", 200 + 8 + 3, 20 + 5, SpriteRunDigitColour(2), false},
      {"gauge left half", 20 + 5, 200 + 5, SpriteRunBarColour(5, 5), false},
      {"gauge right half", 20 + 30, 200 + 5, SpriteRunBarColour(30, 5), true},
      {"reversed gauge right half", 100 + 30, 200 + 5, SpriteRunBarColour(30, 5), false},
      {"reversed gauge left half", 100 + 5, 200 + 5, SpriteRunBarColour(5, 5), true},
      {"vertical gauge bottom half", 180 + 5, 200 + 15, SpriteRunBarColour(5, 15), false},
      {"vertical gauge top half", 180 + 5, 200 + 5, SpriteRunBarColour(5, 5), true},
  };

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> pixels\n";
  std::string gauges;
  // Gauges go on parts 400, 401 and 402. Only the CG and Rate results are shown, so the gauge step
  // expects six "true" values: two per gauge.
  for (const auto& [parts, kind, x, reverse] :
       {std::tuple{400, "H", 20, false}, std::tuple{401, "H", 100, true}, std::tuple{402, "V", 180, false}}) {
    const std::string prefix = std::string("SetParts") + kind + "Gauge";
    gauges += PushSpriteRunInt(parts) + PushSpriteRunText("bar") + PushSpriteRunInt(1) + SpriteRunCall(prefix + "CG") +
              ShowBool() + PushSpriteRunInt(parts) + "  Push 1.0\n  Push 2.0\n" + PushSpriteRunInt(1) +
              SpriteRunCall(prefix + "Rate") + ShowBool() + PushSpriteRunInt(parts) +
              PushSpriteRunInt(reverse ? 1 : 0) + PushSpriteRunInt(1) + SpriteRunCall(prefix + "Reverse") +
              PlaceSpriteRunParts(parts, x, 200);
  }
  std::string reads;
  std::vector<std::string> readsShown;
  for (const SSpriteRunProbe& probe : probes) {
    // Pushes global 0 and the flat element index, then reads that element through "Ref 1". For
    // example, the first CG probe at (25, 27) reads element 27 * 1280 + 25 = 34585.
    reads += PushGlobal(0) + PushSpriteRunInt(probe.y * kSpriteRunViewWidth + probe.x) + "  Ref 1\n" + ShowInt();
    // An empty expectation marks a pixel value that the loop below checks against its probe
    // instead of comparing text.
    readsShown.push_back("");
  }
  const std::vector<SStep> steps = {
      {PushSpriteRunInt(100) + PushSpriteRunText("pattern") + PushSpriteRunInt(1) + SpriteRunCall("SetPartsCG") +
           ShowBool() + PlaceSpriteRunParts(100, 20, 20),
       {"true"}},
      {PushSpriteRunInt(200) + PushSpriteRunText("Tazre") + PushSpriteRunInt(1) + SpriteRunCall("SetPartsText") +
           ShowBool() + PushSpriteRunInt(200) + PushSpriteRunInt(32) + PushSpriteRunInt(1) +
           SpriteRunCall("SetPartsTextFontSize") + ShowBool() + PlaceSpriteRunParts(200, 20, 100),
       {"true", "true"}},
      {PushSpriteRunInt(300) + PushSpriteRunText("digit%d") + PushSpriteRunInt(1) + SpriteRunCall("SetPartsNumeralCG") +
           ShowBool() + PushSpriteRunInt(300) + PushSpriteRunInt(42) + PushSpriteRunInt(1) +
           SpriteRunCall("SetPartsNumeralValue") + ShowBool() + PlaceSpriteRunParts(300, 200, 20),
       {"true", "true"}},
      {gauges, {"true", "true", "true", "true", "true", "true"}},
      // A loop CG name that asks for a text loads nothing.
      {PushSpriteRunInt(500) + PushSpriteRunText("frame%s") + PushSpriteRunInt(1) + PushSpriteRunInt(1) +
           PushSpriteRunInt(100) + PushSpriteRunInt(1) + SpriteRunCall("SetPartsLoopCG") + ShowBool(),
       {"false"}},
      {"  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + SpriteRunCall("UpdateFrame") +
           "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt(),
       {"1"}},
      {"  CallHll SystemService GetViewWidth 0\n" + ShowInt() + PushGlobal(0) +
           "  CallHll SystemService CaptureScreen 0\n" + ShowBool(),
       {std::to_string(kSpriteRunViewWidth), "true"}},
      {reads, readsShown},
      {PushSpriteRunText("shot.qnt") + PushSpriteRunInt(kSpriteRunViewWidth) + SpriteRunCall("SaveScreenThumbnail") +
           ShowBool(),
       {"true"}},
  };
  // Runs the assembled program in tazrerun. Status 0 is required before any shown value is
  // checked.
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  // probeAt advances only on empty expectations. This relies on the reads being the only empty
  // entries and on their appearing in the same order as probes.
  size_t probeAt = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!expected[i].empty()) {
      EXPECT_EQ(run.shown[i], expected[i]) << i;
      continue;
    }
    const SSpriteRunProbe& probe = probes[probeAt++];
    const SpriteRunRgb got = SpriteRunChannels(std::stoi(run.shown[i]));
    // A hidden pixel passes when its summed absolute channel difference from the CG colour exceeds
    // 30.
    if (probe.hidden) {
      int difference = 0;
      for (int c = 0; c < 3; ++c)
        difference += std::abs(got[size_t(c)] - probe.expected[size_t(c)]);
      EXPECT_GT(difference, 30) << probe.what;
      continue;
    }
    // A shown pixel must match the CG colour within 2 in each channel.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got[size_t(c)], probe.expected[size_t(c)], 2) << probe.what << " channel " << c;
  }

  // The text: white glyphs in its box and nowhere left of it.
  surfacefactory::CSurfaceFactory factory;
  // The thumbnail file saved by the program is decoded back into a surface. AdoptRef makes the
  // pointer take over the reference returned by Decode.
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  const std::vector<uint8_t> file = game.Folder().Get("shot.qnt");
  ASSERT_FALSE(file.empty()) << run.output;
  common::CInterfacePtr<ICGSurface> shot(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  ASSERT_TRUE(shot);
  int white = 0;
  // The text was placed at (20, 100) with font size 32. This box counts pixels whose weakest
  // channel is above 200 as white glyph pixels and expects more than 50 of them.
  for (int y = 100; y < 140; ++y)
    for (int x = 20; x < 120; ++x) {
      const uint8_t* p = shot->GetPixelAddress(x, y);
      white += std::min({p[0], p[1], p[2]}) > 200 ? 1 : 0;
    }
  EXPECT_GT(white, 50);
  // Nothing is placed at (600, 600), so that pixel serves as the background colour. Column x = 10,
  // left of the text, must match it on every row of the text box.
  const uint8_t* empty = shot->GetPixelAddress(600, 600);
  for (int y = 100; y < 140; ++y) {
    const uint8_t* p = shot->GetPixelAddress(10, y);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>(empty, empty + 3)) << y;
  }
}

}  // namespace
